/*
 * Turns MIDI port and hosted-instrument notifications into work on the main screen. The
 * constructor gives the hooks their defaults and registers four observers, one for port status and
 * three for instruments. The handlers then call the hooks, the transport bar or the sequence hub.
 * Work arriving off the main thread is queued to it with a weak reference to alive_, which must be
 * checked before the object is used. The port settings and the picker are built on first use.
 */
#include "mainscreen/controller/ControllerPorts.h"

#include "app/shell/AppWindow.h"
#include "instrument/sender/OXAFileSender.h"
#include "mainscreen/EngineLinks.h"
#include "mainscreen/ObservedEngines.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/controller/MainViewController.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "midi/MidiPort.h"
#include "midi/NoteweaveMidiPort.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/store/MidiPortMaps.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "sequencer/audio/ExternalInstrumentManager.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

namespace {
constexpr std::int32_t kPartCount = 8;
}  // namespace

// instrumentSlots points into parts.engines. ControllerParts declares engines before ports, so the
// engines are built earlier and destroyed later than this pointer to them.
ControllerPorts::ControllerPorts(ControllerParts& parts)
    : updateMidiPortMaps([] { model::store::updateMidiPortMaps(); }),
      connectedDeviceWithRoute(
              [](std::int32_t route) { instrument::OXAFileSender::instance().connectedDeviceWithRoute(route); }),
      instrumentSlots(&parts.engines),
      parts_(parts) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    tokens_.push_back(center.addObserver(midi::kMidiPortStatusChangeNotification,
                                         [this](const foundation::Notification& n) {
                                             midiPortStatusNotificationDidReceive(n);
                                         }));
    for (const char* name : {kMediaServicesWereResetNotification, sequencer::kExternalInstrumentTriggerPlayStop,
                             sequencer::kExternalInstrumentTriggerRewind}) {
        tokens_.push_back(center.addObserver(name, [this](const foundation::Notification& n) {
            instrumentAppNotificationDidReceive(n);
        }));
    }
}

// The observers go first so that no new work can be queued, and only then is the flag cleared for
// what is already waiting.
ControllerPorts::~ControllerPorts() {
    // Waits for a status handler running on another thread; what it handed
    // to the main queue finds the flag cleared.
    for (int token : tokens_) foundation::NotificationCenter::defaultCenter().removeObserver(token);
    *alive_ = false;
    // The picker is a child of a root widget that may have deleted it already; the QPointer is
    // then null and nothing is deleted twice.
    if (picker_) delete picker_.data();
}

// Builds the three objects together on the first call and returns the same settings afterwards.
// MidiPortSettings is constructed from the hub and the stored settings, so both must exist first;
// the header declares it after them so that it is also destroyed before them.
MidiPortSettings& ControllerPorts::portSettings() {
    if (!portSettings_) {
        hub_ = std::make_unique<NoteweaveMidiPortHub>(midi::NoteweaveMidiPort::instance());
        settings_ = std::make_unique<AppModelNetworkPortSettings>(model::ModelManager::sharedManager().appModel());
        portSettings_ = std::make_unique<MidiPortSettings>(*hub_, *settings_, MidiNetworkSessionBrowser::factory());
    }
    return *portSettings_;
}

void ControllerPorts::midiPortSettingsDidChange() { portSettings().midiPortSettingsDidChange(); }

void ControllerPorts::updateMidiNetworkPortConnection() { portSettings().updateMidiNetworkPortConnection(); }

void ControllerPorts::reconnectToNetworkPort() { portSettings().reconnectToNetworkPort(); }

// A notification without a connection type, or with one that is not a string, is dropped.
void ControllerPorts::midiPortStatusNotificationDidReceive(const foundation::Notification& notice) {
    const auto it = notice.userInfo.find(midi::kMidiPortConnectionType);
    if (it == notice.userInfo.end()) return;
    const std::string* type = it->second.asString();
    if (type == nullptr) return;
    std::weak_ptr<bool> alive = alive_;
    // The type is copied into the block because the notification need not outlive this call. The
    // block locks and tests the flag before it touches the object.
    dispatch::mainQueue()->async([this, alive, connectionType = *type] {
        const auto a = alive.lock();
        if (a && *a) midiPortStatusDidChange(connectionType);
    });
}

// A cable change rebuilds the port maps before the file sender hears of the route; a network
// change only tells the sender. Other types do nothing, and an empty hook is skipped.
void ControllerPorts::midiPortStatusDidChange(const std::string& connectionType) {
    if (connectionType == midi::kMidiPortConnectionTypeCable) {
        // The stored list's observer applies the new maps to the hub.
        if (updateMidiPortMaps) updateMidiPortMaps();
        if (connectedDeviceWithRoute) connectedDeviceWithRoute(instrument::OXAFileSender::kRouteCable);
    } else if (connectionType == midi::kMidiPortConnectionTypeNetwork) {
        if (connectedDeviceWithRoute) connectedDeviceWithRoute(instrument::OXAFileSender::kRouteNetwork);
    }
}

void ControllerPorts::instrumentAppNotificationDidReceive(const foundation::Notification& notice) {
    if (!dispatch::isMainThread()) {
        // The screen's work belongs on the main thread.
        std::weak_ptr<bool> alive = alive_;
        // Queues the same call with its own copy of the notification, so the second pass finds
        // itself on the main thread and goes on below.
        dispatch::mainQueue()->async([this, alive, notice] {
            const auto a = alive.lock();
            if (a && *a) instrumentAppNotificationDidReceive(notice);
        });
        return;
    }
    if (notice.name == kMediaServicesWereResetNotification) {
        model::ModelManager& models = model::ModelManager::sharedManager();
        // Visits parts 0 to 7 and skips missing tracks and those not played by an instrument app.
        // If only part 2 is hosted, slot 2 is switched off and then the hook is called with part
        // 2; the other slots are untouched.
        for (std::int32_t part = 0; part < kPartCount; ++part) {
            model::TrackModel* track = models.trackModelAtIndex(part);
            if (track == nullptr || !model::isInterAppAudioTrack(*track)) continue;
            // The slot is disabled before the instrument is hosted again, so the hook starts from
            // a slot that is off.
            if (instrumentSlots) instrumentSlots->setEnableExternalInstrumentOnTGSlot(part, false);
            if (setInstrumentAppToTrackAtIndex) setInstrumentAppToTrackAtIndex(part, *track);
        }
    } else if (notice.name == sequencer::kExternalInstrumentTriggerPlayStop) {
        // The bar as it stands (it may sit in the piano roll); made only when absent.
        if (!parts_.controller.transportToolView()) parts_.controller.createViewAtIndex(kMainViewTransportTool);
        // The bar is asked for again because it may have just been made; if there is still none,
        // the trigger is ignored.
        if (TransportToolView* bar = parts_.controller.transportToolView()) bar->togglePlayPause();
    } else if (notice.name == sequencer::kExternalInstrumentTriggerRewind) {
        // Before the engines run there is no sequence to rewind.
        if (parts_.links && parts_.links->hub()) parts_.links->hub()->top();
    }
}

// The QPointer becomes null when the picker's parent deletes it, so the next tap makes a new one
// instead of using a dead pointer. Without a key window the controller itself is the parent.
void ControllerPorts::instrumentAppButtonDidTap() {
    if (!picker_) {
        app::AppWindow* window = app::AppWindow::keyWindow();
        QWidget* root = window ? window->rootView() : &parts_.controller;
        picker_ = new picker::InstrumentAppView(root);
    }
    picker_->show();
}

}  // namespace nw::mainscreen
