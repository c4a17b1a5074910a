/*
 * Keeps the hub in step with the stored port list and the stored session name. A changed name
 * first tries the session the hub already has; if that fails, a search is queued on the main
 * queue, and its report makes the matching session active and connects it. searchScheduled_ covers
 * the time until the queued block runs, and midiNetworkBrowser_ the time from then until the
 * browser is released, so together they hold back a second search.
 */
#include "mainscreen/network/MidiPortSettings.h"

#include "mainscreen/network/PortMaps.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::mainscreen {

MidiPortSettings::MidiPortSettings(NetworkPortHub& hub, NetworkPortSettings& settings,
                                   NetworkSessionBrowserFactory makeBrowser)
    : hub_(hub), settings_(settings), makeBrowser_(std::move(makeBrowser)) {}

MidiPortSettings::~MidiPortSettings() {
    *alive_ = false;
    if (midiNetworkBrowser_) {
        midiNetworkBrowser_->setDelegate(nullptr);
        midiNetworkBrowser_->stop();
    }
}

void MidiPortSettings::midiPortSettingsDidChange() {
    PortMaps maps = portMapsFromEntries(settings_.midiPortMaps());
    hub_.setSourceMap(std::move(maps.sources));
    hub_.setDestinationMap(std::move(maps.destinations));
}

void MidiPortSettings::updateMidiNetworkPortConnection() {
    if (midiNetworkBrowser_ || searchScheduled_) return;
    // A connection alone is not enough: if the hub lists no network port in either direction, its
    // ports are set up again.
    if (connectNetworkPort()) {
        for (std::int32_t i = 0; i < hub_.numberOfSourcePorts(); ++i)
            if (hub_.isNetworkSourcePort(i)) return;
        for (std::int32_t i = 0; i < hub_.numberOfDestinationPorts(); ++i)
            if (hub_.isNetworkDestinationPort(i)) return;
        hub_.resetupMidiPorts();
        return;
    }
    // Counted as under way from here, so a second change before it starts
    // does not start another.
    searchScheduled_ = true;
    // The block holds a bare `this`, so it checks the flag first and touches no member once the
    // object is gone.
    std::weak_ptr<bool> alive = alive_;
    dispatch::mainQueue()->async([this, alive] {
        auto a = alive.lock();
        if (!a || !*a) return;
        searchScheduled_ = false;
        searchNetworkPorts();
    });
}

void MidiPortSettings::searchNetworkPorts() {
    hub_.setActiveNetworkPort(std::nullopt);
    releaseBrowser();
    midiNetworkBrowser_ = makeBrowser_();
    midiNetworkBrowser_->setDelegate(this);
    midiNetworkBrowser_->setTimeoutForSearching(kNetworkSearchSeconds);
    midiNetworkBrowser_->search();
}

bool MidiPortSettings::isStoredName(const std::string& name) const {
    const std::optional<std::string> stored = settings_.networkPortName();
    return stored && !stored->empty() && *stored == name;
}

void MidiPortSettings::midiNetworkBrowserFinishedBrowse(NetworkSessionBrowser& browser,
                                                        const std::vector<midi::MidiNetworkPortInfo>& services) {
    // A report from a browser that has since been replaced or released is ignored.
    if (&browser != midiNetworkBrowser_.get()) return;
    const std::vector<midi::MidiNetworkPortInfo> found = services;  // the browser goes below
    releaseBrowser();
    for (const midi::MidiNetworkPortInfo& s : found) {
        if (!isStoredName(s.name)) continue;
        hub_.setActiveNetworkPort(s);
        // If several sessions bear the stored name, each is connected in turn, and
        // connectNetworkPort ends the one before, so the last stays active.
        connectNetworkPort();
    }
}

bool MidiPortSettings::connectNetworkPort() {
    // This comes before the checks, so clearing the stored name also ends the running session.
    hub_.disconnectAllNetworkPorts();
    const std::optional<midi::MidiNetworkPortInfo> active = hub_.activeNetworkPort();
    if (!active || !isStoredName(active->name) || !active->ip || active->port < 0) return false;
    return hub_.connectNetworkPortWithAddress(*active->ip, static_cast<std::uint64_t>(active->port),
                                              kNetworkSessionProtocol);
}

void MidiPortSettings::reconnectToNetworkPort() {
    // The browser must go before the name is stored: updateMidiNetworkPortConnection returns at
    // once while one is held.
    if (midiNetworkBrowser_) midiNetworkBrowser_->stop();
    releaseBrowser();
    settings_.storeNetworkPortNameAgain();
}

void MidiPortSettings::releaseBrowser() {
    if (!midiNetworkBrowser_) return;
    midiNetworkBrowser_->setDelegate(nullptr);
    // The queued block owns the browser until it has run, so a browser that is just reporting
    // outlives its own call.
    std::shared_ptr<NetworkSessionBrowser> gone(std::move(midiNetworkBrowser_));
    dispatch::mainQueue()->async([gone] {});
}

}  // namespace nw::mainscreen
