/*
 * Passes the MIDI browser's report on to the listener, naming this object as the sender so that
 * MidiPortSettings can tell its current browser from an earlier one.
 */
#include "mainscreen/network/NetworkSessionBrowser.h"

namespace nw::mainscreen {

MidiNetworkSessionBrowser::MidiNetworkSessionBrowser() { browser_.setDelegate(this); }

void MidiNetworkSessionBrowser::midiNetworkBrowserFinishedBrowse(
    midi::MidiNetworkBrowser&, const std::vector<midi::MidiNetworkPortInfo>& services) {
    if (listener_) listener_->midiNetworkBrowserFinishedBrowse(*this, services);
}

NetworkSessionBrowserFactory MidiNetworkSessionBrowser::factory() {
    return [] { return std::make_unique<MidiNetworkSessionBrowser>(); };
}

}  // namespace nw::mainscreen
