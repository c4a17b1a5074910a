// A hub and a browser that record what the port settings ask of them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mainscreen/network/NetworkPortHub.h"
#include "mainscreen/network/NetworkPortSettings.h"
#include "mainscreen/network/NetworkSessionBrowser.h"

namespace nw::mainscreen::fakes {

// One connect request as the hub received it. The defaulted comparison lets a test compare a whole
// list of requests, order included.
struct Connect {
    std::string address;
    std::uint64_t port;
    std::int32_t protocol;
    bool operator==(const Connect&) const = default;
};

// The setters of the maps, the port reset, the disconnect and the connect each leave a name in
// `calls`. Setting the active session and the queries leave none, so a test can compare the list
// exactly. Assigning `{}` to a hub also puts the switches back to their defaults, so a test sets
// them after that.
class FakeHub final : public NetworkPortHub {
public:
    // What the hub does with a connection: answers this, and once connected
    // lists a network source port among `ports` sources.
    bool answer = true;
    // With this false a connect still succeeds but no source counts as a network port, which is
    // the case where the settings ask for `resetupMidiPorts`.
    bool connectedShowsNetworkPort = true;
    std::int32_t ports = 3;

    std::vector<std::string> calls;
    std::vector<std::int32_t> sourceMap, destinationMap;
    std::optional<midi::MidiNetworkPortInfo> active;
    std::vector<Connect> connects;
    // Runs parallel to `connects`: the name of the session active at the moment of each request,
    // or an empty string when there was none.
    std::vector<std::string> activeAtConnect;
    bool connected = false;

    void setSourceMap(std::vector<std::int32_t> m) override {
        calls.push_back("setSourceMap");
        sourceMap = std::move(m);
    }
    void setDestinationMap(std::vector<std::int32_t> m) override {
        calls.push_back("setDestinationMap");
        destinationMap = std::move(m);
    }
    void setActiveNetworkPort(std::optional<midi::MidiNetworkPortInfo> info) override { active = std::move(info); }
    std::optional<midi::MidiNetworkPortInfo> activeNetworkPort() const override { return active; }
    std::int32_t numberOfSourcePorts() const override { return ports; }
    std::int32_t numberOfDestinationPorts() const override { return ports; }
    // Only the last source can be the network port: with 3 ports and a connection, port 2 answers
    // true while 0 and 1 answer false.
    bool isNetworkSourcePort(std::int32_t p) const override {
        return connected && connectedShowsNetworkPort && p == ports - 1;
    }
    bool isNetworkDestinationPort(std::int32_t) const override { return false; }
    void resetupMidiPorts() override { calls.push_back("resetupMidiPorts"); }
    void disconnectAllNetworkPorts() override {
        calls.push_back("disconnectAllNetworkPorts");
        connected = false;
    }
    bool connectNetworkPortWithAddress(const std::string& a, std::uint64_t p, std::int32_t proto) override {
        calls.push_back("connect");
        connects.push_back({a, p, proto});
        activeAtConnect.push_back(active ? active->name : "");
        connected = answer;
        return answer;
    }
};

// Shared by the maker and the browser, so a test can still read it after the browser has gone.
// Once `destroyed` is set, `self` no longer points at a live object.
struct BrowserRecord {
    NetworkSessionBrowserListener* listener = nullptr;
    std::int32_t timeout = -1;
    int searches = 0;
    int stops = 0;
    bool destroyed = false;
    NetworkSessionBrowser* self = nullptr;
};

class FakeBrowser final : public NetworkSessionBrowser {
public:
    explicit FakeBrowser(std::shared_ptr<BrowserRecord> r) : record_(std::move(r)) { record_->self = this; }
    ~FakeBrowser() override { record_->destroyed = true; }
    void setDelegate(NetworkSessionBrowserListener* l) override { record_->listener = l; }
    void setTimeoutForSearching(std::int32_t s) override { record_->timeout = s; }
    void search() override { ++record_->searches; }
    void stop() override { ++record_->stops; }

private:
    std::shared_ptr<BrowserRecord> record_;
};

// Makes fake browsers and keeps a record of each.
struct BrowserMaker {
    // Indexed by order of creation; `finish` takes the same index.
    std::vector<std::shared_ptr<BrowserRecord>> made;
    NetworkSessionBrowserFactory factory() {
        // The factory holds a pointer to this maker, so the maker must outlive whatever keeps the
        // factory.
        return [this] {
            made.push_back(std::make_shared<BrowserRecord>());
            return std::make_unique<FakeBrowser>(made.back());
        };
    }
    // The browser's report at its time-out, as the real one gives it.
    void finish(std::size_t i, const std::vector<midi::MidiNetworkPortInfo>& found) {
        // The reference stays good even if the report makes the listener drop the browser, since
        // `made` still owns the record.
        BrowserRecord& r = *made.at(i);
        if (r.listener && !r.destroyed) r.listener->midiNetworkBrowserFinishedBrowse(*r.self, found);
    }
};

// Settings whose name store counts as a change: `onNameStored` is the app
// model observer's answer.
class FakeSettings final : public NetworkPortSettings {
public:
    plist::Array maps;
    std::optional<std::string> name;
    std::function<void()> onNameStored;
    plist::Array midiPortMaps() const override { return maps; }
    std::optional<std::string> networkPortName() const override { return name; }
    void storeNetworkPortNameAgain() override {
        if (onNameStored) onNameStored();
    }
    // Notifies even when the new name equals the old one; tests use this to apply the same name
    // twice.
    void setName(std::optional<std::string> n) {
        name = std::move(n);
        if (onNameStored) onNameStored();
    }
};

}  // namespace nw::mainscreen::fakes
