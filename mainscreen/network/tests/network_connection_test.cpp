// Finding and connecting the stored network session over a fake hub and
// fake browsers: what a search result connects, when a search starts, and
// that a search's browser goes once it has reported or been stopped.
#include "mainscreen/network/MidiPortSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Fakes.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::mainscreen {
namespace {

using midi::MidiNetworkPortInfo;
using fakes::Connect;

MidiNetworkPortInfo session(const std::string& name, const std::string& ip, std::int64_t port) {
    return {name, ip, port};
}

// The main queue runs only when a test drains it, so a test can look at the state between
// scheduling a search and starting it. Draining at both ends keeps work posted by one test out of
// the next.
class NetworkConnectionTest : public ::testing::Test {
protected:
    NetworkConnectionTest() {
        dispatch::markMainThread();
        dispatch::drainMainQueue();
        // The app model's observer of the session name.
        settings.onNameStored = [this] { ports.updateMidiNetworkPortConnection(); };
    }
    ~NetworkConnectionTest() override { dispatch::drainMainQueue(); }

    void changeName(std::optional<std::string> name) { settings.setName(std::move(name)); }
    std::size_t count(const std::string& call) const { return std::count(hub.calls.begin(), hub.calls.end(), call); }

    fakes::FakeHub hub;
    fakes::FakeSettings settings;
    fakes::BrowserMaker browsers;
    // Declared last so that it is destroyed first, while the hub, settings and maker it was given
    // are still there.
    MidiPortSettings ports{hub, settings, browsers.factory()};
};

TEST_F(NetworkConnectionTest, SearchResultConnectsEachSessionOfTheStoredNameAndDropsTheBrowser) {
    // `stored` is the session name in the settings, `found` is what the browser reports, and the
    // last two fields are the requests and the active session expected afterwards.
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        std::vector<MidiNetworkPortInfo> found;
        std::vector<Connect> connects;
        std::optional<MidiNetworkPortInfo> activeAfter;
    };
    const Case cases[] = {
        {"the stored name listed twice: each connected, the last stays active",
         "Studio",
         {session("Bass", "10.0.0.1", 5004), session("Studio", "10.0.0.2", 5006), session("Studio", "10.0.0.3", 5008)},
         {{"10.0.0.2", 5006, 0}, {"10.0.0.3", 5008, 0}},
         session("Studio", "10.0.0.3", 5008)},
        {"an empty name matches nothing, not even an unnamed session",
         "",
         {session("", "10.0.0.4", 5004), session("Studio", "10.0.0.2", 5006)},
         {},
         std::nullopt},
        {"no name stored", std::nullopt, {session("", "10.0.0.4", 5004)}, {}, std::nullopt},
        {"the name not found", "Studio", {session("Bass", "10.0.0.1", 5004)}, {}, std::nullopt},
        {"nothing found", "Studio", {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the same object in place, so `ports`, which lives through all the cases, keeps
        // talking to it. This also clears the active session left by the case before.
        hub = {};
        hub.answer = false;  // the hub knows no session yet: a search follows
        browsers.made.clear();
        // An empty or missing name starts a search as well; such a name only fails to match when
        // the result arrives.
        changeName(c.stored);
        EXPECT_TRUE(browsers.made.empty()) << "the search starts on a later turn of the main queue";
        dispatch::drainMainQueue();
        ASSERT_EQ(browsers.made.size(), 1u);
        // The record is owned by `made`, so it can still be read below, after the browser has been
        // destroyed.
        const auto& record = *browsers.made[0];
        EXPECT_EQ(record.timeout, 5);
        EXPECT_EQ(record.searches, 1);
        EXPECT_EQ(hub.active, std::nullopt) << "the search clears the active session";
        ASSERT_EQ(ports.midiNetworkBrowser(), record.self);

        // Drops what was recorded on the way to the search, so that the indexes below count from
        // the browser's report.
        hub.calls.clear();
        hub.connects.clear();
        hub.answer = true;
        browsers.finish(0, c.found);
        EXPECT_EQ(hub.connects, c.connects);
        EXPECT_EQ(hub.active, c.activeAfter);
        // Each connection first ends the hub's sessions.
        for (std::size_t i = 0; i < c.connects.size(); ++i) {
            // Each connection takes two entries: for two sessions, calls 0 and 2 are disconnects
            // and calls 1 and 3 are connects.
            ASSERT_GE(hub.calls.size(), 2 * i + 2);
            EXPECT_EQ(hub.calls[2 * i], "disconnectAllNetworkPorts");
            EXPECT_EQ(hub.calls[2 * i + 1], "connect");
        }
        // The settings must let go of the browser during the report itself. Its destruction is
        // checked only after a drain, so a release put off to the main queue passes too.
        EXPECT_EQ(ports.midiNetworkBrowser(), nullptr);
        dispatch::drainMainQueue();
        EXPECT_TRUE(record.destroyed);
        // Nothing starts another search by itself, and a port-list change does not either.
        settings.maps = {};
        ports.midiPortSettingsDidChange();
        // Several drains, so that a search posted by a task that was itself posted would also show
        // up.
        for (int i = 0; i < 5; ++i) dispatch::drainMainQueue();
        EXPECT_EQ(browsers.made.size(), 1u);
        EXPECT_FALSE(ports.isSearchScheduled());
    }
}

// A change of name while a search is scheduled or running must not add a second one, nor try a
// connection. The name is changed away and back, so the search ends under the name it began with.
TEST_F(NetworkConnectionTest, NameChangesWhileSearchingStartOneSearch) {
    struct Case {
        const char* what;
        bool drainBetween;  // the first search has started before the second change
    };
    for (const Case c : {Case{"during the search", true}, Case{"before the search has started", false}}) {
        SCOPED_TRACE(c.what);
        hub = {};
        hub.answer = false;
        browsers.made.clear();
        changeName("Studio");
        // Without this drain the first search is only scheduled, and the two later changes must
        // share it.
        if (c.drainBetween) dispatch::drainMainQueue();
        changeName("Keys");
        changeName("Studio");
        dispatch::drainMainQueue();
        ASSERT_EQ(browsers.made.size(), 1u);
        EXPECT_EQ(browsers.made[0]->searches, 1);
        EXPECT_EQ(count("connect"), 0u) << "nothing to connect to while searching";
        // The search ends: the next change starts a new one.
        browsers.finish(0, {});
        // The report has ended the first search, so the same name is free to start another.
        changeName("Studio");
        dispatch::drainMainQueue();
        EXPECT_EQ(browsers.made.size(), 2u);
        // `ports` outlives the case, so this search has to end as well; otherwise the next case
        // would begin with one already running.
        browsers.finish(1, {});
    }
}

// When the active session has the stored name, it is tried first. The hub's answer and its port
// list then decide between doing nothing more, reading the ports again and searching.
TEST_F(NetworkConnectionTest, AKnownSessionIsConnectedWithoutSearching) {
    struct Case {
        const char* what;
        bool answer;
        bool showsNetworkPort;
        bool searches;
        bool resetup;
    };
    const Case cases[] = {
        {"connected and shown among the hub's ports", true, true, false, false},
        {"connected but not shown: the hub reads its ports again", true, false, false, true},
        {"the hub refuses: a search", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hub = {};
        browsers.made.clear();
        // Set after the reset, which would otherwise clear it. With an active session under the
        // stored name there is something to connect to before any search.
        hub.active = session("Studio", "10.0.0.2", 5006);
        hub.answer = c.answer;
        hub.connectedShowsNetworkPort = c.showsNetworkPort;
        changeName("Studio");
        dispatch::drainMainQueue();
        EXPECT_EQ(hub.connects, (std::vector<Connect>{{"10.0.0.2", 5006, 0}}));
        EXPECT_EQ(browsers.made.size(), c.searches ? 1u : 0u);
        EXPECT_EQ(count("resetupMidiPorts"), c.resetup ? 1u : 0u);
        if (c.searches) {
            EXPECT_EQ(hub.active, std::nullopt) << "a search starts from no active session";
            browsers.finish(0, {});
        } else {
            // Without a search the active session is kept, even when the hub had to read its ports
            // again.
            EXPECT_EQ(hub.active, session("Studio", "10.0.0.2", 5006));
        }
    }
}

// Calls `connectNetworkPort` directly. It needs a stored name that is not empty and an active
// session of that name, and then returns the hub's answer.
TEST_F(NetworkConnectionTest, TheActiveSessionIsConnectedOnlyUnderTheStoredName) {
    hub.active = session("Studio", "10.0.0.2", 5006);
    // Assigning the field bypasses `setName`, so the observer is not told and no search is
    // scheduled.
    settings.name = "Keys";
    EXPECT_FALSE(ports.connectNetworkPort());
    settings.name = "";
    hub.active = session("", "10.0.0.2", 5006);
    // The two names are equal here, but an empty name never counts as a match.
    EXPECT_FALSE(ports.connectNetworkPort());
    hub.active = std::nullopt;
    EXPECT_FALSE(ports.connectNetworkPort());
    EXPECT_TRUE(hub.connects.empty());
    EXPECT_EQ(count("disconnectAllNetworkPorts"), 3u) << "the hub's sessions end whatever the answer";
    settings.name = "Studio";
    hub.active = session("Studio", "10.0.0.2", 5006);
    hub.answer = false;
    // The names match now, so the request goes out and the result is the hub's refusal.
    EXPECT_FALSE(ports.connectNetworkPort());
    hub.answer = true;
    EXPECT_TRUE(ports.connectNetworkPort());
}

// A reconnect stops the running browser and stores the name again, which reaches the observer and
// leads to a new search.
TEST_F(NetworkConnectionTest, ReconnectStopsTheSearchAndAppliesTheNameAgain) {
    hub.answer = false;
    changeName("Studio");
    dispatch::drainMainQueue();
    ASSERT_EQ(browsers.made.size(), 1u);
    ports.reconnectToNetworkPort();
    EXPECT_EQ(browsers.made[0]->stops, 1);
    dispatch::drainMainQueue();
    EXPECT_TRUE(browsers.made[0]->destroyed);
    ASSERT_EQ(browsers.made.size(), 2u) << "the name stored again starts a new search";
    // A late report from a browser that is not the running one changes nothing.
    hub.answer = true;
    // This browser has its own record and did not come from the maker. Sending its report to the
    // live listener shows that the settings compare the sender with the browser they are running.
    fakes::FakeBrowser stray(std::make_shared<fakes::BrowserRecord>());
    browsers.made[1]->listener->midiNetworkBrowserFinishedBrowse(stray, {session("Studio", "10.0.0.2", 5006)});
    EXPECT_TRUE(hub.connects.empty());
    EXPECT_EQ(ports.midiNetworkBrowser(), browsers.made[1]->self);
    // The stray report left the search in place, so the true one is still accepted.
    browsers.finish(1, {session("Studio", "10.0.0.2", 5006)});
    EXPECT_EQ(hub.connects, (std::vector<Connect>{{"10.0.0.2", 5006, 0}}));
}

// Destroying the settings during a search must clear the browser's listener and stop it, so that a
// late report has no destroyed object to call.
TEST_F(NetworkConnectionTest, ADroppedBrowserNeverReachesTheSettingsAgain) {
    hub.answer = false;
    {
        MidiPortSettings other(hub, settings, browsers.factory());
        // Called directly, the search makes its browser at once, with no turn of the main queue in
        // between.
        other.searchNetworkPorts();
        ASSERT_EQ(browsers.made.size(), 1u);
    }
    EXPECT_EQ(browsers.made[0]->listener, nullptr);
    EXPECT_EQ(browsers.made[0]->stops, 1);
}

}  // namespace
}  // namespace nw::mainscreen
