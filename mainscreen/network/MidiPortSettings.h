// Applies the stored MIDI port settings to the hub: the source and
// destination maps from the stored port list, and the stored network session,
// connected when the hub already knows it and searched for (5 s) when not.
// The operations are the main view controller's; it forwards the settings'
// changes and the app becoming active here. Main thread only, the browser's
// report included.
#pragma once

#include <memory>
#include <vector>

#include "mainscreen/network/NetworkPortHub.h"
#include "mainscreen/network/NetworkPortSettings.h"
#include "mainscreen/network/NetworkSessionBrowser.h"

namespace nw::mainscreen {

inline constexpr std::int32_t kNetworkSearchSeconds = 5;
// The platform's own network MIDI session.
inline constexpr std::int32_t kNetworkSessionProtocol = 0;

class MidiPortSettings final : private NetworkSessionBrowserListener {
public:
    MidiPortSettings(NetworkPortHub& hub, NetworkPortSettings& settings, NetworkSessionBrowserFactory makeBrowser);
    ~MidiPortSettings() override;
    MidiPortSettings(const MidiPortSettings&) = delete;
    MidiPortSettings& operator=(const MidiPortSettings&) = delete;

    // The stored port list changed: the hub's maps are made again from it.
    void midiPortSettingsDidChange();
    // The stored session name changed: connects it, or searches when the hub
    // does not know it. Does nothing while a search is under way or about to
    // start.
    void updateMidiNetworkPortConnection();
    // Clears the hub's active session and starts a search.
    void searchNetworkPorts();
    // Ends the hub's network sessions, then connects its active one when that
    // bears the stored name; true when the hub made the connection.
    bool connectNetworkPort();
    // The app became active: drops a running search and stores the session
    // name again (whose observer calls updateMidiNetworkPortConnection).
    void reconnectToNetworkPort();

    // The running search, or nullptr.
    NetworkSessionBrowser* midiNetworkBrowser() const { return midiNetworkBrowser_.get(); }
    bool isSearchScheduled() const { return searchScheduled_; }

private:
    void midiNetworkBrowserFinishedBrowse(NetworkSessionBrowser& browser,
                                          const std::vector<midi::MidiNetworkPortInfo>& services) override;
    bool isStoredName(const std::string& name) const;
    // The browser may be the one reporting: it is freed on a later turn of the main queue.
    void releaseBrowser();

    NetworkPortHub& hub_;
    NetworkPortSettings& settings_;
    NetworkSessionBrowserFactory makeBrowser_;
    std::unique_ptr<NetworkSessionBrowser> midiNetworkBrowser_;
    bool searchScheduled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nw::mainscreen
