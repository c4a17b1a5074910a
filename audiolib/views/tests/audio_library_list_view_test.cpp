// The track list widget on the offscreen platform: taps on the loading row,
// the artwork fetch against the loopback server (only http(s), at most
// 4 MiB), and its screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <nlohmann/json.hpp>

#include "app/shell/testing/WidgetTestApp.h"
#include "audiolib/views/AudioLibraryListView.h"
#include "audiolib/views/tests/support/TestPictures.h"
#include "audiolib/ImageFetch.h"
#include "model/AppUtility.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/fakes/LoopbackHttpServer.h"

namespace nw::audiolib {
namespace {

using nlohmann::json;
using testsupport::pngBytes;

// Counts each notice separately, so a test can tell a change of selection from a request for the
// next page. A test may change category at any time, because the list asks for it through
// selectedCategoryIndex().
struct Delegate : AudioLibraryListViewDelegate {
    std::int64_t category = 4;
    int selectionChanges = 0, loadingAppeared = 0, hdArrived = 0;
    std::int64_t selectedCategoryIndex() override { return category; }
    void trackSelectionDidChangeInAudioLibraryListView(AudioLibraryListView&) override { ++selectionChanges; }
    void loadingCellDidAppearInAudioLibraryListView(AudioLibraryListView&) override { ++loadingAppeared; }
    void highDefArtworkDidDownloadInAudioLibraryListView(AudioLibraryListView&) override { ++hdArrived; }
};

fakes::ScriptedAnswer imageAnswer(std::string body) {
    fakes::ScriptedAnswer a;
    a.body = std::move(body);
    a.contentType = "image/png";
    return a;
}

// The test server speaks plain http on the loopback address, which the client has to be told to
// allow. The timeout keeps a stalled request from hanging the test.
net::HttpClientOptions loopback() {
    net::HttpClientOptions o;
    o.allowLoopbackHttp = true;
    o.timeoutSeconds = 10;
    return o;
}

// Ids are the row number plus 100, so a row index mistaken for an id, or the other way round,
// cannot pass unnoticed.
json tracks(int count) {
    json page = json::array();
    for (int i = 0; i < count; ++i)
        page.push_back({{"id", 100 + i},
                        {"title", "Track " + std::to_string(i + 1)},
                        {"duration", 61000 * (i + 1)},
                        {"created_at", "2013/03/23 14:58:27 +0000"},
                        {"playback_count", 10 * i},
                        {"favoritings_count", i},
                        {"user", {{"username", "uploader" + std::to_string(i)}}}});
    return page;
}

class ListView : public app::testing::WidgetTest {
protected:
    // Puts the process-wide device class back to Tablet before the base class cleans up, so no
    // test depends on which one ran before it.
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
};

TEST_F(ListView, ATapOnTheLoadingRowKeepsTheSelectionAndTellsNobody) {
    Delegate d;
    AudioLibraryListView view;
    view.setDelegate(&d);
    view.resize(1024, 768);
    view.setCanAccessSoundCloud(true);
    view.clearAllTracks();
    // The true says that more tracks are to come, which adds the loading row: 3 + 1 = 4 rows, with
    // the loading row at index 3.
    view.addSoundCloudTracks(tracks(3), true);
    ASSERT_EQ(view.rowCount(), 4);

    QTest::mouseClick(&view, Qt::LeftButton, {}, view.rowRect(1).center());
    EXPECT_EQ(d.selectionChanges, 1);
    EXPECT_EQ(view.selectedTrackID(), 101);
    EXPECT_EQ(view.tableSelectedRow(), 1);

    // Row 3 is the loading row. The tap must change neither the delegate's count, nor the selected
    // id, nor the highlighted row, so all three are compared with their values after the first
    // tap.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.rowRect(3).center());
    EXPECT_EQ(d.selectionChanges, 1) << "the loading row tells the delegate nothing";
    EXPECT_EQ(view.selectedTrackID(), 101);
    EXPECT_EQ(view.tableSelectedRow(), 1) << "the previous track row stays highlighted";

    // Showing the list announces the selection again and, with the loading
    // row in view, asks for the next page.
    view.showTrackList();
    EXPECT_EQ(d.selectionChanges, 2);
    EXPECT_EQ(d.loadingAppeared, 1);
    // An id that no track has gives -1, not a row.
    EXPECT_EQ(view.rowIndexOfTrackOfID(-1), -1);
}

TEST_F(ListView, RowHeightsGrowForALongTitle) {
    Delegate d;
    AudioLibraryListView view;
    view.setDelegate(&d);
    // Narrow enough for a title of 200 wide letters to wrap, while "short" stays on one line.
    view.resize(400, 600);
    view.clearAllTracks();
    view.addSoundCloudTracks(json::array({{{"id", 1}, {"title", "short"}},
                                          {{"id", 2}, {"title", std::string(200, 'W')}}}),
                             true);
    // Row 2 is the loading row. The long title adds the same 24 to both kinds of row: 80 becomes
    // 104 in category 4, and 54 becomes 78 in category 0.
    struct Case {
        std::int64_t category, row, height;
    } cases[] = {{4, 0, 80}, {4, 1, 104}, {4, 2, 40}, {0, 0, 54}, {0, 1, 78}};
    for (const auto& c : cases) {
        // Nothing is reloaded after the change, so rowHeight() has to take the category into
        // account when it is called and not keep an old height.
        d.category = c.category;
        EXPECT_EQ(view.rowHeight(c.row), c.height) << c.category << "/" << c.row;
    }
}

// Rows of two heights (long titles wrap) scrolled part of the way: a tap
// anywhere in a row selects that row, and the row is drawn where it is.
TEST_F(ListView, ATapSelectsTheRowUnderItAndThatRowIsDrawnHighlighted) {
    Delegate d;
    AudioLibraryListView view;
    view.setDelegate(&d);
    view.resize(400, 600);
    view.setCanAccessSoundCloud(true);
    view.clearAllTracks();
    json page = tracks(12);
    // Tall rows are mixed in near the top, so a row's position is the sum of the heights above it
    // and cannot be found by dividing by one fixed height.
    for (int i : {1, 2, 5}) page[static_cast<std::size_t>(i)]["title"] = std::string(200, 'W');
    view.addSoundCloudTracks(page, false);
    // If the long titles did not wrap, all rows would be equally high and the test would prove
    // nothing about mixed heights.
    ASSERT_NE(view.rowHeight(0), view.rowHeight(1));
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(QPointF(100, 300), view.mapToGlobal(QPointF(100, 300)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &wheel);
    }
    // The table lies between two strips of 40 at the top and bottom, so it covers y = 40 to 559.
    // Only points inside it count as taps on a row.
    const QRect table(0, 40, 400, 600 - 2 * 40);
    ASSERT_LT(view.rowRect(0).top(), table.top()) << "scrolled";
    const QRgb blue = QColor::fromRgbF(0, 0.43f, 0.96f).rgb();
    int tried = 0;
    for (std::int64_t row = 0; row < view.rowCount(); ++row) {
        const QRect r = view.rowRect(row);
        // The first and last pixel lines are where an offset error shows first: one pixel too far
        // and the neighbouring row is selected instead.
        for (int y : {r.top(), r.center().y(), r.bottom()}) {
            // Rows scrolled out of the table, and the hidden parts of rows cut by its edge, cannot
            // be tapped and are passed over.
            if (!table.contains(QPoint(10, y))) continue;
            ++tried;
            QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, y));
            ASSERT_EQ(view.tableSelectedRow(), row) << "y " << y;
            // Drawn highlighted from its top to its separator line, and only there.
            const QImage shot = view.grab().toImage();
            // QRect::bottom() is the last line inside the rectangle, here the separator, so the
            // highlight is looked for one line above it.
            for (int inside : {r.top(), r.bottom() - 1}) {
                if (table.contains(QPoint(1, inside))) {
                    EXPECT_EQ(shot.pixel(1, inside), blue) << "row " << row << " at y " << inside;
                }
            }
            // Two lines beyond either edge lie in the neighbouring rows and clear of the
            // separators, so blue there would mean that the highlight is drawn at the wrong place
            // or height.
            for (int outside : {r.top() - 2, r.bottom() + 2}) {
                if (table.contains(QPoint(1, outside))) {
                    EXPECT_NE(shot.pixel(1, outside), blue) << "row " << row << " at y " << outside;
                }
            }
        }
    }
    // Points outside the table are skipped without a word, so this makes sure that at least 13
    // were really tested.
    EXPECT_GT(tried, 12);
}

