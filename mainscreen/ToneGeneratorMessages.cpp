/*
 * Turns a changed model value into the bytes of one MIDI message and passes them to the output. A
 * sender takes the new value from the change record, looks up the part's channel if the message
 * needs one, lets a static builder make the bytes and ends in send(). The builders read no
 * members, so they can be called without a model. An empty byte vector means there is nothing to
 * send, and send() drops it.
 */
#include "mainscreen/ToneGeneratorMessages.h"

#include "model/CommonModel.h"
#include "model/EffectModel.h"
#include "model/ModelManager.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

namespace {

// 0xF0 opens a System Exclusive message; sysEx() adds the closing 0xF7.
constexpr std::uint8_t kSysExHeader[] = {0xF0, 0x43, 0x10, 0x4C};
constexpr std::uint8_t kPortamentoSwitch = 65;
constexpr std::uint8_t kPartMonoPoly = 0x05;
constexpr std::uint8_t kPartPitchBendRange = 0x23;
constexpr std::uint8_t kSystemMasterTune = 0x00;
constexpr std::uint8_t kSystemTranspose = 0x06;

// MIDI data bytes must have the top bit clear, or a receiver would take them for status bytes.
// Values are wrapped, not clamped: 200 becomes 72 and -1 becomes 127.
std::uint8_t low7(std::int64_t v) { return static_cast<std::uint8_t>(v & 0x7F); }
// Signed settings travel centred on 64 (-24..+24 becomes 28..58).
std::uint8_t centred(std::int64_t v) { return low7(v + 64); }

// The data bytes are inserted without masking, so callers must pass 7-bit values. One data byte
// makes a message of 9 bytes: 4 of header, 3 of address, the data and the end byte.
std::vector<std::uint8_t> sysEx(std::uint8_t high, std::uint8_t mid, std::uint8_t low,
                                std::initializer_list<std::uint8_t> data) {
    std::vector<std::uint8_t> m(std::begin(kSysExHeader), std::end(kSysExHeader));
    m.insert(m.end(), {high, mid, low});
    m.insert(m.end(), data);
    m.push_back(0xF7);
    return m;
}

// The effect block whose type sits at this low address, or -1.
std::int64_t typeBlockOfLowAddress(std::uint8_t low) {
    switch (low) {
        case 0x00: return kEffectBlockReverb;
        case 0x20: return kEffectBlockChorus;
        case 0x40: return kEffectBlockVariation;
        default: return -1;
    }
}

// A part index outside 0-7 (or a damaged part order) has no channel; a
// status byte made from one would address another part or another message.
bool isChannel(std::int64_t channel) { return channel >= 0 && channel <= 15; }

}  // namespace

// The models are kept by reference and must outlive this object.
ToneGeneratorMessages::ToneGeneratorMessages(model::ModelManager& models, Output output)
    : models_(models), output_(std::move(output)) {}

ToneGeneratorMessages::Output ToneGeneratorMessages::forSequenceManager() {
    return [](const std::uint8_t* bytes, std::uint16_t length) {
        sequencer::SequenceManager::sharedManager().outMidiMessageFromMainThread(bytes, length);
    };
}

std::int64_t ToneGeneratorMessages::newInteger(const model::ModelChange& change) {
    // A record whose new value has no integer form counts as 0.
    return change.newValue.integerValue().value_or(0);
}

std::vector<std::uint8_t> ToneGeneratorMessages::controlChange(std::int64_t channel, std::uint8_t number,
                                                               std::int64_t value) {
    // The channel must already be 0-15, which the sender checks with isChannel(). Channel 3 gives
    // 0xB3, while 16 would give 0xC0, a program change.
    const auto status = static_cast<std::uint8_t>((0xB0 + channel) & 0xFF);
    // The switch is sent as 0 or 127 because MIDI switches read values below 64 as off; a plain 1
    // would not turn portamento on.
    const std::uint8_t data = number == kPortamentoSwitch ? (value != 0 ? 127 : 0) : low7(value);
    return {status, number, data};
}

std::vector<std::uint8_t> ToneGeneratorMessages::partParameter(std::int64_t channel, std::uint8_t lowAddress,
                                                               std::int64_t value) {
    std::uint8_t data = low7(value);
    // These two addresses replace the plain 7-bit value: a bend range of +2 is sent as 66, and any
    // nonzero mono/poly value as 0x7F.
    if (lowAddress == kPartPitchBendRange) data = centred(value);
    if (lowAddress == kPartMonoPoly) data = value != 0 ? 0x7F : 0x00;
    return sysEx(0x08, static_cast<std::uint8_t>(channel & 0xFF), lowAddress, {data});
}

