// The library screen on real widgets against the service fake: what each
// category sends or shows when signed out or offline, the public list's
// query, paging one page at a time, the alerts of failed requests, and the
// presentation over its host with the credentials never drawn or logged.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QWheelEvent>
#include <chrono>
#include <thread>

#include "audiolib/views/AudioLibraryIndicatorView.h"
#include "audiolib/views/AudioLibraryImageView.h"
#include "audiolib/views/tests/support/LibraryScreenFixture.h"
#include "audiolib/views/tests/support/TestPictures.h"
#include "platform/net/HttpClient.h"

namespace nw::audiolib {
namespace {

using testsupport::LibraryScreenTest;

class AudioLibraryScreen : public LibraryScreenTest {};

// Gathers what the message handler below receives. A lambda passed to qInstallMessageHandler must
// be a plain function pointer and so cannot capture a local list; the function's static stands in
// for one. It outlives the test that fills it, so a user clears it first.
std::vector<std::string>& capturedMessages() {
    static std::vector<std::string> messages;
    return messages;
}

// Builds a JSON array of `count` tracks with consecutive ids and matching titles: tracksJson(26,
// 3) holds "Track 26" to "Track 28", and a count of 0 gives "[]".
std::string tracksJson(int first, int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        const int id = first + i;
        // The comma goes before each track but the first, so none trails. The std::string is
        // needed because two plain literals cannot be joined with +.
        out += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(id) + R"(,"title":"Track )" +
               std::to_string(id) + R"(","duration":61000,"streamable":1,"downloadable":1,"sharing":"public",)" +
               R"("stream_url":"https://example.invalid/s","download_url":"https://example.invalid/d",)" +
               R"("original_format":"mp3","user":{"username":"u"}})";
    }
    return out + "]";
}

TEST_F(AudioLibraryScreen, ThePresentedScreenCoversItsHostAndDismissHidesIt) {
    auto& s = present(model::DeviceClass::Tablet);
    EXPECT_TRUE(s.isPresented());
    EXPECT_FALSE(s.isHidden());
    EXPECT_EQ(s.parentWidget(), host.get());
    EXPECT_EQ(s.geometry(), host->rect());
    // Compares addresses: the screen must work on the fixture's own file manager, not on a second
    // one.
    EXPECT_EQ(&s.audioFileManager(), files.get());
    // Done stops, cancels and dismisses.
    QTest::mouseClick(s.navigationBar(), Qt::LeftButton, {}, s.navigationBar()->doneButtonRect().center());
    EXPECT_FALSE(s.isPresented());
    EXPECT_TRUE(s.isHidden());
    // The same object is presented again, so dismissing may hide the screen but must leave it
    // usable.
    s.present(host.get());
    EXPECT_TRUE(s.isPresented());
    // The escape gesture is refused while the busy overlay is up, else it is Done.
    s.indicatorView()->showViewAnimated(false);
    EXPECT_FALSE(s.accessibilityPerformEscape());
    EXPECT_TRUE(s.isPresented());
    s.indicatorView()->dismissViewAnimated(false);
    EXPECT_TRUE(s.accessibilityPerformEscape());
    EXPECT_FALSE(s.isPresented());
    // On the desktop the gesture is the Escape key.
    s.present(host.get());
    QTest::keyClick(&s, Qt::Key_Escape);
    EXPECT_FALSE(s.isPresented());
}

