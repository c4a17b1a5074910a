// The MIDI output queues: producers' enqueues and the render thread's drains
// with their delivery to the tone generator, a hosted slot, recording and
// the external ports.
#include <cstring>

#include "sequencer/audio/MultiChannelAUPlayer.h"

namespace nw::sequencer {

// Packs the message as a length byte, the MIDI bytes and the options byte, so the drain can step
// from record to record without parsing MIDI. 253 is the longest message accepted because 253 + 2
// = 255 still fits the length byte; null, empty or longer input is dropped without a sign to the
// caller.
void MultiChannelAUPlayer::outMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::uint8_t options,
                                          std::int32_t queueID) {
    // The record's length byte holds length + 2.
    if (bytes == nullptr || length == 0 || length > 253 || queueID < 0 || queueID >= kQueueCount) return;
    std::uint8_t record[256];
    // A note-on 90 3C 64 with options 3 (tone generator and external) is queued as 05 90 3C 64 03.
    record[0] = static_cast<std::uint8_t>(length + 2);
    std::memcpy(record + 1, bytes, length);
    record[1 + length] = options;
    if (queueID == 2) {
        // Several MIDI input threads deliver; the render thread only consumes.
        std::lock_guard lock(queue2ProducerMutex_);
        MidiByteRingWrite(&queues_[2], record, length + 2u, true);
    } else {
        MidiByteRingWrite(&queues_[queueID], record, length + 2u, true);
    }
}

// Framed like outMidiMessage(), but with a four-byte port in place of the options byte, which
// lowers the longest message to 250 bytes (250 + 5 = 255).
void MultiChannelAUPlayer::outMidiForOxaWithMessage(const std::uint8_t* bytes, std::uint16_t length, std::int64_t port) {
    if (bytes == nullptr || length == 0 || length > 250) return;
    std::uint8_t record[256];
    record[0] = static_cast<std::uint8_t>(length + 5);
    std::memcpy(record + 1, bytes, length);
    // Only the low 32 bits of the port travel, high byte first. Port -1 is stored as FF FF FF FF,
    // and the drain's cast to a signed 32-bit value gives -1 again.
    const auto p = static_cast<std::uint32_t>(port);
    record[1 + length] = static_cast<std::uint8_t>(p >> 24);
    record[2 + length] = static_cast<std::uint8_t>(p >> 16);
    record[3 + length] = static_cast<std::uint8_t>(p >> 8);
    record[4 + length] = static_cast<std::uint8_t>(p);
    std::lock_guard lock(oxaProducerMutex_);
    // Counted only after the ring took the record; the release pairs with the acquire in
    // fileTransferAccepted().
    if (MidiByteRingWrite(&oxaRing_, record, length + 5u, true) != 0)
        oxaAccepted_.fetch_add(1, std::memory_order_release);
}

// Peeks at up to kDrainBytes, delivers the complete records among them and then discards exactly
// those. A record is at most 255 bytes, so a full 1024-byte peek holds several whole ones and a
// backlog shrinks each cycle even when the last record is cut off.
void MultiChannelAUPlayer::processQueue(MidiByteRing& ring) {
    const std::uint32_t n = MidiByteRingRead(&ring, drainScratch_, kDrainBytes, true);
    if (n == 0) return;
    std::uint32_t pos = 0;
    while (pos < n) {
        const std::uint32_t L = drainScratch_[pos];
        // The smallest record is 3: length byte, one MIDI byte, options. A length of 0 would never
        // advance pos.
        if (L < 3) {  // corrupt: drop all peeked rather than loop on it
            pos = n;
            break;
        }
        if (pos + L > n) break;  // the rest waits for the next cycle
        const std::uint8_t* msg = drainScratch_ + pos + 1;
        const std::uint32_t length = L - 2;
        const std::uint8_t options = drainScratch_[pos + L - 1];
        // The route bits are independent, so one message can go to several places. The recording
        // copy drops the options byte and counts only itself and the message: 05 90 3C 64 03 is
        // recorded as 04 90 3C 64.
        if (options & kMidiRouteRecord) {
            std::uint8_t rec[256];
            rec[0] = static_cast<std::uint8_t>(length + 1);
            std::memcpy(rec + 1, msg, length);
            MidiByteRingWrite(&recordRing_, rec, length + 1, true);
        }
        if (options & kMidiRouteToneGenerator) deliverInside(msg, length, options);
        if (options & kMidiRouteExternal) midiOut_.send(msg, static_cast<std::uint16_t>(length));
        pos += L;
    }
    MidiByteRingDiscard(&ring, pos);
    // Called once for each queue that had bytes this cycle, after its whole batch, so the delegate
    // finds the batch's recorded messages together in the ring.
    if (AudioUnitDelegate* d = auDelegate_.load(std::memory_order_acquire)) d->recMessage(recordRing_);
}

