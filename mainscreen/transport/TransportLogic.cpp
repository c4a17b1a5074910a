/*
 * Pure functions that work out what the transport bar shows: which buttons appear for a transport
 * type, edit target and device, how they look in each record state, and the position text. They
 * keep no state, so equal inputs give equal results.
 */
#include "mainscreen/transport/TransportLogic.h"

#include "model/AppUtility.h"

#include <cstdio>

namespace nw::mainscreen {

TransportVisibility transportVisibility(const TransportContext& c) {
    TransportVisibility v;
    const bool recording = c.type == kTransportRecording;
    v.recKeyboard = !recording;
    v.recKeyboardUsesRecPair = !recording && c.editTargetMidiData;
    if (recording) {
        if (c.editTarget == model::kEditTargetMidiData) v.recordImages = RecordImages::Phrase;
        if (c.editTarget == model::kEditTargetSongBlock) v.recordImages = RecordImages::Song;
        // A target that is neither phrase nor song block leaves no record button, matching
        // recordTapped, which ignores such targets.
        v.record = v.recordImages != RecordImages::None;
        // The standby button stays as the record state put it.
        v.recordStandby = c.recState == sequencer::kRecStateStandby;
        v.widePlay = !c.editTargetMidiData;
        v.narrowPlay = c.editTargetMidiData;
        v.recordModes = true;
        v.chord = c.phone && c.editTarget == model::kEditTargetMidiData;
    } else {
        v.narrowPlay = true;
        v.selection = true;
        v.projectSettings = true;
    }
    v.midiLamps = c.type == kTransportMain;
    v.appSettings = c.type == kTransportMain || (c.type == kTransportPianoRoll && c.phone);
    // A phone's piano roll therefore shows the app settings button but disabled.
    v.appSettingsEnabled = !c.phone || c.type == kTransportMain;
    v.exit = c.type != kTransportMain;
    return v;
}

RecStateLook recStateLook(std::int32_t recState) {
    RecStateLook look;
    look.standbyShown = recState == sequencer::kRecStateStandby;
    look.recordSelected = recState == sequencer::kRecStateRecording;
    const bool armed = look.standbyShown || look.recordSelected;
    look.locateEnabled = !armed;
    look.modeMaskShown = armed;
    return look;
}

namespace {
std::string format(std::int64_t shownMeasure, std::int64_t shownBeat) {
    // Two 64-bit numbers take at most 20 characters each, so 42 with the colon and terminator.
    char text[48];
    std::snprintf(text, sizeof text, "%03lld:%02lld", static_cast<long long>(shownMeasure),
                  static_cast<long long>(shownBeat));
    return text;
}
}  // namespace

std::string timeLabelText(std::int64_t measure, std::int64_t beat) { return format(measure + 1, beat + 1); }

// Negative measures are not shifted, so no measure 0 is shown: 0 gives "001", -1 gives "-01".
std::string reportedPositionText(std::int64_t measure, std::int64_t beat) {
    return format(measure >= 0 ? measure + 1 : measure, beat + 1);
}

}  // namespace nw::mainscreen
