/*
 * Turns named notifications into moves of the main screen. Construction registers one observer per
 * name and keeps its token, and destruction removes them all. The handlers keep no state of their
 * own: they write the shared model and view states first, then ask the affected place to update or
 * change its visibility. Handlers that serve two names tell them apart by the notice's name.
 * Opening the piano roll is the longest path, as it puts the sequencer into record entry before
 * the transport bar is moved and set up.
 */
#include "mainscreen/controller/ControllerNavigation.h"

#include <string>

#include "app/controls/keyboard/KeyboardView.h"
#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/shell/Accessibility.h"
#include "audiolib/views/AudioLibraryViewController.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/controller/MainViewController.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "platform/foundation/NotificationCenter.h"
#include "sequencer/SongSeq.h"
#include "sequencer/hub/SequenceManager.h"
#include "timeline/SongView.h"

namespace nw::mainscreen {

namespace {

// ViewStates' screens and sub-menu items the save notifications select.
constexpr std::int32_t kPhraseViewScreen = 0;
// Screens 2 and 5 are where the save notifications lead; 0 and 6 are the screens from which the
// piano roll may open.
constexpr std::int32_t kPhraseEditScreen = 2;
constexpr std::int32_t kSectionEditScreen = 5;
constexpr std::int32_t kSongViewScreen = 6;
// The two item numbers belong to different sub-menus: 4 goes to setPhraseEditSubMenu and 8 to
// setSectionEditSubMenu, so they can't be exchanged or compared.
constexpr std::int64_t kPhraseSaveSubMenu = 4;
constexpr std::int64_t kSectionSaveSubMenu = 8;
// The active phrases of the other parts hold at least this many events: the
// busy overlay shows while the piano roll opens.
constexpr std::uint64_t kPianoRollBusyEventCount = kBusyEventCountLimit + 1;

model::ModelManager& models() { return model::ModelManager::sharedManager(); }

// A place's view, made when the place is empty.
PlaceView* createdPlace(ViewPlaces& places, std::int64_t place) {
    // The false makes the lookup find hidden views too, so a place that is made but hidden isn't
    // made a second time. The result can still be null, so callers check it.
    if (!places.viewAtIndex(place, false)) places.createViewAtIndex(place);
    return places.viewAtIndex(place, false);
}

}  // namespace

ControllerNavigation::ControllerNavigation(ControllerParts& parts) : parts_(parts) { registerObservers(); }

ControllerNavigation::~ControllerNavigation() {
    // The observers' closures hold this, so each token must be given back before the object goes;
    // otherwise a later post would call into a destroyed object.
    for (int token : tokens_) foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

void ControllerNavigation::registerObservers() {
    using Handler = void (ControllerNavigation::*)(const foundation::Notification&);
    struct Entry {
        const char* name;
        Handler handler;
    };
    // Where one handler stands beside two names, both rows are needed, since an observer is added
    // for a single name. A new notification needs a row here and a matching name test in its
    // handler.
    const Entry entries[] = {
            {kShowPianoRollNotification, &ControllerNavigation::pianoRollNotificationDidReceive},
            {kDismissPianoRollNotification, &ControllerNavigation::pianoRollNotificationDidReceive},
            {kDismissRecNotification, &ControllerNavigation::recViewNotificationDidReceive},
            {kShowAudioLibraryNotification, &ControllerNavigation::audioLibraryNotificationDidReceive},
            {kShowAudioChordAssistNotification, &ControllerNavigation::audioChordAssistNotificationDidReceive},
            {kDismissAudioChordAssistNotification, &ControllerNavigation::audioChordAssistNotificationDidReceive},
            {kShowPhraseSaveViewNotification, &ControllerNavigation::saveViewNotificationDidReceive},
            {kShowSectionSaveViewNotification, &ControllerNavigation::saveViewNotificationDidReceive},
            {kMixdownStateChangedNotification, &ControllerNavigation::mixdownStateChangedNotificationDidReceive},
            {kTrackWillSelectNotification, &ControllerNavigation::trackSelectionNotificationDidReceive},
            {kTrackDidSelectNotification, &ControllerNavigation::trackSelectionNotificationDidReceive},
            {kShowSectionChordKeyboardNotification, &ControllerNavigation::sectionChordKeyboardNotificationDidReceive},
    };
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The handler pointer is copied into the closure because the table is local and gone once this
    // method returns.
    for (const Entry& e : entries)
        tokens_.push_back(center.addObserver(
                e.name, [this, handler = e.handler](const foundation::Notification& notice) { (this->*handler)(notice); }));
}

void ControllerNavigation::pianoRollNotificationDidReceive(const foundation::Notification& notice) {
    if (notice.name == kShowPianoRollNotification)
        showPianoRoll();
    else if (notice.name == kDismissPianoRollNotification)
        parts_.handlers.scheduleEditorClose(true);
}

// Opens from screen 0 on the pattern sequencer with the current phrase, or from screen 6 on the
// song sequencer with the selected song phrase. From other screens it returns before anything is
// changed.
void ControllerNavigation::showPianoRoll() {
    const std::int32_t screen = model::ViewStates::sharedInstance().selectedView();
    if (screen != kPhraseViewScreen && screen != kSongViewScreen) return;
    sequencer::SequenceManager& hub = sequencer::SequenceManager::sharedManager();
    const bool pattern = screen == kPhraseViewScreen;
    sequencer::SongSeq& seq = pattern ? *hub.pattSeq() : *hub.songSeq();
    const std::int64_t index = pattern ? models().appModel().crPhrase() : model::selectedSongPhraseIndex();

    // Mixdown sync and an armed mixdown start are both switched off before record entry, so that
    // entry doesn't begin with either still set.
    models().appModel().setMixdownSyncMode(false);
    model::setMixdownStartArmed(false);
    hub.recEntryWithSeqMode(pattern ? sequencer::kSeqModePattern : sequencer::kSeqModeSong,
                            static_cast<std::int32_t>(index));
    // The undo history is cleared ahead of the button set-up below, which reads the remaining undo
    // and redo counts from this same sequencer.
    seq.clearSeqUndo();

    parts_.defaultView.moveTransportBarIntoPlace(kMainViewPianoRoll);
    // The events are counted only when MIDI data is being edited, as the left test fails first for
    // other targets. The threshold is one above the shared limit, so a count equal to
    // kBusyEventCountLimit shows no overlay.
    if (model::currentEditTarget() == model::kEditTargetMidiData &&
        ControllerHandlers::activePhraseEventCount(hub, models().appModel().crPhrase()) >= kPianoRollBusyEventCount)
        app::FullScreenIndicatorView::sharedView().show();

    // The bar is looked up even if hidden but isn't made here; without one, the rest of the
    // opening still takes place.
    if (auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false)) {
        bar->setType(1);
        bar->setSequencerUndoable(true);
        bar->setUndoButtonEnabled(seq.availableUndoCount() != 0);
        bar->setRedoButtonEnabled(seq.availableRedoCount() != 0);
        bar->setPhraseTransport(pattern);
        bar->updateTimeLabel();
    }
    app::Accessibility::postScreenChanged(nullptr);
}

// The recording panel's close: whatever the name.
void ControllerNavigation::recViewNotificationDidReceive(const foundation::Notification&) {
    // The piano roll's dismissal passes true to the same call; the recording panel's passes false.
    parts_.handlers.scheduleEditorClose(false);
}

void ControllerNavigation::audioLibraryNotificationDidReceive(const foundation::Notification& notice) {
    if (notice.name != kShowAudioLibraryNotification) return;
    parts_.controller.audioLibraryViewController().present(&parts_.controller);
}

void ControllerNavigation::audioChordAssistNotificationDidReceive(const foundation::Notification& notice) {
    ViewPlaces& places = parts_.places;
    if (notice.name == kShowAudioChordAssistNotification) {
        // The chord-assist place is shown before the main view is hidden, and on dismissal the
        // main view returns before the place is hidden. Either way one of them is up throughout
        // the change.
        places.setViewAtIndex(kMainViewAudioChordAssist, true);
        places.setMainViewVisible(false);
        if (PlaceView* assist = places.viewAtIndex(kMainViewAudioChordAssist, false)) assist->bringToFront();
    } else if (notice.name == kDismissAudioChordAssistNotification) {
        places.setMainViewVisible(true);
        places.setViewAtIndex(kMainViewAudioChordAssist, false);
    }
}

void ControllerNavigation::saveViewNotificationDidReceive(const foundation::Notification& notice) {
    model::ViewStates& states = model::ViewStates::sharedInstance();
    if (notice.name == kShowPhraseSaveViewNotification) {
        // Screen and sub-menu item are both stored before the selector updates, so whatever it
        // reads during the update is already the save item.
        states.setSelectedView(kPhraseEditScreen);
        states.setPhraseEditSubMenu(kPhraseSaveSubMenu);
        if (PlaceView* selector = createdPlace(parts_.places, kMainViewViewSelection)) selector->update();
    } else if (notice.name == kShowSectionSaveViewNotification) {
        // Set ahead of the screen test because both paths need it: the early return for a screen
        // already on section edit, and the full switch below.
        states.setSectionEditSubMenu(kSectionSaveSubMenu);
        if (states.selectedView() == kSectionEditScreen) {
            // Already on section edit: only its sub-menu moves to save.
            if (PlaceView* subMenu = parts_.places.viewAtIndex(kMainViewSectionSubMenu, false)) subMenu->update();
            return;
        }
        states.setSelectedView(kSectionEditScreen);
        if (PlaceView* selector = createdPlace(parts_.places, kMainViewViewSelection)) selector->update();
    }
}

void ControllerNavigation::mixdownStateChangedNotificationDidReceive(const foundation::Notification& notice) {
    if (notice.name != kMixdownStateChangedNotification) return;
    // The chord info place is made if it is missing, so a mixdown change isn't lost when it
    // arrives before the bar exists.
    if (PlaceView* chordInfo = createdPlace(parts_.places, kMainViewChordInfo)) chordInfo->update();
}

void ControllerNavigation::trackSelectionNotificationDidReceive(const foundation::Notification& notice) {
    if (notice.name == kTrackWillSelectNotification) {
        // The keyboard is reset on the first of the two selection notices, ahead of the work done
        // for the new part on the second.
        if (auto* keyboard = parts_.widget<app::KeyboardView>(kMainViewKeyboard, false)) {
            keyboard->reset();
            keyboard->resetAllNoteMessages();
        }
    } else if (notice.name == kTrackDidSelectNotification) {
        if (auto* song = parts_.widget<timeline::SongView>(kMainViewSong, false)) song->deselectAllBlocks();
        model::AppModel& app = models().appModel();
        // Keeps the section and changes the part: the section comes from the old current phrase,
        // the part from crTrack. The sender must therefore have set crTrack before posting this
        // name, or the phrase stays with the previous part.
        app.setCrPhrase(model::phraseIndexOfTrack(app.crTrack(), model::sectionOfPhraseIndex(app.crPhrase())));
    }
}

void ControllerNavigation::sectionChordKeyboardNotificationDidReceive(const foundation::Notification& notice) {
    // On devices other than phones the notice does nothing. On a phone the frame's visibility
    // follows the stored button state, so the sender sets that state before posting.
    if (notice.name != kShowSectionChordKeyboardNotification || !model::isPhone()) return;
    parts_.places.setViewAtIndex(kMainViewSectionEditFrameBarImage,
                                 model::ViewStates::sharedInstance().sectionChordKeyboardButton());
}

}  // namespace nw::mainscreen
