/*
 * Moves the main screen between whole states by working on its numbered places. A launch settles
 * the models, the cloud and the selected view first and shows the screen after that; a later
 * project load closes the open editors, drops places and lets the view selector bring the screen
 * back. The screen and its editors share one transport bar widget, which changes its parent, so an
 * editor's close takes the bar home before the editor's place goes. Both closes end in the same
 * steps: the bar's main-screen state, then the busy overlay and the accessibility notice.
 */
#include "mainscreen/controller/ControllerDefaultView.h"

#include <QString>
#include <cmath>

#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/shell/Accessibility.h"
#include "app/shell/Localization.h"
#include "content/CloudManager.h"
#include "content/Standins.h"
#include "mainscreen/bars/ViewSelectionView.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/controller/MainViewController.h"
#include "mainscreen/places/PlaceFrames.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/UndoRedoManager.h"
#include "model/ViewStates.h"
#include "model/store/MidiPortMaps.h"
#include "model/store/StoreUtility.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "sequencer/hub/SequenceManager.h"
#include "timeline/PianoRollView.h"

#ifndef NW_BUNDLE_VERSION
// Stands in when the build passes no version. The first-run test asks whether a value is stored,
// not which one, so "0" serves it as well.
#define NW_BUNDLE_VERSION "0"
#endif