TEST_F(AudioLibraryScreen, TheCredentialsAreNeitherDrawnNorLogged) {
    capturedMessages().clear();
    // The handler is global to the process, so the previous one is kept and put back once both
    // screens are gone.
    const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { capturedMessages().push_back(text.toStdString()); });
    // The same screen with two sets of credentials draws the same pixels.
    QImage shots[2];
    // The two sets differ in length as well as in letters, so even a masked credential drawn with
    // one mark per character would change the pixels.
    const std::string secrets[2][2] = {{"ID-AAAA", "SECRET-AAAA"}, {"ID-BBBBBBBBBBBB", "SECRET-BBBBBBBBBBBBBBBB"}};
    for (int i = 0; i < 2; ++i) {
        host = std::make_unique<QWidget>();
        host->resize(1024, 768);
        auto env = environment();
        screen = std::make_unique<AudioLibraryViewController>(
                std::map<std::string, std::string>{{"clientID", secrets[i][0]}, {"clientSecret", secrets[i][1]},
                                                   {"redirectURL", "noteweave://soundcloud"}},
                env);
        screen->setSoundCloudAppID(secrets[i][0]);
        screen->present(host.get());
        // The free space is the disk's, which other work changes meanwhile.
        screen->categoryView()->setDiskSpaceReader([] { return categorypanel::DiskSpace{100e9f, 40e9f}; });
        // Makes the panel take the fixed figures before the grab; real ones could differ between
        // the two passes and fail the comparison for no fault of the credentials.
        screen->categoryView()->updateDiskCapacityInfo();
        // Shows that the secret did reach the screen; without it, finding no trace of it in the
        // picture or the messages would prove little.
        EXPECT_EQ(screen->soundCloudClientInfo().at("clientSecret"), secrets[i][1]);  // handed to the client
        shots[i] = screen->grab().toImage();
        // The presented screen is a child widget of the host. It goes first, since replacing the
        // host at the top of the next pass would otherwise delete the child that `screen` still
        // owns.
        screen.reset();
    }
    qInstallMessageHandler(previous);
    // Two null images compare equal, so a failed grab has to be ruled out before the pictures are
    // compared.
    EXPECT_FALSE(shots[0].isNull());
    EXPECT_EQ(shots[0], shots[1]);
    for (const auto& pair : secrets)
        for (const std::string& credential : pair)
            for (const auto& message : capturedMessages())
                EXPECT_EQ(message.find(credential), std::string::npos) << message;
    EXPECT_TRUE(listRequests().empty());
}

TEST_F(AudioLibraryScreen, ATurnLaysThePanelOutOnceForItsNewShape) {
    auto& s = present(model::DeviceClass::Phone, true);
    AudioLibraryCategoryView* panel = s.categoryView();
    int reads = 0;
    panel->setDiskSpaceReader([&reads] {
        ++reads;
        return categorypanel::DiskSpace{100e9f, 40e9f};
    });
    // Swapping the sides is the turn: the landscape host becomes a portrait one, and the screen
    // has to follow its host's size.
    host->resize(host->height(), host->width());
    ASSERT_FALSE(s.isLandscape());
    EXPECT_EQ(reads, 1) << "the free space is read once a layout";
    // The expected places come from the layout function at the panel's size after the turn, so
    // rectangles left over from the landscape shape would not match.
    const auto portrait = categorypanel::layout(panel->width(), panel->height(), false, false,
                                                !model::isShortPhoneScreen());
    EXPECT_EQ(panel->buttonRect(0), portrait.buttons[0]);
    EXPECT_EQ(panel->signInRect(), portrait.signIn);
}

