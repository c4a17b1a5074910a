#include "sources_softsynth/midiin/MidiMsg.h"

#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/midiin/TgMidiParser.h"

void MidiMsg::Parse(TgMidiParser* parser) {
    parser_ = parser;
    count_ = 0;
    if (!parser_) return;
    Build();
    SendRecords();
}

uint8_t MidiMsg::ByteAt(int position) const { return parser_ ? parser_->ByteAt(position) : 0xFF; }

int MidiMsg::Length() const { return parser_ ? parser_->Length() : 0; }

int MidiMsg::DeviceNumber() const { return parser_ ? parser_->deviceNumber() : 127; }

void MidiMsg::AddRecord(uint32_t word) {
    if (count_ < kMaxRecords) records_[static_cast<size_t>(count_++)] = word;
}

void MidiMsg::SendRecords() {
    UTG_C* main = parser_->main();
    if (!main || count_ < 1 || count_ > kMaxRecords) return;
    for (int i = 0; i < count_; ++i) {
        const uint32_t w = records_[static_cast<size_t>(i)];
        const uint8_t bytes[4] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16),
                                  static_cast<uint8_t>(w >> 24)};
        main->WriteRecord(bytes, 4);
    }
}

void MidiChMsg::Build() {
    const uint8_t status = ByteAt(0);
    const bool oneData = (status & 0xE0) == 0xC0;
    const uint8_t y = ByteAt(1);
    const uint8_t z = oneData ? 0 : ByteAt(2);
    // A voice message is only as good as its data bytes: a missing one (read
    // as FF) or a stray status byte in its place would reach the parts as a
    // value out of every range.
    if (status < 0xF0 && (y >= 0x80 || z >= 0x80)) return;
    const uint8_t type = status & 0xF0, channel = status & 0x0F;
    if (oneData) AddRecord(TgRecord(type, 0, y, channel));
    else AddRecord(TgRecord(type, y, z, channel));
}

void EditorExcData::Build() {
    // F0 43 1n 47 cc 05 ...: groups of 6 bytes when cc & 3 is 1, else of 5,
    // the last one followed by F7.
    const int n = Length();
    const int cc = ByteAt(4);
    const int group = (cc & 3) == 1 ? 6 : 5;
    const int body = n - 7;
    framed_ = cc < 0x80 && ByteAt(5) == 5 && body >= 0 && body % group == 0 && ByteAt(n - 1) == 0xF7;
}
