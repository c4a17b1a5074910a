// The main screen's MIDI ports and hosted instruments: the stored port
// settings applied to the app's MIDI hub (MidiPortSettings over
// NoteweaveMidiPort and the app model, made on first use), the hub's status
// change ("MidiPort_StatusChangeNotification": the stored port list rebuilt
// and the instrument link's file sender told the route), the instrument
// host's notifications (media services reset, play/stop and rewind
// triggers), and the instrument-app picker the part's voice panel opens.
//
// Threads: the status notification may arrive on any thread (the hub posts
// it on the thread that reports the change); its handler copies the
// connection type and hands it to the main queue. Everything else, the
// hooks included, runs on the main thread.
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mainscreen/network/MidiPortSettings.h"
#include "mainscreen/picker/InstrumentAppView.h"

namespace nw::foundation {
struct Notification;
}
namespace nw::model {
class TrackModel;
}

namespace nw::mainscreen {

class ControllerParts;
class ObservedEngines;

// The audio system's "media services were reset" notice. Registered for;
// this system's audio layer does not post it yet.
inline constexpr const char* kMediaServicesWereResetNotification = "AVAudioSessionMediaServicesWereResetNotification";

class ControllerPorts {
public:
    explicit ControllerPorts(ControllerParts& parts);
    ~ControllerPorts();
    ControllerPorts(const ControllerPorts&) = delete;
    ControllerPorts& operator=(const ControllerPorts&) = delete;

    // Port settings (the model observer's "midiPortMaps" and
    // "networkPortName", and the app becoming active).
    void midiPortSettingsDidChange();
    void updateMidiNetworkPortConnection();
    void reconnectToNetworkPort();
    MidiPortSettings& portSettings();

    // Any thread: the connection type is read here and the work done on the main queue.
    void midiPortStatusNotificationDidReceive(const foundation::Notification& notice);
    // Main thread: the work of a status change of `connectionType`.
    void midiPortStatusDidChange(const std::string& connectionType);
    void instrumentAppNotificationDidReceive(const foundation::Notification& notice);

    // The voice panel's instrument-app button: the picker over the key
    // window's root, made on the first tap and reused.
    void instrumentAppButtonDidTap();
    picker::InstrumentAppView* instrumentAppView() const { return picker_.data(); }

    // Hooks, main thread. Hosting a part's instrument again (the editor
    // handlers' setInstrumentAppToTrackAtIndex); nothing until connected.
    std::function<void(std::int64_t part, model::TrackModel& track)> setInstrumentAppToTrackAtIndex;
    // Rebuilds the stored port list from the hub (default: the store's updateMidiPortMaps).
    std::function<void()> updateMidiPortMaps;
    // The instrument link's file sender (default: OXAFileSender's connectedDeviceWithRoute).
    std::function<void(std::int32_t route)> connectedDeviceWithRoute;
    // The hosted-instrument slots (default: the shared engines).
    ObservedEngines* instrumentSlots;

private:
    ControllerParts& parts_;
    std::unique_ptr<NetworkPortHub> hub_;
    std::unique_ptr<NetworkPortSettings> settings_;
    std::unique_ptr<MidiPortSettings> portSettings_;
    QPointer<picker::InstrumentAppView> picker_;
    std::vector<int> tokens_;
    // Main thread: cleared when the screen goes, so a status handed over late does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nw::mainscreen
