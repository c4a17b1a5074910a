// The main screen's handling of the hub's reports on the real hub over the
// offline engine: the position text of a recording bar, the notice drain,
// received control changes written into the parts (and held back from the
// tone generator), the phrase and section button states, the errors, the
// song view's one redraw per tick, the rebuilt pattern phrases' undo and
// busy overlay, and the mixdown an armed play starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "ReportsOnHub.h"
#include "app/shell/Localization.h"
#include "model/AppUtility.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/EventPool.h"
#include "sequencer/SongSeq.h"
#include "sequencer/testing/SourcePatternRenderer.h"

namespace nw::mainscreen::testing {
namespace {

using sequencer::kSeqModePattern;
using sequencer::kSeqModeSong;

// Measures count from zero and the text from one, but a negative measure keeps its number: 11 and
// 2 give "012:03", while -2 and 3 give "-02:04". The text therefore goes from -01 straight to 001
// and never shows 000. The sign takes one of the three places.
TEST(SequencerReports, ARecordingBarShowsMeasureAndBeatOfTheRecordedSequence) {
    ReportsOnHub f;
    f.screen.shownPlaces = {kMainViewTransportTool};
    f.screen.barType = 2;
    struct Case {
        std::int64_t measure, beat;
        sequencer::SeqMode mode;
        const char* text;  // nullptr: nothing shown
    };
    // The edit target is a part: the song sequence is the one recorded.
    for (const Case& c : {Case{-1, 0, kSeqModeSong, "-01:01"}, Case{0, 0, kSeqModeSong, "001:01"},
                          Case{11, 2, kSeqModeSong, "012:03"}, Case{-2, 3, kSeqModeSong, "-02:04"},
                          Case{4, 0, kSeqModePattern, nullptr}}) {
        SCOPED_TRACE(::testing::Message() << c.measure << ":" << c.beat << " mode " << c.mode);
        // One fixture serves all the cases and the view appends each text it is given, so the list
        // is emptied first. Comparing with a one-element list then also proves that a report sets
        // the text just once.
        f.screen.positionTexts.clear();
        f.reports.sequenceManagerMeasure(*f.hub, c.measure, c.beat, c.mode);
        if (c.text)
            EXPECT_EQ(f.screen.positionTexts, std::vector<std::string>{c.text});
        else
            EXPECT_TRUE(f.screen.positionTexts.empty());
    }
    // Read after the whole loop, this also covers the pattern report: a measure of the sequence
    // that is not being recorded moves neither the text nor the label.
    EXPECT_EQ(f.screen.timeLabelUpdates, 0);
    f.screen.barType = 0;  // any other bar keeps its own label
    f.reports.sequenceManagerMeasure(*f.hub, 3, 0, kSeqModeSong);
    EXPECT_EQ(f.screen.timeLabelUpdates, 1);
    EXPECT_TRUE(f.screen.positionTexts.empty());
}

TEST(SequencerReports, OneTickTakesEveryNoticeWhetherOrNotAPianoRollShowsThem) {
    for (const bool pianoRoll : {false, true}) {
        SCOPED_TRACE(pianoRoll ? "piano roll shown" : "no piano roll");
        ReportsOnHub f;
        if (pianoRoll) f.screen.shownPlaces = {kMainViewPianoRoll};
        // The fixture is declared before the track, so the track is destroyed first. The hub is
        // handed a bare pointer to it, which is why the owner entry is cleared at the end of each
        // pass.
        auto track = std::make_shared<sequencer::SongTrack>();
        track->setTrackCh(0);
        // With the hub as its delegate, the track's edits arrive in the hub's notice queue. The
        // insertions below depend on this to leave 40 notices waiting.
        track->setDelegate(f.hub.get());
        f.hub->renderCopies().setOwner(kSeqModeSong, 5, track.get(), sequencer::kNoVoice);
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(
                sequencer::makeEvent<sequencer::SongEventNoteOn>(480 * i, 60, 100, 120), true));
        f.reports.setLaunching(true);  // nothing at all while launching
        f.reports.onTimer();
        // With a piano roll shown, this zero means that the tick returned before the drain. The 40
        // notices stay queued, and the next tick after launching still delivers them.
        EXPECT_EQ(f.screen.pianoRollEvents, 0);
        f.reports.setLaunching(false);
        f.reports.onTimer();
        // Dequeuing takes a notice, so this check has to follow the tick. It holds without a piano
        // roll too: the notices are consumed even when no one is there to show them, or the queue
        // would fill up while the roll is hidden.
        EXPECT_FALSE(f.hub->dequeSongTrackNotice());
        EXPECT_EQ(f.screen.pianoRollEvents, pianoRoll ? 40 : 0);
        // The selection is refreshed once for the whole drain, not once per event: 40 events still
        // give 1.
        EXPECT_EQ(f.screen.pianoRollSelections, pianoRoll ? 1 : 0);
        f.hub->renderCopies().clearOwner(kSeqModeSong, 5);
    }
}

// No tick runs during the insertions, so the only drain there is the overflow report, which calls
// the same checkMidiEventUpdate as the timer does.
TEST(SequencerReports, AFullNoticeQueueIsDrainedWhenTheHubReportsIt) {
    ReportsOnHub f;
    f.screen.shownPlaces = {kMainViewPianoRoll};
    auto track = std::make_shared<sequencer::SongTrack>();
    track->setTrackCh(0);
    track->setDelegate(f.hub.get());
    f.hub->renderCopies().setOwner(kSeqModeSong, 5, track.get(), sequencer::kNoVoice);
    // More edits than the ring holds: the hub reports the overflow and the
    // reports drain at once, so none is lost.
    const int edits = static_cast<int>(sequencer::SongTrackNoticeRing::kSlots) + 100;
    for (int i = 0; i < edits; ++i)
        ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(
            sequencer::makeEvent<sequencer::SongEventNoteOn>(10 * i, 60, 100, 5), true));
    // The overflow drain empties the ring part way through the loop. This tick takes what was
    // queued after it, and without it the count would fall short.
    f.reports.onTimer();
    // An exact count rules out both a lost notice and one delivered twice around the overflow.
    EXPECT_EQ(f.screen.pianoRollEvents, edits);
    EXPECT_EQ(f.hub->droppedNotices(), 0u);
    f.hub->renderCopies().clearOwner(kSeqModeSong, 5);
}

