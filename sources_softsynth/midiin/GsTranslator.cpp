/*
 * Rewrites each incoming MIDI message as zero or more native messages, which leave one at a time
 * through the output callback. GsReceive copies the input into message_, checks its length and
 * branches on the status byte; the block handlers read message_ directly while SendQv rebuilds
 * out_ for each output. Control changes and part settings update blocks_, and a later program
 * change consults it to find the listening parts and their bank. outDevice_ must be set before a
 * QV message is sent, and block_ before GsSendPartParam, so SysEx fills them before calling the
 * handlers that need them.
 */
#include "sources_softsynth/midiin/GsTranslator.h"

#include <algorithm>

namespace {

// Parameters are 7-bit data bytes, so FF cannot collide with a real one.
constexpr uint8_t kNone = 0xFF;

// Reverb macros: rows of 19 bytes (bytes 7-11 and 17 are not read).
constexpr uint8_t kRevMacro[8][19] = {
    {2, 0, 80, 10, 12, 20, 3, 0, 0, 0, 0, 40, 0, 4, 40, 7, 64, 0, 64},
    {2, 1, 56, 10, 18, 6, 4, 0, 0, 0, 0, 40, 0, 4, 44, 9, 64, 0, 64},
    {2, 2, 64, 10, 20, 15, 0, 0, 0, 0, 0, 40, 0, 4, 48, 8, 64, 0, 64},
    {1, 0, 72, 10, 8, 4, 4, 0, 0, 0, 0, 40, 0, 4, 64, 5, 64, 0, 64},
    {1, 1, 64, 10, 8, 18, 0, 0, 0, 0, 0, 40, 0, 4, 50, 8, 64, 0, 64},
    {4, 0, 88, 10, 6, 20, 0, 0, 0, 0, 0, 40, 0, 4, 52, 10, 64, 0, 64},
    {2, 0, 32, 0, 63, 0, 0, 0, 0, 0, 0, 40, 16, 0, 0, 10, 90, 0, 64},
    {2, 0, 64, 10, 63, 0, 0, 0, 0, 0, 0, 40, 63, 0, 35, 10, 95, 0, 64},
};
constexpr uint8_t kPreLpf[8] = {54, 52, 50, 48, 46, 45, 44, 43};
// Chorus macros: rate, depth, feedback, delay.
constexpr uint8_t kChoMacro[8][4] = {{8, 6, 64, 112},  {24, 25, 66, 80}, {8, 25, 68, 80},  {24, 21, 72, 64},
                                     {5, 32, 96, 127}, {2, 6, 120, 127}, {0, 127, 64, 127}, {0, 127, 104, 127}};

// GS part block address xx -> QV multi-part parameter, for the addresses that
// need nothing but the one value (kNone: handled apart or ignored).
constexpr std::array<uint8_t, 128> MakePartTable() {
    std::array<uint8_t, 128> t {};
    for (auto& e : t) e = kNone;
    t[0x03] = 0x30;
    t[0x04] = 0x31;
    // Consecutive runs keep their order: 07-12 become 34-3F, so address 0A gives parameter 37.
    for (int i = 0; i < 12; ++i) t[static_cast<size_t>(0x07 + i)] = static_cast<uint8_t>(0x34 + i);
    t[0x13] = 0x05;
    t[0x16] = 0x08;
    for (int i = 0; i < 6; ++i) t[static_cast<size_t>(0x19 + i)] = static_cast<uint8_t>(0x0B + i);
    t[0x1F] = 0x59;
    t[0x20] = 0x60;
    t[0x21] = 0x12;
    t[0x22] = 0x13;
    t[0x30] = 0x15;
    t[0x31] = 0x16;
    for (int i = 0; i < 5; ++i) t[static_cast<size_t>(0x32 + i)] = static_cast<uint8_t>(0x18 + i);
    t[0x37] = 0x17;
    return t;
}
constexpr std::array<uint8_t, 128> kPartParam = MakePartTable();

// GS controller block address xx -> QV multi-part parameter.
constexpr uint8_t kControllerPairs[][2] = {
    {0x00, 0x1D}, {0x01, 0x1E}, {0x02, 0x1F}, {0x04, 0x20}, {0x05, 0x21}, {0x06, 0x22}, {0x10, 0x23}, {0x11, 0x24},
    {0x12, 0x25}, {0x14, 0x26}, {0x15, 0x27}, {0x16, 0x28}, {0x20, 0x4D}, {0x21, 0x4E}, {0x22, 0x4F}, {0x24, 0x50},
    {0x25, 0x51}, {0x26, 0x52}, {0x30, 0x53}, {0x31, 0x54}, {0x32, 0x55}, {0x34, 0x56}, {0x35, 0x57}, {0x36, 0x58},
    {0x40, 0x5A}, {0x41, 0x5B}, {0x42, 0x5C}, {0x44, 0x5D}, {0x45, 0x5E}, {0x46, 0x5F}, {0x50, 0x61}, {0x51, 0x62},
    {0x52, 0x63}, {0x54, 0x64}, {0x55, 0x65}, {0x56, 0x66}};
constexpr std::array<uint8_t, 128> MakeControllerTable() {
    std::array<uint8_t, 128> t {};
    for (auto& e : t) e = kNone;
    for (const auto& p : kControllerPairs) t[p[0]] = p[1];
    return t;
}
constexpr std::array<uint8_t, 128> kControllerParam = MakeControllerTable();

// Drum map parameter n (1-8) -> QV drum parameter.
constexpr uint8_t kDrumParam[9] = {kNone, 0x00, 0x02, 0x03, 0x04, 0x05, 0x06, 0x09, 0x0A};

// Two straight lines joined by max: a shallow one for small t and a slope of 1 for large t. With
// macro 4, t = 64 gives max(18, -6) = 18 and t = 127 gives max(36, 57) = 57. The first term is
// never negative for t in 0-127, so the result stays a valid data byte.
int TimeConversion(int t, int macro) {
    if (macro == 0 || macro == 5) return std::max((2 * t + 5) / 10, t - 78);
    return std::max((18 * t + 32) / 64, t - 70);
}

}  // namespace