namespace nw::mainscreen {

namespace {

// The bundle's version, stored under "current_version" by the first run.
constexpr const char* kBundleVersion = NW_BUNDLE_VERSION;
// The chord-follow type of a recorded drum phrase.
constexpr std::int64_t kDrumChordType = 5;
// The busy overlay goes this long after an editor closed.
constexpr double kEditorCloseOverlayDelay = 0.5;
// ViewStates' selected views of the two default screens.
constexpr std::int32_t kSelectedPhraseView = 0;
constexpr std::int32_t kSelectedSongView = 6;

model::ModelManager& models() { return model::ModelManager::sharedManager(); }

// Each value is rounded on its own, halves away from zero: x 10.4 with width 20.4 becomes 10 and
// 20, so the right edge lands on 30 although the exact sum is 30.8.
QRect pointRect(const PlaceRect& r) {
    return QRect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                 static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}

}  // namespace

// Both bytes have to match as a pair: 127/0 and 63/32 are true, 127/32 is false.
bool isDrumVoiceWithMSB(std::int64_t msb, std::int64_t lsb) { return (msb == 127 && lsb == 0) || (msb == 63 && lsb == 32); }

// The two cases share no step but the reading of the default screen. The load case returns early,
// so it leaves the undo delegate, the port maps, the cloud and the first-run question alone.
void ControllerDefaultView::showDefaultViewForLaunching(bool launching) {
    ViewPlaces& places = parts_.places;
    model::ViewStates& states = model::ViewStates::sharedInstance();
    const std::int64_t defaultScreen = models().commonModel().defaultScreen();
    if (!launching) {
        // The editors close before the state store starts over: the piano roll's close reads the
        // selected view to find which phrase was being edited.
        if (places.viewAtIndex(kMainViewPianoRoll, true)) dismissPianoRollView();
        // The recording panel holds the bar too: it closes before the editors go.
        if (places.viewAtIndex(kMainViewRec, true)) dismissRecView();
        // Place 34 holds the file page the user is working in.
        for (std::int64_t place = kMainViewTrack; place <= kMainViewProjectConfig; ++place)
            if (place != kMainViewChordInfo) places.removeViewAtIndex(place, false);
        // The loop spares this place, so its view survives the load and has to be told to show the
        // new project.
        if (PlaceView* chordInfo = places.viewAtIndex(kMainViewChordInfo, false)) chordInfo->update();
        states.initializeStates();
        // The selector may still hold the screen it showed before the load:
        // it re-selects anyway, so that the screen's removed places come back.
        if (auto* selector = parts_.widget<ViewSelectionView>(kMainViewViewSelection, false))
            selector->setShouldUpdateSelectedButton(true);
        // Comes after initializeStates, which would otherwise overwrite it. Default screen 0
        // selects view 0, and any other value selects 6.
        states.setSelectedView(defaultScreen != 0 ? kSelectedSongView : kSelectedPhraseView);
        // This update performs the switch, so the forced re-selection and the selected view both
        // have to be set by now.
        if (PlaceView* selector = places.viewAtIndex(kMainViewViewSelection, false)) selector->update();
        return;
    }
    model::UndoRedoManager::sharedManager().setDelegate(&parts_.handlers);
    model::store::updateMidiPortMaps();
    // True just for the change from unusable to usable. A cloud that the app model already lists
    // as accessible starts without the overlay.
    const bool cloudBecameUsable = model::store::isCloudUsable() && !models().appModel().iCloudAccessible();
    rebuildUserContentAtLaunch();
    applyDefaultScreenAtLaunch();
    // Showing the view selector updates it, which switches the screen.
    places.setMainViewVisible(true);
    if (cloudBecameUsable) {
        // The upload job that the first cloud listing starts hides it.
        auto& overlay = app::FullScreenIndicatorView::sharedView();
        overlay.show();
        overlay.setProgress(0);
    }
    // Last, so that the question comes up over a screen that is already set up.
    askCloudSharingOnFirstRun();
}

// Compares the cloud's state now with the one in the app model. Usable now: watch the cloud, after
// emptying the databases if it was not accessible before. Accessible before but not now: empty the
// databases and register the local content again. Neither: keep the databases and synchronize them
// with the local content.
void ControllerDefaultView::rebuildUserContentAtLaunch() {
    const bool usable = model::store::isCloudUsable();
    const bool wasAccessible = models().appModel().iCloudAccessible();
    auto& databases = content::standin::UserContentDatabases::sharedManager();
    auto& cloud = content::CloudManager::instance();
    if (usable) {
        // A newly usable cloud starts from empty databases, which the first listing fills, and
        // uploading is allowed. If it was accessible before, the entries stay.
        if (!wasAccessible) {
            databases.removeAllUserPhraseInfo();
            databases.removeAllUserSectionInfo();
            parts_.controller.setCanUploadContent(true);
        }
        cloudMonitoringAtLaunch_ = true;
        // The mode is set before the monitoring starts, so that the first query already runs with
        // it.
        cloud.setIsOneShot(true);
        cloud.startMonitoring();
    } else if (wasAccessible) {
        // Emptied here, before the job is queued, so that the registration adds to empty databases
        // and leaves no entries from the cloud behind.
        databases.removeAllUserPhraseInfo();
        databases.removeAllUserSectionInfo();
        // The registration runs on the screen's user-content queue holding only its own handle.
        std::shared_ptr<app::UserContentRegistration> registration = parts_.controller.userContentRegistration();
        // The captured shared pointer keeps the registration alive until the job has run, even if
        // the screen goes first.
        parts_.cloudQueue->async([registration] { registration->addLocalUserContentInfo(); });
    } else {
        databases.synchronizeUserPhraseDatabaseForLocal();
        databases.synchronizeUserSectionDatabaseForLocal();
    }
}

// Sets the visible data place and the selected view as a pair, before the main view shows and the
// selector acts on them. A default screen other than 0 or 1 leaves both as they are.
void ControllerDefaultView::applyDefaultScreenAtLaunch() {
    model::ViewStates& states = model::ViewStates::sharedInstance();
    switch (models().commonModel().defaultScreen()) {
    case 0:
        parts_.places.setVisibleDataViewIndex(kMainViewPhrase);
        states.setSelectedView(kSelectedPhraseView);
        break;
    case 1:
        parts_.places.setVisibleDataViewIndex(kMainViewSong);
        states.setSelectedView(kSelectedSongView);
        break;
    default:
        break;
    }
}

void ControllerDefaultView::askCloudSharingOnFirstRun() {
    foundation::UserDefaults& defaults = defaults_ ? *defaults_ : foundation::UserDefaults::standardUserDefaults();
    if (defaults.stringForKey(kCurrentVersionKey)) return;
    // Stored before the answer: the question comes once, whatever it is.
    defaults.setString(kCurrentVersionKey, kBundleVersion);
    // Written out before the dialog opens, so that ending the app with the question still up does
    // not bring it back at the next launch.
    defaults.synchronize();
    auto* dialog = new app::ModalDialogView(app::ModalDialogType::ModalDialogTypeConfirmation,
                                            QStringLiteral("Confirmation"), QStringLiteral("NO"), QStringLiteral("YES"),
                                            false);
    dialog->setMessageLabelText(QString::fromStdString(app::localizedString("iCloudSharingConfirmation")));
    // A guarded pointer: it turns null by itself when the dialog is deleted.
    cloudQuestion_ = dialog;
    // The callback captures nothing, so it does not depend on this object still existing. A
    // cancelled dialog leaves the setting as it was.
    dialog->showWithConfirmationResult([](bool cancelled) {
        if (!cancelled) models().appModel().setICloudEnabled(true);
    });
    // A dialog that did not come up will not be closed by the user either, so it is deleted here.
    if (!dialog->isShown()) delete dialog;
}

void ControllerDefaultView::moveTransportBarIntoPlace(std::int64_t place) {
    ViewPlaces& places = parts_.places;
    if (!places.viewAtIndex(kMainViewTransportTool, false)) places.createViewAtIndex(kMainViewTransportTool);
    auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false);
    // Detached before the main screen is hidden, so that the bar does not belong to a hidden
    // parent while the editor takes over.
    bar->removeFromSuperview();
    places.setViewAtIndex(place, true);
    places.setMainViewVisible(false);
    QWidget* editor = parts_.widgetAt(place, false);
    if (!editor) return;
    editor->raise();
    bar->setParent(editor);
    bar->lower();
    // Qt hides a widget when its parent changes, so the bar has to be shown again.
    bar->show();
    // The bar keeps its frame of place 0: the roll's own controls start below it.
    if (auto* roll = dynamic_cast<timeline::PianoRollView*>(editor))
        roll->setTopInset(bar->geometry().y() + bar->geometry().height());
}

