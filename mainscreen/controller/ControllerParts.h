// What the main view controller is made of besides its widget: the places
// and their widget factory, the model observer and the views it talks to,
// the sequencer reports (made once the engines run) with their views and
// dialogs, and the delegates the controller is to the place widgets and
// the mixdown recorder. The screen's own files reach each other through it.
// Main thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "mainscreen/MainScreenModelObserver.h"
#include "mainscreen/ObservedEngines.h"
#include "mainscreen/SongViewRedrawFlag.h"
#include "mainscreen/ToneGeneratorMessages.h"
#include "mainscreen/controller/ControllerCloud.h"
#include "mainscreen/controller/ControllerDefaultView.h"
#include "mainscreen/controller/ControllerDelegates.h"
#include "mainscreen/controller/ControllerDrags.h"
#include "mainscreen/controller/ControllerHandlers.h"
#include "mainscreen/controller/ControllerMixdown.h"
#include "mainscreen/controller/ControllerModelView.h"
#include "mainscreen/controller/ControllerNavigation.h"
#include "mainscreen/controller/ControllerNotifications.h"
#include "mainscreen/controller/ControllerPorts.h"
#include "mainscreen/controller/ControllerReportsView.h"
#include "mainscreen/controller/ControllerScreens.h"
#include "mainscreen/controller/PlaceWidgetFactory.h"
#include "mainscreen/places/MemoryWarning.h"
#include "mainscreen/places/ViewPlaces.h"
#include "mainscreen/reports/widgets/ModalReportDialogs.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::mainscreen {

class EngineLinks;
class HubTransportSequencer;
class MainViewController;
class SequencerReports;
class TransportSequencer;

class ControllerParts : private ViewPlacesHost, private MemoryWarningHost {
public:
    explicit ControllerParts(MainViewController& controller);
    ~ControllerParts() override;

    MainViewController& controller;
    PlaceWidgetFactory factory;
    ViewPlaces places;
    ToneGeneratorMessages messages;
    SharedEngines engines;
    // The one "song view needs redrawing" flag: the observer sets it, the
    // reports' tick takes it.
    SongViewRedrawFlag songViewRedraw;
    ControllerModelView modelView;
    std::shared_ptr<MainScreenModelObserver> observer;
    ModalReportDialogs dialogs;
    ControllerReportsView reportsView;
    ControllerDelegates delegates;
    ControllerMixdown mixdown;
    ControllerPorts ports;
    ControllerScreens screens;
    ControllerHandlers handlers;
    ControllerDefaultView defaultView;
    ControllerNavigation navigation;
    ControllerDrags drags;
    // The serial queue of the user-content bookkeeping (off the main thread).
    std::shared_ptr<dispatch::Queue> cloudQueue;
    // The cloud mirror's delegate and the user-content jobs on cloudQueue.
    ControllerCloud cloud;
    // Made once the engines run.
    std::unique_ptr<SequencerReports> reports;
    std::unique_ptr<EngineLinks> links;
    // Last: it reaches the reports while observing.
    ControllerNotifications notifications;

    // The widget of a place as its class, or nullptr (see viewAtIndex).
    QWidget* widgetAt(std::int64_t place, bool onlyIfVisible) const;
    template <class W>
    W* widget(std::int64_t place, bool onlyIfVisible) const {
        return dynamic_cast<W*>(widgetAt(place, onlyIfVisible));
    }

    // The transport bar's sequencer: the shared hub, taken on first use
    // (the bar is made only once the engines run).
    TransportSequencer& transportSequencer();
    // The model observer joins or leaves the model manager's delegates.
    void addModelDelegate();
    void removeModelDelegate();
    bool isModelDelegate() const { return modelDelegateAdded_; }

    void handleMemoryWarning();

private:
    // ViewPlacesHost
    model::TrackModel* currentTrackModel() override;
    BarUndoSources barUndoSources() override;
    void resetTouchAndHoldOfSection() override { drags.resetTouchAndHoldOfSection(); }
    void resetTouchAndHoldOfTrack() override { drags.resetTouchAndHoldOfTrack(); }
    // MemoryWarningHost
    bool isLaunching() const override;
    bool isRootViewOnWindow() const override;
    void saveAppModelProject() override;
    void overwriteActiveProject() override;
    void stopScreenTimer() override;
    void dropRootView() override;

    std::unique_ptr<HubTransportSequencer> transportSequencer_;
    bool modelDelegateAdded_ = false;
};

}  // namespace nw::mainscreen
