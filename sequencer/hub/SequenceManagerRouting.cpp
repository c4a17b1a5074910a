// MIDI routing: every message for the tone generator, a hosted instrument,
// the external ports or recording enters one of the engine's output queues
// with the route bits of where it comes from; the tracks' events become MIDI
// here, with a part's set-up when its track starts and the phrase's voice
// when it enters its block. What the screens hear of it goes to the main
// queue as copies.
#include <cstring>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/LiveRegistry.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::sequencer {

namespace {

constexpr std::uint8_t kRouteExternal = kMidiRouteExternal;                                          // 2
constexpr std::uint8_t kRouteInternal = kMidiRouteToneGenerator;                                     // 1
constexpr std::uint8_t kRouteAll = kMidiRouteToneGenerator | kMidiRouteExternal | kMidiRouteRecord;  // 7
// Playback has no record bit, so what the sequencer plays is not recorded again as input.
constexpr std::uint8_t kRoutePlay = kMidiRouteToneGenerator | kMidiRouteExternal;                    // 3
// Received MIDI is played and recorded but has no external bit, so it is not echoed to the
// external ports.
constexpr std::uint8_t kRouteReceived = kMidiRouteToneGenerator | kMidiRouteRecord;                  // 5
constexpr std::uint8_t kRouteDamp = kMidiRouteToneGenerator | kMidiRouteNeverHosted;                 // 9

}  // namespace

// Picks the controllers the screens are told about, such as modulation (1), volume (7) and pan
// (10). It filters the notices alone: a controller outside the list, such as bank select 0 or 32,
// is still sent.
bool SequenceManager::isNotifyCCTarget(std::uint8_t n) {
    switch (n) {
        case 1:
        case 5:
        case 7:
        case 10:
        case 65:
        case 71:
        case 72:
        case 73:
        case 74:
        case 75:
        case 76:
        case 77:
        case 78:
        case 91:
        case 93:
        case 94:
            return true;
        default:
            return false;
    }
}

// ---- Entry points ----

void SequenceManager::outMidiMessageFromMainThread(const std::uint8_t* bytes, std::uint16_t length) {
    // This route includes recording, so what is played on screen can enter a take.
    engine_->outMidiMessage(bytes, length, kRouteAll, kQueueMainThread);
}

void SequenceManager::outMidiMessageFromMainThreadExternalOnly(const std::uint8_t* bytes, std::uint16_t length,
                                                               bool externalOnly) {
    // The flag narrows the route to the external ports, which also takes the message out of
    // recording. When it is false, this equals outMidiMessageFromMainThread.
    engine_->outMidiMessage(bytes, length, externalOnly ? kRouteExternal : kRouteAll, kQueueMainThread);
}

void SequenceManager::outMidiMessageFromMainThreadInternalOnly(const std::uint8_t* bytes, std::uint16_t length,
                                                               bool internalOnly) {
    // The counterpart for the tone generator: with the flag set, neither the external ports nor
    // recording get the message.
    engine_->outMidiMessage(bytes, length, internalOnly ? kRouteInternal : kRouteAll, kQueueMainThread);
}

void SequenceManager::outMidiMessageFromMainThreadForceDamp(const std::uint8_t* bytes, std::uint16_t length, bool) {
    // Damping always goes to the tone generator alone, whatever the flag says.
    engine_->outMidiMessage(bytes, length, kRouteDamp, kQueueMainThread);
}

void SequenceManager::outMidiMessageFromCoreMotion(const std::uint8_t* bytes, std::uint16_t length) {
    // Motion input has the same route as the main thread's messages but enters through a queue of
    // its own.
    engine_->outMidiMessage(bytes, length, kRouteAll, kQueueCoreMotion);
}

void SequenceManager::outMidiMessageFromSequencer(const std::uint8_t* bytes, std::uint16_t length) {
    engine_->outMidiMessage(bytes, length, kRoutePlay, kQueueSequencer);
}

void SequenceManager::sendControlChangeFromSequencer(std::uint8_t ch, std::uint8_t number, std::uint8_t value) {
    // The channel is cut to 4 bits so that it cannot spill into the status: channel 2 gives B2
    // hex, and 18 gives B2 as well. Number and value are passed as they are and must already be
    // 7-bit.
    const std::uint8_t m[3] = {static_cast<std::uint8_t>(0xB0 | (ch & 15)), number, value};
    outMidiMessageFromSequencer(m, 3);
}

// ---- Received MIDI ----

