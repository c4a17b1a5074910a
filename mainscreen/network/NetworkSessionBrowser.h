// A search for network MIDI sessions as the port settings drive it: set the
// listener and the search time, search, stop. The listener hears once, at the
// end of the search, with the sessions found. Main thread, callbacks included.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "midi/MidiNetworkBrowser.h"
#include "midi/MidiNetworkPortInfo.h"

namespace nw::mainscreen {

class NetworkSessionBrowser;

class NetworkSessionBrowserListener {
public:
    virtual ~NetworkSessionBrowserListener() = default;
    virtual void midiNetworkBrowserFinishedBrowse(NetworkSessionBrowser& browser,
                                                  const std::vector<midi::MidiNetworkPortInfo>& services) = 0;
};

class NetworkSessionBrowser {
public:
    virtual ~NetworkSessionBrowser() = default;
    virtual void setDelegate(NetworkSessionBrowserListener* listener) = 0;
    virtual void setTimeoutForSearching(std::int32_t seconds) = 0;
    virtual void search() = 0;
    // Nothing is reported afterwards.
    virtual void stop() = 0;
};

using NetworkSessionBrowserFactory = std::function<std::unique_ptr<NetworkSessionBrowser>()>;

// The app's browser (MidiNetworkBrowser over the process's discovery backend).
class MidiNetworkSessionBrowser final : public NetworkSessionBrowser, private midi::MidiNetworkBrowserDelegate {
public:
    MidiNetworkSessionBrowser();
    void setDelegate(NetworkSessionBrowserListener* listener) override { listener_ = listener; }
    void setTimeoutForSearching(std::int32_t seconds) override { browser_.setTimeoutForSearching(seconds); }
    void search() override { browser_.search(); }
    void stop() override { browser_.stop(); }

    static NetworkSessionBrowserFactory factory();

private:
    void midiNetworkBrowserFinishedBrowse(midi::MidiNetworkBrowser&,
                                          const std::vector<midi::MidiNetworkPortInfo>& services) override;

    NetworkSessionBrowserListener* listener_ = nullptr;
    midi::MidiNetworkBrowser browser_;
};

}  // namespace nw::mainscreen
