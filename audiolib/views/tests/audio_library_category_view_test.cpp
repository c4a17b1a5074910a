// The category panel on the offscreen platform: taps always reach the
// delegate, the free space text and fill, the pulse after a move, and the
// panel's screenshots next to the track list's.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <nlohmann/json.hpp>

#include "app/shell/testing/WidgetTestApp.h"
#include "audiolib/views/AudioLibraryCategoryView.h"
#include "audiolib/views/AudioLibraryListView.h"
#include "audiolib/views/tests/support/TestPictures.h"
#include "model/AppUtility.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/fakes/LoopbackHttpServer.h"

namespace nw::audiolib {
namespace {

using categorypanel::DiskSpace;

struct Delegate : AudioLibraryCategoryViewDelegate {
    int changes = 0, signInTaps = 0;
    // -1 is no category, so a report of index 0 can be told from no report.
    int lastIndex = -1;
    void categoryDidChangeInAudioLibraryCategoryView(AudioLibraryCategoryView& v) override {
        ++changes;
        // Read from the panel inside the callback, which also checks that the panel stores the new
        // selection before it reports.
        lastIndex = v.selectedCategoryIndex();
    }
    void audioLibraryCategoryViewAuthenticationButtonDidTap(AudioLibraryCategoryView&) override { ++signInTaps; }
};

class CategoryView : public app::testing::WidgetTest {
protected:
    void TearDown() override {
        // The device class is global and the screenshot test leaves it on Phone, so it is put back
        // for the tests that follow.
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
};

TEST_F(CategoryView, EveryTapOnACategoryReachesTheDelegate) {
    Delegate d;
    AudioLibraryCategoryView panel([] { return false; });
    panel.setDelegate(&d);
    panel.resize(300, 768);
    panel.updateForOrientation(true);
    // Index 3 is selected first so that the click on button 3 below is a tap on the current
    // selection, which must still be reported.
    panel.setSelectedCategoryIndex(3);
    EXPECT_EQ(d.changes, 0) << "setting the index tells nobody";
    QTest::mouseClick(&panel, Qt::LeftButton, {}, panel.buttonRect(3).center());
    EXPECT_EQ(d.changes, 1) << "the selected category tapped again";
    QTest::mouseClick(&panel, Qt::LeftButton, {}, panel.buttonRect(1).center());
    EXPECT_EQ(d.changes, 2);
    EXPECT_EQ(d.lastIndex, 1);
    QTest::mouseClick(&panel, Qt::LeftButton, {}, panel.signInRect().center());
    EXPECT_EQ(d.signInTaps, 1);
    EXPECT_EQ(d.changes, 2);
}

TEST_F(CategoryView, FreeSpaceReadsInDecimalGigabytes) {
    // The fill is 148 times free over total: half free gives 74, all free gives 148, and a total
    // of 0 must give 0 instead of a division by zero. A gigabyte is 1e9 bytes, so 12345678901
    // reads 12.35; with 2^30 bytes it would read 11.50.
    struct Case {
        double total, free;
        const char* text;
        double fill;  // of the 148 points inside the border
    } cases[] = {
        {24691357802.0, 12345678901.0, "12.35 GB Free", 74},
        {0, 0, "0.00 GB Free", 0},
        {1e12, 1e12, "1000.00 GB Free", 148},
    };
    AudioLibraryCategoryView panel([] { return false; });
    panel.resize(300, 768);
    panel.updateForOrientation(true);
    for (const auto& c : cases) {
        // The reader holds a reference to the current case. It is replaced in each round, and the
        // array outlives the panel, so the reference stays valid. The casts to float round
        // 12345678901 to a multiple of 1024, too little to show in the text.
        panel.setDiskSpaceReader([&c] { return DiskSpace{static_cast<float>(c.total), static_cast<float>(c.free)}; });
        panel.updateDiskCapacityInfo();
        EXPECT_EQ(panel.freeSpaceText(), c.text);
        EXPECT_NEAR(panel.freeSpaceFillWidth(), c.fill, 0.01) << c.text;
    }
    // The real file system against statvfs's own numbers as df reports them.
    const DiskSpace root = categorypanel::readDiskSpace("/");
    // The machine's real numbers are unknown, so only their relation is checked.
    EXPECT_GT(root.total, 0.f);
    EXPECT_LE(root.free, root.total);
    // A folder that cannot be read gives a total of 0, the same input as the second case above,
    // which shows an empty bar.
    EXPECT_EQ(categorypanel::readDiskSpace("/no/such/folder").total, 0.f);
}

TEST_F(CategoryView, TheReceivingButtonPulsesAndOnlyDownloadedLacksTheLine) {
    // Time moves only when the test advances it, so the end of the pulse is checked without
    // waiting.
    app::testing::ManualMainClock time;
    AudioLibraryCategoryView panel([] { return true; });
    panel.resize(300, 768);
    panel.updateForOrientation(true);
    // The two buttons above the SoundCloud header, 0 and 1, send the pulse to button 2; the three
    // below it, 2 to 4, send it to button 1.
    struct Case {
        int selected, target;
    } cases[] = {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 1}};
    for (const auto& c : cases) {
        panel.setSelectedCategoryIndex(c.selected);
        panel.startCategoryButtonHighlightAnimation();
        // Checked before time has moved: the highlight and the full scale of 1.1 must be there at
        // once.
        EXPECT_TRUE(panel.isButtonHighlighted(c.target)) << c.selected;
        EXPECT_DOUBLE_EQ(panel.buttonScale(c.target), 1.1);
        // A quarter of a second ends the pulse, so each round starts with no button highlighted.
        time.advance(0.25);
        EXPECT_FALSE(panel.isButtonHighlighted(c.target)) << c.selected;
        EXPECT_DOUBLE_EQ(panel.buttonScale(c.target), 1.0);
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(categorypanel::drawsBottomLine(i), i != 1) << i;
    panel.update();
    // The callback given to the constructor returns true in this test, and the sign-in button then
    // offers to disconnect.
    EXPECT_EQ(panel.signInAccessibilityLabel(), "Disconnect");
}

TEST_F(CategoryView, LayoutStacksHeadersAndButtons) {
    // A tablet in landscape, H = 768: L = 365.7, h = 30, b = 60.
    const auto l = categorypanel::layout(300, 768, true, true, false);
    // The rows follow without gaps: header 0 to 30, buttons from 30 and 90, header 150 to 180,
    // then buttons from 180, 240 and 300, the last one ending at 360.
    EXPECT_EQ(l.localHeader, QRect(0, 0, 300, 30));
    EXPECT_EQ(l.buttons[0].top(), 30);
    EXPECT_EQ(l.buttons[1].top(), 90);
    EXPECT_EQ(l.soundCloudHeader.top(), 150);
    EXPECT_EQ(l.buttons[2].top(), 180);
    EXPECT_EQ(l.buttons[4].top(), 300);
    EXPECT_EQ(l.buttons[4].height(), 60);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge: 728,
    // which is 40 above the panel's end.
    EXPECT_EQ(l.bar.bottom() + 1, 768 - 40);
    // A phone in landscape splits the panel: buttons in the right half.
    const auto phone = categorypanel::layout(568, 320, false, true, true);
    // Half of 568 is 284. The avatar is centred at 142 and starts 50 to the left of that, at 92.
    EXPECT_EQ(phone.buttons[0].left(), 284);
    EXPECT_EQ(phone.avatar.left(), 142 - 50) << "centred in the left half";
}

TEST_F(CategoryView, TheAvatarComesOverHttpAtMostFourMebibytes) {
    const std::string png = testsupport::pngBytes(Qt::red, 6);
    fakes::LoopbackHttpServer server;
    fakes::ScriptedAnswer small, huge;
    small.body = png;
    // Padded to exactly 5 MiB behind a valid picture. The start would still decode, so it is the
    // size that must cause the refusal.
    huge.body = png + std::string(5u * 1024u * 1024u - png.size(), '\0');
    // Only the t300x300 name is scripted, while the test asks for "-large", so the picture arrives
    // only if the panel rewrites the name.
    server.answer("GET", "/a-t300x300.jpg", small);
    server.answer("GET", "/huge.png", huge);
    net::HttpClientOptions options;
    // The test server speaks plain HTTP on the loopback address, which this option lets the client
    // use.
    options.allowLoopbackHttp = true;
    AudioLibraryCategoryView panel([] { return false; }, options);
    panel.resize(300, 768);
    panel.updateForOrientation(true);
    EXPECT_FALSE(panel.avatarVisible()) << "hidden until one is set";

    // On a tablet the larger size is asked for.
    panel.setAvatarImageOfURL(server.url("/a-large.jpg"));
    // The answer comes back through the main queue, so the test runs the queue for up to 10
    // seconds. An assertion stops the test here, before a pixel is read from a picture that never
    // came.
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return panel.avatarVisible(); }, 10));
    EXPECT_EQ(panel.avatar().pixel(0, 0), QColor(Qt::red).rgb());

