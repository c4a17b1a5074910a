// The screen logic against the service fake: what each category's list asks
// for or shows, paging one page at a time, the alert table, sign-out, the
// tool-bar table per device class and orientation, the panel's pan
// thresholds, and the playback time text.
#include <gtest/gtest.h>

#include <algorithm>

#include "audiolib/AudioLibraryLogicPlayback.h"
#include "audiolib/tests/support/AudioLibraryLogicFixture.h"
#include "platform/net/OAuth2CodeFlow.h"

namespace nw::audiolib {
namespace {

using logictest::LogicTest;
using soundcloud::SoundCloudError;
using soundcloud::SoundCloudRequestKind;
using Items = std::vector<std::pair<std::string, std::string>>;

// Sorting makes the comparison independent of the order in which the parameters were sent.
// Duplicates are kept, so a parameter sent twice still makes the lists differ.
Items sortedQuery(const std::string& query) {
    Items items = net::parseQuery(query);
    std::sort(items.begin(), items.end());
    return items;
}

// Builds a bare JSON array of count tracks with ids rising from firstId, so page(7, 1) holds one
// track with id 7 and title "T7", and a count of 0 gives "[]". answerTrackPage takes the array as
// it is; a ScriptedAnswer made by hand must wrap it in {"collection":...} itself.
std::string page(int firstId, int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (i) out += ",";
        out += R"({"id":)" + std::to_string(firstId + i) + R"(,"title":"T)" + std::to_string(firstId + i) +
               R"(","duration":1000,"streamable":true,"stream_url":"http://x/s","sharing":"public"})";
    }
    return out + "]";
}

// What a first-page request carries in each online case below, whatever the category. Sorted by
// key, as sortedQuery returns it.
const Items kBase = {{"limit", "25"}, {"linked_partitioning", "true"}, {"order", "created_at"}};