std::vector<std::uint8_t> ToneGeneratorMessages::effectParameter(std::uint8_t lowAddress, std::int64_t value,
                                                                 std::int64_t variationType, std::int64_t tempo) {
    // Type addresses are handled first, since there the value is a table index and not a parameter
    // value.
    if (const std::int64_t block = typeBlockOfLowAddress(lowAddress); block >= 0) {
        const std::int64_t t = model::EffectModel::typeMsbLsbFromEffectBlock(block, value);
        // An index outside the block's table has no type code; sending the
        // table's "not found" as a type would select a type nobody chose.
        if (t < 0) return {};
        // The type code keeps its two halves 8 bits apart, so the high one is taken with a shift
        // by 8, unlike the 14-bit parameters below, which shift by 7.
        return sysEx(0x02, 0x01, lowAddress, {low7(t >> 8), low7(t)});
    }
    if (lowAddress >= 0x42 && lowAddress <= 0x55) {
        // Variation parameters 1-10 are 14-bit values. Under the tempo delay
        // parameters 1-4 hold a note-length index, and the tone generator
        // wants the delay time (0.1 ms units) for the project's tempo.
        const bool noteLength = lowAddress == 0x42 || lowAddress == 0x44 || lowAddress == 0x46 || lowAddress == 0x48;
        // The conversion has to come before the split into two bytes, because the resulting time
        // is what gets sent.
        if (noteLength && variationType == kTempoDelayTypeIndex)
            value = model::EffectModel::delayTimeFromIndex(value, tempo);
        // High 7 bits first: 300 is sent as 2 and 44, since 2 * 128 + 44 = 300.
        return sysEx(0x02, 0x01, lowAddress, {low7(value >> 7), low7(value)});
    }
    return sysEx(0x02, 0x01, lowAddress, {low7(value)});
}

std::vector<std::uint8_t> ToneGeneratorMessages::systemParameter(std::uint8_t lowAddress, std::int64_t value) {
    // A tune of 1000 (0x3E8) is sent as 0, 3, 14, 8.
    if (lowAddress == kSystemMasterTune) {
        // Four nibbles; the tune is 12 bits, anything above them is dropped.
        return sysEx(0x00, 0x00, 0x00,
                     {0, static_cast<std::uint8_t>((value >> 8) & 0x0F), static_cast<std::uint8_t>((value >> 4) & 0x0F),
                      static_cast<std::uint8_t>(value & 0x0F)});
    }
    const std::uint8_t data = lowAddress == kSystemTranspose ? centred(value) : low7(value);
    return sysEx(0x00, 0x00, lowAddress, {data});
}

void ToneGeneratorMessages::sendControlChangeMessageWithNumber(std::uint8_t number, std::int64_t trackIndex,
                                                               const model::ModelChange& change) {
    // Only this sender looks at the gate; the System Exclusive senders below ignore it.
    if (!ccMessageSendable_) return;
    // The track index is not the channel: the common model maps one to the other, so the lookup is
    // made for each message.
    const std::int64_t channel = models_.commonModel().channelOfTrackAtIndex(trackIndex);
    if (!isChannel(channel)) return;
    send(controlChange(channel, number, newInteger(change)));
}

void ToneGeneratorMessages::sendSysExMessageForTrackWithLowAddress(std::uint8_t lowAddress, std::int64_t trackIndex,
                                                                   const model::ModelChange& change) {
    const std::int64_t channel = models_.commonModel().channelOfTrackAtIndex(trackIndex);
    if (!isChannel(channel)) return;
    send(partParameter(channel, lowAddress, newInteger(change)));
}

void ToneGeneratorMessages::sendSysExMessageForEffectWithLowAddress(std::uint8_t lowAddress,
                                                                    const model::ModelChange& change) {
    // Only the value comes from the record. The variation type and tempo are read from the models
    // as they stand at this moment, so both must be up to date before a tempo delay parameter is
    // sent.
    send(effectParameter(lowAddress, newInteger(change), models_.effectModel().efxVarTypeIndex(),
                         models_.commonModel().tempo()));
}

void ToneGeneratorMessages::sendSysExMessageForProjectWithLowAddress(std::uint8_t lowAddress,
                                                                     const model::ModelChange& change) {
    send(systemParameter(lowAddress, newInteger(change)));
}

void ToneGeneratorMessages::send(const std::vector<std::uint8_t>& message) const {
    // Calling an empty std::function would throw, so a missing output is treated as nothing to do.
    if (message.empty() || !output_) return;
    // The bytes belong to the caller's vector and are valid only during this call, so an output
    // that queues them must copy them.
    output_(message.data(), static_cast<std::uint16_t>(message.size()));
}

}  // namespace nw::mainscreen