    // Hiding the avatar first keeps the next wait from passing on the red picture still being
    // shown.
    panel.setAvatarImageOfURL(std::nullopt);
    EXPECT_FALSE(panel.avatarVisible());
    panel.setAvatarImageOfURL(server.url("/huge.png"));
    // The avatar becomes visible for the refused picture too, so visibility alone proves nothing
    // and the image itself is checked for null.
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return panel.avatarVisible(); }, 10));
    EXPECT_TRUE(panel.avatar().isNull()) << "a 5 MiB picture is dropped: an empty image";
    // One request for each of the two URLs; taking the picture away sent none.
    EXPECT_EQ(server.requestCount(), 2u);
    server.verify();
}

struct ListDelegate : AudioLibraryListViewDelegate {
    std::int64_t category = 4;
    std::int64_t selectedCategoryIndex() override { return category; }
};

// Ids run from 10 to 13. The durations, read as milliseconds, are 1:04, 2:05, 3:06 and 4:07, so
// each row can be recognised, and the first row shows counts of zero.
nlohmann::json sampleTracks() {
    nlohmann::json page = nlohmann::json::array();
    const char* titles[] = {"Live at home", "Morning sketch in D minor with a long title that wraps onto two lines",
                            "olive", "Night drive"};
    for (int i = 0; i < 4; ++i)
        page.push_back({{"id", 10 + i},
                        {"title", titles[i]},
                        {"duration", 61000 * (i + 1) + 3000},
                        {"created_at", "2013/03/23 14:58:27 +0000"},
                        {"playback_count", 120 * i},
                        {"favoritings_count", 3 * i},
                        {"user", {{"username", "uploader" + std::to_string(i)}}}});
    return page;
}