TEST(SequencerReports, OneTickRedrawsTheSongViewOnceForAllTheObserversAskedSinceTheLast) {
    ReportsOnHub f;
    f.screen.shownPlaces = {kMainViewSong};
    // Fifty new blocks and a part colour, all between two ticks.
    f.addSongBlocks(50);
    // The colour belongs to a part and the blocks to the song, yet both raise the same redraw
    // flag, so together they cost one draw.
    f.mm.trackModelAtIndex(2)->setTrackColor(4);
    EXPECT_EQ(f.screen.songDraws, 0) << "nothing is drawn inside the setters";
    f.reports.onTimer();
    EXPECT_EQ(f.screen.songDraws, 1);
    f.reports.onTimer();
    EXPECT_EQ(f.screen.songDraws, 1) << "a tick with nothing new";

    // The block is held by reference, so the moves below go through the live model and its
    // observer, which raises the flag.
    model::SongPhraseModel& block = *f.mm.songPhraseModelAtIndex(3);
    // A tick while the song view is hidden clears the request all the same.
    f.screen.shownPlaces = {};
    block.setStartPosition(40.0);
    f.reports.onTimer();
    f.screen.shownPlaces = {kMainViewSong};
    f.reports.onTimer();
    // The count stays at 1 because the hidden tick has already taken the flag. Showing the song
    // view again does not by itself bring back a redraw that was asked for while it was hidden.
    EXPECT_EQ(f.screen.songDraws, 1);
    // While launching the tick does nothing, so the request waits for the first tick after.
    f.reports.setLaunching(true);
    block.setStartPosition(48.0);
    f.reports.onTimer();
    // The launching check comes before the flag is taken. In the other order this request would be
    // lost and the draw expected below would never come.
    EXPECT_EQ(f.screen.songDraws, 1);
    f.reports.setLaunching(false);
    f.reports.onTimer();
    EXPECT_EQ(f.screen.songDraws, 2);
}

