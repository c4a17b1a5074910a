// The hub's reports through the controller onto its real place widgets, on
// the real hub over the offline engine: the recording bar's position label,
// the grid's and the section strip's button states, the recording panel's
// wheel, the error dialogs, and the screen timer redrawing the song view
// once a tick however many blocks changed.
#include <gtest/gtest.h>

#include <QLabel>

#include "ControllerOnHub.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/Localization.h"
#include "mainscreen/reports/SequencerReports.h"
#include "mainscreen/phrasegrid/PhraseButton.h"
#include "mainscreen/phrasegrid/PhraseView.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "mainscreen/sectionstrip/SectionView.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/AppUtility.h"
#include "panels/RecView.h"
#include "panels/logic/TouchNotices.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/EventPool.h"
#include "timeline/SongView.h"

namespace nw::mainscreen {
namespace {

using sequencer::kSeqModePattern;
using sequencer::kSeqModeSong;
using testing::ControllerOnHub;

// Each test builds its own ControllerOnHub, calls the report methods directly with the hub as
// sender, and then reads what the widgets or the model show. The playing section, the reserved
// section and each part's playing phrase sit in global model state rather than in the controller,
// so SetUp puts them back before every test; the grid test, for one, leaves phrase 8 set as
// playing for part 0. Where drawing or notices hang on the screen timer, the test moves the hub
// fixture's clock and then drains the main queue before it looks.
class MainViewControllerReports : public app::testing::WidgetTest {
protected:
    // The device class is set once for the suite, since no test here changes it, and only after
    // the base class has done its own setup.
    static void SetUpTestSuite() {
        WidgetTest::SetUpTestSuite();
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
    void SetUp() override {
        model::setPlayingSectionIndex(0);
        model::setReservedSectionIndex(-1);
        for (int p = 0; p < sequencer::kPartCount; ++p) model::setPlayingPhraseOfTrack(-1, p);
    }
};

TEST_F(MainViewControllerReports, TheRecordingBarsLabelShowsTheReportedMeasureAndBeat) {
    ControllerOnHub f;
    TransportToolView* bar = f.controller->transportToolView();
    ASSERT_NE(bar, nullptr);
    bar->setType(2);
    SequencerReports& reports = *f.parts().reports;
    struct Case {
        std::int64_t measure, beat;
        const char* text;
    };
    // On the part-edit screen the edit target is a part: the song sequence
    // is the one recorded.
    f.parts().screens.viewDidSelect(4);
    // Measure and beat arrive zero-based and are shown one-based: measure 11, beat 2 reads 012:03.
    // A negative measure is not shifted, so -1 reads -01 and not 000, while its beat 0 still reads
    // 01.
    for (const Case& c : {Case{-1, 0, "-01:01"}, Case{0, 0, "001:01"}, Case{11, 2, "012:03"}}) {
        SCOPED_TRACE(c.text);
        reports.sequenceManagerMeasure(*f.hub, c.measure, c.beat, kSeqModeSong);
        EXPECT_EQ(bar->timeLabel()->text().toStdString(), c.text);
    }
}

TEST_F(MainViewControllerReports, TheGridAndTheSectionStripFollowTheHubsStates) {
    ControllerOnHub f;
    SequencerReports& reports = *f.parts().reports;
    auto* grid = f.widget<PhraseView>(kMainViewPhrase, true);
    auto* strip = f.widget<SectionView>(kMainViewSection);
    ASSERT_NE(grid, nullptr);
    // The strip is not part of the main view by itself; it is shown with the grid's screen.
    if (!strip) {
        // The strip has to be looked up again after the place is shown, because the first lookup
        // gave null.
        f.controller->setViewAtIndex(kMainViewSection, true);
        strip = f.widget<SectionView>(kMainViewSection);
    }
    ASSERT_NE(strip, nullptr);

    // A stopped sequence: the waiting phrase shows waiting.
    const std::int64_t phrase = 8;  // part 0, section 1
    // The phrase comes first and the part second. The model must name phrase 8 as part 0's phrase
    // before the report is sent, as it would be when the hub reports.
    model::setPlayingPhraseOfTrack(phrase, 0);
    reports.sequenceManagerDidChangeTrackState(*f.hub, sequencer::kTrackStateWaitingToStart, kSeqModePattern, phrase);
    EXPECT_EQ(grid->phraseButtonOfIndex(phrase)->state(), kPhraseButtonWaiting);

    // Section 5 is left waiting while section 3 starts playing, so the loop over all sections
    // proves that the second report neither clears the first nor touches a third button.
    reports.sequenceManagerDidChangeSectionState(*f.hub, sequencer::kSectionStateWaitingToStart, 5);
    reports.sequenceManagerDidChangeSectionState(*f.hub, sequencer::kSectionStatePlaying, 3);
    for (int s = 0; s < sequencer::kSectionCount; ++s)
        EXPECT_EQ(strip->sectionButtonOfIndex(s)->state(), s == 3 ? kSectionButtonPlaying : s == 5 ? kSectionButtonWaiting
                                                                                           : kSectionButtonIdle)
                << "section " << s;
    // A section that stops after playing does not fall back to idle: its button keeps a mark of
    // its own as the last one played.
    reports.sequenceManagerDidChangeSectionState(*f.hub, sequencer::kSectionStateStopped, 3);
    EXPECT_EQ(strip->sectionButtonOfIndex(3)->state(), kSectionButtonLastPlayed);
}

TEST_F(MainViewControllerReports, ModulationMovesTheShownRecordingPanelsWheelOfTheAddressedPartOnly) {
    ControllerOnHub f;
    SequencerReports& reports = *f.parts().reports;
    const std::int64_t addressed = model::currentTargetTrack();
    const auto channel = static_cast<std::uint8_t>(f.mm.commonModel().channelOfTrackAtIndex(addressed));
    // The neighbouring part supplies a channel that is not addressed; the modulo wraps part 7
    // round to part 0.
    const auto other = static_cast<std::uint8_t>(f.mm.commonModel().channelOfTrackAtIndex((addressed + 1) % 8));
    f.controller->setViewAtIndex(kMainViewRec, true);
    auto* rec = f.widget<panels::RecView>(kMainViewRec, true);
    ASSERT_NE(rec, nullptr);
    const std::uint8_t before = rec->modulationValue();
    // Controller 1 is MIDI modulation. The foreign channel goes first, while the wheel still has
    // its starting value, and each report carries a different value, so a wrong reading tells
    // which report got through.
    reports.sequenceManagerReceiveControlChange(*f.hub, other, 1, 91);
    EXPECT_EQ(rec->modulationValue(), before);
    reports.sequenceManagerReceiveControlChange(*f.hub, channel, 1, 92);
    EXPECT_EQ(rec->modulationValue(), 92);
    // Hidden, the panel hears nothing.
    f.controller->setViewAtIndex(kMainViewRec, false);
    reports.sequenceManagerReceiveControlChange(*f.hub, channel, 1, 40);
    EXPECT_EQ(rec->modulationValue(), 92);
}

TEST_F(MainViewControllerReports, TheScreenTimersTickTakesEveryNoticeWhetherOrNotThePianoRollShows) {
    for (const bool pianoRoll : {false, true}) {
        SCOPED_TRACE(pianoRoll ? "piano roll shown" : "no piano roll");
        // A new controller for each pass keeps the notices and the timer of the first pass out of
        // the second.
        ControllerOnHub f;
        if (pianoRoll) f.controller->setViewAtIndex(kMainViewPianoRoll, true);
        auto track = std::make_shared<sequencer::SongTrack>();
        track->setTrackCh(0);
        track->setDelegate(f.hub.get());
        f.hub->renderCopies().setOwner(kSeqModeSong, 5, track.get(), sequencer::kNoVoice);
        // The notes lie 480 ticks apart, from 0 to 18720. Inserting many of them before a single
        // tick tests that the tick empties the queue instead of taking one notice and waiting for
        // the next.
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(
                    sequencer::makeEvent<sequencer::SongEventNoteOn>(480 * i, 60, 100, 120), true));
        f.clock.advance(kMainViewTimerInterval * 1.5);
        dispatch::drainMainQueue();
        // Asking for one more notice is the check: false means the tick left nothing in the queue.
        EXPECT_FALSE(f.hub->dequeSongTrackNotice());
    }
}

TEST_F(MainViewControllerReports, AControlTheUserHoldsIsNotWrittenBackUntilLetGo) {
    ControllerOnHub f;
    SequencerReports& reports = *f.parts().reports;
    model::TrackModel& part = *f.mm.trackModelAtIndex(2);
    const auto channel = static_cast<std::uint8_t>(f.mm.commonModel().channelOfTrackAtIndex(2));
    // Only the address of this local is used, as the identity of whoever holds the control, so the
    // touch and the release must pass the same one.
    const int sender = 0;
    part.setVolume(100);
    // The hold is named by channel and controller number together. Controller 7 is MIDI volume and
    // 10 is pan, which is why pan still gets through below.
    panels::postControlTouched(&sender, channel, 7);
    reports.sequenceManagerReceiveControlChange(*f.hub, channel, 7, 20);
    EXPECT_EQ(part.volume(), 100);
    // Another control of the same part still follows.
    reports.sequenceManagerReceiveControlChange(*f.hub, channel, 10, 30);
    EXPECT_EQ(part.pan(), 30);
    panels::postControlReleased(&sender, channel, 7);
    // 21 differs from the 20 reported during the hold, so the result shows a new report being
    // written and not the old one delivered late.
    reports.sequenceManagerReceiveControlChange(*f.hub, channel, 7, 21);
    EXPECT_EQ(part.volume(), 21);
}

// A missing label gives a readable text instead of a null access, so the comparison fails with a
// clear message.
QString messageText(QWidget* dialog) {
    auto* label = qobject_cast<QLabel*>(app::viewWithTag(dialog, app::ModalDialogView::kMessageTag));
    return label ? label->text() : QString("(no label)");
}

TEST_F(MainViewControllerReports, AnErrorShowsItsTextAndASecondOneWhileItIsUpShowsNothing) {
    ControllerOnHub f;
    SequencerReports& reports = *f.parts().reports;
    reports.sequenceManagerDidFailWithErrorPhraseIndex(*f.hub, 2, kSeqModePattern, 0);
    // QPointer turns null by itself when the dialog is deleted, so it never dangles.
    QPointer<app::ModalDialogView> first = f.parts().dialogs.lastDialog();
    ASSERT_TRUE(first);
    EXPECT_EQ(messageText(first), QString::fromStdString(app::localizedString("MidiEventCreationErrorLimitation")));
    // Both sides above come from the same lookup, so this line adds that a real text was found and
    // not just the key handed back.
    EXPECT_NE(messageText(first), QString("MidiEventCreationErrorLimitation"));
    reports.sequenceManagerDidFailWithError(*f.hub, 5, kSeqModeSong);
    EXPECT_EQ(f.parts().dialogs.lastDialog(), first.data());
    // Deleting the dialog at once ends the blocking. The same error that was swallowed a moment
    // ago then opens a dialog of its own.
    delete first.data();
    reports.sequenceManagerDidFailWithError(*f.hub, 5, kSeqModeSong);
    ASSERT_TRUE(f.parts().dialogs.lastDialog());
    EXPECT_EQ(messageText(f.parts().dialogs.lastDialog()), QString::fromStdString(app::localizedString("SequencerError")));
    delete f.parts().dialogs.lastDialog();
}

TEST_F(MainViewControllerReports, TheScreenTimerRedrawsTheSongViewOnceATick) {
    ControllerOnHub f;
    f.controller->setViewAtIndex(kMainViewSong, true);
    auto* song = f.widget<timeline::SongView>(kMainViewSong, true);
    ASSERT_NE(song, nullptr);
    // One tick: past the next firing (and not past two), then the main queue.
    auto tick = [&] {
        f.clock.advance(kMainViewTimerInterval * 1.5);
        dispatch::drainMainQueue();
    };
    // This first tick takes up the drawing caused by showing the view, so the count read next
    // starts from a settled state.
    tick();
    const std::int32_t before = song->drawDataCount();
    // Fifty blocks with four setters each make 200 changes before one tick. Block 10, for example,
    // lands on track 2 at position 40 with length 4.
    for (int block = 0; block < 50; ++block) {
        model::SongPhraseModel* b = f.mm.songPhraseModelAtIndex(block);
        b->setTrackNumber(block % 8);
        b->setStartPosition(block * 4);
        b->setSongPhLength(4);
        b->setIsValid(true);
    }
    EXPECT_EQ(song->drawDataCount(), before);  // nothing drawn inside the setters
    tick();
    EXPECT_EQ(song->drawDataCount(), before + 1);
    // With no change since the last tick the count must stay, so the redraw depends on a change
    // and not on the timer alone.
    tick();
    EXPECT_EQ(song->drawDataCount(), before + 1);
}

}  // namespace
}  // namespace nw::mainscreen