TEST_F(CategoryView, Screenshots) {
    struct Device {
        const char* name;
        model::DeviceClass device;
        int w, h;
        bool landscape;
    } devices[] = {{"tablet", model::DeviceClass::Tablet, 1024, 768, true},
                   {"phone", model::DeviceClass::Phone, 320, 568, false},
                   {"phone-landscape", model::DeviceClass::Phone, 568, 320, true}};
    for (const auto& dev : devices) {
        // Set before the widgets are made, so that they are built for this device.
        model::setDeviceClass(dev.device);
        AudioLibraryCategoryView panel([] { return false; });
        panel.resize(dev.w, dev.h);
        panel.setDiskSpaceReader([] { return DiskSpace{64e9f, 12345678901.f}; });
        panel.updateForOrientation(dev.landscape);
        panel.setSelectedCategoryIndex(2);
        panel.setUserName(std::string("ann"));
        panel.update();
        const QImage shot = panel.grab().toImage();
        // A grabbed image is measured in device pixels, so the sizes match only at a pixel ratio
        // of 1.
        EXPECT_EQ(shot.size(), QSize(dev.w, dev.h));
        EXPECT_TRUE(shot.save(QString::fromStdString(
            app::testing::screenshotPath(std::string("audiolib-panel-") + dev.name + ".png").string())));

        // Declared outside the loop, so it outlives each list that points to it.
        ListDelegate d;
        for (std::int64_t category : {4, 0}) {
            d.category = category;
            AudioLibraryListView list;
            list.setDelegate(&d);
            list.resize(dev.w, dev.h);
            list.setCanAccessSoundCloud(true);
            list.clearAllTracks();
            list.addSoundCloudTracks(sampleTracks(), category == 4);
            // Track 12 is row 2 while row 1 is selected, so the picture shows the playing row and
            // the selected row apart.
            list.setPlayingTrackID(12);
            list.didSelectRow(1);
            const QImage img = list.grab().toImage();
            EXPECT_EQ(img.size(), QSize(dev.w, dev.h));
            const std::string name = std::string("audiolib-list-") + (category == 4 ? "global-" : "recorded-") + dev.name;
            EXPECT_TRUE(img.save(QString::fromStdString(app::testing::screenshotPath(name + ".png").string())));
        }
    }
}

}  // namespace
}  // namespace nw::audiolib
