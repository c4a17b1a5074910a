// The MIDI byte-stream parser: running status, real-time bytes delivered at
// once wherever they sit, System Exclusive collected in a 4096-byte ring (at
// most 4095 bytes, F0 and F7 included). Not locked: its owner lets one thread
// at a time use it (the hub's parser lock, the CoreMIDI transport's send lock).
#pragma once

#include <array>
#include <cstdint>

#include "midi/MidiParserDelegate.h"

namespace nw::midi {

// A ring of fixed storage; one slot is kept free, so a ring of bufSize holds
// bufSize - 1 elements.
struct ByteRing {
    std::uint8_t* buf = nullptr;
    std::uint32_t bufSize = 0;
    std::uint8_t typeSize = 0;
    std::uint32_t rp = 0;
    std::uint32_t wp = 0;

    // Fails (and leaves the ring untouched) for no buffer, size <= 1 or element size 0.
    bool setup(std::uint8_t* storage, std::uint32_t size, std::uint8_t elementSize);
    bool isFull() const { return bufSize == 0 || (wp + 1) % bufSize == rp; }
    std::uint32_t count() const { return bufSize == 0 ? 0 : (wp + bufSize - rp) % bufSize; }
    bool push(std::uint8_t byte);
    // Copies up to n bytes from rp on and advances rp; returns how many.
    std::uint32_t read(std::uint8_t* out, std::uint32_t n);
    void empty() { rp = wp; }
};

class ParsingInfo {
public:
    static constexpr std::uint32_t kSysExQueSize = 4096;

    ParsingInfo();
    ParsingInfo(const ParsingInfo&) = delete;
    ParsingInfo& operator=(const ParsingInfo&) = delete;

    void clear();
    // Appends to the collector; on a full ring clears the whole state and answers NO.
    bool setSysExData(std::uint8_t byte);
    bool isChMsgParsed() const { return msg[0] >= 0x80 && msg[0] <= 0xEF; }
    bool isSysExParsed() const { return msg[0] == 0xF0; }
    bool isSysCmnParsed() const { return msg[0] >= 0xF1 && msg[0] <= 0xF7; }

    std::array<std::uint8_t, 3> msg{};
    std::uint8_t dataByteMax = 0;
    std::uint8_t dataByteCounter = 0;
    ByteRing sysExQue;
    std::array<std::uint8_t, kSysExQueSize> sysExQueBuf{};
    std::uint64_t timeStamp = 0;
};

class MidiParser {
public:
    MidiParser() = default;

    // Clears the parsing state, then sets the receiver (not owned).
    void setMidiReceiver(MidiParserDelegate* receiver);
    MidiParserDelegate* midiReceiver() const { return midiReceiver_; }
    void setPort(std::uint8_t port) { port_ = port; }
    std::uint8_t port() const { return port_; }
    bool isCheckActiveSens() const { return isCheckActiveSens_; }
    void setIsCheckActiveSens(bool on) { isCheckActiveSens_ = on; }

    // Parses one chunk; always answers 0.
    int setMidiData(const std::uint8_t* bytes, std::uint32_t length, std::uint64_t timestamp);

    void receiveStatusByte(std::uint8_t b);
    void receiveDataByte(std::uint8_t d);
    void parseChannelMessageOfStatus(std::uint8_t status, const std::uint8_t* data);

    const ParsingInfo& parsingInfo() const { return parsingInfo_; }

private:
    void deliverSysEx();

    ParsingInfo parsingInfo_;
    MidiParserDelegate* midiReceiver_ = nullptr;
    bool isCheckActiveSens_ = false;
    std::uint8_t port_ = 0;
};

}  // namespace nw::midi
