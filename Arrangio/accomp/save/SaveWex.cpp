// Stage 5 of the full save: the one-touch settings of the WEX area as a
// WEXc chunk of four MTrks, one per setting (WexLayout.h). A setting that
// is not valid gets only its end of track; with none valid there is no
// chunk. Every event stands at delta 0 with its own status byte; each block
// of a setting is one item of the output mover, so a full buffer resumes at
// the block it stopped in. The WEXc and MTrk lengths are chunk length
// records.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include <cctype>
#include <cstring>
#include <string>

#include "Arrangio/accomp/frame/NeighbourStubs.h"
#include "Arrangio/accomp/frame/SystemStubs.h"
#include "Arrangio/accomp/load/WexLayout.h"
#include "Arrangio/accomp/save/SaveState.h"

namespace Arrangio::accomp {

namespace {

SaverState& sv = acc_sSaver;

// The build-drive prefix that makes a pad path relative (empty: never).
// Never destroyed: a save on a conversion queue may still read it while the
// process exits.
std::string& buildDrivePrefix() {
    static std::string& prefix = *new std::string;
    return prefix;
}

const std::uint8_t* wexArea() { return sv.acc_lCusStyleAreaTop; }
const std::uint8_t* setting(int k) { return wexArea() + k * kWexStride; }
bool valid(int k) { return setting(k)[kWexValidAt] == kWexValid; }

// F0 09 43 73 01 50 a b c v F7.
void panelParameter(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t v) {
    const std::uint8_t ev[] = {0, 0xF0, 0x09, 0x43, 0x73, 0x01, 0x50, a, b, c, v, 0xF7};
    wkPut(ev, sizeof ev);
}

// F0 n+9 43 73 01 51 a b c n d.. F7.
void panelData(std::uint8_t a, std::uint8_t b, std::uint8_t c, const std::uint8_t* d, std::uint8_t n) {
    const std::uint8_t head[] = {0, 0xF0, std::uint8_t(n + 9), 0x43, 0x73, 0x01, 0x51, a, b, c, n};
    wkPut(head, sizeof head);
    wkPut(d, n);
    wkByte(0xF7);
}

// F0 7+k 43 10 4C a b c d.. F7 (k = 1 or 2).
void qvParameter(std::uint8_t a, std::uint8_t b, std::uint8_t c, const std::uint8_t* d, std::uint8_t k) {
    const std::uint8_t head[] = {0, 0xF0, std::uint8_t(7 + k), 0x43, 0x10, 0x4C, a, b, c};
    wkPut(head, sizeof head);
    wkPut(d, k);
    wkByte(0xF7);
}

void partParameter(std::uint8_t part, std::uint8_t pp, std::uint8_t v) { qvParameter(0x08, part, pp, &v, 1); }
void multiPartOption(std::uint8_t part, std::uint8_t pp, std::uint8_t v) { qvParameter(0x0A, part, pp, &v, 1); }

void control(std::uint8_t part, std::uint8_t number, std::uint8_t v) { wkChannelEvent(std::uint8_t(0xB0 | part), number, v); }

// Accompaniment: the two tap settings.
void accompaniment(const std::uint8_t* s) {
    panelParameter(5, 1, 1, s[kWexTapAt]);
    panelParameter(5, 1, 2, s[kWexTapAt + 1]);
}

// Voice parameters of part p, every byte whatever its value, in this
// order: {kind, number, voice-block byte}.
enum class VoiceEvent : std::uint8_t { Panel, Bank, Control, Nrpn, Rpn, Part, Option, Mono };
struct VoiceItem {
    VoiceEvent kind;
    std::uint8_t number, byte;
};
constexpr VoiceItem kVoiceParameters[] = {
    {VoiceEvent::Panel, 0, kVoiceSwitch0At}, {VoiceEvent::Bank, 0, kVoiceBankAt}, {VoiceEvent::Control, 72, 8},
    {VoiceEvent::Nrpn, 0x66, 9},  {VoiceEvent::Control, 73, 10}, {VoiceEvent::Nrpn, 0x64, 11},
    {VoiceEvent::Nrpn, 0x09, 12}, {VoiceEvent::Nrpn, 0x08, 13},  {VoiceEvent::Nrpn, 0x0A, 14},
    {VoiceEvent::Mono, 0x05, kVoiceMonoAt}, {VoiceEvent::Panel, 4, kVoiceSwitch4At}, {VoiceEvent::Control, 7, 17},
    {VoiceEvent::Control, 10, 26}, {VoiceEvent::Control, 71, 18}, {VoiceEvent::Control, 74, 19},
    {VoiceEvent::Rpn, 1, 27},      {VoiceEvent::Control, 65, 20}, {VoiceEvent::Control, 5, 21},
    {VoiceEvent::Part, 0x0C, 23},  {VoiceEvent::Part, 0x0D, 24},  {VoiceEvent::Panel, 3, kVoiceSwitch3At},
    {VoiceEvent::Part, 0x76, 28},  {VoiceEvent::Part, 0x72, 29},  {VoiceEvent::Part, 0x77, 30},
    {VoiceEvent::Part, 0x73, 31},  {VoiceEvent::Rpn, 0, 32},      {VoiceEvent::Control, 91, 33},
    {VoiceEvent::Control, 93, 34}, {VoiceEvent::Part, 0x1E, 35},  {VoiceEvent::Option, 0x40, 36},
    {VoiceEvent::Part, 0x20, 37},  {VoiceEvent::Part, 0x21, 38},  {VoiceEvent::Part, 0x22, 39},
    {VoiceEvent::Part, 0x4E, 40},  {VoiceEvent::Option, 0x42, 41}, {VoiceEvent::Part, 0x50, 42},
    {VoiceEvent::Part, 0x51, 43},  {VoiceEvent::Part, 0x52, 44},
};

void voiceParameters(const std::uint8_t* s, std::uint8_t p) {
    const std::uint8_t* v = s + kWexVoiceBlockAt[p];
    for (const VoiceItem& e : kVoiceParameters) {
        const std::uint8_t x = v[e.byte];
        switch (e.kind) {
            case VoiceEvent::Panel: panelParameter(8, p, e.number, x); break;
            case VoiceEvent::Bank:
                control(p, 0x00, x);
                control(p, 0x20, v[e.byte + 1]);
                wkChannelEvent(std::uint8_t(0xC0 | p), v[e.byte + 2], 0, false);
                break;
            case VoiceEvent::Control: control(p, e.number, x); break;
            case VoiceEvent::Nrpn: wkSelectionGroup(p, false, 1, e.number, x); break;
            case VoiceEvent::Rpn: wkSelectionGroup(p, true, 0, e.number, x); break;
            case VoiceEvent::Part: partParameter(p, e.number, x); break;
            case VoiceEvent::Option: multiPartOption(p, e.number, x); break;
            case VoiceEvent::Mono:  // 127 is mono on (0), 0 off (1)
                if (x == 127 || x == 0) partParameter(p, e.number, x == 127 ? 0 : 1);
                break;
        }
    }
}

// Voice effects of part p; after part 3 its voice switch kind 2.
void voiceEffects(const std::uint8_t* s, std::uint8_t p) {
    const std::uint8_t* v = s + kWexVoiceBlockAt[p];
    const std::uint16_t typeA = wexWord(v + kVoiceInsTypeAAt), typeB = wexWord(v + kVoiceInsTypeBAt);
    if (typeA != 0xFFFF) {
        const std::uint8_t d[2] = {std::uint8_t((typeA >> 7) & 0x7F), std::uint8_t(typeA & 0x7F)};
        panelData(8, p, 0x11, d, 2);
    }
    if (typeB < est_HGetEffUserTypNum()) {
        const std::uint8_t d[2] = {std::uint8_t((typeB >> 7) & 0x7F), std::uint8_t(typeB & 0x7F)};
        panelData(8, p, 0, d, 2);
    }
    qvParameter(0x03, p, 0x00, v + kVoiceInsEffectAt, 2);
    panelParameter(8, p, 8, v[kVoiceSwitch8At]);
    panelParameter(8, p, 1, v[kVoiceEffectSwitchAt]);
    const std::uint32_t type = std::uint32_t(v[kVoiceInsEffectAt] << 8 | v[kVoiceInsEffectAt + 1]);
    if (ton_BGetInsPrmSize(type) == 127) {
        const std::uint8_t d[2] = {0, v[kVoiceInsParameterAt + 1]};
        qvParameter(0x03, p, 0x42, d, 2);
    } else {
        qvParameter(0x03, p, 0x0B, v + kVoiceInsParameterAt + 1, 1);
    }
    if (v[kVoiceInsEffectAt] == 119 && v[kVoiceInsEffectAt + 1] == 0) {
        const std::uint8_t on = v[kVoiceIns25At] == 127 ? 1 : 0;
        qvParameter(0x03, p, 0x25, &on, 1);
    }
    if (p == 3) panelParameter(8, 3, 2, s[kWexPart3Switch2At]);
}

void harmony(const std::uint8_t* s) {
    const std::uint8_t* h = s + kWexHarmonyAt;
    panelParameter(4, 0, 0, h[0]);
    const std::int16_t type = sos_SHConvHrmTypEngToMsbLsb(h[1]);
    if (type >= 0) {
        const std::uint8_t d[2] = {std::uint8_t((type >> 8) & 0x7F), std::uint8_t(type & 0x7F)};
        panelData(4, 0, 0, d, 2);
    }
    panelParameter(4, 0, 5, h[2]);
    const std::int16_t assignment = sos_SHConvHrmAssEngToMidi(h[3]);
    if (assignment >= 0) panelParameter(4, 0, 2, std::uint8_t(assignment & 0x7F));
    panelParameter(4, 0, 3, h[4]);
    panelParameter(4, 0, 4, h[5]);
}

// The foot pedals, the second first, each when its function converts.
void controllers(const std::uint8_t* s) {
    for (int at : {kWexPedal2At, kWexPedal1At}) {
        const std::uint16_t function = rsm_fn_HConvPdlSwTypIntToMidi(s[at]);
        if (function == 0xFFFF) continue;
        const std::uint8_t d[8] = {std::uint8_t(at == kWexPedal1At ? 16 : 17), std::uint8_t((function >> 7) & 0x7F),
                                   std::uint8_t(function & 0x7F), s[at + 1], s[at + 2], s[at + 3], s[at + 4],
                                   s[at + 5]};
        panelData(0, 1, 0, d, 8);
    }
}

// The pad path relative to the current folder, when relative paths are on,
// the path begins with the build-drive prefix and lies inside the folder.
bool relativePadPath(const std::uint8_t* path, std::uint8_t out[kWexPadPathSize]) {
    const std::string& prefix = buildDrivePrefix();
    const char* folder = sv.acc_pSaveCurrentPath;
    if (prefix.empty() || !folder || !sys_OChkRelativePathMemoryMode()) return false;
    const std::size_t length = strnlen(reinterpret_cast<const char*>(path), kWexPadPathSize);
    if (length < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(path[i]) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
    std::size_t n = std::strlen(folder);
    while (n > 0 && folder[n - 1] == '/') --n;
    if (n == 0 || length <= n + 1 || std::memcmp(path, folder, n) != 0 || path[n] != '/') return false;
    std::memset(out, 0, kWexPadPathSize);
    std::memcpy(out, path + n + 1, length - n - 1);
    return true;
}

void pad(const std::uint8_t* s) {
    std::uint8_t msb = 0, lsb = 0;
    if (rsm_MpGetMSBLSBFromSeqNum(wexWord(s + kWexPadNumberAt), &msb, &lsb) == 0) {
        const std::uint8_t d[2] = {msb, lsb};
        panelData(7, 0, 0, d, 2);
    }
    panelParameter(7, 0, 0, s[kWexPadVolumeAt]);
    std::uint8_t relative[kWexPadPathSize];
    const bool isRelative = relativePadPath(s + kWexPadPathAt, relative);
    const std::uint8_t head[] = {0, 0xFF, 0x7F, 0x82, 0x04, 0x43, 0x73, 0x0C, std::uint8_t(isRelative ? 3 : 1)};
    wkPut(head, sizeof head);
    wkPut(isRelative ? relative : s + kWexPadPathAt, kWexPadPathSize);
}

// The organ data of each part playing an organ voice (bank 0/126, program 16).
void organ(const std::uint8_t* s) {
    for (std::uint8_t p = 0; p < 4; ++p) {
        const std::uint8_t* v = s + kWexVoiceBlockAt[p];
        if (!(v[kVoiceBankAt] == 0 && v[kVoiceBankAt + 1] == 126 && v[kVoiceBankAt + 2] == 16)) continue;
        const std::uint8_t* o = s + kWexOrganBlockAt[p];
        static const std::uint8_t head[] = {0, 0xF0, 0x21, 0x43, 0x73, 0x01, 0x06, 0x0B, 0x00, 0x00, 0x01, 0x06};
        wkPut(head, sizeof head);
        wkByte(p);
        std::uint8_t data[21] = {};
        std::memcpy(data, o + 4, 17);
        unsigned sum = p;
        for (std::uint8_t b : data) sum += b;
        wkPut(data, sizeof data);
        wkByte(std::uint8_t(-sum & 0x7F));
        wkByte(0xF7);
        panelParameter(8, p, 7, o[kWexOrganSwitchAt]);
    }
}

// Blocks of one setting (acc_bCntFlg).
enum : std::uint8_t {
    kTrackHead, kAccompaniment, kVoice0, kEffects0 = kVoice0 + 4, kHarmony = kEffects0 + 4, kControllers, kPad,
    kOrgan, kTrackEnd, kTrackLength
};

}  // namespace

void acc_VSetSaveBuildDrivePrefix(const char* prefix) { buildDrivePrefix() = prefix ? prefix : ""; }

std::uint8_t acc_BChkWEXData() {
    if (!sv.acc_lCusStyleAreaTop) return 0;
    for (int k = 0; k < kWexSettingCount; ++k)
        if (valid(k)) return 127;
    return 0;
}

void acc_VWriteWEXOtherData() {}

std::uint8_t acc_BSaveStyleWEX() {
    if (!sv.wexOpen) {
        if (!acc_BChkWEXData()) {
            sv.acc_bStylePart = 6;
            return kStageNext;
        }
        sv.wexOpen = true;
        sv.acc_bWEXSwCount = 0;
        sv.acc_bCntFlg = kTrackHead;
        sv.wexLengthAt = sv.acc_lStyleTotalSize + 4;
        wkClear();
        static const std::uint8_t head[8] = {'W', 'E', 'X', 'c', 0, 0, 0, 0};
        wkPut(head, sizeof head);
        if (acc_BSaveStyleWriteDisk() == kStageFull) return kStageFull;
    }
    while (sv.acc_bWEXSwCount < kWexSettingCount) {
        const int k = sv.acc_bWEXSwCount;
        const std::uint8_t* s = setting(k);
        const std::uint8_t block = sv.acc_bCntFlg;
        wkClear();
        if (block == kTrackLength) {
            if (!recordLength(sv.wexTrackLengthAt, sv.acc_lStyleTotalSize - sv.wexTrackLengthAt - 4)) return kStageFailed;
            ++sv.acc_bWEXSwCount;
            sv.acc_bCntFlg = kTrackHead;
            continue;
        }
        // A setting that is not valid gets only its end.
        sv.acc_bCntFlg = std::uint8_t(block == kTrackHead && !valid(k) ? kTrackEnd : block + 1);
        switch (block) {
            case kTrackHead: {
                sv.wexTrackLengthAt = sv.acc_lStyleTotalSize + 4;
                static const std::uint8_t head[8] = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
                wkPut(head, sizeof head);
                break;
            }
            case kAccompaniment: accompaniment(s); break;
            case kHarmony: harmony(s); break;
            case kControllers: controllers(s); break;
            case kPad: pad(s); break;
            case kOrgan: organ(s); break;
            case kTrackEnd: {
                static const std::uint8_t end[4] = {0, 0xFF, 0x2F, 0};
                wkPut(end, sizeof end);
                break;
            }
            default:
                if (block < kEffects0) voiceParameters(s, std::uint8_t(block - kVoice0));
                else voiceEffects(s, std::uint8_t(block - kEffects0));
                break;
        }
        if (sv.acc_lStyleWkSize > 0 && acc_BSaveStyleWriteDisk() == kStageFull) return kStageFull;
    }
    sv.wexOpen = false;
    sv.acc_bStylePart = 6;
    return recordLength(sv.wexLengthAt, sv.acc_lStyleTotalSize - sv.wexLengthAt - 4) ? kStageNext : kStageFailed;
}

}  // namespace Arrangio::accomp
