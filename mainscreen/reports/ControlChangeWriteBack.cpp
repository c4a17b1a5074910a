// Received control changes and pitch bends: each known control number
// written into the part of its channel, with the tone-generator messages
// held back meanwhile (the change came from there or from outside).
#include "mainscreen/PartControlChanges.h"
#include "mainscreen/reports/SequencerReports.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"

namespace nw::mainscreen {

namespace {

constexpr std::uint8_t kModulation = 1;

}  // namespace

bool SequencerReports::isAddressedChannel(std::uint8_t channel) const {
    return models_.commonModel().channelOfTrackAtIndex(model::currentTargetTrack()) == channel;
}

void SequencerReports::sequenceManagerReceiveControlChange(sequencer::SequenceManager&, std::uint8_t channel,
                                                           std::uint8_t number, std::uint8_t value) {
    const std::int64_t part = models_.commonModel().trackIndexOfChannel(channel);
    model::TrackModel* track = part < 0 ? nullptr : models_.trackModelAtIndex(static_cast<std::int32_t>(part));
    if (track == nullptr) return;
    if (ignorable_.count({channel, number})) return;  // the user holds that control
    if (number == kModulation) {
        if (isAddressedChannel(channel) && shown(kMainViewRec)) view_.updateModulationWithValue(value);
        return;
    }
    const PartControlChange* control = partControlChangeForNumber(number);
    if (control == nullptr) return;
    messages_.setCcMessageSendable(false);
    control->write(*track, value);
    messages_.setCcMessageSendable(true);
}

void SequencerReports::sequenceManagerReceivePitchBend(sequencer::SequenceManager&, std::uint8_t channel,
                                                       std::uint8_t lsb, std::uint8_t msb) {
    if (ignorable_.count({channel, kTouchedPitchBend})) return;  // the user holds the ribbon
    if (isAddressedChannel(channel) && shown(kMainViewRec))
        view_.updatePitchBendWithLsbMsb(lsb, msb);
}

}  // namespace nw::mainscreen