void GsTranslator::GsInit(Output output, void* user) {
    output_ = output;
    user_ = user;
    device_ = 255;
    GsReset();
}

// Resets only the model: nothing is sent, and the callback and device_ keep their values.
void GsTranslator::GsReset() {
    for (int b = 0; b < kBlocks; ++b) {
        Block& k = blocks_[static_cast<size_t>(b)];
        k.bank = 0;
        k.mode = b == 0 ? 2 : 0;
        // The same layout as kGsBlockPart: block 0 listens on channel index 9, blocks 1-9 on 0-8,
        // and blocks 10-15 on their own number.
        k.channel = static_cast<uint8_t>(b == 0 ? 9 : b <= 9 ? b - 1 : b);
        k.rxProgram = k.rxControl = k.rxBank = 1;
    }
    // These four agree with row 4 of kRevMacro (bytes 6, 18 and 2), so a later single change
    // starts from that macro's values.
    reverbMacro_ = 4;
    reverbCharacter_ = 0;
    reverbLevel_ = 64;
    reverbTime_ = 64;
}

void GsTranslator::GsSetDevice(int device) { device_ = device >= 0 && device < 16 ? device : 255; }

void GsTranslator::Emit(int length) {
    if (output_) output_(user_, out_.data(), length);
}

// Framing takes 8 bytes of the 32 in out_, so count must not exceed 24; the largest used here is
// 4.
void GsTranslator::SendQv(int hh, int mm, int ll, const uint8_t* data, int count) {
    int n = 0;
    out_[static_cast<size_t>(n++)] = 0xF0;
    out_[static_cast<size_t>(n++)] = 0x43;
    out_[static_cast<size_t>(n++)] = static_cast<uint8_t>(0x10 | (outDevice_ & 0x0F));
    out_[static_cast<size_t>(n++)] = 0x4C;
    out_[static_cast<size_t>(n++)] = static_cast<uint8_t>(hh);
    out_[static_cast<size_t>(n++)] = static_cast<uint8_t>(mm);
    out_[static_cast<size_t>(n++)] = static_cast<uint8_t>(ll);
    for (int i = 0; i < count; ++i) out_[static_cast<size_t>(n++)] = data[i];
    out_[static_cast<size_t>(n++)] = 0xF7;
    Emit(n);
}

// Block 0 addresses part 9 and block 1 part 0. ProgramChange does not use this helper because it
// walks all blocks without touching block_.
void GsTranslator::GsSendPartParam(int parameter, int value) {
    SendQv1(0x08, kGsBlockPart[Index(block_)], parameter, value);
}