TEST_F(AudioLibraryScreen, EachServiceCategoryEitherShowsTheErrorRowOrAsksForItsFirstPage) {
    fake.answerTrackPage("/me/tracks", tracksJson(1, 1), std::nullopt);
    fake.answerTrackPage("/me/likes/tracks", tracksJson(1, 1), std::nullopt);
    fake.answerTrackPage("/tracks", tracksJson(1, 1), std::nullopt);
    struct Case {
        int category;
        bool signedIn, online;
        const char* path;  // nullptr: the error row and nothing sent
    };
    // Categories 2 and 3 need both a sign-in and a connection, while 4 needs only the connection:
    // signed out and online it still asks for "/tracks", signed in but offline it shows the error
    // row.
    const Case cases[] = {
            {2, false, true, nullptr},       {3, false, true, nullptr},        {4, true, false, nullptr},
            {2, true, false, nullptr},       {4, false, true, "/tracks"},      {2, true, true, "/me/tracks"},
            {3, true, true, "/me/likes/tracks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + (c.signedIn ? " signed in" : " signed out") +
                     (c.online ? " online" : " offline"));
        // The token file left by an earlier case would keep this one signed in. Removing a file
        // that is not there is no error, so the first case passes through here too.
        std::filesystem::remove(home.tmp() / soundcloud::kTokenFileName);
        if (c.signedIn) signIn();
        reachability->reachable = c.online;
        // The fake's record of requests grows over all the cases, so each one counts from here
        // instead of from zero.
        const std::size_t before = listRequests().size();
        auto& s = present(model::DeviceClass::Tablet);
        tapCategory(c.category);  // through the panel's button
        ASSERT_EQ(s.selectedCategoryIndexValue(), c.category);
        const auto& list = s.listView()->trackList();
        if (!c.path) {
            ASSERT_EQ(s.listView()->rowCount(), 1);
            EXPECT_EQ(list.rowKind(0), RowKind::Error);
            EXPECT_TRUE(s.toolBar()->contains(AudioLibraryToolBar::Item::Refresh));
            // Gives a request sent by mistake time to reach the fake; counting at once could pass
            // before it got there.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            dispatch::drainMainQueue();
            EXPECT_EQ(listRequests().size(), before);
        } else {
            ASSERT_TRUE(waitFor([&] { return list.records().size() == 1; }));
            const auto got = listRequests();
            ASSERT_EQ(got.size(), before + 1);
            EXPECT_EQ(got.back().path, c.path);
            // The whole query is compared, so a parameter too many fails as surely as one missing.
            EXPECT_EQ(net::parseQuery(got.back().query),
                      (net::QueryItems{{"limit", "25"}, {"order", "created_at"}, {"linked_partitioning", "true"}}));
        }
        screen.reset();
    }
}

TEST_F(AudioLibraryScreen, ThePublicListAddsOnlyWhatIsSet) {
    struct Case {
        std::string appID, search;
        net::QueryItems extra;
    };
    const Case cases[] = {{"", "", {}}, {"77", "", {{"created_with_app_id", "77"}}},
                          {"", "rain", {{"q", "rain"}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appID + "|" + c.search);
        fake.answerTrackPage("/tracks", tracksJson(1, 1), std::nullopt);
        const std::size_t before = listRequests().size();
        auto& s = present(model::DeviceClass::Tablet, true, 0, c.appID);
        // The search text is in place before the list is asked for, since the query has to carry
        // it.
        s.listView()->setSearchFieldText(c.search);
        s.selectCategoryAtIndex(4);
        s.logic().refreshButtonDidTap();
        ASSERT_TRUE(waitFor([&] { return listRequests().size() == before + 1; }));
        net::QueryItems want{{"limit", "25"}, {"order", "created_at"}, {"linked_partitioning", "true"}};
        // The extras follow the three fixed parameters, and order counts in the comparison: for
        // "rain" the query must read limit, order, linked_partitioning, then q.
        want.insert(want.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(net::parseQuery(listRequests().back().query), want);
        screen.reset();
    }
}

TEST_F(AudioLibraryScreen, ANextPageGoesOutOnlyAfterThePreviousOneArrived) {
    signIn();
    // The link leads to the same path as the first page, but its query has no limit or order,
    // which is how the second request is told from a repeat of the first.
    const std::string next = fake.baseUrl() + "/me/tracks?page=2&cursor=x";
    fake.answerTrackPage("/me/tracks", tracksJson(1, 25), next);
    fake.answerTrackPage("/me/tracks", tracksJson(26, 3), std::nullopt);
    auto& s = present(model::DeviceClass::Tablet, true, 2);
    ASSERT_TRUE(waitFor([&] { return listRequests().size() == 1; }));
    // The loading row shown and scrolled to while the first page is on its
    // way asks for nothing more.
    const auto scroll = [&] {
        // An angle delta of -120 is one wheel notch downwards.
        QWheelEvent wheel(QPointF(100, 200), s.listView()->mapToGlobal(QPointF(100, 200)), {}, {0, -120},
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s.listView(), &wheel);
    };
    // Sleeping blocks this thread without running its event loop, unlike a wait that handles
    // events.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    scroll();
    EXPECT_EQ(listRequests().size(), 1u);
    ASSERT_TRUE(waitFor([&] { return s.listView()->trackList().records().size() == 25; }));
    EXPECT_EQ(listRequests().size(), 1u);  // the loading row is out of view below the 25
    // Once it arrived, scrolling down to the loading row asks for next_href, verbatim.
    for (int i = 0; i < 400 && listRequests().size() < 2; ++i) scroll();
    ASSERT_TRUE(waitFor([&] { return s.listView()->trackList().records().size() == 28; }));
    const auto got = listRequests();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].query, "page=2&cursor=x");
    EXPECT_EQ(s.listView()->rowCount(), 28);  // no loading row after the last page
}