TEST(ImageFetch, OnlyHttpAddressesAndAtMostFourMebibytes) {
    fakes::LoopbackHttpServer server;
    const std::string small = pngBytes(Qt::red);
    // A real picture followed by zero bytes up to the limit itself. With the small and the 5 MiB
    // bodies it covers both sides of the limit, and this one must still be accepted whole.
    std::string exact = small + std::string(kMaxImageBytes - small.size(), '\0');
    std::string large = small + std::string(5u * 1024u * 1024u - small.size(), '\0');
    server.answer("GET", "/small.png", imageAnswer(small));
    server.answer("GET", "/exact.png", imageAnswer(exact));
    server.answer("GET", "/large.png", imageAnswer(large));
    // 5 MiB in pieces of 256 KiB makes 20 chunks. No length is announced, so the limit has to be
    // enforced on the bytes as they arrive.
    auto chunked = fakes::ScriptedAnswer::chunks(large, 256 * 1024);
    server.answer("GET", "/large-chunked.png", chunked);
    // The body is a valid picture on purpose: only the 404 status can be the reason for refusing
    // it.
    server.answer("GET", "/missing.png", fakes::ScriptedAnswer::text(404, small));
    net::HttpClient client(loopback());

    EXPECT_EQ(fetchImageBytes(client, server.url("/small.png")), small);
    // value_or("") turns a failed fetch into size 0, so the test reports a mismatch instead of
    // reading an empty optional.
    EXPECT_EQ(fetchImageBytes(client, server.url("/exact.png")).value_or("").size(), kMaxImageBytes);
    EXPECT_FALSE(fetchImageBytes(client, server.url("/large.png"))) << "5 MiB with a length";
    EXPECT_FALSE(fetchImageBytes(client, server.url("/large-chunked.png"))) << "5 MiB without a length";
    EXPECT_FALSE(fetchImageBytes(client, server.url("/missing.png")));
    // Taken after the real fetches, so any request caused by the addresses below would raise the
    // count.
    const std::size_t before = server.requestCount();
    const std::string port = std::to_string(server.port());
    // Most of these name the running server, and some a path it does answer, so a missing scheme
    // check could show up as a request. The address without a scheme and the empty string must be
    // refused as well.
    for (const std::string& url : std::vector<std::string>{"ftp://127.0.0.1:" + port + "/small.png", "file:///etc/passwd",
                                  "127.0.0.1:" + port + "/small.png", "gopher://127.0.0.1:" + port + "/", std::string()})
        EXPECT_FALSE(fetchImageBytes(client, url)) << url;
    EXPECT_EQ(server.requestCount(), before) << "no request for an address that is not http(s)";
    // The rule itself, before the client's own https-only check.
    for (const char* url : {"ftp://x/a.png", "file:///a.png", "data:image/png;base64,AAAA", "httpx://a", ""})
        EXPECT_FALSE(isImageFetchURL(url)) << url;
    // The scheme is compared without regard to case, so the upper-case address passes too.
    for (const char* url : {"http://a/b.png", "https://a/b.png", "HTTPS://A/B.PNG"}) EXPECT_TRUE(isImageFetchURL(url)) << url;
    EXPECT_TRUE(server.verify());
}

