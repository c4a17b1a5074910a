// The transport bar's, the editors' and the undo manager's reports through
// the controller, on the real hub over the offline engine: the recording
// keyboard opening the recording panel (a new recorded phrase on an empty
// slot, no second entry under an open piano roll, no panel when no song
// block can be made), a song-block tap choosing the part, the voices sent
// again after an undo, and an instrument app that fails to load.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <filesystem>

#include "ControllerOnHub.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/Localization.h"
#include "mainscreen/controller/ControllerHandlers.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/AppUtility.h"
#include "model/UndoRedoManager.h"
#include "model/ViewStates.h"
#include "panels/RecView.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/PatternPhrase.h"
#include "sequencer/SongSeq.h"
#include "sequencer/audio/ExternalInstrumentManager.h"
#include "sequencer/audio/RemoteAU.h"
#include "timeline/PianoRollView.h"
#include "timeline/SongView.h"

namespace nw::mainscreen {
namespace {

using sequencer::test::Bytes;
using testing::ControllerOnHub;

// Calls the controller's delegate and handler methods directly, as the bar, the panels and the
// song view would, then reads the outcome from the views, the model, the hub and the engine's
// message queue. Each test, or each round of a looped one, builds its own ControllerOnHub. The
// device class, the edit target, the undo manager, the busy overlay and the recorder live outside
// it, so tests set them first, compare against a starting value, or put them back. Work that ends
// on another queue is waited for before the checks.
class MainViewControllerHandlers : public app::testing::WidgetTest {
protected:
    static void SetUpTestSuite() {
        WidgetTest::SetUpTestSuite();
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
};

// Reports the tap straight to the delegate instead of clicking, so whether the button is enabled
// or on screen plays no part.
void tapRecKeyboard(ControllerOnHub& f) {
    TransportToolView* bar = f.controller->transportToolView();
    ASSERT_NE(bar, nullptr);
    f.parts().delegates.transportToolViewRecKeyboardButtonDidTap(*bar, *bar->recKeyboardButton());
}

// The phrase view with `phrase` current.
void onPhraseView(ControllerOnHub& f, std::int64_t phrase) {
    model::ViewStates::sharedInstance().setSelectedView(0);
    f.mm.appModel().setCrTrack(model::trackOfPhraseIndex(phrase));
    f.mm.appModel().setCrPhrase(phrase);
    // Comes last, so that the edit target is worked out with the view, part and phrase already
    // chosen.
    model::updateCurrentEditTarget();
}

TEST_F(MainViewControllerHandlers, TheRecordingKeyboardOnAnEmptySlotMakesAFourMeasureRecordedPhraseThatOneUndoRemoves) {
    ControllerOnHub f;
    // Phrase indices run eight parts to a section, so 8 + 3 = 11.
    const std::int64_t phrase = 8 + 3;  // part 3, section 1
    model::TrackModel& part = *f.mm.trackModelAtIndex(3);
    // A voice unlike the zeros of an untouched field, so that finding it on the new phrase shows
    // it was taken from the part.
    part.setTrackVceMSB(0);
    part.setTrackVceLSB(112);
    part.setTrackVcePgm(41);
    onPhraseView(f, phrase);
    model::PhraseModel& slot = *f.mm.phraseModelAtIndex(phrase);
    ASSERT_FALSE(slot.isValid());
    auto& undo = model::UndoRedoManager::sharedManager();
    // The undo manager is shared, so the steps are counted from here and not from zero.
    const std::int64_t steps = undo.undoCount();

    tapRecKeyboard(f);
    EXPECT_TRUE(slot.isValid());
    // No file belongs to it: the phrase waits for recorded notes instead of playing a preset.
    EXPECT_FALSE(slot.phraseFile());
    EXPECT_DOUBLE_EQ(slot.phraseLength(), model::beatsFromMeasures(4));
    EXPECT_EQ(slot.phraseVceMSB(), 0);
    EXPECT_EQ(slot.phraseVceLSB(), 112);
    EXPECT_EQ(slot.phraseVcePgm(), 41);
    // Validity, length and voice all change, yet they make a single step, which is why one undo is
    // enough below.
    ASSERT_EQ(undo.undoCount(), steps + 1);
    EXPECT_EQ(undo.undoMessages().back(), "creating a phrase");
    // The panel is open over the hidden main screen, the bar inside it.
    QWidget* rec = f.controller->viewAtIndex(kMainViewRec, true);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(f.controller->viewAtIndex(kMainViewPhrase, true), nullptr);
    TransportToolView* bar = f.controller->transportToolView();
    EXPECT_EQ(bar->parentWidget(), rec);
    // Asks whether the bar would show if the panel did, so the answer does not depend on the test
    // window being on screen.
    EXPECT_TRUE(bar->isVisibleTo(rec));
    EXPECT_EQ(bar->type(), 2);
    EXPECT_TRUE(bar->phraseTransport());
    EXPECT_TRUE(bar->sequencerUndoable());
    EXPECT_TRUE(f.hub->isRecordingStandby());
    EXPECT_EQ(f.hub->recDestPhraseIndex(), phrase);

    // The undo has to empty the slot even though the panel is open and the hub is standing by to
    // record into it.
    ASSERT_TRUE(undo.undo());
    EXPECT_FALSE(slot.isValid());
}

TEST_F(MainViewControllerHandlers, UnderAnOpenPianoRollTheTapNeitherClearsTheSequencesUndoNorEntersRecording) {
    for (const bool pianoRoll : {false, true}) {
        SCOPED_TRACE(pianoRoll ? "piano roll open" : "no piano roll");
        ControllerOnHub f;
        const std::int64_t phrase = 2;
        // The length is set before the phrase becomes valid, so the hub's pattern phrase, checked
        // below, is built for a phrase that already has one.
        f.mm.phraseModelAtIndex(phrase)->setPhraseLength(16);
        f.mm.phraseModelAtIndex(phrase)->setIsValid(true);
        onPhraseView(f, phrase);
        ASSERT_NE(f.hub->patternPhraseAtIndex(phrase), nullptr);
        // One edit in the pattern sequence's history.
        ASSERT_TRUE(f.hub->pattSeq()->setEvents({std::make_shared<sequencer::SongEventNoteOn>(0, 60, 100, 120)},
                                                f.hub->patternPhraseAtIndex(phrase)->songTrack()));
        // Without some history here, the round that expects it to be cleared would pass for
        // nothing.
        ASSERT_GT(f.hub->pattSeq()->availableUndoCount(), 0u);
        if (pianoRoll) f.controller->setViewAtIndex(kMainViewPianoRoll, true);

        tapRecKeyboard(f);
        ASSERT_NE(f.controller->viewAtIndex(kMainViewRec, true), nullptr);
        // With no piano roll the tap clears the history and puts the hub on standby; with one
        // open, the history stays and standby is not entered. The panel opens in both rounds.
        EXPECT_EQ(f.hub->pattSeq()->availableUndoCount() > 0, pianoRoll);
        EXPECT_EQ(f.hub->isRecordingStandby(), !pianoRoll);
        // The bar's undo follows the sequence's history.
        EXPECT_EQ(f.controller->transportToolView()->undoButton()->isEnabled(), pianoRoll);
    }
}

TEST_F(MainViewControllerHandlers, WithEverySongBlockInUseAndNoneSelectedThePanelStaysClosed) {
    // 256 fills every block and 255 leaves just the last one, index 255, free; the pair shows that
    // the panel stays shut for want of a block and not because of the song view.
    for (const int used : {256, 255}) {
        SCOPED_TRACE(used);
        ControllerOnHub f;
        model::ViewStates::sharedInstance().setSelectedView(6);
        f.controller->setViewAtIndex(kMainViewSong, true);
        model::updateCurrentEditTarget();
        ASSERT_EQ(model::currentEditTarget(), model::kEditTargetSongBlock);
        // Observing is off while the blocks are filled, so the observers do not answer each of up
        // to 1024 separate writes.
        f.mm.disableObserving();
        for (int b = 0; b < used; ++b) {
            model::SongPhraseModel* block = f.mm.songPhraseModelAtIndex(b);
            block->setTrackNumber(b % 8);
            // Blocks sit end to end, four long: block 0 covers 1000 to 1004, block 1 starts at
            // 1004 and block 255 at 2020, so no two overlap.
            block->setStartPosition(1000 + 4 * b);
            block->setSongPhLength(4);
            block->setIsValid(true);
        }
        f.mm.enableObserving();
        // With no block selected, the tap has to find a free one to record into.
        model::setSelectedSongPhraseIndex(-1);

        tapRecKeyboard(f);
        const bool opened = used < 256;
        EXPECT_EQ(f.controller->viewAtIndex(kMainViewRec, true) != nullptr, opened);
        // The bar belongs to whichever screen is open, so a panel that stays shut must leave it in
        // the background view.
        EXPECT_EQ(f.controller->transportToolView()->parentWidget() ==
                          f.controller->viewAtIndex(kMainViewBackground, false),
                  !opened);
        EXPECT_EQ(f.controller->viewAtIndex(kMainViewSong, true) != nullptr, !opened);
        if (opened) {
            // The new block takes the one free index and becomes the selected one.
            EXPECT_EQ(model::selectedSongPhraseIndex(), 255);
            EXPECT_TRUE(f.hub->isRecordingStandby());
        }
    }
}

TEST_F(MainViewControllerHandlers, ASongBlockTapChoosesOnlyAnotherPartZeroToSeven) {
    ControllerOnHub f;
    f.controller->setViewAtIndex(kMainViewSong, true);
    auto* song = f.widget<timeline::SongView>(kMainViewSong);
    ASSERT_NE(song, nullptr);
    struct Case {
        std::int64_t tapped, expected;
    };
    f.mm.appModel().setCrTrack(2);
    // The cases share one current part. The two numbers out of range and the part already chosen
    // leave it at 2; then both ends of the range, 7 and 0, are taken.
    for (const Case& c : {Case{8, 2}, Case{-1, 2}, Case{2, 2}, Case{7, 7}, Case{0, 0}}) {
        SCOPED_TRACE(c.tapped);
        f.parts().delegates.songViewBlockDidSelectAtTrackIndex(*song, c.tapped);
        EXPECT_EQ(f.mm.appModel().crTrack(), c.expected);
    }
}

TEST_F(MainViewControllerHandlers, ALongerSongInTheProjectSettingsRecomputesALoopingLastBlockBehindTheBusyOverlay) {
    struct Block {
        std::int64_t part;
        double start;
        bool loop;
    };
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        double newLength;
        bool busy;
    };
    // The song starts at 32 in each case. Work is expected if the length changes and a part's last
    // block loops: in the second case block two of part 0 loops from 8, while in the third the
    // looping block of part 1 is followed by another at 16.
    const Case cases[] = {
        {"no blocks", {}, 64, false},
        {"a looping last block", {{0, 0, false}, {0, 8, true}}, 64, true},
        {"a later block after the looping one", {{1, 0, true}, {1, 16, false}}, 64, false},
        {"the length unchanged", {{0, 8, true}}, 32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerOnHub f;
        auto& overlay = app::FullScreenIndicatorView::sharedView();
        // Hidden first, so that finding it shown later can be put down to this round alone.
        overlay.hide();
        f.mm.commonModel().setSongLength(32);
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            model::SongPhraseModel* block = f.mm.songPhraseModelAtIndex(static_cast<std::int64_t>(i));
            block->setTrackNumber(c.blocks[i].part);
            block->setStartPosition(c.blocks[i].start);
            block->setSongPhLength(4);
            block->setLoopSwitch(c.blocks[i].loop);
            // Validity comes last, so the block already has its part, place, length and loop when
            // it starts to count.
            block->setIsValid(true);
        }
        TransportToolView& bar = *f.controller->transportToolView();
        f.parts().delegates.transportToolViewConfigBalloonDidAppear(bar, true);
        ASSERT_NE(f.controller->viewAtIndex(kMainViewProjectConfig, true), nullptr);
        // Changed between the balloon's two reports: the length is 32 when it appears and
        // newLength when it goes, and that difference decides whether anything is recomputed.
        f.mm.commonModel().setSongLength(c.newLength);
        f.parts().delegates.configBalloonDidDissapearOnTransportToolView(bar);
        EXPECT_EQ(overlay.shown(), c.busy);
        EXPECT_EQ(f.controller->viewAtIndex(kMainViewProjectConfig, true), nullptr);
        if (c.busy) {
            // Gone half a second after the work.
            f.clock.advance(0.6);
            dispatch::drainMainQueue();
            EXPECT_FALSE(overlay.shown());
        }
        overlay.hide();
    }
}

TEST_F(MainViewControllerHandlers, OnAPhoneTheRecordingPanelsBalloonAndControlChangeButtonDriveTheChordButton) {
    for (const model::DeviceClass device : {model::DeviceClass::Phone, model::DeviceClass::Tablet}) {
        const bool phone = device == model::DeviceClass::Phone;
        SCOPED_TRACE(phone ? "phone" : "tablet");
        // Set before the controller is made, because the bar gets its chord button according to
        // the device class.
        model::setDeviceClass(device);
        ControllerOnHub f;
        f.controller->setViewAtIndex(kMainViewRec, true);
        auto* rec = f.widget<panels::RecView>(kMainViewRec);
        ASSERT_NE(rec, nullptr);
        TransportToolView& bar = *f.controller->transportToolView();
        app::CustomButton* chord = bar.buttonWithTag(kTransportChordTag);
        ASSERT_EQ(chord != nullptr, phone);
        if (!phone) {
            // Nothing to drive, and nothing breaks.
            f.parts().handlers.recViewChordBalloonWillDisappear();
            f.parts().delegates.recViewControlChangeButtonDidTap(*rec, rec->controlChangeButton());
            continue;
        }
        // Selected by hand, so that the balloon's going has something to undo.
        chord->setSelected(true);
        f.parts().handlers.recViewChordBalloonWillDisappear();
        EXPECT_FALSE(chord->isSelected());
        // Selected comes first, so the chord button is disabled and then has to be enabled again;
        // the other order would begin with a state it may already have.
        for (const bool selected : {true, false}) {
            rec->controlChangeButton().setSelected(selected);
            f.parts().delegates.recViewControlChangeButtonDidTap(*rec, rec->controlChangeButton());
            EXPECT_EQ(chord->isEnabled(), !selected);
        }
    }
    // The class is global and the suite sets it once, so the last test that changes it has to hand
    // back the tablet.
    model::setDeviceClass(model::DeviceClass::Tablet);
}

TEST_F(MainViewControllerHandlers, ThePlayButtonStartsTheMixdownOnlyWhenSyncModeArmedIt) {
    struct Case {
        bool sync, armed, records;
    };
    // One case has both conditions and the other two lack one each, so neither sync mode nor
    // arming alone may start a recording.
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(std::to_string(c.sync) + std::to_string(c.armed));
        ControllerOnHub f;
        auto& recorder = sequencer::AudioMixdownRecorder::sharedRecorder();
        // The mixdown is written into this folder, so it has to exist before the play button is
        // reported.
        std::filesystem::create_directories(recorder.audioDirectoryPath());
        f.mm.appModel().setMixdownSyncMode(c.sync);
        model::setMixdownStartArmed(c.armed);
        TransportToolView& bar = *f.controller->transportToolView();
        f.parts().delegates.transportToolViewDidStartPlaybackWithPlayButton(bar, *bar.longPlayButton());
        EXPECT_EQ(recorder.isRecording(), c.records);
        // The recorder is shared: left running, it would make the next round, which expects no
        // recording, fail.
        if (recorder.isRecording()) recorder.stopRecordingForReason(0);
        dispatch::drainMainQueue();
        // The armed flag is global as well and outlives the round's controller.
        model::setMixdownStartArmed(false);
    }
}

TEST_F(MainViewControllerHandlers, EverySelectionToolLeavesThePianoRollsPenMode) {
    ControllerOnHub f;
    f.controller->setViewAtIndex(kMainViewPianoRoll, true);
    auto* roll = f.widget<timeline::PianoRollView>(kMainViewPianoRoll, true);
    ASSERT_NE(roll, nullptr);
    TransportToolView& bar = *f.controller->transportToolView();
    // The methods need a button as their argument, and one serves for all seven; it is not the
    // button that belongs to the tool.
    app::CustomButton& button = *bar.recKeyboardButton();
    using Tap = void (ControllerDelegates::*)(TransportToolView&, app::CustomButton&);
    for (const Tap tap : {&ControllerDelegates::transportToolViewSelectionToStartButtonDidTap,
                          &ControllerDelegates::transportToolViewSelectionToEndButtonDidTap,
                          &ControllerDelegates::transportToolViewSelectionPartButtonDidTap,
                          &ControllerDelegates::transportToolViewSelectionNoteButtonDidTap,
                          &ControllerDelegates::transportToolViewSelectionInvertButtonDidTap,
                          &ControllerDelegates::transportToolViewSelectionAllButtonDidTap,
                          &ControllerDelegates::transportToolViewSelectionNoneButtonDidTap}) {
        // Pen mode is switched on again for each tool; otherwise the first would leave it off and
        // the other six would pass without doing anything.
        roll->setDrawable(true);
        (f.parts().delegates.*tap)(bar, button);
        EXPECT_FALSE(roll->drawable());
    }
}

// The bank select and program change messages among the queued ones.
std::vector<Bytes> voiceMessages(const std::vector<sequencer::test::Queued>& queued) {
    std::vector<Bytes> out;
    for (const auto& q : queued) {
        const Bytes& m = q.message;
        // The mask drops the channel from the status byte, so 0xB6 counts as 0xB0. Controllers 0
        // and 32 are the two halves of the bank number; a program change has a single data byte,
        // hence the size of 2.
        if ((m.size() == 3 && (m[0] & 0xF0) == 0xB0 && (m[1] == 0 || m[1] == 32)) ||
            (m.size() == 2 && (m[0] & 0xF0) == 0xC0))
            out.push_back(m);
    }
    return out;
}

TEST_F(MainViewControllerHandlers, UndoingAPartsVoiceSendsBankAndProgramAgainOnItsChannel) {
    ControllerOnHub f;
    const std::int64_t partIndex = 5;
    model::TrackModel& part = *f.mm.trackModelAtIndex(partIndex);
    part.setVoiceLink(false);
    part.setTrackVceMSB(0);
    part.setTrackVceLSB(0);
    part.setTrackVcePgm(24);
    // Another display row: the part's channel is its row, not its number.
    f.mm.commonModel().setTrackPositions(plist::Array{plist::Value(0), plist::Value(1), plist::Value(2),
                                                      plist::Value(3), plist::Value(4), plist::Value(6),
                                                      plist::Value(5), plist::Value(7)});
    const auto channel = static_cast<std::uint8_t>(f.mm.commonModel().channelOfTrackAtIndex(partIndex));
    ASSERT_EQ(channel, 6);
    auto& undo = model::UndoRedoManager::sharedManager();
    ASSERT_TRUE(undo.saveWithMessage("changing a voice", {model::UndoRedoManager::target(model::kUndoTrack, partIndex)}));
    part.setTrackVceMSB(127);
    part.setTrackVcePgm(0);
    // Throws away what the two edits queued, so that the messages read later come from the undo.
    sequencer::test::drainQueue(*f.engine, 0);

    ASSERT_TRUE(undo.undo());
    const std::vector<Bytes> sent = voiceMessages(sequencer::test::drainQueue(*f.engine, 0));
    // For channel 6 this is B6 00 00, B6 20 00, C6 18 in hex: bank 0 and 0, then program 24, the
    // voice from before the edits. The bank goes first because a program change picks from the
    // bank last selected.
    const std::vector<Bytes> restored = {Bytes{static_cast<std::uint8_t>(0xB0 | channel), 0, 0},
                                         Bytes{static_cast<std::uint8_t>(0xB0 | channel), 32, 0},
                                         Bytes{static_cast<std::uint8_t>(0xC0 | channel), 24}};
    ASSERT_GE(sent.size(), 3u);
    // Just the last three are compared: other voice messages may come earlier in the undo, but the
    // channel must end on the whole restored voice.
    EXPECT_EQ(std::vector<Bytes>(sent.end() - 3, sent.end()), restored);

    // A phrase's undo sends no voice of its own.
    ASSERT_TRUE(undo.saveWithMessage("editing", {model::UndoRedoManager::target(model::kUndoPhrase, 1)}));
    f.mm.phraseModelAtIndex(1)->setTranspose(3);
    // Empties the queue again, so the check below sees the undo's messages and not those of the
    // edit.
    sequencer::test::drainQueue(*f.engine, 0);
    ASSERT_TRUE(undo.undo());
    EXPECT_TRUE(voiceMessages(sequencer::test::drainQueue(*f.engine, 0)).empty());
}

// The error dialogs the screen's window holds.
int errorDialogCount(ControllerOnHub& f) {
    int n = 0;
    // Starts from the top-level window and takes in all its descendants, so a dialog is found
    // wherever in the window it hangs. Those that exist but are not shown are left out.
    for (QWidget* w : f.window->rootView()->window()->findChildren<QWidget*>())
        if (auto* d = dynamic_cast<app::ModalDialogView*>(w); d && d->isShown()) ++n;
    return n;
}

TEST_F(MainViewControllerHandlers, AnInstrumentAppThatFailsShowsOneDialogNamingItAndClearsThePartsFields) {
    // The engine tests' units that the host refuses.
    setenv("LV2_PATH", NW_TEST_LV2_REFUSED_PATH, 1);
    struct Case {
        const char* uri;
        const char* name;
    };
    for (const Case& c : {Case{"http://noteweave.test/lv2/needs-feature", "Needs an unknown feature"},
                          Case{"http://noteweave.test/lv2/no-audio", "Has no audio output"}}) {
        SCOPED_TRACE(c.uri);
        ControllerOnHub f;
        std::uint32_t subType = 0, manufacturer = 0;
        // The codes are worked out from the unit's URI, so the fields written below name that very
        // unit.
        sequencer::componentCodesForURI(c.uri, &subType, &manufacturer);
        model::TrackModel& part = *f.mm.trackModelAtIndex(4);
        // The manufacturer, written last, makes the part host the unit.
        part.setInterAppAudioType(sequencer::kRemoteInstrumentType);
        part.setInterAppAudioSubType(subType);
        part.setInterAppAudioManufacturer(manufacturer);
        // Loading runs on the manager's own queue. The empty job returns once the work queued
        // ahead of it is done, and draining the main queue then delivers the result; in the other
        // order the result could still be missing.
        sequencer::ExternalInstrumentManager::sharedInstance()->queue().sync([] {});
        dispatch::drainMainQueue();

        // A guarded pointer: it becomes null if the dialog is deleted elsewhere, so the delete at
        // the end of the round cannot hit it twice.
        QPointer<app::ModalDialogView> dialog = f.parts().handlers.instrumentAppErrorDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(errorDialogCount(f), 1);
        auto* text = qobject_cast<QLabel*>(app::viewWithTag(dialog, app::ModalDialogView::kMessageTag));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->text().contains(QString::fromUtf8(c.name))) << text->text().toStdString();
        // The placeholder in the localized text must have been replaced by the name.
        EXPECT_FALSE(text->text().contains(QStringLiteral("%@")));
        // All bits set is the value for no instrument; zero would not do as a check here.
        EXPECT_EQ(part.interAppAudioType(), 0xFFFFFFFFu);
        EXPECT_EQ(part.interAppAudioSubType(), 0xFFFFFFFFu);
        EXPECT_EQ(part.interAppAudioManufacturer(), 0xFFFFFFFFu);
        EXPECT_FALSE(model::isInterAppAudioTrack(part));
        // Removed before the next round, which again expects exactly one.
        delete dialog.data();
    }
}