void GsTranslator::GsReceive(const uint8_t* data, int length) {
    if (!data || length <= 0 || length > kMaxMessage) return;
    // Our own copy: each output re-enters the parser's buffer.
    std::copy(data, data + length, message_.begin());
    // A message that starts with a data byte matches no case and is dropped, so running status has
    // to be expanded before this call.
    switch (message_[0] & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xE0:
        if (length == 3 && message_[1] < 0x80 && message_[2] < 0x80) Channel(3);
        return;
    case 0xD0:
        if (length == 2 && message_[1] < 0x80) Channel(2);
        return;
    case 0xB0:
        if (length == 3 && message_[1] < 0x80 && message_[2] < 0x80) ControlChange();
        return;
    case 0xC0:
        if (length == 2 && message_[1] < 0x80) ProgramChange();
        return;
    default:
        if (message_[0] == 0xF0) SysEx(length);
        return;  // system common and real-time bytes are not translated
    }
}

void GsTranslator::Channel(int length) {
    std::copy(message_.begin(), message_.begin() + length, out_.begin());
    Emit(length);
}

// Bank select is held back: controller 0 is only stored, to be sent with the next program change,
// and controller 32 is dropped. Other controllers pass through.
void GsTranslator::ControlChange() {
    const int channel = message_[0] & 0x0F, controller = message_[1], value = message_[2];
    if (controller == 32) return;
    if (controller != 0) {
        Channel(3);
        return;
    }
    // Several blocks may share a channel, so the search does not stop at the first match.
    for (Block& k : blocks_)
        if (k.channel == channel && k.rxControl == 1 && k.rxBank == 1) k.bank = static_cast<uint8_t>(value);
}

void GsTranslator::ProgramChange() {
    const int channel = message_[0] & 0x0F, program = message_[1];
    // A program change carries no device number, so the configured one is used. QvExcData drops a
    // message whose device nibble differs from the parser's number, unless that number is 127.
    outDevice_ = device_ == 255 ? 0 : device_;
    for (int b = 0; b < kBlocks; ++b) {
        const Block& k = blocks_[static_cast<size_t>(b)];
        if (k.channel != channel || k.rxProgram != 1) continue;
        const bool drum = k.mode != 0;
        const int part = kGsBlockPart[static_cast<size_t>(b)];
        // Bank goes out before program. After a reset, C9 05 matches block 0 and sends 08 09 01
        // 76, 08 09 02 00 and 08 09 03 05.
        SendQv1(0x08, part, 0x01, drum ? 0x76 : 0x77);
        SendQv1(0x08, part, 0x02, drum ? 0 : k.bank);
        SendQv1(0x08, part, 0x03, program);
    }
}

// Ten bytes are fixed, so length - 10 is the number of data bytes: the handlers' tests for 11, 12,
// 14 and 22 mean one, two, four and twelve values.
void GsTranslator::SysEx(int length) {
    // F0 41 dd mm 12 a1 a2 a3 data.. cs F7: every byte between F0 and F7 a
    // data byte (the checksum among them; its value is not checked).
    if (length < 11 || message_[1] != 0x41 || message_[4] != 0x12 || message_[static_cast<size_t>(length - 1)] != 0xF7)
        return;
    // This also bounds the address bytes below 80, which the 128-entry lookup tables rely on when
    // indexed by them.
    for (int i = 1; i < length - 1; ++i)
        if (message_[static_cast<size_t>(i)] >= 0x80) return;
    if (message_[2] >= 0x20) return;
    if (message_[3] != 0x42 && message_[3] != 0x45) return;
    // device_ is not compared here; the sender's low nibble is copied to the output, where
    // QvExcData makes its own device test. Device 10 therefore goes out as header byte 10, number
    // 0.
    outDevice_ = message_[2] & 0x0F;
    const int a1 = message_[5], a2 = message_[6], a3 = message_[7], v = message_[8];
    if (a1 == 0x40) {
        if (a2 == 0x00) SystemBlock(length);
        else if (a2 == 0x01 && length == 11) PatchCommon(v);
        else if ((a2 & 0xF0) == 0x10) {
            block_ = a2 & 0x0F;
            PartBlock(a3, length);
        } else if ((a2 & 0xF0) == 0x20 && length == 11) {
            block_ = a2 & 0x0F;
            ControllerBlock(a3);
        }
    } else if (a1 == 0x41 && length == 11) {
        DrumMap();
    }
    // Anything else (the model 45 display messages among it) changes nothing.
}