// Shares drainScratch_ with processQueue(), which works because the render thread runs the drains
// one after another.
void MultiChannelAUPlayer::processQueueForOxa() {
    const std::uint32_t n = MidiByteRingRead(&oxaRing_, drainScratch_, kDrainBytes, true);
    if (n == 0) return;
    std::uint32_t pos = 0;
    while (pos < n) {
        const std::uint32_t L = drainScratch_[pos];
        // Length byte, one message byte and four port bytes make 6 the smallest record.
        if (L < 6) {
            pos = n;
            break;
        }
        if (pos + L > n) break;
        const std::uint8_t* msg = drainScratch_ + pos + 1;
        const std::uint8_t* p = drainScratch_ + pos + L - 4;
        const auto port = static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                                    (std::uint32_t{p[2]} << 8) | p[3]);
        midiOut_.sendToPort(msg, static_cast<std::uint16_t>(L - 5), port);
        pos += L;
    }
    MidiByteRingDiscard(&oxaRing_, pos);
}

// Picks one destination for a message. Bank selects are only remembered, and a program change goes
// to the tone generator; both are settled before the hosted lookup, so neither reaches a hosted
// slot through here.
void MultiChannelAUPlayer::deliverInside(const std::uint8_t* msg, std::uint32_t length, std::uint8_t options) {
    SoftToneGenerator* tg = softToneGenerator_.get();
    const std::uint8_t status = msg[0];
    const int ch = status & 0x0F;
    if (status >= 0xC0 && status <= 0xCF) {
        // The bank must arrive before the program change, which selects a voice within it.
        sendVoiceBankForSoftToneGeneratorWithChannel(ch);
        if (tg) tg->processMidiMessage(msg, length);
        return;
    }
    if (status >= 0xB0 && status <= 0xBF && length >= 3 && (msg[1] == 0 || msg[1] == 32)) {
        (msg[1] == 0 ? voiceMsbLog_ : voiceLsbLog_)[ch] = msg[2];
        return;
    }
    // Channel messages only: F0 and above carry no channel in the low nibble and go to the tone
    // generator.
    if (status >= 0x80 && status <= 0xEF && (options & kMidiRouteNeverHosted) == 0) {
        if (const InstAppSlotLookup* slot = instAppSlot_.acquire()) {
            int tgSlot = 0, slotChannel = 0;
            if (slot->lookup && slot->lookup(slot->context, ch, &tgSlot, &slotChannel)) {
                // Keeps the message kind and swaps in the slot's own channel: 93 for a part hosted
                // on slot channel 0 is sent as 90. Data bytes a short message lacks are passed as
                // 0.
                const auto hostedStatus = static_cast<std::uint8_t>((status & 0xF0) | (slotChannel & 0x0F));
                externalInstrumentManager_->setMIDIMessageFromRenderThread(
                    hostedStatus, length >= 2 ? msg[1] : 0, length >= 3 ? msg[2] : 0, tgSlot, true);
                return;
            }
        }
    }
    if (tg) tg->processMidiMessage(msg, length);
}

// Sends the channel's remembered bank to the tone generator just ahead of a program change. Until
// a bank select arrives, both logs hold 0.
bool MultiChannelAUPlayer::sendVoiceBankForSoftToneGeneratorWithChannel(int ch) {
    SoftToneGenerator* tg = softToneGenerator_.get();
    if (!tg) return true;
    const std::uint8_t msb = voiceMsbLog_[ch], lsb = voiceLsbLog_[ch];
    const bool drum = msb == 127 && lsb == 0;
    // Decided on the bank as it was received, before the 22 kHz adjustment below, and sent ahead
    // of the bank selects.
    if ((msb == 63 && lsb == 32) || drum) {
        const std::uint8_t mode[] = {0xF0, 0x43, 0x10, 0x4C, 0x08, static_cast<std::uint8_t>(ch), 0x07, 0x01, 0xF7};
        tg->processMidiMessage(mode, sizeof mode);
    }
    std::uint8_t m = msb, l = lsb;
    // These devices use shifted bank numbers: 127/0 goes out as 120/0, and 63/32 as 63/33. The
    // logs keep the received values, so the shift is not applied twice when the next program
    // change comes.
    if (uses22k_) {
        if (drum) {
            m = 120;
        } else {
            l = static_cast<std::uint8_t>(lsb + 1);
        }
    }
    const auto cc = static_cast<std::uint8_t>(0xB0 | ch);
    const std::uint8_t bankMsb[] = {cc, 0x00, m};
    const std::uint8_t bankLsb[] = {cc, 0x20, l};
    tg->processMidiMessage(bankMsb, 3);
    tg->processMidiMessage(bankLsb, 3);
    return true;
}

}  // namespace nw::sequencer
