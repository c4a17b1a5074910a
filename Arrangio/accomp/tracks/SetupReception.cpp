// Set-up data reception.
#include "Arrangio/accomp/tracks/SetupReception.h"

#include <cstring>

#include "Arrangio/accomp/play/PlayControl.h"

namespace Arrangio::accomp {

// Takes a style's set-up messages and writes their values into the loaded style image instead of
// sending them on. my_acc_VTrkObjRcvSetupData sorts by status: channel messages fill bytes of the
// given track's init record, while system exclusive goes to the effect area or to the record of
// the track it addresses. The RPN and NRPN selections persist per channel between calls, so
// selectors must arrive before their data entry.
std::uint8_t bRpn[16][2];
// In both arrays column 0 is the MSB (controller 101 or 99) and column 1 the LSB (100 or 98).
std::uint8_t bNrpn[16][2];

namespace {

struct EffectCheck {
    std::uint8_t v[128];
};
// Each entry is the number of data bytes accepted at that address, with the two-byte ranges tested
// first. Without blocks, address 0 gives 2, address 1 gives 0 and address 2 gives 1.
constexpr EffectCheck makeCheck(bool blocks) {
    EffectCheck t{};
    for (int a = 0; a < 128; ++a) {
        const bool two = blocks ? (a <= 1 || (a >= 48 && a <= 67)) : (a == 0 || a == 32 || (a >= 64 && a <= 85));
        const bool one = blocks ? ((a >= 2 && a <= 12) || (a >= 32 && a <= 37))
                                : ((a >= 2 && a <= 21) || (a >= 34 && a <= 53) || (a >= 86 && a <= 117));
        t.v[a] = two ? 2 : one ? 1 : 0;
    }
    return t;
}
constexpr EffectCheck kEffectCheck = makeCheck(false);
constexpr EffectCheck kEffect2Check = makeCheck(true);

constexpr std::size_t kEffectBlocksAt = 128, kEffectBlockBytes = 72;

// The track's init-setup record when it lies in the style image (a default
// record is read-only and keeps its values).
std::uint8_t* writableInit(TrackObject* t) {
    if (t->initData == acc_stDefaultNormalTrkData || t->initData == acc_stDefaultRhythmTrkData) return nullptr;
    return const_cast<std::uint8_t*>(t->initData);
}

void controlChange(std::uint8_t* rec, int ch, std::uint8_t cc, std::uint8_t v) {
    struct Map {
        std::uint8_t cc;
        int byte;
    };
    static constexpr Map kBytes[] = {{0, kPbBankMsb},    {1, kPbModulation}, {7, kPbVolume},    {10, kPbPan},
                                     {11, kPbExpression}, {32, kPbBankLsb},   {71, kPbHarmonic}, {72, kPbRelease},
                                     {73, kPbAttack},     {74, kPbBrightness}, {80, kPbCC80},    {81, kPbCC81},
                                     {91, kPbReverb},     {93, kPbChorus},    {94, kPbVariation}};
    for (const Map& m : kBytes)
        if (m.cc == cc) {
            if (rec) rec[m.byte] = v;
            return;
        }
    switch (cc) {
        case 98: case 99:
            bNrpn[ch][cc == 99 ? 0 : 1] = v;
            // 127/127 is the null selection. Setting it on the other kind leaves one selection
            // active, so a later data entry cannot land in two places.
            bRpn[ch][0] = bRpn[ch][1] = 127;
            return;
        case 100: case 101:
            bRpn[ch][cc == 101 ? 0 : 1] = v;
            bNrpn[ch][0] = bNrpn[ch][1] = 127;
            return;
        case 6: {
            int byte = -1;
            // Controllers 101 = 0, 100 = 1, 6 = 64 store 64 as fine tune. A selection matched
            // neither here nor below leaves byte at -1 and the value is dropped.
            if (bRpn[ch][0] == 0 && bRpn[ch][1] <= 1) byte = bRpn[ch][1] == 0 ? kPbBendRange : kPbFineTune;
            if (bNrpn[ch][0] == 1) {
                switch (bNrpn[ch][1]) {
                    case 8: byte = kPbVibratoRate; break;
                    case 9: byte = kPbVibratoDepth; break;
                    case 10: byte = kPbVibratoDelay; break;
                    case 100: byte = kPbDecay; break;
                    default: break;
                }
            }
            if (byte >= 0 && rec) rec[byte] = v;
            return;
        }
        default: return;
    }
}

int multiPartByte(std::uint8_t low) {
    struct Map {
        std::uint8_t low;
        int byte;
    };
    static constexpr Map kBytes[] = {
        {1, kPbBankMsb},     {2, kPbBankLsb},        {3, kPbProgram},        {11, kPbVolume},
        {14, kPbPan},        {17, kPbDryLevel},      {18, kPbChorus},        {19, kPbReverb},
        {20, kPbVariation},  {21, kPbVibratoRate},   {22, kPbVibratoDepth},  {23, kPbVibratoDelay},
        {24, kPbBrightness}, {25, kPbHarmonic},      {26, kPbAttack},        {27, kPbDecay},
        {28, kPbRelease},    {32, kPbMwPitch},       {33, kPbMwFilter},      {34, kPbMwAmplitude},
        {35, kPbBendRange},  {114, kPbEqBassGain},   {115, kPbEqTrebleGain}, {118, kPbEqBassFreq},
        {119, kPbEqTrebleFreq}};
    for (const Map& m : kBytes)
        if (m.low == low) return m.byte;
    return -1;
}

void storeEffect(std::uint8_t* area, std::uint8_t check, std::uint8_t low, const std::uint8_t* d, std::size_t n) {
    // The table caps the count and n guards the input: a two-byte address that arrives with one
    // byte stores just that one.
    if (check >= 1 && n >= 1) area[low] = d[0];
    if (check == 2 && n >= 2) area[low + 1] = d[1];
}

}  // namespace

const std::uint8_t (&acc_btQvEffectCheck)[128] = kEffectCheck.v;
const std::uint8_t (&acc_btQvEffect2Check)[128] = kEffect2Check.v;

void acc_VTrkObjClearRpnNrpn() {
    // Zero is itself a selection, RPN 0/0, so a data entry with no selector before it now sets the
    // bend range. After the reset below it is ignored.
    std::memset(bRpn, 0, sizeof bRpn);
    std::memset(bNrpn, 0, sizeof bNrpn);
}

void my_acc_VTrkObjResetRpnNrpn() {
    std::memset(bRpn, 127, sizeof bRpn);
    std::memset(bNrpn, 127, sizeof bNrpn);
}

void acc_VTrkObjRcvSetupDataSysEx(const std::uint8_t* body, std::size_t length, std::uint8_t* block) {
    if (length < 7 || body[0] != 0x43 || body[1] != 0x10 || body[2] != 0x4C) return;
    const std::uint8_t high = body[3], mid = body[4], low = body[5] & 0x7F;
    const std::uint8_t* d = body + 6;
    std::size_t n = length - 6;
    // The closing F7 may be included in length. A body of 8 bytes ending in F7 has n = 2, then 1
    // real data byte.
    if (n > 0 && d[n - 1] == 0xF7) --n;
    if (n == 0) return;
    switch (high) {
        case 2:
            if (block) storeEffect(block, acc_btQvEffectCheck[low], low, d, n);
            return;
        case 3: {
            const std::size_t at = kEffectBlocksAt + std::size_t(mid) * kEffectBlockBytes;
            // Blocks start at 128 + 72 x mid and must end by 272, so mid 0 (128) and mid 1 (200)
            // fit and mid 2 does not. The low + 1 test leaves room for a second byte.
            if (block && at + kEffectBlockBytes <= 272 && std::size_t(low) + 1 < kEffectBlockBytes)
                storeEffect(block + at, acc_btQvEffect2Check[low], low, d, n);
            return;
        }
        case 8: {
            const int byte = multiPartByte(low);
            // The track comes from the message's own part number, not from the caller's track.
            std::uint8_t* rec = writableInit(&acc_sTrackObject[mid & 15]);
            if (byte >= 0 && rec) rec[byte] = d[0];
            return;
        }
        default: return;
    }
}

void my_acc_VTrkObjRcvSetupData(std::uint8_t status, const std::uint8_t* data, std::size_t length,
                                TrackObject* t) {
    // Null for a default record. controlChange is still called then, so that the selections stay
    // up to date.
    std::uint8_t* rec = writableInit(t);
    const int ch = status & 0x0F;
    switch (status & 0xF0) {
        case 0xB0:
            if (length >= 2) controlChange(rec, ch, data[0] & 0x7F, data[1]);
            return;
        case 0xC0:
            if (length >= 1 && rec) rec[kPbProgram] = data[0];
            return;
        case 0xE0:
            if (length >= 2 && rec) {
                rec[kPbBendLsb] = data[0];
                rec[kPbBendMsb] = data[1];
            }
            return;
        case 0xF0: {
            const StyleHeader* h = loadedHeader();
            // The effect area is found by offset from the header. Without a style or a positive
            // offset block is null, and only the part parameters are still stored.
            std::uint8_t* block = h && h->lISetupOfs > 0
                                      ? const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(h)) +
                                            h->lISetupOfs
                                      : nullptr;
            acc_VTrkObjRcvSetupDataSysEx(data, length, block);
            return;
        }
        default: return;
    }
}

}  // namespace Arrangio::accomp