void GsTranslator::SystemBlock(int length) {
    const int a3 = message_[7];
    if (a3 == 0x00 && length == 14) {
        SendQv(0x00, 0x00, 0x00, &message_[8], 4);
    } else if (length != 11) {
        return;
    } else if (a3 == 0x04) {
        SendQv1(0x00, 0x00, 0x04, message_[8]);
    } else if (a3 == 0x05) {
        SendQv1(0x00, 0x00, 0x06, message_[8]);
    } else if (a3 == 0x7F && message_[8] == 0x00) {
        SendQv1(0x00, 0x00, 0x7E, 0x00);  // system on
        // p counts native parts, not GS blocks, so the drum part is 9 here and kGsBlockPart is not
        // applied.
        for (int p = 0; p < 16; ++p) {
            const bool drum = p == 9;
            SendQv1(0x08, p, 0x00, drum ? 6 : p < 9 ? 2 : 0);
            SendQv1(0x08, p, 0x01, drum ? 0x76 : 0x77);
            SendQv1(0x08, p, 0x02, 0x00);
            SendQv1(0x08, p, 0x03, 0x00);
        }
        SendQv2(0x02, 0x01, 0x00, 0x01, 0x01);
        constexpr uint8_t reverb[][2] = {{0x02, 0x12}, {0x03, 0x0A}, {0x04, 0x08}, {0x05, 0x12}, {0x06, 0x36},
                                         {0x0C, 0x40}, {0x10, 0x00}, {0x11, 0x04}, {0x12, 0x32}, {0x13, 0x08},
                                         {0x14, 0x40}};
        // The same values ReverbSet(4) would send with the state GsReset stores; 12 hex, for
        // instance, is TimeConversion(64, 4) = 18. A change to either side needs the other changed
        // too.
        for (const auto& r : reverb) SendQv1(0x02, 0x01, r[0], r[1]);
        SendQv2(0x02, 0x01, 0x20, 0x41, 0x00);
        constexpr uint8_t chorus[][2] = {{0x22, 0x08}, {0x23, 0x19}, {0x24, 0x44},
                                         {0x25, 0x05}, {0x2C, 0x40}, {0x30, 0x28}};
        for (const auto& c : chorus) SendQv1(0x02, 0x01, c[0], c[1]);
        GsReset();
    }
}

// Time, character and level come from the members, not from the row, so the caller chooses whether
// to load the macro's own values first. row must be 0-7.
void GsTranslator::ReverbSet(int row) {
    const uint8_t* r = kRevMacro[row];
    SendQv2(0x02, 0x01, 0x00, r[0], r[1]);
    SendQv1(0x02, 0x01, 0x02, TimeConversion(reverbTime_, row));
    for (int i = 3; i <= 5; ++i) SendQv1(0x02, 0x01, i, r[i]);
    SendQv1(0x02, 0x01, 0x06, kPreLpf[reverbCharacter_]);
    SendQv1(0x02, 0x01, 0x0C, reverbLevel_);
    // Row bytes 12-16 go to addresses 10-14.
    for (int i = 12; i <= 16; ++i) SendQv1(0x02, 0x01, 0x10 + i - 12, r[i]);
}

void GsTranslator::ChorusSet(int row) {
    const uint8_t* c = kChoMacro[row];
    SendQv2(0x02, 0x01, 0x20, 0x41, 0x00);
    for (int i = 0; i < 4; ++i) SendQv1(0x02, 0x01, 0x22 + i, c[i]);
    SendQv1(0x02, 0x01, 0x2C, 64);
    SendQv1(0x02, 0x01, 0x30, 40);
}