using Getter = std::function<std::int64_t(const model::TrackModel&)>;
// One row links a control number to the part property it writes. `key` is the name under which the
// model observer reports that property, and `get` reads the property back. `expected` is kept
// apart from `value` because a switch stores on or off, not the number received.
struct ControlCase {
    std::uint8_t number;
    std::uint8_t value;
    std::int64_t expected;
    const char* key;
    Getter get;
};

const std::vector<ControlCase>& controlTable() {
    // Built once and shared by the two tests that walk it. Rows with 33 need a part whose property
    // starts at some other value, which the first of those tests asserts before each report.
    static const std::vector<ControlCase> table = {
        {5, 33, 33, "portamentTime", [](auto& t) { return t.portamentTime(); }},
        {7, 33, 33, "volume", [](auto& t) { return t.volume(); }},
        {10, 33, 33, "pan", [](auto& t) { return t.pan(); }},
        {65, 1, 1, "portamentSwitch", [](auto& t) { return t.portamentSwitch() ? 1 : 0; }},
        {71, 33, 33, "filterReso", [](auto& t) { return t.filterReso(); }},
        {72, 33, 33, "aegRelease", [](auto& t) { return t.aegRelease(); }},
        {73, 33, 33, "aegAttack", [](auto& t) { return t.aegAttack(); }},
        {74, 33, 33, "filterCutoff", [](auto& t) { return t.filterCutoff(); }},
        {75, 33, 33, "aegDecay", [](auto& t) { return t.aegDecay(); }},
        {76, 33, 33, "vibratoRate", [](auto& t) { return t.vibratoRate(); }},
        {77, 33, 33, "vibratoDepth", [](auto& t) { return t.vibratoDepth(); }},
        {78, 33, 33, "vibratoDelay", [](auto& t) { return t.vibratoDelay(); }},
        {91, 33, 33, "revSend", [](auto& t) { return t.revSend(); }},
        {93, 33, 33, "choSend", [](auto& t) { return t.choSend(); }},
        {94, 33, 33, "varSend", [](auto& t) { return t.varSend(); }},
    };
    return table;
}

TEST(SequencerReports, AReceivedControlChangeWritesItsPartPropertyAndSendsNothingBack) {
    ReportsOnHub f;
    const int part = 2;
    // A report names a MIDI channel while the model is indexed by part, so the test asks the model
    // for the mapping and does not assume that the two numbers agree.
    const auto channel = static_cast<std::uint8_t>(f.mm.commonModel().channelOfTrackAtIndex(part));
    model::TrackModel& track = *f.mm.trackModelAtIndex(part);
    for (const ControlCase& c : controlTable()) {
        SCOPED_TRACE(c.key);
        // If the property already held the expected value, the check after the report would pass
        // without anything having been written.
        ASSERT_NE(c.get(track), c.expected);
        // Reading the received bytes also takes them, so this discards whatever came before and
        // the emptiness check below speaks for this one report.
        f.received();
        f.view.calls.clear();
        f.reports.sequenceManagerReceiveControlChange(*f.hub, channel, c.number, c.value);
        EXPECT_EQ(c.get(track), c.expected);
        // Exactly one observer call, naming the part and not the channel. The observer still runs
        // during the write, so the screen follows the change although nothing is sent.
        EXPECT_EQ(f.view.calls, std::vector<std::string>{std::string("track ") + c.key + " " + std::to_string(part)});
        EXPECT_TRUE(f.received().empty());  // the tone generator already has it
        // Sending is held back only for the length of the write. A hold left in place would also
        // silence the changes the user makes afterwards.
        EXPECT_TRUE(f.messages.ccMessageSendable());
    }
    // Value 0 turns portamento off again.
    f.reports.sequenceManagerReceiveControlChange(*f.hub, channel, 65, 0);
    // The table's row for control 65 has left the switch on, so false here is a real change and
    // not the starting state.
    EXPECT_FALSE(track.portamentSwitch());
}

