// The transport bar's plain rules: the controls each bar type shows per
// edit target on tablets and phones, the record-state looks and the
// position label's text.
#include "mainscreen/transport/TransportLogic.h"

#include <gtest/gtest.h>

#include "model/AppUtility.h"

#include <string>

namespace nw::mainscreen {
namespace {

// The controls shown, as words, so that a table row reads like the bar.
std::string shown(const TransportVisibility& v) {
    // Words are joined by single spaces in the fixed order of the add calls below, so an expected
    // string must list its controls in that same order. A bar with nothing shown gives an empty
    // string.
    std::string s;
    auto add = [&](bool on, const char* word) {
        if (!on) return;
        if (!s.empty()) s += ' ';
        s += word;
    };
    add(v.recKeyboard, v.recKeyboardUsesRecPair ? "recKeys" : "keys");
    add(v.record && v.recordImages == RecordImages::Phrase, "rec:phrase");
    add(v.record && v.recordImages == RecordImages::Song, "rec:song");
    // A record button shown without an image pair reads "rec:?". No row expects that word, so such
    // a state fails the test.
    add(v.record && v.recordImages == RecordImages::None, "rec:?");
    add(v.recordStandby, "standby");
    add(v.widePlay, "widePlay");
    add(v.narrowPlay, "play");
    add(v.midiLamps, "lamps");
    add(v.selection, "select");
    add(v.projectSettings, "project");
    // A button that is shown but disabled reads "app:off", which tells it apart from a hidden one,
    // which adds no word.
    add(v.appSettings, v.appSettingsEnabled ? "app" : "app:off");
    add(v.recordModes, "modes");
    add(v.chord, "chord");
    add(v.exit, "exit");
    return s;
}

// Each row runs twice, once per device. The devices differ in two places: type 1 shows the app
// settings button only on phones, and disabled there, and type 2 with target 2 adds the chord
// button only on phones. The record state keeps the context's default, so no row expects
// "standby".
TEST(TransportLogic, VisibilityByTypeAndEditTargetOnTabletAndPhone) {
    struct Case {
        std::int32_t type;
        std::int32_t target;  // 0 part, 2 recorded phrase, 3 song block
        const char* tablet;
        const char* phone;
    };
    const Case cases[] = {
        {0, 0, "keys play lamps select project app", "keys play lamps select project app"},
        {0, 2, "recKeys play lamps select project app", "recKeys play lamps select project app"},
        {0, 3, "recKeys play lamps select project app", "recKeys play lamps select project app"},
        {1, 0, "keys play select project exit", "keys play select project app:off exit"},
        {1, 2, "recKeys play select project exit", "recKeys play select project app:off exit"},
        {1, 3, "recKeys play select project exit", "recKeys play select project app:off exit"},
        {2, 0, "widePlay modes exit", "widePlay modes exit"},
        {2, 2, "rec:phrase play modes exit", "rec:phrase play modes chord exit"},
        {2, 3, "rec:song play modes exit", "rec:song play modes exit"},
    };
    for (const Case& c : cases) {
        for (bool phone : {false, true}) {
            TransportContext ctx;
            ctx.type = c.type;
            ctx.editTarget = c.target;
            // The caller derives this flag from the target, as the transport bar does;
            // transportVisibility gets both values.
            ctx.editTargetMidiData = c.target == 2 || c.target == 3;
            ctx.phone = phone;
            EXPECT_EQ(shown(transportVisibility(ctx)), phone ? c.phone : c.tablet)
                << "type " << c.type << " target " << c.target << (phone ? " phone" : " tablet");
        }
    }
}

// The first two rows vary the target, the next three the record state and the last two the bar
// type, so each condition is shown to matter on its own or, for the target, not to matter.
TEST(TransportLogic, TheStandbyButtonShowsOnlyOnTheRecordingBarInRecordStandby) {
    using sequencer::kRecStateOff, sequencer::kRecStateStandby, sequencer::kRecStateStopRequested,
        sequencer::kRecStateRecording;
    struct Case {
        std::int32_t type;
        std::int32_t target;
        sequencer::RecState recState;
        bool standby;
    };
    const Case cases[] = {
        {kTransportRecording, model::kEditTargetMidiData, kRecStateStandby, true},
        {kTransportRecording, model::kEditTargetSongBlock, kRecStateStandby, true},
        {kTransportRecording, model::kEditTargetMidiData, kRecStateOff, false},
        {kTransportRecording, model::kEditTargetMidiData, kRecStateStopRequested, false},
        {kTransportRecording, model::kEditTargetMidiData, kRecStateRecording, false},
        {kTransportMain, model::kEditTargetMidiData, kRecStateStandby, false},
        {kTransportPianoRoll, model::kEditTargetMidiData, kRecStateStandby, false},
    };
    for (const Case& c : cases) {
        TransportContext ctx;
        ctx.type = c.type;
        ctx.editTarget = c.target;
        ctx.editTargetMidiData = true;
        ctx.recState = c.recState;
        EXPECT_EQ(transportVisibility(ctx).recordStandby, c.standby)
            << "type " << c.type << " target " << c.target << " record state " << c.recState;
    }
}

TEST(TransportLogic, RecordStatesArmTheBarOnlyInStandbyAndRecording) {
    struct Case {
        std::int32_t state;
        // Rows fill the look by position, so the field order of RecStateLook counts: {true, false,
        // false, true} means standby shown, record not selected, locate disabled and mask shown.
        RecStateLook look;  // standby shown, record selected, locate enabled, mask shown
    };
    const Case cases[] = {
        {0, {false, false, true, false}}, {1, {true, false, false, true}}, {2, {false, false, true, false}},
        {3, {false, true, false, true}},  {4, {false, false, true, false}}, {-1, {false, false, true, false}},
    };
    // Only 1 and 3 change the bar; the remaining values, -1 among them, must all give the same
    // idle look.
    for (const Case& c : cases) EXPECT_EQ(recStateLook(c.state), c.look) << "state " << c.state;
}

TEST(TransportLogic, PositionTexts) {
    struct Case {
        std::int64_t measure, beat;
        const char* label;     // the bar's own label
        const char* reported;  // the recording bar's sequencer report
    };
    // Measure and beat come in counted from zero and are printed counted from one, padded to three
    // and two characters, so 11 and 2 give "012:03". Longer numbers are not cut: 1234 gives
    // "1235". The two texts differ only below zero, where the label still adds one, so -2 reads
    // "-01", while the report keeps the measure as it is, "-02".
    const Case cases[] = {
        {0, 0, "001:01", "001:01"},
        {11, 2, "012:03", "012:03"},
        {-1, 0, "000:01", "-01:01"},
        {-2, 3, "-01:04", "-02:04"},
        {998, 9, "999:10", "999:10"},
        {1234, 0, "1235:01", "1235:01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeLabelText(c.measure, c.beat), c.label) << c.measure << ":" << c.beat;
        EXPECT_EQ(reportedPositionText(c.measure, c.beat), c.reported) << c.measure << ":" << c.beat;
    }
}

}  // namespace
}  // namespace nw::mainscreen