TEST_F(MainViewControllerHandlers, AnInstrumentAppThatLoadsIsRoutedToItsPartsSlot) {
    // The search path is set before the controller and hub are made, so they meet it from the
    // start.
    setenv("LV2_PATH", NW_TEST_LV2_PATH, 1);
    ControllerOnHub f;
    std::uint32_t subType = 0, manufacturer = 0;
    sequencer::componentCodesForURI("http://noteweave.test/lv2/sine", &subType, &manufacturer);
    sequencer::ExternalInstrumentManager& manager = *sequencer::ExternalInstrumentManager::sharedInstance();
    // The slot has to be off at first, so that finding it on at the end is the work of this load.
    // Part 4 uses slot 4.
    ASSERT_FALSE(manager.isEnableExternalInstrumentOnTGSlot(4));
    model::TrackModel& part = *f.mm.trackModelAtIndex(4);
    part.setInterAppAudioType(sequencer::kRemoteInstrumentType);
    part.setInterAppAudioSubType(subType);
    part.setInterAppAudioManufacturer(manufacturer);
    manager.queue().sync([] {});
    dispatch::drainMainQueue();
    EXPECT_EQ(f.parts().handlers.instrumentAppErrorDialog(), nullptr);
    // A successful load keeps the part's fields, where a refused unit has them cleared.
    EXPECT_EQ(part.interAppAudioManufacturer(), manufacturer);
    ASSERT_NE(manager.remoteAUOnTGSlot(4), nullptr);
    EXPECT_EQ(manager.remoteAUOnTGSlot(4)->_name, "Noteweave Test Sine");
    EXPECT_TRUE(manager.isEnableExternalInstrumentOnTGSlot(4));
}

TEST_F(MainViewControllerHandlers, AnInstrumentAppNotInstalledChangesNothing) {
    setenv("LV2_PATH", NW_TEST_LV2_REFUSED_PATH, 1);
    ControllerOnHub f;
    model::TrackModel& part = *f.mm.trackModelAtIndex(1);
    part.setInterAppAudioType(sequencer::kRemoteInstrumentType);
    // Codes that match no unit on the search path. Unlike a unit that is found and refused, this
    // brings up no dialog and leaves the part's fields as written.
    part.setInterAppAudioSubType(0x1234);
    part.setInterAppAudioManufacturer(0x5678);
    sequencer::ExternalInstrumentManager::sharedInstance()->queue().sync([] {});
    dispatch::drainMainQueue();
    EXPECT_EQ(f.parts().handlers.instrumentAppErrorDialog(), nullptr);
    EXPECT_EQ(part.interAppAudioManufacturer(), 0x5678u);
}

}  // namespace
}  // namespace nw::mainscreen
