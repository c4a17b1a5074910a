// Received control changes and pitch bends: each known control number
// written into the part of its channel, with the tone-generator messages
// held back meanwhile (the change came from there or from outside).
#include <array>

#include "mainscreen/reports/SequencerReports.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"

namespace nw::mainscreen {

namespace {

struct Write {
    std::uint8_t number;
    void (*write)(model::TrackModel&, std::int64_t);
};

constexpr std::array<Write, 15> kWrites{{
    {5, [](model::TrackModel& t, std::int64_t v) { t.setPortamentTime(v); }},
    {7, [](model::TrackModel& t, std::int64_t v) { t.setVolume(v); }},
    {10, [](model::TrackModel& t, std::int64_t v) { t.setPan(v); }},
    {65, [](model::TrackModel& t, std::int64_t v) { t.setPortamentSwitch(v != 0); }},
    {71, [](model::TrackModel& t, std::int64_t v) { t.setFilterReso(v); }},
    {72, [](model::TrackModel& t, std::int64_t v) { t.setAegRelease(v); }},
    {73, [](model::TrackModel& t, std::int64_t v) { t.setAegAttack(v); }},
    {74, [](model::TrackModel& t, std::int64_t v) { t.setFilterCutoff(v); }},
    {75, [](model::TrackModel& t, std::int64_t v) { t.setAegDecay(v); }},
    {76, [](model::TrackModel& t, std::int64_t v) { t.setVibratoRate(v); }},
    {77, [](model::TrackModel& t, std::int64_t v) { t.setVibratoDepth(v); }},
    {78, [](model::TrackModel& t, std::int64_t v) { t.setVibratoDelay(v); }},
    {91, [](model::TrackModel& t, std::int64_t v) { t.setRevSend(v); }},
    {93, [](model::TrackModel& t, std::int64_t v) { t.setChoSend(v); }},
    {94, [](model::TrackModel& t, std::int64_t v) { t.setVarSend(v); }},
}};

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
    for (const Write& w : kWrites) {
        if (w.number != number) continue;
        messages_.setCcMessageSendable(false);
        w.write(*track, value);
        messages_.setCcMessageSendable(true);
        return;
    }
}

void SequencerReports::sequenceManagerReceivePitchBend(sequencer::SequenceManager&, std::uint8_t channel,
                                                       std::uint8_t lsb, std::uint8_t msb) {
    if (ignorable_.count({channel, kTouchedPitchBend})) return;  // the user holds the ribbon
    if (isAddressedChannel(channel) && shown(kMainViewRec))
        view_.updatePitchBendWithLsbMsb(lsb, msb);
}

}  // namespace nw::mainscreen
