/*
 * Stores one MIDI message at a time, classifies System Exclusive, tracks the reception mode and
 * passes the message to a handler. Receive is the outer entry: in GS mode it gives the message to
 * the translator, whose output comes back through TranslatedOut into ReceiveTranslated while
 * Receive is still running. Both entries share buffer_, kind_ and class_, so a translated message
 * overwrites the original one. Only the outer path can change mode_.
 */
#include "sources_softsynth/midiin/TgMidiParser.h"

#include <algorithm>

namespace {

// System Exclusive classification: 128 entries per state, indexed by a data
// byte. 0-5 are final classes, 8-10 the next state; the walk starts in state 7
// at byte 1. Rows 0-6 are never reached and stay 0.
using StateRow = std::array<int32_t, 128>;
constexpr std::array<StateRow, 11> MakeStateTable() {
    std::array<StateRow, 11> t {};
    // Entries left at 0 end the walk as a final class. For example, 43 10 4C goes from state 7 to
    // 8 to 9 and ends in SYSEX_QV_PARAM.
    t[7][0x43] = 8;
    t[7][0x7E] = t[7][0x7F] = SYSEX_UNIVERSAL;
    for (int b = 0x00; b <= 0x0F; ++b) t[8][static_cast<size_t>(b)] = 10;
    for (int b = 0x10; b <= 0x1F; ++b) t[8][static_cast<size_t>(b)] = 9;
    t[8][0x73] = SYSEX_MODEL;
    t[9][0x4C] = SYSEX_QV_PARAM;
    t[9][0x27] = SYSEX_UNIVERSAL;
    t[9][0x47] = SYSEX_EDITOR;
    t[10][0x4C] = SYSEX_QV_BULK;
    return t;
}
constexpr std::array<StateRow, 11> kSysExStateTable = MakeStateTable();
constexpr int32_t kStartState = 7;

}  // namespace

// GsInit resets the translator's device to 255, so the device number has to be set after it.
TgMidiParser::TgMidiParser() {
    translator_.GsInit(&TgMidiParser::TranslatedOut, this);
    translator_.GsSetDevice(deviceNumber_);
}

void TgMidiParser::TranslatedOut(void* user, const uint8_t* data, int length) {
    static_cast<TgMidiParser*>(user)->ReceiveTranslated(data, length);
}

bool TgMidiParser::Store(const uint8_t* data, int length) {
    if (!data || length <= 0 || length > kBufferSize) return false;
    const uint8_t first = data[0];
    if ((first & 0xE0) == 0xC0) {
        // Program change and channel pressure are two bytes whatever the
        // length says; one byte alone has no data byte to take.
        if (length < 2) return false;
        length = 2;
    }
    std::copy(data, data + length, buffer_.begin());
    receivedLength_ = static_cast<uint32_t>(length);
    length_ = receivedLength_;
    // A message starting with a data byte is stored as MSG_NONE, which Route ignores.
    kind_ = first == 0xF0 ? MSG_SYSEX : first >= 0x80 ? MSG_CHANNEL : MSG_NONE;
    return true;
}

SysExClass TgMidiParser::ClassifyBytes() const {
    int32_t state = kStartState;
    // Needs no length test: reading past the end yields a byte of 80 or more, which stops the
    // loop.
    for (int position = 1;; ++position) {
        uint8_t b = ByteAt(position);
        if (b >= 0x80) return SYSEX_UNKNOWN;  // the end, F7 included
        state = kSysExStateTable[static_cast<size_t>(state)][b];
        if (state >= 0 && state <= SYSEX_EDITOR) return static_cast<SysExClass>(state);
        if (state > 10) return SYSEX_UNKNOWN;
    }
}

// Updates mode_ before Receive tests it, so the message that switches the mode is already handled
// in the new one: a GS reset received in QV mode reaches the translator, and a GM on received in
// GS mode goes to Route.
void TgMidiParser::Classify() {
    class_ = ClassifyBytes();
    const int n = Length();
    auto b = [this](int i) { return ByteAt(i); };
    const bool universalMode = class_ == SYSEX_UNIVERSAL && n == 6 && b(3) == 0x09;
    const bool gmOn = universalMode && (b(4) == 0x01 || b(4) == 0x03);
    const bool gmOff = universalMode && b(4) == 0x02;
    const bool qvOn = class_ == SYSEX_QV_PARAM && n == 9 && b(4) == 0x00 && b(5) == 0x00 &&
                      (b(6) == 0x7E || b(6) == 0x7F);
    const bool gsReset = n == 11 && b(1) == 0x41 && b(2) <= 0x1F && (b(3) == 0x42 || b(3) == 0x45) &&
                         b(4) == 0x12 && b(5) == 0x40 && b(6) == 0x00 && b(7) == 0x7F && b(8) == 0x00;
    switch (mode_) {
    case TG_MODE_QV:
        if (gsReset) mode_ = TG_MODE_GS;
        else if (gmOn) mode_ = TG_MODE_GM;
        break;
    case TG_MODE_GM:
        if (gmOff || qvOn) mode_ = TG_MODE_QV;
        else if (gsReset) mode_ = TG_MODE_GS;
        break;
    case TG_MODE_GS:
        if (gmOn) mode_ = TG_MODE_GM;
        else if (qvOn) mode_ = TG_MODE_QV;
        break;
    }
}

void TgMidiParser::Route() {
    if (kind_ == MSG_CHANNEL) {
        channel_.Parse(this);
        return;
    }
    if (kind_ != MSG_SYSEX) return;
    switch (class_) {
    case SYSEX_QV_PARAM:
    case SYSEX_QV_BULK: qv_.Parse(this); break;
    case SYSEX_UNIVERSAL: universal_.Parse(this); break;
    case SYSEX_MODEL: model_.Parse(this); break;
    case SYSEX_EDITOR: editor_.Parse(this); break;
    case SYSEX_UNKNOWN: break;
    }
}

void TgMidiParser::Clear() {
    length_ = 0;
    receivedLength_ = 0;
    class_ = SYSEX_UNKNOWN;
    kind_ = MSG_NONE;
}

void TgMidiParser::Receive(const uint8_t* data, int length) {
    if (!Store(data, length)) return;
    length_ = receivedLength_;
    if (kind_ == MSG_SYSEX) Classify();
    if (mode_ == TG_MODE_GS) {
        // The translator keeps its own copy: its output re-enters this buffer.
        translator_.GsReceive(buffer_.data(), Length());
    } else {
        Route();
    }
    // Handlers read the message through the parser, so it is cleared only after they return.
    Clear();
}

void TgMidiParser::ReceiveTranslated(const uint8_t* data, int length) {
    if (!Store(data, length)) return;
    // Uses ClassifyBytes, not Classify: the translator answers a GS reset with 00 00 7E 00, which
    // Classify would take as QV system on and so leave GS mode.
    if (kind_ == MSG_SYSEX) class_ = ClassifyBytes();
    Route();
    Clear();
}