TEST_F(AudioLibraryScreen, TheLargeArtworkArrivingKeepsWhatTheUserTypedIntoTheForm) {
    signIn();
    std::string track = tracksJson(1, 1);
    // The new key goes in just before "user" and brings its own trailing comma, which keeps the
    // JSON valid. It names only the "-large" picture; the form's larger one is served under the
    // "-t300x300" name.
    track.insert(track.find(R"("user")"), R"("artwork_url":")" + fake.baseUrl() + R"(/art/1-large.jpg",)");
    fake.answerTrackPage("/me/tracks", track, std::nullopt);
    fake.answerArtwork("/art/1-large.jpg", testsupport::pngBytes(Qt::red));
    // The large one comes late, while the form is open.
    fake.answerArtwork("/art/1-t300x300.jpg", testsupport::pngBytes(Qt::green, 32), 1.5);
    auto& s = present(model::DeviceClass::Tablet, true, 2);
    ASSERT_TRUE(waitFor([&] { return s.listView()->trackList().records().size() == 1; }));
    tapToolBarItem(AudioLibraryToolBar::Item::Info);
    AudioLibraryTrackInfoViewController* form = s.trackInfoViewController();
    ASSERT_TRUE(s.isTrackInfoViewVisible());
    ASSERT_EQ(form->type(), kTrackInfoTypeEdit);
    // The test means something only if the picture is still to come at this point; one already
    // there could not disturb the typing.
    ASSERT_TRUE(form->viewController()->artworkView()->image().isNull()) << "arrived before the typing";
    QLineEdit* title = form->viewController()->textField(trackinfo::kTitle);
    ASSERT_EQ(title->text().toStdString(), "Track 1");
    title->setFocus();
    QTest::keyClicks(title, " live");
    ASSERT_TRUE(waitFor([&] { return !form->viewController()->artworkView()->image().isNull(); }));
    EXPECT_EQ(form->viewController()->artworkView()->image().width(), 32);
    EXPECT_EQ(title->text().toStdString(), "Track 1 live");
    // QLineEdit::setText clears the undo history, so this catches a refill even when it puts back
    // the very same text.
    EXPECT_TRUE(title->isUndoAvailable()) << "the field was filled again";
    EXPECT_EQ(form->editedInfo().at("title"), plist::Value("Track 1 live"));
}

TEST_F(AudioLibraryScreen, AFailedPageShowsItsAlertAndKeepsTheLoadingRow) {
    signIn();
    struct Case {
        int status;
        std::string title, message;
    };
    // Only the 401 has a message telling the user what to do; the 500 shows its title alone.
    const Case cases[] = {{401, "Not authenticated", "Please log into SoundCloud"}, {500, "Failed to load tracks", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        fake.answerJson("GET", "/me/tracks", c.status, "{}");
        auto& s = present(model::DeviceClass::Tablet, true, 2);
        ASSERT_TRUE(waitFor([&] { return s.activeAlert() != nullptr; }));
        EXPECT_EQ(s.activeAlert()->title(), c.title);
        EXPECT_EQ(s.activeAlert()->message(), c.message);
        // A failure has to end the request's busy state just as an arrived page does, or the list
        // would go on counting a page as under way.
        EXPECT_FALSE(s.listView()->requestingTracks());
        // Each case gets a new screen, so the alert waited for cannot be the one left by the case
        // before.
        screen.reset();
    }
}

}  // namespace
}  // namespace nw::audiolib
