#include "platform/coremidi/NetworkSession.h"

#include <unistd.h>

#include <algorithm>

#include "platform/coremidi/Backend.h"
#include "platform/coremidi/VirtualMidi.h"

namespace nw::coremidi {

MIDINetworkSession& MIDINetworkSession::defaultSession() {
    static MIDINetworkSession session;
    return session;
}

std::string MIDINetworkSession::networkName() const {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

MIDINetworkConnectionPolicy MIDINetworkSession::connectionPolicy() const {
    std::lock_guard lock(mutex_);
    return policy_;
}

void MIDINetworkSession::setConnectionPolicy(MIDINetworkConnectionPolicy policy) {
    std::lock_guard lock(mutex_);
    policy_ = policy;
}

bool MIDINetworkSession::isEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

void MIDINetworkSession::setEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
}

std::vector<std::shared_ptr<MIDINetworkConnection>> MIDINetworkSession::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool MIDINetworkSession::addConnection(const std::shared_ptr<MIDINetworkConnection>& connection) {
    const VirtualMidi* v = currentBackend() == BackendKind::Virtual ? VirtualMidi::current() : nullptr;
    if (connection == nullptr || v == nullptr || !v->networkSessionAcceptsConnections()) return false;
    std::lock_guard lock(mutex_);
    connections_.push_back(connection);
    return true;
}

bool MIDINetworkSession::removeConnection(const std::shared_ptr<MIDINetworkConnection>& connection) {
    std::lock_guard lock(mutex_);
    auto it = std::find(connections_.begin(), connections_.end(), connection);
    if (it == connections_.end()) return false;
    connections_.erase(it);
    return true;
}

}  // namespace nw::coremidi