TEST_F(LogicTest, EachServiceCategoryRequestsOrShowsTheErrorRow) {
    struct Case {
        const char* name;
        std::int64_t category;
        bool signedIn, online;
        std::string search, appId;
        const char* path;  // nullptr: nothing is sent and the error row shows
        Items extra;
    };
    // The own and likes rows set a search word and an app id yet expect nothing extra, because
    // those two filters go only with category 4. There, empty values are left out of the query
    // altogether rather than sent empty.
    const std::vector<Case> cases = {
        {"own, signed out", 2, false, true, "", "", nullptr, {}},
        {"likes, signed out", 3, false, true, "", "", nullptr, {}},
        {"global, offline", 4, true, false, "", "", nullptr, {}},
        {"own, offline", 2, true, false, "", "", nullptr, {}},
        {"own", 2, true, true, "rain", "77", soundcloud::kOwnTracksPath, {}},
        {"likes", 3, true, true, "rain", "77", soundcloud::kLikedTracksPath, {}},
        {"global, empty search, no app id", 4, false, true, "", "", soundcloud::kPublicTracksPath, {}},
        {"global, search and app id", 4, false, true, "rain", "77", soundcloud::kPublicTracksPath,
         {{"created_with_app_id", "77"}, {"q", "rain"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A pad in landscape shows the full set, refresh item included; a
        // client made after the token is planted reads it.
        make(DeviceClass::Pad, InterfaceOrientation::LandscapeLeft);
        // The fake lives through the whole loop, so its counts add up and each case compares
        // against what was there before it. The second online global case, for instance, finds one
        // request to the public path already recorded and expects two.
        const std::size_t before = fake.server().requestCount();
        const std::size_t beforeHere = c.path ? fake.requestsTo(c.path).size() : 0;
        // Signing out has to be explicit: the two online global cases run after signed-in ones,
        // and a session left over from those would make them test something else.
        if (c.signedIn) signIn(); else manager->logOut();
        reach->reachable = c.online;
        // The answer must be in place before the reload sends the request. Passing nullopt means
        // no next page, so a single request completes the list.
        if (c.path) fake.answerTrackPage(c.path, page(1, 2), std::nullopt);
        logic->setSoundCloudAppID(c.appId);
        list.setSearchFieldText(c.search);
        logic->selectCategoryAtIndex(c.category);
        logic->reloadTrackList();
        // A refused category is settled within reloadTrackList itself: no request is running on
        // return, access is marked as denied, and the single row is the error row.
        if (!c.path) {
            EXPECT_FALSE(list.requestingTracks());
            EXPECT_FALSE(list.list().canAccessSoundCloud);
            list.category = c.category;
            ASSERT_EQ(list.rowCount(), 1);
            EXPECT_EQ(list.list().rowKind(0), RowKind::Error);
            logic->updateBottomToolbarItems();  // as each appearance and category change does after the reload
            ASSERT_FALSE(logic->toolBarState().compact);
            EXPECT_TRUE(logic->toolBarState().contains(ToolBarItem::Refresh));
            // Lets anything the reload left on the main queue run first, so that a request posted
            // there instead of sent at once has its chance before the counts are compared.
            dispatch::drainMainQueue();
            EXPECT_EQ(fake.server().requestCount(), before);
            continue;
        }
        EXPECT_TRUE(list.requestingTracks());
        ASSERT_TRUE(runUntil([&] { return !list.requestingTracks(); }));
        const auto got = fake.requestsTo(c.path);
        ASSERT_EQ(got.size(), beforeHere + 1);
        Items want = kBase;
        want.insert(want.end(), c.extra.begin(), c.extra.end());
        // The extras were appended at the end, but created_with_app_id sorts before limit, so the
        // expected list needs sorting again to match sortedQuery.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(sortedQuery(got.back().query), want);
        EXPECT_EQ(list.list().records().size(), 2u);
    }
    EXPECT_TRUE(fake.server().verify());
}

// The loading row can appear many times while one request runs, and each appearance calls
// loadingCellDidAppear. The call must do nothing until the running page has arrived; otherwise the
// same page would be fetched twice and its tracks added twice. Here five calls and one reload end
// in exactly two requests.
TEST_F(LogicTest, TheNextPageGoesOutOnlyAfterThePreviousOneArrived) {
    signIn();
    // The next address has the same path as the first page and differs only in its query, so
    // requestsTo(kOwnTracksPath) counts both pages.
    const std::string next = fake.baseUrl() + "/me/tracks?cursor=2";
    fake.answerTrackPage(soundcloud::kOwnTracksPath, page(1, 25), next);
    logic->selectCategoryAtIndex(2);
    logic->reloadTrackList();
    // The loading row shows up while the first page is still on its way.
    logic->loadingCellDidAppear();
    logic->loadingCellDidAppear();
    ASSERT_TRUE(runUntil([&] { return !list.requestingTracks(); }));
    EXPECT_EQ(fake.requestsTo(soundcloud::kOwnTracksPath).size(), 1u);
    EXPECT_EQ(list.rowCount(), 26);  // 25 and the loading row

    // The second page is held back; the loading row shows again while it is on its way.
    fakes::ScriptedAnswer held = fakes::ScriptedAnswer::text(200, R"({"collection":)" + page(26, 3) + "}");
    held.contentType = "application/json";
    // The delay opens a window in which the fake has recorded the second request but not yet
    // answered it. The two calls after the wait below fall into that window, so they test the
    // running state and not a finished one.
    held.delaySeconds = 0.5;
    fake.server().answer("GET", soundcloud::kOwnTracksPath, held);
    logic->loadingCellDidAppear();
    ASSERT_TRUE(runUntil([&] { return fake.requestsTo(soundcloud::kOwnTracksPath).size() == 2; }));
    logic->loadingCellDidAppear();
    logic->loadingCellDidAppear();
    ASSERT_TRUE(runUntil([&] { return !list.requestingTracks(); }));
    // The condition is never true, so this simply runs the main queue for 0.2 s. A third request
    // sent by mistake would get time to reach the fake before the count is taken.
    dispatch::runMainQueueUntil([] { return false; }, 0.2);
    const auto got = fake.requestsTo(soundcloud::kOwnTracksPath);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].query, "cursor=2");  // the next_href as given, the filters not sent again
    EXPECT_EQ(list.list().records().size(), 28u);
    EXPECT_EQ(list.rowCount(), 28);  // no loading row without a next page
}

// The table fixes an order of precedence: no connection wins over everything, then a 401, and only
// then does the request kind choose the text. So a 401 on a Like reads "Not authenticated", not
// "Failed to save to favorites".
TEST_F(LogicTest, TheAlertTable) {
    using K = SoundCloudRequestKind;
    const SoundCloudError noAnswer{0, "Couldn't connect to server"};
    const SoundCloudError unauthorised{401, "the service answered 401"};
    const SoundCloudError server{500, "the service answered 500"};
    // It has the same code, 0, as noAnswer, and both are tried with the same kind while online,
    // yet only noAnswer raises an alert. The message text is therefore what tells a declined
    // sign-in from a failed connection, and the code alone is not enough.
    const SoundCloudError declined{0, "access_denied"};
    struct Case {
        const char* name;
        std::optional<SoundCloudError> error;
        K kind;
        bool reachable;
        std::optional<AlertText> want;
    };
    const std::vector<Case> cases = {
        {"not connected beats the kind", noAnswer, K::TrackList, false,
         AlertText{"No Internet connection", "Please connect to the Internet"}},
        {"no answer while online is the kind's", noAnswer, K::TrackList, true, AlertText{"Failed to load tracks", {}}},
        {"401", unauthorised, K::Like, true, AlertText{"Not authenticated", "Please log into SoundCloud"}},
        {"list failure", server, K::TrackList, true, AlertText{"Failed to load tracks", {}}},
        {"profile", std::nullopt, K::Profile, true, AlertText{"Failed to load user info", {}}},
        {"like", server, K::Like, true, AlertText{"Failed to save to favorites", {}}},
        {"unlike", server, K::Unlike, true, AlertText{"Failed to remove from favorites", {}}},
        {"delete", server, K::Delete, true, AlertText{"Failed to delete a track", {}}},
        {"update", server, K::Update, true, AlertText{"Failed to update track info", {}}},
        {"upload without error", std::nullopt, K::Upload, true, AlertText{"Failed to upload", {}}},
        {"download", server, K::Download, true, AlertText{"Failed to download", {}}},
        {"streaming", server, K::Streaming, true, AlertText{"Failed to start streaming", {}}},
        {"kind 0 without error", std::nullopt, K::CancelledSingleTrack, true, std::nullopt},
        {"a declined sign-in page", declined, K::TrackList, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reachability is read when the error is reported, so it has to be set before the call.
        // Clearing the alerts next keeps one case's alert from being counted in the following one.
        reach->reachable = c.reachable;
        screen.alerts.clear();
        logic->errorDidOccurWithRequest(*manager, c.error, c.kind);
        if (c.want) {
            ASSERT_EQ(screen.alerts.size(), 1u);
            EXPECT_EQ(screen.alerts[0], *c.want);
        } else {
            EXPECT_TRUE(screen.alerts.empty());
        }
    }
    screen.alerts.clear();
    // Sign-in failures come in through their own delegate method, and the same rule holds there: a
    // declined page stays silent, while a failed code exchange is shown.
    logic->authenticationDidFailWithError(*manager, declined);
    EXPECT_TRUE(screen.alerts.empty());
    logic->authenticationDidFailWithError(*manager, {400, "invalid_grant"});
    ASSERT_EQ(screen.alerts.size(), 1u);
    EXPECT_EQ(screen.alerts[0].title, "Failed to log into SoundCloud");
}

TEST_F(LogicTest, AListRequestThatGetsNoAnswerWhileOfflineSaysNoInternetConnection) {
    // The API host is a port nobody listens on; the network goes down before the answer.
    defaults->setString(soundcloud::kApiHostKey, "http://127.0.0.1:9");
    // The host has to be in the defaults before make builds the client. Category 4 is used because
    // it needs no sign-in, so the request does go out.
    make(DeviceClass::Phone, InterfaceOrientation::Portrait);
    logic->selectCategoryAtIndex(4);
    logic->reloadTrackList();
    ASSERT_TRUE(list.requestingTracks());
    // This must come after the reload. Were the network down beforehand, the reload would be
    // refused at once, with no request whose failure could raise the alert.
    reach->reachable = false;
    ASSERT_TRUE(runUntil([&] { return !screen.alerts.empty(); }));
    EXPECT_EQ(screen.alerts[0], (AlertText{"No Internet connection", "Please connect to the Internet"}));
    EXPECT_FALSE(list.list().canAccessSoundCloud);
}

// One button serves both directions: signed out it opens the authorise page, signed in it signs
// out and opens nothing, which is why opened still holds one entry at the end.
TEST_F(LogicTest, SignInOpensTheAuthorisePageAndSignOutClearsTheUserAndReloads) {
    logic->authenticationButtonDidTap(this);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("/connect"), std::string::npos);

    // The browser's redirect: the client exchanges the code and reports the sign-in.
    fake.answerTokenExchange();
    fake.answerJson("GET", soundcloud::kProfilePath, 200, R"({"username":"neko","avatar_url":"http://a/b.jpg"})");
    fake.answerTrackPage(soundcloud::kOwnTracksPath, page(1, 2), std::nullopt);
    // No reload is asked for here. The two records expected below can only come from the reload
    // that the sign-in itself starts, and that reload uses the category selected now.
    logic->selectCategoryAtIndex(2);
    ASSERT_TRUE(manager->handleOpenURL(fakes::SoundCloudFake::redirectAfterAllowing(opened[0], "x")));
    // The profile and the track list are separate requests whose answers may arrive in either
    // order, so the wait covers both.
    ASSERT_TRUE(runUntil([&] { return logic->userInfoReceived() && !list.requestingTracks(); }));
    ASSERT_EQ(screen.userNames.size(), 1u);
    EXPECT_EQ(screen.userNames[0], "neko");
    EXPECT_EQ(list.list().records().size(), 2u);

    logic->authenticationButtonDidTap(this);
    EXPECT_FALSE(manager->isAuthenticated());
    EXPECT_FALSE(logic->userInfoReceived());
    ASSERT_EQ(screen.userNames.size(), 2u);
    // Sign-out reports an empty optional and not an empty name, so the screen can tell "nobody"
    // from a user.
    EXPECT_EQ(screen.userNames[1], std::nullopt);
    EXPECT_EQ(list.list().rowKind(0), RowKind::Error);  // the own list now needs a sign-in
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(LogicTest, ChoosingTheSameCategoryAgainCancelsTheRunningRequestClearsTheKeywordAndReloads) {
    fakes::ScriptedAnswer held = fakes::ScriptedAnswer::text(200, R"({"collection":)" + page(1, 2) + "}");
    held.contentType = "application/json";
    held.delaySeconds = 0.5;
    // The fake hands out the answers for one path in the order they were scripted: the first
    // request gets the held page with T1 and T2, the second gets T7 at once.
    fake.server().answer("GET", soundcloud::kPublicTracksPath, held);
    fake.answerTrackPage(soundcloud::kPublicTracksPath, page(7, 1), std::nullopt);
    list.setSearchFieldText("old words");
    logic->selectCategoryAtIndex(4);
    logic->reloadTrackList();
    // The first request must have reached the fake before it is cancelled. Otherwise the held
    // answer would still be unused and would go to the second request.
    ASSERT_TRUE(runUntil([&] { return fake.requestsTo(soundcloud::kPublicTracksPath).size() == 1; }));
    logic->setNavigationBarTitle("T1");
    // Unlike selectCategoryAtIndex, this call cancels, clears and reloads on its own, so no
    // reloadTrackList follows.
    logic->categoryDidChange(4);
    EXPECT_EQ(list.currentSearchKeyword(), "");
    EXPECT_EQ(screen.titles.back(), "");
    EXPECT_EQ(screen.panelCovered, 1);
    ASSERT_TRUE(runUntil([&] { return !list.requestingTracks(); }));
    dispatch::runMainQueueUntil([] { return false; }, 0.7);  // the held first answer would land by now
    const auto got = fake.requestsTo(soundcloud::kPublicTracksPath);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].query.find("q="), std::string::npos);
    ASSERT_EQ(list.list().records().size(), 1u);  // only the second answer's track
    EXPECT_EQ(trackrecord::text(list.list().records()[0], "title"), "T7");
}

// A failed first page leads to an error row, but a failed later page must not throw away what the
// user already sees. The 25 records fill rows 0 to 24, and row 25 stays a loading row even though
// canAccessSoundCloud is now false.
TEST_F(LogicTest, AFailedPageKeepsTheRecordsAndTheLoadingRow) {
    signIn();
    fake.answerTrackPage(soundcloud::kOwnTracksPath, page(1, 25), fake.baseUrl() + "/me/tracks?cursor=2");
    fake.answerJson("GET", soundcloud::kOwnTracksPath, 500, "{}");
    logic->selectCategoryAtIndex(2);
    logic->reloadTrackList();
    ASSERT_TRUE(runUntil([&] { return !list.requestingTracks(); }));
    logic->loadingCellDidAppear();
    ASSERT_TRUE(runUntil([&] { return !screen.alerts.empty(); }));
    EXPECT_EQ(screen.alerts[0].title, "Failed to load tracks");
    EXPECT_EQ(list.list().records().size(), 25u);
    EXPECT_FALSE(list.list().canAccessSoundCloud);
    EXPECT_EQ(list.list().rowKind(25), RowKind::Loading);
    EXPECT_FALSE(list.requestingTracks());
}

// Only a phone held upright gets the short set of 10 items; a phone in landscape and a pad either
// way get 14. Neither set shows Refresh here, for different reasons: the full set puts the spinner
// in that slot while tracks are requested, and the short set shows neither of the two.
TEST(AudioLibraryToolBar, TheSetAndItsSlotsPerDeviceClassAndOrientation) {
    using O = InterfaceOrientation;
    struct Case {
        DeviceClass device;
        O orientation;
        std::size_t count;
    };
    for (const auto& c : std::vector<Case>{{DeviceClass::Phone, O::Portrait, 10},
                                           {DeviceClass::Phone, O::PortraitUpsideDown, 10},
                                           {DeviceClass::Phone, O::LandscapeLeft, 14},
                                           {DeviceClass::Phone, O::LandscapeRight, 14},
                                           {DeviceClass::Pad, O::Portrait, 14},
                                           {DeviceClass::Pad, O::LandscapeLeft, 14}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.device)) + "/" + std::to_string(static_cast<int>(c.orientation)));
        ToolBarInputs in;
        in.device = c.device;
        in.orientation = c.orientation;
        // In category 3 the favourite item is the one that removes; category 2 offers
        // FavoriteAddition, as the next test shows.
        in.category = 3;
        in.internet = in.service = in.selected = true;
        in.requestingTracks = true;
        const ToolBarState s = toolBarState(in);
        EXPECT_EQ(s.items.size(), c.count);
        const bool full = c.count == 14;
        EXPECT_EQ(s.contains(ToolBarItem::Waveform), full);
        // Full set: the favourite item in the action slot, the spinner in the refresh slot.
        EXPECT_EQ(s.contains(ToolBarItem::FavoriteDeletion), full);
        EXPECT_EQ(s.contains(ToolBarItem::Action), !full);
        EXPECT_EQ(s.contains(ToolBarItem::Indicator), full);
        EXPECT_FALSE(s.contains(ToolBarItem::Refresh));
        EXPECT_TRUE(s.contains(ToolBarItem::Download));
    }
}