void SequenceManager::receivedMidiMessageFromExternal(const std::uint8_t* bytes, std::uint16_t length) {
    if (bytes == nullptr || length == 0) return;
    // The message is forwarded before the length test below, so two-byte messages such as a
    // program change are still played and recorded.
    engine_->outMidiMessage(bytes, length, kRouteReceived, kQueueExternalInput);
    // The notices need two data bytes, and reading them from a shorter message would run past its
    // end.
    if (length < 3) return;
    const std::uint8_t status = bytes[0] & 0xF0, ch = bytes[0] & 0x0F, d1 = bytes[1], d2 = bytes[2];
    // The blocks carry the hub's id and not its pointer, because the hub may be gone when they
    // run; the lookup then gives null and the notice is dropped. The data bytes are copied too,
    // since the caller's buffer need not last that long.
    const std::uint64_t id = liveId_;
    // The input thread is not the render thread: the main queue's ordinary path.
    if (status == 0xB0 && isNotifyCCTarget(d1)) {
        dispatch::mainQueue()->async([id, ch, d1, d2] {
            SequenceManager* self = LiveRegistry<SequenceManager>::find(id);
            if (self == nullptr) return;
            if (auto* d = self->delegate()) d->sequenceManagerReceiveControlChange(*self, ch, d1, d2);
        });
    } else if (status == 0xE0) {
        dispatch::mainQueue()->async([id, ch, d1, d2] {
            SequenceManager* self = LiveRegistry<SequenceManager>::find(id);
            if (self == nullptr) return;
            if (auto* d = self->delegate()) d->sequenceManagerReceivePitchBend(*self, ch, d1, d2);
        });
    }
}

void SequenceManager::receivedMidiMessageFromMainThreadNoteOff(const std::uint8_t* bytes, std::uint16_t length) {
    // Note-offs made on the main thread take the received route, record bit included, so a note
    // that was recorded on its way in can get its end in the take too.
    engine_->outMidiMessage(bytes, length, kRouteReceived, kQueueNoteOffCleanup);
}

void SequenceManager::disconnectActiveSensing() {
    // Controller 120 is All Sound Off and 121 Reset All Controllers. All 16 channels are silenced
    // before the first is reset, 32 messages in all, sent to the tone generator alone.
    for (std::uint8_t controller : {std::uint8_t{120}, std::uint8_t{121}}) {
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            const std::uint8_t m[3] = {static_cast<std::uint8_t>(0xB0 | ch), controller, 0};
            outMidiMessageFromMainThreadInternalOnly(m, 3, true);
        }
    }
}

// ---- Track events (render thread) ----

void SequenceManager::trackSendNoteOnCh(SongTrack&, std::uint8_t ch, std::uint8_t note, std::uint8_t velocity,
                                        std::uint16_t, std::uint32_t) {
    const std::uint8_t m[3] = {static_cast<std::uint8_t>(0x90 | (ch & 15)), note, velocity};
    outMidiMessageFromSequencer(m, 3);
}

void SequenceManager::trackSendNoteOffCh(SongTrackNoteOff&, std::uint8_t ch, std::uint8_t note, std::uint32_t) {
    // A note-on of velocity 0, never 8n.
    const std::uint8_t m[3] = {static_cast<std::uint8_t>(0x90 | (ch & 15)), note, 0};
    outMidiMessageFromSequencer(m, 3);
}

void SequenceManager::trackSendControlChangeCh(SongTrack&, std::uint8_t ch, std::uint8_t number, std::uint8_t value,
                                               std::uint32_t) {
    ch &= 15;
    sendControlChangeFromSequencer(ch, number, value);
    // A program change carries no bank, so the last bank bytes of each channel are kept. They are
    // atomics because they are written here on the render thread and may be read from another.
    if (number == 0) bankMsb_[ch].store(value, std::memory_order_relaxed);
    if (number == 32) bankLsb_[ch].store(value, std::memory_order_relaxed);
    if (isNotifyCCTarget(number)) {
        const std::uint64_t id = liveId_;
        // The message itself has already gone out; this copy is for the screens and travels by the
        // render thread's own way of posting to the main queue.
        dispatch::postFromRenderThread([id, ch, number, value] {
            SequenceManager* self = LiveRegistry<SequenceManager>::find(id);
            if (self == nullptr) return;
            if (auto* d = self->delegate()) d->sequenceManagerReceiveControlChange(*self, ch, number, value);
        });
    }
}

void SequenceManager::trackSendPitchBendCh(SongTrack&, std::uint8_t ch, std::uint8_t lsb, std::uint8_t msb,
                                           std::uint32_t) {
    ch &= 15;
    const std::uint8_t m[3] = {static_cast<std::uint8_t>(0xE0 | ch), lsb, msb};
    outMidiMessageFromSequencer(m, 3);
    const std::uint64_t id = liveId_;
    // Every pitch bend is reported, with no filter like the one for controllers, and the bytes
    // keep their MIDI order, LSB first.
    dispatch::postFromRenderThread([id, ch, lsb, msb] {
        SequenceManager* self = LiveRegistry<SequenceManager>::find(id);
        if (self == nullptr) return;
        if (auto* d = self->delegate()) d->sequenceManagerReceivePitchBend(*self, ch, lsb, msb);
    });
}