TEST(SequencerReports, AReceivedControlWritesTheKeyWhoseChangeSendsThatSameControl) {
    // Both directions of each row: the control received writes the key, and
    // the key's change, observed as a setter's, goes out as that control again.
    ReportsOnHub f;
    const int part = 5;
    const auto channel = static_cast<std::uint8_t>(f.mm.commonModel().channelOfTrackAtIndex(part));
    model::TrackModel& track = *f.mm.trackModelAtIndex(part);
    for (const ControlCase& c : controlTable()) {
        SCOPED_TRACE(c.key);
        f.received();
        f.view.calls.clear();
        f.reports.sequenceManagerReceiveControlChange(*f.hub, channel, c.number, c.value);
        // Asserted, not expected: the rest of the pass feeds this same key to the observer, and
        // would prove nothing if the report had written another one.
        ASSERT_EQ(f.view.calls, std::vector<std::string>{std::string("track ") + c.key + " " + std::to_string(part)});
        EXPECT_TRUE(f.received().empty());
        model::ModelChange change;
        change.newValue = model::toValue(c.get(track));
        // The observer is called by hand with the value just written. This stands for a change
        // made through a setter outside a report, when sending is open.
        f.observer->observeValueForKeyOfTrackModel(c.key, track, part, change);
        const std::uint8_t sent = c.number == 65 ? 0x7F : c.value;  // a switch goes out as on
        // A control change is three bytes: 0xB0 joined with the channel, the number, the value. On
        // channel 5, volume 33 would go out as B5 07 21 in hex, and the portamento switch received
        // as 1 goes out as 7F.
        EXPECT_EQ(f.received(), std::vector<Bytes>{(Bytes{static_cast<std::uint8_t>(0xB0 | channel), c.number, sent})});
    }
}

TEST(SequencerReports, ATouchedControlAnUnusedChannelAndAnUnknownNumberChangeNothing) {
    ReportsOnHub f;
    const auto channel = static_cast<std::uint8_t>(f.mm.commonModel().channelOfTrackAtIndex(1));
    // Looks for the first channel that no part uses, which the model answers with a negative
    // index. The assertion after the loop makes sure that it is a real MIDI channel, 0 to 15.
    std::uint8_t unused = 0;
    while (f.mm.commonModel().trackIndexOfChannel(unused) >= 0) ++unused;
    ASSERT_LT(unused, 16);
    // A touch is remembered as a (channel, number) pair in a set. Touching the same control twice
    // adds nothing, and a single release ends it.
    f.reports.controlDidTouch(channel, 7);
    struct Case {
        const char* what;
        std::uint8_t channel, number;
    };
    for (const Case& c : {Case{"touched", channel, 7}, Case{"unused channel", unused, 7},
                          Case{"unknown number", channel, 20}}) {
        SCOPED_TRACE(c.what);
        f.view.calls.clear();
        f.reports.sequenceManagerReceiveControlChange(*f.hub, c.channel, c.number, 33);
        EXPECT_TRUE(f.view.calls.empty());
        // Every part is checked, not just part 1, so that a report on the unused channel cannot
        // slip into some other part unnoticed.
        for (int p = 0; p < sequencer::kPartCount; ++p) EXPECT_NE(f.mm.trackModelAtIndex(p)->volume(), 33);
    }
    // Another number on the touched channel still goes, and so does the
    // touched one once released.
    f.reports.sequenceManagerReceiveControlChange(*f.hub, channel, 10, 33);
    // Only the pair (channel, 7) is held, so pan on the same channel is still written.
    EXPECT_EQ(f.mm.trackModelAtIndex(1)->pan(), 33);
    f.reports.controlDidRelease(channel, 7);
    f.reports.sequenceManagerReceiveControlChange(*f.hub, channel, 7, 33);
    EXPECT_EQ(f.mm.trackModelAtIndex(1)->volume(), 33);
}

TEST(SequencerReports, ModulationMovesOnlyTheRecordingPanelsWheelOfTheAddressedPart) {
    ReportsOnHub f;
    const std::int64_t addressed = model::currentTargetTrack();
    const auto channel = static_cast<std::uint8_t>(f.mm.commonModel().channelOfTrackAtIndex(addressed));
    // The modulo wraps from the last part to the first, so that with part 7 addressed the other
    // channel is that of part 0.
    const auto other = static_cast<std::uint8_t>(f.mm.commonModel().channelOfTrackAtIndex((addressed + 1) % 8));
    f.received();
    f.view.calls.clear();
    f.reports.sequenceManagerReceiveControlChange(*f.hub, channel, 1, 90);  // panel not shown
    f.screen.shownPlaces = {kMainViewRec};
    f.reports.sequenceManagerReceiveControlChange(*f.hub, other, 1, 91);
    f.reports.sequenceManagerReceiveControlChange(*f.hub, channel, 1, 92);
    // Of the three values only 92 arrives: 90 came while the recording panel was hidden, and 91 on
    // the channel of another part.
    EXPECT_EQ(f.screen.wheel, std::vector<int>{92});
    // Modulation is not stored in the part: no property changes, so the observer has nothing to
    // report or to send.
    EXPECT_TRUE(f.view.calls.empty());
    EXPECT_TRUE(f.received().empty());
}

