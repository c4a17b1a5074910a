/*
 * Splits a MIDI byte stream into messages and passes them to the receiver. A status byte sets how
 * many data bytes must follow; data bytes fill the message and trigger delivery once it is
 * complete, while system exclusive bytes collect in a ring until a status byte ends them. The
 * parsing state is kept between calls, so a message may be spread over several packets. It then
 * carries the timestamp of the packet that completed it.
 */
#include "midi/MidiParser.h"

#include <vector>

namespace nw::midi {

bool ByteRing::setup(std::uint8_t* storage, std::uint32_t size, std::uint8_t elementSize) {
    if (storage == nullptr || size <= 1 || elementSize == 0) return false;
    buf = storage;
    bufSize = size;
    typeSize = elementSize;
    rp = wp = 0;
    return true;
}

bool ByteRing::push(std::uint8_t byte) {
    if (isFull()) return false;
    buf[wp] = byte;
    // Wraps at the end: with bufSize 4, a write at index 3 moves wp to 0.
    wp = (wp + 1) % bufSize;
    return true;
}

std::uint32_t ByteRing::read(std::uint8_t* out, std::uint32_t n) {
    std::uint32_t done = 0;
    // Equal indices mean empty, so fewer than n bytes may come back.
    while (done < n && rp != wp) {
        out[done++] = buf[rp];
        rp = (rp + 1) % bufSize;
    }
    return done;
}

ParsingInfo::ParsingInfo() { sysExQue.setup(sysExQueBuf.data(), kSysExQueSize, 1); }

// Leaves timeStamp alone, since callers still pass it on after clearing.
void ParsingInfo::clear() {
    msg = {};
    dataByteMax = 0;
    dataByteCounter = 0;
    sysExQue.empty();
}

bool ParsingInfo::setSysExData(std::uint8_t byte) {
    if (sysExQue.push(byte)) return true;
    clear();
    return false;
}

void MidiParser::setMidiReceiver(MidiParserDelegate* receiver) {
    // A half-read message must not be finished for the new receiver, so it is dropped.
    parsingInfo_.clear();
    midiReceiver_ = receiver;
}

int MidiParser::setMidiData(const std::uint8_t* bytes, std::uint32_t length, std::uint64_t timestamp) {
    // The receiver is offered the whole packet first; if it returns true, nothing is parsed and
    // the state stays as it was.
    if (midiReceiver_ != nullptr &&
        midiReceiver_->receiveMessageTimestamp(bytes, static_cast<std::uint8_t>(length & 0xFF), port_, timestamp)) {
        return 0;
    }
    parsingInfo_.timeStamp = timestamp;
    for (std::uint32_t i = 0; i < length; ++i) {
        if (bytes[i] >= 0x80) {
            receiveStatusByte(bytes[i]);
        } else {
            receiveDataByte(bytes[i]);
        }
    }
    return 0;
}

void MidiParser::deliverSysEx() {
    // The F7 must still fit; a collection that outgrew the ring is lost whole.
    if (!parsingInfo_.setSysExData(0xF7)) return;
    std::vector<std::uint8_t> copy(parsingInfo_.sysExQue.count());
    parsingInfo_.sysExQue.read(copy.data(), static_cast<std::uint32_t>(copy.size()));
    parsingInfo_.sysExQue.empty();
    if (midiReceiver_ != nullptr) {
        midiReceiver_->receiveSysExTimestamp(copy.data(), static_cast<std::uint16_t>(copy.size()), port_,
                                             parsingInfo_.timeStamp);
    }
}

void MidiParser::receiveStatusByte(std::uint8_t b) {
    ParsingInfo& p = parsingInfo_;
    // Real-time bytes may arrive in the middle of another message, so they are passed on without
    // touching its state.
    if (b >= 0xF8) {
        if (midiReceiver_ != nullptr) midiReceiver_->receiveRealtimeTimestamp(b, port_, p.timeStamp);
        return;
    }
    if (p.isSysExParsed()) {
        // Any status byte that gets this far ends the collection, and delivery appends the F7
        // itself. A received F7 has then done its work; another status goes on to start its own
        // message.
        deliverSysEx();
        if (b == 0xF7) {
            p.clear();
            return;
        }
    }
    p.clear();
    p.msg[0] = b;
    switch (b & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0:
        p.dataByteMax = 2;
        return;
    case 0xC0: case 0xD0:
        p.dataByteMax = 1;
        return;
    default:
        break;
    }
    switch (b) {
    case 0xF2:
        p.dataByteMax = 2;
        break;
    case 0xF1: case 0xF3:
        p.dataByteMax = 1;
        break;
    case 0xF0:
        p.setSysExData(0xF0);
        break;
    case 0xF6: {
        const std::uint8_t one = 0xF6;
        p.clear();
        if (midiReceiver_ != nullptr) midiReceiver_->receiveSysCommonTimestamp(&one, 1, port_, p.timeStamp);
        break;
    }
    default:  // F4, F5 and a stray F7
        p.clear();
        break;
    }
}

void MidiParser::receiveDataByte(std::uint8_t d) {
    ParsingInfo& p = parsingInfo_;
    if (p.isChMsgParsed()) {
        ++p.dataByteCounter;
        p.msg[p.dataByteCounter] = d;
        if (p.dataByteCounter >= p.dataByteMax) {
            parseChannelMessageOfStatus(p.msg[0], &p.msg[1]);
            // The status stays in msg[0], so running status works: 90 3C 64 40 64 gives two
            // note-ons, 3C and 40.
            p.dataByteCounter = 0;
        }
    } else if (p.msg[0] >= 0xF1 && p.msg[0] <= 0xF3) {
        ++p.dataByteCounter;
        p.msg[p.dataByteCounter] = d;
        if (p.dataByteCounter >= p.dataByteMax) {
            // Copied because clear() zeroes msg before the receiver reads it. F2 10 20 is
            // delivered with length 3, and further data bytes are then ignored until a new status.
            const std::array<std::uint8_t, 3> m = p.msg;
            const auto length = static_cast<std::uint8_t>(p.dataByteMax + 1);
            p.clear();
            if (midiReceiver_ != nullptr) midiReceiver_->receiveSysCommonTimestamp(m.data(), length, port_, p.timeStamp);
        }
    } else if (p.isSysExParsed()) {
        p.setSysExData(d);  // a full ring clears the state: the rest up to the next status is ignored
    }
}

void MidiParser::parseChannelMessageOfStatus(std::uint8_t status, const std::uint8_t* data) {
    if (status >= 0xF0 || midiReceiver_ == nullptr) return;
    const std::uint8_t ch = status & 0x0F;
    const std::uint64_t ts = parsingInfo_.timeStamp;
    MidiParserDelegate& r = *midiReceiver_;
    switch (status & 0xF0) {
    // 0x93 lands here with channel 3. A velocity of 0 is still passed on as a note-on.
    case 0x90: r.receiveNoteOnOfChannelTimestamp(ch, data[0], data[1], port_, ts); break;
    case 0xA0: r.receivePolyAfterTouchOfChannelTimestamp(ch, data[0], data[1], port_, ts); break;
    case 0xB0: r.receiveControlChangeOfChannelTimestamp(ch, data[0], data[1], port_, ts); break;
    case 0xC0: r.receiveProgramChangeOfChannelTimestamp(ch, data[0], port_, ts); break;
    case 0xD0: r.receiveAfterTouchOfChannelTimestamp(ch, data[0], port_, ts); break;
    case 0xE0: r.receivePitchBendOfChannelTimestamp(ch, data[0], data[1], port_, ts); break;
    case 0x80: r.receiveNoteOffOfChannelTimestamp(ch, data[0], data[1], port_, ts); break;
    default: break;
    }
}

}  // namespace nw::midi
