// The transport bar's plain rules: which controls each bar type shows for
// the current edit target, and the position label's text. Any thread (plain
// values); the widget applies them on the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "sequencer/SongTrackRec.h"

namespace nw::mainscreen {

enum TransportType : std::int32_t { kTransportMain = 0, kTransportPianoRoll = 1, kTransportRecording = 2 };

enum class RecordImages { None, Phrase, Song };

struct TransportContext {
    std::int32_t type = kTransportMain;
    std::int32_t editTarget = 0;      // model::EditTarget
    bool editTargetMidiData = false;  // model::isEditTargetMidiData()
    bool phone = false;
    sequencer::RecState recState = sequencer::kRecStateOff;  // the last one the bar was given
};

struct TransportVisibility {
    bool recKeyboard = false;
    bool recKeyboardUsesRecPair = false;  // the recording-keyboard images, else the keyboard ones
    bool record = false;
    RecordImages recordImages = RecordImages::None;
    bool recordStandby = false;  // the recording bar in record standby
    bool widePlay = false;
    bool narrowPlay = false;
    bool midiLamps = false;
    bool selection = false;
    bool projectSettings = false;
    bool appSettings = false;
    bool appSettingsEnabled = false;
    bool recordModes = false;  // replace and overdub
    bool chord = false;        // phones only; tablets have no chord button
    bool exit = false;
    bool operator==(const TransportVisibility&) const = default;
};

TransportVisibility transportVisibility(const TransportContext& context);

// How the bar shows a record state: standby shows the standby button,
// recording selects the record button; in both the locate buttons (top,
// rewind, fast forward) and chord are disabled and the record-mode mask
// covers replace and overdub.
struct RecStateLook {
    bool standbyShown = false;
    bool recordSelected = false;
    bool locateEnabled = true;
    bool modeMaskShown = false;
    bool operator==(const RecStateLook&) const = default;
};
RecStateLook recStateLook(std::int32_t recState);

// The bar's own label: measure and beat counted from 0, shown from 1
// ("001:01" on the first beat).
std::string timeLabelText(std::int64_t measure, std::int64_t beat);
// The label the sequencer's report writes on a recording bar: a count-in
// measure (negative) is shown as it stands, so the bar counts "-01" up to
// "001".
std::string reportedPositionText(std::int64_t measure, std::int64_t beat);

}  // namespace nw::mainscreen