TEST(SequencerReports, PhraseButtonsFollowTrackStates) {
    ReportsOnHub f;
    f.screen.shownPlaces = {kMainViewPhrase};
    auto& phrases = f.screen.grid.phrases;
    const std::int64_t phrase = 8;  // part 0, section 1
    model::setPlayingPhraseOfTrack(phrase, 0);
    // The reports object starts out as stopped before any sequence state has arrived, and the
    // first check below relies on it.
    ASSERT_TRUE(f.reports.patternSequencerStopped());
    // Stopped sequence: a waiting phrase shows waiting even as the playing one.
    f.reports.sequenceManagerDidChangeTrackState(*f.hub, sequencer::kTrackStateWaitingToStart, kSeqModePattern, phrase);
    EXPECT_EQ(phrases[phrase], kPhraseButtonWaiting);
    // Playing sequence: the part's playing phrase waiting again stays as it is.
    f.reports.sequenceManagerDidChangeSeqState(*f.hub, sequencer::kSeqStatePlaying, kSeqModePattern);
    // Set by hand after the sequence state report, because that report rewrites the buttons that
    // are not empty and would overwrite a value set earlier.
    phrases[phrase] = kPhraseButtonPlaying;
    f.reports.sequenceManagerDidChangeTrackState(*f.hub, sequencer::kTrackStateWaitingToStart, kSeqModePattern, phrase);
    EXPECT_EQ(phrases[phrase], kPhraseButtonPlaying);
    // Phrase 16 belongs to part 0 as well, in section 2, but it is not that part's playing phrase,
    // so it does turn to waiting while the sequence plays.
    f.reports.sequenceManagerDidChangeTrackState(*f.hub, sequencer::kTrackStateWaitingToStart, kSeqModePattern, 16);
    EXPECT_EQ(phrases[16], kPhraseButtonWaiting);
    // Song sequence reports leave the grid alone.
    f.reports.sequenceManagerDidChangeTrackState(*f.hub, sequencer::kTrackStatePlaying, kSeqModeSong, 3);
    EXPECT_EQ(phrases[3], kPhraseButtonEmpty);
}

TEST(SequencerReports, ASequenceStateSetsEveryPhraseButtonButTheEmptyOnes) {
    ReportsOnHub f;
    f.screen.shownPlaces = {kMainViewPhrase};
    auto& phrases = f.screen.grid.phrases;
    // These three are made non-empty so that the report has something to set. Phrases 0 and 17
    // become their parts' playing phrases below, and 9 is left as a plain one.
    phrases[0] = phrases[9] = phrases[17] = kPhraseButtonWaiting;
    model::setPlayingPhraseOfTrack(0, 0);
    model::setPlayingPhraseOfTrack(17, 1);
    // No phrase has a pattern track playing: the parts' playing phrases are
    // active but stopped, the others idle, the empty ones untouched.
    f.reports.sequenceManagerDidChangeSeqState(*f.hub, sequencer::kSeqStateStopped, kSeqModePattern);
    EXPECT_TRUE(f.reports.patternSequencerStopped());
    for (int i = 0; i < sequencer::kPatternPhraseCount; ++i)
        EXPECT_EQ(phrases[i], i == 0 || i == 17 ? kPhraseButtonActiveStopped : i == 9 ? kPhraseButtonIdle
                                                                                         : kPhraseButtonEmpty)
            << "phrase " << i;
    // Only the stopped state counts as stopped.
    for (const sequencer::SeqState s : {sequencer::kSeqStateCountingIn, sequencer::kSeqStatePlaying,
                                        sequencer::kSeqStateStopRequested, sequencer::kSeqStatePlayRequested}) {
        // Each state starts again from stopped. Without this the first state would leave the flag
        // false and the others would pass without doing anything.
        f.reports.sequenceManagerDidChangeSeqState(*f.hub, sequencer::kSeqStateStopped, kSeqModePattern);
        f.reports.sequenceManagerDidChangeSeqState(*f.hub, s, kSeqModePattern);
        EXPECT_FALSE(f.reports.patternSequencerStopped()) << "state " << s;
    }
}