void SequenceManager::trackSendProgramChangeCh(SongTrack&, std::uint8_t ch, std::uint8_t number, std::uint32_t) {
    ch &= 15;
    const std::uint8_t m[2] = {static_cast<std::uint8_t>(0xC0 | ch), number};
    outMidiMessageFromSequencer(m, 2);
    // The part and the bank are looked up when the block runs, on the main queue.
    const std::uint64_t id = liveId_;
    dispatch::postFromRenderThread([id, ch, number] {
        SequenceManager* self = LiveRegistry<SequenceManager>::find(id);
        if (self == nullptr) return;
        // The program reaches the part's model so that it shows the voice now sounding. A channel
        // without a part gives a negative index, and no model is changed.
        const std::int64_t part = self->modelManager_->commonModel().trackIndexOfChannel(ch);
        model::TrackModel* m =
            part >= 0 ? self->modelManager_->trackModelAtIndex(static_cast<std::int32_t>(part)) : nullptr;
        if (m == nullptr) return;
        m->setTrackVceMSB(self->voiceBankMSBHistory(ch));
        m->setTrackVceLSB(self->voiceBankLSBHistory(ch));
        m->setTrackVcePgm(number);
    });
}

void SequenceManager::trackSendSetupEvents(SongTrack& track, std::uint8_t ch) {
    // A track waiting to be removed may still be visited, but it must no longer alter its channel.
    if (track.trackTag() & kTrackTagRemovalPending) return;
    ch &= 15;
    // The reset has to come before the part's values, because it would undo controllers sent ahead
    // of it. A channel without a part gets the reset and nothing more.
    sendControlChangeFromSequencer(ch, 121, 0);
    const int part = copies_.partOfChannel(ch);
    if (part < 0) return;
    // The values come from the hub's atomic copies and not from the model, which belongs to the
    // main thread. Entry i of setup goes with entry i of kSetupControllers.
    const HubRenderCopies::Part& p = copies_.part(part);
    for (std::size_t i = 0; i < kSetupControllers.size(); ++i) {
        sendControlChangeFromSequencer(ch, kSetupControllers[i], p.setup[i].load(std::memory_order_relaxed));
    }
}

void SequenceManager::trackDidEnterTrackBlockRange(SongTrack& track, TrackBlockRange) {
    if (track.trackTag() & kTrackTagRemovalPending) return;
    const std::uint8_t ch = track.trackCh() & 15;
    const int part = copies_.partOfChannel(ch);
    if (part < 0) return;
    const HubRenderCopies::Part& p = copies_.part(part);
    // The phrase's voice is sent only when the part links voices to phrases and is not played by a
    // hosted instrument.
    if (!p.voiceLink.load(std::memory_order_relaxed) || p.hosted.load(std::memory_order_relaxed)) return;
    SeqMode mode = kSeqModeSong;
    int index = -1;
    std::uint32_t voice = kNoVoice;
    if (!copies_.ownerOf(&track, &mode, &index, &voice) || voice == kNoVoice) return;
    // Unpacks MSB, LSB and program from bits 0, 8 and 16, 7 bits each: 0x047000 gives MSB 0, LSB
    // 112 and program 4. kNoVoice has been ruled out above, so it is never unpacked.
    const auto msb = static_cast<std::uint8_t>(voice & 0x7F), lsb = static_cast<std::uint8_t>((voice >> 8) & 0x7F),
               pgm = static_cast<std::uint8_t>((voice >> 16) & 0x7F);
    // Both bank bytes must go out before the program change, since under MIDI a new bank takes
    // effect with the next program change.
    sendControlChangeFromSequencer(ch, 0, msb);
    sendControlChangeFromSequencer(ch, 32, lsb);
    const std::uint8_t pc[2] = {static_cast<std::uint8_t>(0xC0 | ch), pgm};
    outMidiMessageFromSequencer(pc, 2);
    const std::uint64_t id = liveId_;
    // The voice is captured by value, so the part's model gets exactly what was sent here, even if
    // the track has entered another block by the time this runs.
    dispatch::postFromRenderThread([id, part, msb, lsb, pgm] {
        SequenceManager* self = LiveRegistry<SequenceManager>::find(id);
        if (self == nullptr) return;
        model::TrackModel* m = self->modelManager_->trackModelAtIndex(part);
        if (m == nullptr) return;
        m->setTrackVceMSB(msb);
        m->setTrackVceLSB(lsb);
        m->setTrackVcePgm(pgm);
    });
}

}  // namespace nw::sequencer