TEST(AudioLibraryToolBar, Enabling) {
    struct Case {
        const char* name;
        ToolBarInputs in;
        ToolBarItem item;
        bool enabled;
    };
    ToolBarInputs rec;  // category 0, signed in, online, a selection of 10 s, the full set
    rec.orientation = InterfaceOrientation::LandscapeLeft;
    rec.internet = rec.service = rec.selected = rec.selectionPlayable = true;
    rec.activeTrackDuration = 10000;
    // Takes the inputs by value, changes the copy and returns it, so rec stays as it is and each
    // case differs from it only in the fields its lambda sets.
    auto with = [](ToolBarInputs in, auto f) { f(in); return in; };
    const std::vector<Case> cases = {
        {"upload: recorded, signed in, online, duration", rec, ToolBarItem::Upload, true},
        {"upload: downloaded category", with(rec, [](auto& i) { i.category = 1; }), ToolBarItem::Upload, false},
        {"upload: signed out", with(rec, [](auto& i) { i.service = false; }), ToolBarItem::Upload, false},
        {"upload: duration 0", with(rec, [](auto& i) { i.activeTrackDuration = 0; }), ToolBarItem::Upload, false},
        {"no selection: waveform", with(rec, [](auto& i) { i.selected = false; }), ToolBarItem::Waveform, false},
        {"no selection: action", with(rec, [](auto& i) { i.selected = false; }), ToolBarItem::Action, false},
        {"no selection: trash", with(rec, [](auto& i) { i.selected = false; }), ToolBarItem::Trash, false},
        {"no selection: info", with(rec, [](auto& i) { i.selected = false; }), ToolBarItem::Info, false},
        {"selection: trash", rec, ToolBarItem::Trash, true},
        {"trash in global", with(rec, [](auto& i) { i.category = 4; }), ToolBarItem::Trash, false},
        {"play in global offline", with(rec, [](auto& i) { i.category = 4; i.internet = false; }), ToolBarItem::Play, false},
        {"play in global online, signed out", with(rec, [](auto& i) { i.category = 4; i.service = false; }),
         ToolBarItem::Play, true},
        {"download needs sign-in in global",
         with(rec, [](auto& i) { i.category = 4; i.service = false; i.selectionDownloadable = true; }),
         ToolBarItem::Download, false},
        {"favourite of a private track (full set)",
         with(rec, [](auto& i) { i.category = 2; i.orientation = InterfaceOrientation::LandscapeLeft; }),
         ToolBarItem::FavoriteAddition, false},
        {"favourite of a public track (full set)",
         with(rec, [](auto& i) { i.category = 2; i.selectionPublic = true; i.orientation = InterfaceOrientation::LandscapeLeft; }),
         ToolBarItem::FavoriteAddition, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolBarState s = toolBarState(c.in);
        // An item missing from the bar must not pass as a disabled one, so its presence is
        // required before its state is looked at.
        ASSERT_TRUE(s.contains(c.item));
        EXPECT_EQ(s.isEnabled(c.item), c.enabled);
    }
    EXPECT_EQ(toolBarState(with(rec, [](auto& i) { i.selected = false; })).infoTintGrey, 0.2);
    EXPECT_LT(toolBarState(rec).infoTintGrey, 0);
}

TEST_F(LogicTest, RotatingAPhoneToPortraitKeepsThePauseItemInThePlaySlot) {
    make(DeviceClass::Phone, InterfaceOrientation::LandscapeLeft);
    logic->stateDidChangeInAudioLibraryPlayer(*player);  // stopped: the play item
    EXPECT_TRUE(logic->toolBarState().contains(ToolBarItem::Play));
    // A service track starts (its fetch runs): the play slot takes the pause item.
    logic->selectCategoryAtIndex(4);
    list.list().clearAllTracks();
    list.list().addServiceTracks(nlohmann::json::parse(page(5, 1)), false);
    fake.answerStream("/s5", std::string(100, 'x'));
    auto& rec = *list.list().mutableRecord(0);
    // The address written by page() does not lead to the fake, so the record is changed in place
    // to point at the scripted stream.
    rec["stream_url"] = fake.baseUrl() + "/s5";
    logic->playButtonDidTap();
    ASSERT_EQ(logic->toolBarState().items.size(), 14u);
    ASSERT_TRUE(logic->toolBarState().contains(ToolBarItem::Pause));
    // The bar is rebuilt with another number of items, so the play slot has to be filled from the
    // current playing state. Falling back to the default would show Play while a track is being
    // fetched.
    logic->setInterfaceOrientation(InterfaceOrientation::Portrait);
    EXPECT_EQ(logic->toolBarState().items.size(), 10u);
    EXPECT_TRUE(logic->toolBarState().contains(ToolBarItem::Pause));
    EXPECT_FALSE(logic->toolBarState().contains(ToolBarItem::Play));
    // The scripted bytes are not audio. Cancelling ends the fetch before its result could reach
    // the player.
    manager->cancelAllRequests();
}

TEST(AudioLibraryPan, Thresholds) {
    struct Case {
        const char* name;
        PanInputs in;
        bool shows;
    };
    const double W = 400, P = 240;  // 30 % of the list: 120 pt
    // The inputs are: panel open at the start, list width, panel width, distance and speed. A
    // speed of 1000 decides alone, so 5 pt are enough. Below that the distance must exceed 30 % of
    // the list: 120 stays, 121 switches. An open panel follows the same rules to the left,
    // measured from its open position.
    const std::vector<Case> cases = {
        {"flick of 1000 pt/s opens whatever the distance", {false, W, P, 5, 1000}, true},
        {"999 pt/s and a short drag stays covered", {false, W, P, 5, 999}, false},
        {"slow drag to 30 % stays covered", {false, W, P, 120, 0}, false},
        {"slow drag past 30 % opens", {false, W, P, 121, 0}, true},
        {"flick left of 1000 pt/s closes", {true, W, P, -5, -1000}, false},
        {"slow drag back to 30 % stays open", {true, W, P, -120, 0}, true},
        {"slow drag back past 30 % closes", {true, W, P, -121, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(panEndShowsPanel(c.in), c.shows);
    }
    // The list follows the finger from where it rests: 0 + 100 = 100 when covered, 240 - 40 = 200
    // when open. A drag to 250 would pass the panel's width of 240, so there is no new position.
    EXPECT_EQ(panFollowX({false, W, P, 100, 0}), 100.0);
    EXPECT_EQ(panFollowX({false, W, P, 250, 0}), std::nullopt);
    EXPECT_EQ(panFollowX({true, W, P, -40, 0}), 200.0);
    // A pad in landscape: no category button and no pan; the list is 75 % wide beside the panel.
    const ScreenLayout side = screenLayout(DeviceClass::Pad, InterfaceOrientation::LandscapeRight, 1024, 768, false);
    EXPECT_FALSE(side.categoryButtonShown);
    // The list takes 75 % of 1024, which is 768, and starts where the panel ends, at 1024 - 768 =
    // 256.
    EXPECT_EQ(side.listX, 256);
    EXPECT_EQ(side.listWidth, 768);
    for (auto o : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeLeft})
        EXPECT_TRUE(screenLayout(DeviceClass::Phone, o, 320, 480, true).categoryButtonShown);
    EXPECT_TRUE(screenLayout(DeviceClass::Pad, InterfaceOrientation::Portrait, 768, 1024, true).categoryButtonShown);
}

TEST(AudioLibraryPlaybackDisplay, TimeTextAndOverlay) {
    struct Case {
        std::int64_t position, duration;
        bool touching;
        double fraction;
        const char* text;
        std::optional<double> overlay;
    };
    // Times are cut to whole seconds, not rounded: 59999 ms reads 0:59. Minutes run on past 60, so
    // 4503000 ms reads 75:03. While touching, the text follows the finger, 0.5 of 200000 ms being
    // 1:40, and the overlay gets no position. A duration of 0 gives none either, as there is
    // nothing to divide by.
    for (const auto& c : std::vector<Case>{
             {65400, 200000, false, 0, "1:05 / 3:20", 0.327},
             {65400, 200000, true, 0.5, "1:40 / 3:20", std::nullopt},
             {0, 0, false, 0, "0:00 / 0:00", std::nullopt},
             {1500, 0, false, 0, "0:01 / 0:00", std::nullopt},
             {4503000, 4503000, false, 0, "75:03 / 75:03", 1.0},
             {59999, 3599999, false, 0, "0:59 / 59:59", 59999.0 / 3599999.0},
         }) {
        SCOPED_TRACE(c.text);
        const PlaybackDisplay d = playbackDisplay(c.position, c.duration, c.touching, c.fraction);
        EXPECT_EQ(d.timeText, c.text);
        ASSERT_EQ(d.overlayPosition.has_value(), c.overlay.has_value());
        if (c.overlay) {
            EXPECT_DOUBLE_EQ(*d.overlayPosition, *c.overlay);
        }
    }
    EXPECT_EQ(seekPositionMs(200000, 0.25), 50000);
}

// The content is at least as wide as the view and at most 2000. A title that just fits does not
// scroll; one of 300 in a view of 180 moves by the 120 that stick out, in 4 s.
TEST(AudioLibraryTitle, WidthAndScroll) {
    EXPECT_EQ(titleContentWidth(120, 180), 180);
    EXPECT_EQ(titleContentWidth(5000, 180), 2000);
    EXPECT_EQ(titleScroll(180, 180), std::nullopt);
    const auto s = titleScroll(300, 180);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->seconds, 4.0);
    EXPECT_EQ(s->endX, 120);
    EXPECT_EQ(titleViewWidth(DeviceClass::Pad, InterfaceOrientation::LandscapeLeft), 600);
    EXPECT_EQ(titleViewWidth(DeviceClass::Phone, InterfaceOrientation::Portrait), 180);
}

// Setting a title allows one scroll, and the next call to scrollTitleOnNavigationBar uses that up
// whether or not the title was wide enough to move.
TEST_F(LogicTest, ATitleScrollsOncePerNewTitle) {
    logic->setNavigationBarTitle("a long title");
    EXPECT_TRUE(logic->scrollTitleOnNavigationBar(300, 180));
    EXPECT_FALSE(logic->scrollTitleOnNavigationBar(300, 180));
    logic->setNavigationBarTitle("short");
    EXPECT_FALSE(logic->scrollTitleOnNavigationBar(100, 180));
    EXPECT_FALSE(logic->scrollTitleOnNavigationBar(300, 180));  // cleared though it did not scroll
}

TEST_F(LogicTest, WithNothingPlayingTheStripReadsZeroAndItsOverlayStays) {
    // Emptied first, so that a value found afterwards could only have been written by
    // updateWaveformInfo.
    screen.position.reset();
    logic->updateWaveformInfo();
    EXPECT_EQ(screen.timeText, "0:00 / 0:00");
    EXPECT_FALSE(screen.position.has_value());  // duration 0 never moves the overlay
}

}  // namespace
}  // namespace nw::audiolib