TEST(SequencerReports, SectionButtonsFollowSectionStates) {
    ReportsOnHub f;
    auto& sections = f.screen.grid.sections;
    f.reports.sequenceManagerDidChangeSectionState(*f.hub, sequencer::kSectionStateWaitingToStart, 5);
    EXPECT_EQ(sections[5], kSectionButtonWaiting);
    // The waiting section is kept in the model as the reserved index. The next report reads the
    // button of section 5 from it, so that button stays waiting when section 3 starts.
    EXPECT_EQ(model::reservedSectionIndex(), 5);
    sections.fill(kSectionButtonPlaying);  // every button set by the next report
    f.reports.sequenceManagerDidChangeSectionState(*f.hub, sequencer::kSectionStatePlaying, 3);
    for (int i = 0; i < sequencer::kSectionCount; ++i)
        EXPECT_EQ(sections[i], i == 3 ? kSectionButtonPlaying : i == 5 ? kSectionButtonWaiting : kSectionButtonIdle)
            << "section " << i;
    EXPECT_EQ(model::playingSectionIndex(), 3);
    // Stopping the playing section leaves it last played, another goes idle
    // and stops waiting.
    f.reports.sequenceManagerDidChangeSectionState(*f.hub, sequencer::kSectionStateStopped, 3);
    f.reports.sequenceManagerDidChangeSectionState(*f.hub, sequencer::kSectionStateStopped, 5);
    // Section 3 is still the model's playing section when its stop arrives, which sets it apart
    // from section 5, a section that had only been waiting.
    EXPECT_EQ(sections[3], kSectionButtonLastPlayed);
    EXPECT_EQ(sections[5], kSectionButtonIdle);
    EXPECT_EQ(model::reservedSectionIndex(), -1);
}

