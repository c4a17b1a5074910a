// ToneGeneratorMessages: the MIDI messages that keep the built-in tone
// generator in step with the song model. Every sound-relevant model change
// becomes exactly one message here (a control change on the part's channel
// or a QV parameter-change System Exclusive message), read from the change
// record alone, so that a load, a paste or an undo sends what an edit sends.
// Each message goes to the hub's main-thread output, which queues it for the
// render thread. Main thread only (the thread that changes the model).
#pragma once

#include "model/Model.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace nw::model {
class ModelManager;
}

namespace nw::mainscreen {

// Effect block numbers of the type tables.
inline constexpr std::int64_t kEffectBlockReverb = 0;
inline constexpr std::int64_t kEffectBlockChorus = 1;
inline constexpr std::int64_t kEffectBlockVariation = 2;
// The variation type whose parameters 1-4 are note lengths turned into
// delay times for the project's tempo ("TEMPO DELAY L,R").
inline constexpr std::int64_t kTempoDelayTypeIndex = 9;

class ToneGeneratorMessages {
public:
    // Where each finished message goes; in the app the hub's
    // outMidiMessageFromMainThread (see forSequenceManager()).
    using Output = std::function<void(const std::uint8_t* bytes, std::uint16_t length)>;

    ToneGeneratorMessages(model::ModelManager& models, Output output);
    // Sends through the shared hub, looked up at each send: the main screen
    // exists before the engines do.
    static Output forSequenceManager();

    // The gate on control changes only. The screen closes it while it writes
    // a received controller back into the part model, so that the write-back
    // is not echoed to the tone generator.
    bool ccMessageSendable() const { return ccMessageSendable_; }
    void setCcMessageSendable(bool sendable) { ccMessageSendable_ = sendable; }

    // The four message builders; each takes the new value from the record.
    void sendControlChangeMessageWithNumber(std::uint8_t number, std::int64_t trackIndex,
                                            const model::ModelChange& change);
    void sendSysExMessageForTrackWithLowAddress(std::uint8_t lowAddress, std::int64_t trackIndex,
                                                const model::ModelChange& change);
    void sendSysExMessageForEffectWithLowAddress(std::uint8_t lowAddress, const model::ModelChange& change);
    void sendSysExMessageForProjectWithLowAddress(std::uint8_t lowAddress, const model::ModelChange& change);

    // The plain byte builders behind the senders.
    static std::vector<std::uint8_t> controlChange(std::int64_t channel, std::uint8_t number, std::int64_t value);
    static std::vector<std::uint8_t> partParameter(std::int64_t channel, std::uint8_t lowAddress, std::int64_t value);
    // `variationType` and `tempo` matter only for the tempo delay's parameters.
    static std::vector<std::uint8_t> effectParameter(std::uint8_t lowAddress, std::int64_t value,
                                                     std::int64_t variationType, std::int64_t tempo);
    static std::vector<std::uint8_t> systemParameter(std::uint8_t lowAddress, std::int64_t value);

    // The new value of a change record as a signed 64-bit integer (bools as 0/1).
    static std::int64_t newInteger(const model::ModelChange& change);

private:
    void send(const std::vector<std::uint8_t>& message) const;

    model::ModelManager& models_;
    Output output_;
    bool ccMessageSendable_ = true;
};

}  // namespace nw::mainscreen