void ControllerDefaultView::bringTransportBarHome() {
    auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false);
    QWidget* background = parts_.widgetAt(kMainViewBackground, false);
    // Without a bar or a background there is nothing to bring back, and the close goes on without
    // this step.
    if (!bar || !background) return;
    // Into place 0 before the main screen shows, so that it never stands alone.
    bar->removeFromSuperview();
    bar->setParent(background);
    // If the device class has no frame for this place, the bar keeps the geometry it had in the
    // editor.
    if (auto frame = placeFrame(kMainViewTransportTool, model::deviceClass())) bar->setGeometry(pointRect(*frame));
    bar->lower();
}

void ControllerDefaultView::resetTransportBarForMainScreen() {
    auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false);
    if (!bar) return;
    // Needed because bringTransportBarHome gives the bar a new parent, which hides it, and does
    // not show it again.
    bar->show();
    const model::UndoRedoManager& undo = model::UndoRedoManager::sharedManager();
    bar->setType(0);
    bar->setSequencerUndoable(false);
    // With the sequencer's undo switched off above, the buttons follow the undo manager: 3 undo
    // steps and no redo step enable undo and disable redo.
    bar->setUndoButtonEnabled(undo.undoCount() > 0);
    bar->setRedoButtonEnabled(undo.redoCount() > 0);
    bar->setPhraseTransport(false);
    bar->updateTimeLabel();
}

// The part that plays and records the phrase: a drum kit makes the recorded
// phrase follow chords as drums.
void ControllerDefaultView::leaveRecordingWithDrumRule(std::int64_t index, bool songMode, bool isSongResize) {
    if (model::currentEditTarget() == model::kEditTargetMidiData) {
        const model::TrackModel* part = models().trackModelAtIndex(model::currentTargetTrack());
        model::PhraseModel* phrase = models().phraseModelAtIndex(index);
        // Either model can be missing, and then the phrase keeps its chord type. A part on bank
        // 127/0 sets the phrase to type 5.
        if (part && phrase && isDrumVoiceWithMSB(part->trackVceMSB(), part->trackVceLSB()))
            phrase->setChordType(kDrumChordType);
    }
    // Runs after the chord type is set, and for every edit target, so recording is left even where
    // the drum rule does not apply.
    sequencer::SequenceManager::sharedManager().recExitWithSeqMode(
            songMode ? sequencer::kSeqModeSong : sequencer::kSeqModePattern, static_cast<std::int32_t>(index),
            isSongResize);
}

void ControllerDefaultView::finishEditorClose() {
    if (PlaceView* strip = parts_.places.viewAtIndex(kMainViewSection, true)) strip->update();
    // The delayed block captures nothing, so it may run after this object is gone.
    dispatch::mainQueue()->after(kEditorCloseOverlayDelay, [] { app::FullScreenIndicatorView::sharedView().hide(); });
    app::Accessibility::postScreenChanged(nullptr);
}

void ControllerDefaultView::dismissPianoRollView() {
    // On the phrase view the edited phrase is the app model's current one; on another view it is
    // the phrase selected in the song, and recording is left in song mode.
    const bool phraseView = model::ViewStates::sharedInstance().selectedView() == kSelectedPhraseView;
    const std::int64_t index = phraseView ? models().appModel().crPhrase() : model::selectedSongPhraseIndex();
    leaveRecordingWithDrumRule(index, !phraseView, false);
    // The bar is still a child of the editor, so it moves out before the editor's place is taken
    // away.
    bringTransportBarHome();
    parts_.places.setMainViewVisible(true);
    parts_.places.setViewAtIndex(kMainViewPianoRoll, false);
    resetTransportBarForMainScreen();
    finishEditorClose();
}

void ControllerDefaultView::dismissRecView() {
    if (model::isEditTargetMidiData()) {
        // The outer test lets in more than one MIDI target. kEditTargetMidiData itself stands for
        // the current phrase in pattern mode; the others stand for the selected song phrase in
        // song mode. Unlike the piano roll's close, this one passes true for the song resize.
        const bool recorded = model::currentEditTarget() == model::kEditTargetMidiData;
        const std::int64_t index = recorded ? models().appModel().crPhrase() : model::selectedSongPhraseIndex();
        leaveRecordingWithDrumRule(index, !recorded, true);
    }
    ViewPlaces& places = parts_.places;
    bringTransportBarHome();
    places.setMainViewVisible(true);
    places.setViewAtIndex(kMainViewRec, false);
    // Leaving the recording panel also closes a piano roll it covered.
    if (places.viewAtIndex(kMainViewPianoRoll, true)) {
        places.setMainViewVisible(true);
        places.setViewAtIndex(kMainViewPianoRoll, false);
    }
    // Once for both editors, after their places are gone, so the bar is set up a single time even
    // if a piano roll closed too.
    resetTransportBarForMainScreen();
    finishEditorClose();
}

}  // namespace nw::mainscreen