TEST(SequencerReports, RebuiltPatternPhrasesClearThePatternUndoUnlessTheRecordingPanelIsOverThePianoRoll) {
    // `cleared` and `buttons` are separate because the report can act without clearing: with the
    // panel over the piano roll it keeps the undo steps but still refreshes the buttons and hides
    // the overlay.
    struct Case {
        const char* name;
        std::set<MainViewIndex> shown;
        bool overPianoRoll;
        bool cleared;
        std::vector<std::string> buttons;  // what the bar's undo and redo are set to
    };
    // The overlay flag spares the undo only when the piano roll is not itself a shown place. With
    // both shown, the piano roll decides and the steps are cleared.
    const Case cases[] = {
        {"neither shown", {}, false, false, {}},
        {"piano roll", {kMainViewPianoRoll}, false, true, {"undo off", "redo off"}},
        {"recording panel", {kMainViewRec}, false, true, {"undo off", "redo off"}},
        {"recording panel over the piano roll", {kMainViewRec}, true, false, {"undo on", "redo on"}},
        {"both shown", {kMainViewPianoRoll, kMainViewRec}, true, true, {"undo off", "redo off"}},
        {"only other places", {kMainViewSong, kMainViewTransportTool}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportsOnHub f;
        sequencer::SongSeq& pattern = *f.hub->pattSeq();
        // One step to undo and one to redo.
        ASSERT_TRUE(pattern.setLoop(!pattern.isLoopOn()));
        // Each call flips the loop, so each is a real change and leaves an undo step. Two steps,
        // one of them undone, give one to undo and one to redo.
        ASSERT_TRUE(pattern.setLoop(!pattern.isLoopOn()));
        ASSERT_TRUE(pattern.seqUndo());
        ASSERT_EQ(pattern.availableUndoCount(), 1u);
        ASSERT_EQ(pattern.availableRedoCount(), 1u);
        f.screen.shownPlaces = c.shown;
        f.screen.recordingPanelOverPianoRoll = c.overPianoRoll;
        f.reports.sequenceManagerDidFinishUpdatingPatternPhraseAtIndexArray(*f.hub, {0, 1});
        EXPECT_EQ(pattern.availableUndoCount(), c.cleared ? 0u : 1u);
        EXPECT_EQ(pattern.availableRedoCount(), c.cleared ? 0u : 1u);
        EXPECT_EQ(f.screen.undoRedo, c.buttons);
        // The busy overlay goes half a second later, and only where the report acted.
        dispatch::drainMainQueue();
        // The clock is moved by hand: 0.49 s is just short of the delay, and the 0.02 s that
        // follow bring it to 0.51 s, just past it.
        f.clock.advance(kBusyOverlayHideDelay - 0.01);
        dispatch::drainMainQueue();
        EXPECT_EQ(f.screen.busyOverlayHides, 0);
        f.clock.advance(0.02);
        dispatch::drainMainQueue();
        EXPECT_EQ(f.screen.busyOverlayHides, c.buttons.empty() ? 0 : 1);
    }
}

TEST(SequencerReports, TheHubsRenderOfPatternPhrasesReachesTheReportAndTheOverlayWaitsForNoGoneReports) {
    auto renderer = std::make_shared<sequencer::testing::SourcePatternRenderer>();
    {
        ReportsOnHub f(renderer);
        f.screen.shownPlaces = {kMainViewPianoRoll};
        ASSERT_TRUE(f.hub->pattSeq()->setLoop(!f.hub->pattSeq()->isLoopOn()));
        ASSERT_EQ(f.hub->pattSeq()->availableUndoCount(), 1u);
        ASSERT_TRUE(f.hub->createPatternPhraseAtIndex(0, std::nullopt));
        f.hub->updateDataOfPatternPhraseAtIndexArray({0}, 0, false, false, false);
        // The render runs asynchronously and its report then goes through the main queue. Waiting
        // has to come first, since a drain before the render has finished could find no report to
        // run.
        renderer->waitForAsync();
        dispatch::drainMainQueue();
        EXPECT_EQ(f.hub->pattSeq()->availableUndoCount(), 0u);
        EXPECT_EQ(f.screen.undoRedo, (std::vector<std::string>{"undo off", "redo off"}));
        f.clock.advance(kBusyOverlayHideDelay + 0.01);
        dispatch::drainMainQueue();
        EXPECT_EQ(f.screen.busyOverlayHides, 1);

        // A report whose reports object is gone before the half second hides nothing.
        auto view = std::make_unique<RecordingReportsView>();
        // The piano roll must be shown here: otherwise the report would not act and schedule
        // nothing, and the zero at the end would hold for the wrong reason.
        view->shownPlaces = {kMainViewPianoRoll};
        {
            SequencerReports gone(*f.hub, f.mm, f.messages, *view, f.dialogs, f.needsRedrawingSongView, &f.recorder);
            // Called directly, since the hub's delegate is still the fixture's own reports. The
            // hide it schedules outlives the object and may run only while `alive_` exists, which
            // ends with this scope.
            gone.sequenceManagerDidFinishUpdatingPatternPhraseAtIndexArray(*f.hub, {0});
        }
        f.clock.advance(kBusyOverlayHideDelay + 0.01);
        dispatch::drainMainQueue();
        EXPECT_EQ(view->busyOverlayHides, 0);
    }
}

TEST(SequencerReports, AnArmedPlayStartsTheMixdownWhenAPatternTrackStartsPlaying) {
    struct Case {
        const char* name;
        sequencer::TrackState state;
        sequencer::SeqMode mode;
        bool syncMode, armed;
        bool starts;
    };
    const Case cases[] = {
        {"armed, playing", sequencer::kTrackStatePlaying, kSeqModePattern, true, true, true},
        {"not armed", sequencer::kTrackStatePlaying, kSeqModePattern, true, false, false},
        {"sync mode off", sequencer::kTrackStatePlaying, kSeqModePattern, false, true, false},
        {"waiting to start", sequencer::kTrackStateWaitingToStart, kSeqModePattern, true, true, false},
        {"waiting to stop", sequencer::kTrackStateWaitingToStop, kSeqModePattern, true, true, false},
        {"song sequence", sequencer::kTrackStatePlaying, kSeqModeSong, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case clears the armed flag and the sync mode and has its own recorder,
        // so a mixdown started by one case cannot pass for a start in the next.
        ReportsOnHub f;
        f.mm.appModel().setMixdownSyncMode(c.syncMode);
        model::setMixdownStartArmed(c.armed);
        f.reports.sequenceManagerDidChangeTrackState(*f.hub, c.state, c.mode, 8);
        EXPECT_EQ(f.recorder.isRecording(), c.starts);
        // A pattern part playing next starts it wherever the flags allow; a
        // running mixdown goes on.
        f.reports.sequenceManagerDidChangeTrackState(*f.hub, sequencer::kTrackStatePlaying, kSeqModePattern, 9);
        // The first report decides nothing for good: in the "waiting to start" case it starts no
        // mixdown and leaves the flags armed, so phrase 9 playing starts it now. With either flag
        // off, it still does not start.
        EXPECT_EQ(f.recorder.isRecording(), c.syncMode && c.armed);
    }
}

TEST(SequencerReports, PlayingAnArmedPatternThroughTheHubRecordsTheMixdown) {
    ReportsOnHub f;
    sequencer::SequenceManager& hub = *f.hub;
    ASSERT_TRUE(hub.createPatternPhraseAtIndex(2, std::nullopt));
    f.mm.appModel().setMixdownSyncMode(true);
    model::setMixdownStartArmed(true);
    hub.midiTimer()->setBpm(120);
    // Enabling the phrase before the hub runs only makes it ready. The mixdown hangs on the
    // track's playing state, so arming and enabling alone record nothing.
    hub.enablePatternPhrasePlaybackAtIndex(2, 0, false);
    EXPECT_FALSE(f.recorder.isRecording()) << "armed, but nothing sounds yet";
    hub.start();
    f.playTo(480);
    // Asserted first, so that a phrase that never began to play is not mistaken for a mixdown that
    // failed to start.
    ASSERT_EQ(hub.patternPhraseAtIndex(2)->songTrack()->trackState(), sequencer::kTrackStatePlaying);
    EXPECT_TRUE(f.recorder.isRecording());
    f.cycles(50);
    // While recording, the audio goes to a temporary file in the recorder's directory, which the
    // fixture has placed inside the test home.
    const std::filesystem::path file = f.recorder.audioDirectoryPath() / sequencer::AudioMixdownRecorder::kTemporaryFileName;
    EXPECT_TRUE(std::filesystem::exists(file));
    hub.stop();
    EXPECT_TRUE(f.recorder.stopRecordingForReason(sequencer::kMixdownStopByUser));
}

TEST(SequencerReports, ErrorsShowTheirTextOnceWhileADialogIsUp) {
    // Declared outside the inner scope because the keys are needed after the fixture, and the text
    // bundle it installs, are gone.
    std::vector<std::string> shown;
    {
        ReportsOnHub f;
        f.reports.sequenceManagerDidFailWithErrorPhraseIndex(*f.hub, 2, kSeqModePattern, 4);
        // A report that finds a dialog up is dropped and not kept for later: after the dismissal
        // nothing appears until a new report comes.
        f.reports.sequenceManagerDidFailWithErrorPhraseIndex(*f.hub, 5, kSeqModePattern, 4);  // dialog up: dropped
        f.reports.sequenceManagerDidFailWithError(*f.hub, 2, kSeqModeSong);                   // dropped too
        f.dialogs.dismiss();
        f.reports.sequenceManagerDidFailWithErrorPhraseIndex(*f.hub, 5, kSeqModePattern, 4);
        f.dialogs.dismiss();
        f.reports.sequenceManagerDidFailWithError(*f.hub, 2, kSeqModeSong);
        shown = f.dialogs.shownKeys;
    }
    // Five reports leave three keys. Error 2 gives the limitation text when it comes with a phrase
    // index but the general text when it comes for the sequence, so the code alone does not pick
    // the text.
    EXPECT_EQ(shown, (std::vector<std::string>{"MidiEventCreationErrorLimitation", "SequencerError", "SequencerError"}));
    // The app's texts (the build's bundle, once the fixture's is gone).
    for (const std::string& key : shown) {
        EXPECT_TRUE(app::hasLocalizedString(key)) << key;
        // A result equal to the key would put the bare key before the user, so both the entry and
        // a text different from the key are required.
        EXPECT_NE(app::localizedString(key), key);
    }
}

}  // namespace
}  // namespace nw::mainscreen::testing