TEST_F(ListView, ArtworkComesFromTheLoopbackServerAndOversizeIsDropped) {
    fakes::LoopbackHttpServer server;
    server.answer("GET", "/art.png", imageAnswer(pngBytes(Qt::green)));
    server.answer("GET", "/avatar.png", imageAnswer(pngBytes(Qt::blue)));
    const std::string small = pngBytes(Qt::red);
    server.answer("GET", "/huge.png", imageAnswer(small + std::string(5u * 1024u * 1024u - small.size(), '\0')));
    // Made with an explicit size of 16, by which the large artwork is recognised further down.
    server.answer("GET", "/art-t300x300.jpg", imageAnswer(pngBytes(Qt::yellow, 16)));
    // The ordinary picture of the fifth track fails, so that row keeps its placeholder until the
    // large artwork is asked for; the large one must not depend on the small one having loaded.
    server.answer("GET", "/art-large.jpg", fakes::ScriptedAnswer::text(404, "gone"));
    Delegate d;
    AudioLibraryListView view(loopback());
    view.setDelegate(&d);
    view.resize(1024, 768);
    view.setCanAccessSoundCloud(true);
    view.clearAllTracks();
    const std::string port = std::to_string(server.port());
    view.addSoundCloudTracks(
        json::array({{{"id", 1}, {"artwork_url", server.url("/art.png")}},
                     {{"id", 2}, {"artwork_url", ""}, {"user", {{"avatar_url", server.url("/avatar.png")}}}},
                     {{"id", 3}, {"artwork_url", server.url("/huge.png")}},
                     {{"id", 4}, {"artwork_url", "ftp://127.0.0.1:" + port + "/art.png"}},
                     {{"id", 5}, {"artwork_url", server.url("/art-large.jpg")}}}),
        false);
    // Fetched pictures reach the view through the main queue, which has to be run here for them to
    // arrive. The wait ends when every row has some artwork, a placeholder included, or fails
    // after 10 s.
    ASSERT_TRUE(dispatch::runMainQueueUntil(
        [&] {
            for (int r = 0; r < 5; ++r)
                if (view.rowArtwork(r).isNull()) return false;
            return true;
        },
        10));
    EXPECT_EQ(view.rowArtwork(0).pixel(0, 0), QColor(Qt::green).rgb());
    // A placeholder is also a non-null picture, so the wait above cannot tell the two apart and
    // each row is asked explicitly.
    EXPECT_FALSE(view.rowArtworkIsPlaceholder(0));
    EXPECT_TRUE(view.rowArtworkIsPlaceholder(1)) << "no artwork address: the avatar only";
    EXPECT_EQ(view.rowAvatar(1).pixel(0, 0), QColor(Qt::blue).rgb());
    EXPECT_TRUE(view.rowArtworkIsPlaceholder(2)) << "a 5 MiB picture is dropped";
    EXPECT_TRUE(view.rowArtworkIsPlaceholder(3)) << "ftp is not fetched";

    // The selected track's large artwork: "large" becomes "t300x300".
    view.updateSelectedRowIndex(4);
    // Works on the selected row, so the selection has to be made first. The delegate's count is
    // what the wait below looks at.
    view.downloadHighDefArtworkOfSelectedTrack();
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return d.hdArrived == 1; }, 10));
    EXPECT_EQ(view.rowLargeArtwork(4).width(), 16);

    std::vector<std::string> paths;
    // The fetches may reach the server in any order, so the paths are sorted before they are
    // compared.
    for (const auto& r : server.requests()) paths.push_back(r.path);
    std::sort(paths.begin(), paths.end());
    // The full list shows more than the pictures do: "/art.png" appears once, so the ftp row
    // caused no request, and "/huge.png" was requested and dropped only because of its size.
    EXPECT_EQ(paths, (std::vector<std::string>{"/art-large.jpg", "/art-t300x300.jpg", "/art.png", "/avatar.png", "/huge.png"}));
    server.verify();
}

}  // namespace
}  // namespace nw::audiolib
