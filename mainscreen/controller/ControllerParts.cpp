/*
 * Builds and owns the main screen's cooperating parts and joins those that need each other through
 * callbacks. Each part gets a reference to this object and finds the others through it. The model
 * observer is attached and detached separately from construction, by addModelDelegate and
 * removeModelDelegate. Teardown detaches what outside managers hold before the members themselves
 * are destroyed.
 */
#include "mainscreen/controller/ControllerParts.h"

#include "mainscreen/EngineLinks.h"
#include "mainscreen/controller/MainViewController.h"
#include "mainscreen/partcolumn/TrackView.h"
#include "mainscreen/phrasegrid/PhraseView.h"
#include "mainscreen/sectionstrip/SectionView.h"
#include "mainscreen/reports/SequencerReports.h"
#include "mainscreen/transport/HubTransportSequencer.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/UndoRedoManager.h"
#include "model/store/FileManager.h"
#include "sequencer/hub/SequenceManager.h"
#include "timeline/SongView.h"

namespace nw::mainscreen {

// Members receive this object while it is still being built, in the order the class declares them,
// so a member's constructor must not use one declared later. The observer refers to messages,
// modelView, engines and songViewRedraw, and so must be detached from the model before they go.
ControllerParts::ControllerParts(MainViewController& owner)
    : controller(owner),
      factory(*this),
      places(factory, *this),
      messages(model::ModelManager::sharedManager(), ToneGeneratorMessages::forSequenceManager()),
      modelView(*this),
      observer(std::make_shared<MainScreenModelObserver>(model::ModelManager::sharedManager(), messages, &modelView,
                                                         engines, songViewRedraw)),
      reportsView(*this),
      delegates(*this),
      mixdown(*this),
      ports(*this),
      screens(*this),
      handlers(*this),
      defaultView(*this),
      navigation(*this),
      drags(*this),
      cloudQueue(dispatch::makeSerialQueue("noteweave.mainscreen.usercontent")),
      cloud(*this),
      notifications(*this) {
    // A screen switch ends both drags; a strip scrolled under a dragging
    // finger previews the order for where the finger now is.
    screens.resetDrags = [this] {
        drags.resetTouchAndHoldOfSection();
        drags.resetTouchAndHoldOfTrack();
    };
    // The strip arrives as a plain scroll view; the cast yields null if it isn't the expected
    // kind. The grid and song view are passed even when hidden, and as null when not made.
    screens.updateTrackPositions = [this](app::ScrollView& strip) {
        drags.updateTrackPositionsWithTrackView(dynamic_cast<TrackView*>(&strip), widget<PhraseView>(kMainViewPhrase, false),
                                                widget<timeline::SongView>(kMainViewSong, false));
    };
    screens.updateSectionPositions = [this](app::ScrollView& strip) {
        drags.updateSectionPositionsWithSectionView(dynamic_cast<SectionView*>(&strip),
                                                    widget<PhraseView>(kMainViewPhrase, false));
    };
    // After the platform's audio services restart, a part's instrument app is hosted again.
    ports.setInstrumentAppToTrackAtIndex = [this](std::int64_t part, model::TrackModel& track) {
        handlers.setInstrumentAppToTrackAtIndex(part, track);
    };
}

ControllerParts::~ControllerParts() {
    // Cleared only while it still points to these handlers, so a delegate set by someone else in
    // the meantime is left in place.
    if (model::UndoRedoManager::sharedManager().delegate() == &handlers)
        model::UndoRedoManager::sharedManager().setDelegate(nullptr);
    removeModelDelegate();
    // The links clear the delegates they set before the reports go.
    links.reset();
    reports.reset();
}

QWidget* ControllerParts::widgetAt(std::int64_t place, bool onlyIfVisible) const {
    // The cast has no run-time check: each view the factory puts in a place must be a
    // WidgetPlaceView. An empty place gives null.
    auto* view = static_cast<WidgetPlaceView*>(places.viewAtIndex(place, onlyIfVisible));
    return view ? view->widget() : nullptr;
}

// Made on first use and kept, so later callers share one instance.
TransportSequencer& ControllerParts::transportSequencer() {
    if (!transportSequencer_)
        transportSequencer_ = std::make_unique<HubTransportSequencer>(sequencer::SequenceManager::sharedManager());
    return *transportSequencer_;
}

void ControllerParts::addModelDelegate() {
    // The flag makes repeated calls harmless: two adds register the observer once, and a single
    // remove then detaches it.
    if (modelDelegateAdded_) return;
    model::ModelManager::sharedManager().addDelegate(observer);
    modelDelegateAdded_ = true;
}

void ControllerParts::removeModelDelegate() {
    if (!modelDelegateAdded_) return;
    model::ModelManager::sharedManager().removeDelegate(observer.get());
    modelDelegateAdded_ = false;
}

void ControllerParts::handleMemoryWarning() { mainscreen::handleMemoryWarning(places, *this); }

model::TrackModel* ControllerParts::currentTrackModel() { return model::currentTrackModel(); }

BarUndoSources ControllerParts::barUndoSources() {
    // The edit target is read at each call, so the sources follow a change of target.
    return currentBarUndoSources(transportSequencer(), model::currentEditTarget());
}

bool ControllerParts::isLaunching() const { return controller.launching(); }

// On a window: inside one (the window's root holds the screen), shown or
// not yet; a screen no window holds is its own top level.
bool ControllerParts::isRootViewOnWindow() const { return controller.window() != &controller; }

void ControllerParts::saveAppModelProject() { model::store::FileManager::saveAppModelProject(); }

void ControllerParts::overwriteActiveProject() { model::store::FileManager::overwriteActiveProject(); }

void ControllerParts::stopScreenTimer() { controller.stopTimer(); }

void ControllerParts::dropRootView() {
    // The observer is detached first, so model changes no longer reach the views while the root
    // view is dropped. The destructor's later call then finds the flag cleared and does nothing.
    removeModelDelegate();
    controller.dropRootView();
    model::setBalloonShowing(false);
}

}  // namespace nw::mainscreen
