// The handler family of the MIDI parser: MidiMsg turns the parser's stored
// message into four-byte parameter records and writes them to the main object;
// MidiChMsg takes channel messages, EditorExcData the editor's System
// Exclusive (which changes nothing). The QV, universal and model-specific
// System Exclusive handlers are in SysExHandlers.h.
// Render thread only: records live in a fixed array, nothing allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class TgMidiParser;

// A record is kept as one 32-bit word whose byte 0 is the dispatch byte
// (a QV address high byte or a channel status type).
constexpr uint32_t TgRecord(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return static_cast<uint32_t>(b0) | static_cast<uint32_t>(b1) << 8 | static_cast<uint32_t>(b2) << 16 |
           static_cast<uint32_t>(b3) << 24;
}

class MidiMsg {
public:
    static constexpr int kMaxRecords = 256;

    virtual ~MidiMsg() = default;
    // Takes the parser's stored message: empties the records, builds them,
    // then sends them to the parser's main object.
    void Parse(TgMidiParser* parser);

    // The records the last message made (kept until the next one).
    int recordCount() const { return count_; }
    uint32_t record(int i) const { return i >= 0 && i < count_ ? records_[static_cast<size_t>(i)] : 0; }

protected:
    virtual void Build() = 0;
    // The stored message, read only through the parser: 0xFF past its end.
    uint8_t ByteAt(int position) const;
    int Length() const;
    // The parser's device number (127 answers every device).
    int DeviceNumber() const;
    // Appends while fewer than 256 are held; later records are dropped.
    void AddRecord(uint32_t word);

private:
    void SendRecords();

    TgMidiParser* parser_ = nullptr;
    std::array<uint32_t, kMaxRecords> records_ {};
    int count_ = 0;
};

// Channel messages (and system common / real-time bytes): one record
// status & F0, y, z, channel. A channel voice message whose data bytes are
// missing or not data bytes makes no record.
class MidiChMsg final : public MidiMsg {
protected:
    void Build() override;
};

// The editor's messages (F0 43 1n 47 ...): the framing is checked, and no
// record is made either way.
class EditorExcData final : public MidiMsg {
public:
    // Whether the last message was framed as the editor writes it.
    bool lastFramed() const { return framed_; }

protected:
    void Build() override;

private:
    bool framed_ = false;
};