void GsTranslator::PatchCommon(int v) {
    switch (message_[7]) {
    case 0x30: {
        // The macro tables have eight rows, while v can be as high as 127.
        const int row = std::min(v, 7);
        reverbMacro_ = row;
        // Loaded before ReverbSet, which reads these members.
        reverbCharacter_ = kRevMacro[row][6];
        reverbLevel_ = kRevMacro[row][18];
        reverbTime_ = kRevMacro[row][2];
        ReverbSet(row);
        break;
    }
    // Sends the row but keeps the current time, character and level.
    case 0x31: ReverbSet(std::min(v, 7)); break;
    case 0x32:
        reverbCharacter_ = std::min(v, 7);
        SendQv1(0x02, 0x01, 0x06, kPreLpf[reverbCharacter_]);
        break;
    case 0x33:
        reverbLevel_ = v;
        SendQv1(0x02, 0x01, 0x0C, v);
        break;
    case 0x34:
        reverbTime_ = v;
        SendQv1(0x02, 0x01, 0x02, TimeConversion(v, reverbMacro_));
        break;
    case 0x38: ChorusSet(std::min(v, 7)); break;
    case 0x3A: SendQv1(0x02, 0x01, 0x2C, v); break;
    // Maps 0-127 onto the upper half, 64-127: v = 8 gives 68.
    case 0x3B: SendQv1(0x02, 0x01, 0x24, 64 + v / 2); break;
    case 0x3C: SendQv1(0x02, 0x01, 0x25, v); break;
    // Scaled by 8/3 and capped at a data byte: v = 3 gives 8, and the cap takes hold from v = 48.
    case 0x3D: SendQv1(0x02, 0x01, 0x22, std::min(8 * v / 3, 127)); break;
    case 0x3E: SendQv1(0x02, 0x01, 0x23, std::min(4 * v / 3, 127)); break;
    case 0x3F: SendQv1(0x02, 0x01, 0x2E, v); break;
    default: break;
    }
}

// Two-value and twelve-value addresses are taken first, each with its exact length; whatever
// remains must carry one value. Settings that ProgramChange or ControlChange consult are stored in
// the block as well as sent.
void GsTranslator::PartBlock(int xx, int length) {
    Block& k = blocks_[Index(block_)];
    const int v = message_[8];
    const bool drum = k.mode != 0;
    if (xx == 0x00 || xx == 0x17) {
        if (length != 12) return;
        if (xx == 0x17) {
            SendQv2(0x08, kGsBlockPart[Index(block_)], 0x09, message_[8], message_[9]);
            return;
        }
        GsSendPartParam(0x01, drum ? 0x76 : 0x77);
        GsSendPartParam(0x02, drum ? 0 : message_[8]);
        GsSendPartParam(0x03, message_[9]);
        return;
    }
    if (xx == 0x40) {
        if (length != 22) return;
        for (int i = 0; i < 12; ++i) GsSendPartParam(0x41 + i, message_[static_cast<size_t>(8 + i)]);
        return;
    }
    if (length != 11) return;
    switch (xx) {
    case 0x02:
        // 127 equals no channel nibble, so such a block matches no later program change or bank
        // select.
        k.channel = static_cast<uint8_t>(v < 16 ? v : 127);
        GsSendPartParam(0x04, k.channel);
        return;
    case 0x05:
        // Kept as received; ProgramChange treats only the value 1 as on.
        k.rxProgram = static_cast<uint8_t>(v);
        GsSendPartParam(0x32, v);
        return;
    case 0x06:
        k.rxControl = static_cast<uint8_t>(v);
        GsSendPartParam(0x33, v);
        return;
    case 0x14: GsSendPartParam(0x06, v != 0 ? 1 : 0); return;
    case 0x15:
        k.mode = static_cast<uint8_t>(v == 0 ? 0 : v == 1 ? 2 : 3);
        GsSendPartParam(0x07, k.mode);
        // Returning to normal mode also clears bank and program; the drum modes send only the
        // mode.
        if (v == 0) {
            GsSendPartParam(0x01, 0x77);
            GsSendPartParam(0x02, 0);
            GsSendPartParam(0x03, 0);
        }
        return;
    case 0x23:
        k.rxBank = static_cast<uint8_t>(v);
        GsSendPartParam(0x40, v);
        return;
    default:
        if (kPartParam[static_cast<size_t>(xx)] != kNone) GsSendPartParam(kPartParam[static_cast<size_t>(xx)], v);
        return;
    }
}

void GsTranslator::ControllerBlock(int xx) {
    const uint8_t parameter = kControllerParam[static_cast<size_t>(xx)];
    if (parameter != kNone) GsSendPartParam(parameter, message_[8]);
}

// The middle address byte holds the map in its high nibble and the parameter in its low one.
// Address 41 12 24 with value 64 gives map 1, n = 2, and is sent as 31 24 02 64.
void GsTranslator::DrumMap() {
    const int map = message_[6] >> 4, n = message_[6] & 0x0F;
    if (n < 1 || n > 8) return;
    const uint8_t d[1] = {message_[8]};
    SendQv(0x30 | map, message_[7], kDrumParam[n], d, 1);
}
