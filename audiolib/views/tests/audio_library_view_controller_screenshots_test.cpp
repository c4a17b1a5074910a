// Screenshots of the library screen at each device's root size (tablet
// landscape, phone portrait and landscape): every category with its rows
// and the loading row, the error row, the panel open, the waveform strip
// playing, the progress overlay and the track form of each type, all
// reached through the real screen on the service fake.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "audiolib/views/AudioLibraryIndicatorView.h"
#include "audiolib/views/tests/support/LibraryScreenFixture.h"
#include "platform/audio/AudioDriver.h"
#include "platform/testing/Process.h"

namespace nw::audiolib {
namespace {

using testsupport::LibraryScreenTest;
using Item = AudioLibraryToolBar::Item;

std::string page(int first, int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        const int id = first + i;
        out += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(id) + R"(,"title":"Evening Session )" +
               std::to_string(id) + R"(","duration":)" + std::to_string(61000 + 7000 * i) +
               R"(,"genre":"Jazz","tag_list":"live","streamable":1,"downloadable":1,"sharing":"public",)" +
               R"("created_at":"2013/03/23 14:58:27 +0000","playback_count":12,"favoritings_count":3,)" +
               R"("download_count":1,"stream_url":"https://example.invalid/s","download_url":"https://example.invalid/d",)" +
               R"("original_format":"mp3","user":{"username":"noteweaver"}})";
    }
    return out + "]";
}

struct Device {
    const char* name;
    model::DeviceClass device;
    bool landscape;
};
const Device kDevices[] = {{"tablet", model::DeviceClass::Tablet, true},
                           {"phone-portrait", model::DeviceClass::Phone, false},
                           {"phone-landscape", model::DeviceClass::Phone, true}};

class AudioLibraryScreenShots : public LibraryScreenTest, public ::testing::WithParamInterface<Device> {
protected:
    std::shared_ptr<platform::audio::OfflineDriver> offline = std::make_shared<platform::audio::OfflineDriver>();

    void SetUp() override {
        LibraryScreenTest::SetUp();
        NW_REQUIRE_PROGRAM("sox", "sox");
        previewDriver = offline;
        for (const auto& [name, seconds] : {std::pair{"Morning Take", "3"}, {"Bass Line Idea", "2"}})
            ASSERT_NO_FATAL_FAILURE(fileRecordedTrack(std::string(name) + ".wav", "44100", seconds,
                                                      {"sine", "220", "sine", "331", "vol", "0.6"}));
        ASSERT_NO_FATAL_FAILURE(makeWave("Downloaded Groove.wav", "44100", "1", {"pinknoise", "vol", "0.3"}));
        ASSERT_TRUE(files->addDownloadedTrackOfPath((documents() / "Downloaded Groove.wav").string(),
                                                    "Downloaded Groove", 0));
        const std::string next = fake.baseUrl() + "/next?page=2";
        for (const char* path : {"/me/tracks", "/me/likes/tracks", "/tracks"}) fake.answerTrackPage(path, page(1, 4), next);
        // The next page is held back, so the loading row stays on screen.
        fakes::ScriptedAnswer later = fakes::ScriptedAnswer::text(200, R"({"collection":[]})");
        later.contentType = "application/json";
        later.delaySeconds = 3;
        fake.server().answer("GET", "/next", later);
        signIn();
    }

    // The screen presented for the device, its first page of rows arrived
    // (unless `rows` is false) and its slides at rest.
    AudioLibraryViewController& show(const Device& d, int category, bool rows = true) {
        auto& s = present(d.device, d.landscape, category);
        if (category >= 2 && rows) {
            EXPECT_TRUE(waitFor([&] { return s.listView()->trackList().records().size() >= 4; }));
        }
        runFor(kSettleSeconds);
        return s;
    }
    // Long enough for the slides, the strip and the overlay to finish moving.
    static constexpr double kSettleSeconds = 0.7;

    void shoot(const std::string& what, const Device& d) {
        const QImage image = screen->grab().toImage();
        EXPECT_EQ(image.size(), screen->size());
        EXPECT_EQ(screen->size(), host->size());
        const auto path = app::testing::screenshotPath("audiolib-screen-" + what + "-" + d.name + ".png");
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()))) << path;
    }
};

TEST_P(AudioLibraryScreenShots, EachCategoryTheErrorRowAndThePanel) {
    const char* names[] = {"recorded", "downloaded", "own", "favorites", "global"};
    {
        const Device& d = GetParam();
        for (int c = 0; c < 5; ++c) {
            auto& s = show(d, c);
            if (c >= 2) {  // the loading row under the first page
                EXPECT_EQ(s.listView()->trackList().rowKind(s.listView()->rowCount() - 1), RowKind::Loading);
            }
            s.setCategoryViewVisible(false);
            runFor(0.3);
            shoot(names[c], d);
            screen.reset();
        }
        // The panel uncovered.
        show(d, 4);
        screen->showCategoryViewAnimated(false);
        runFor(0.3);
        shoot("panel", d);
        screen.reset();
        // Signed out, "Your Tracks" shows the error row.
        std::filesystem::remove(home.tmp() / soundcloud::kTokenFileName);
        auto& out = show(d, 2, false);
        EXPECT_EQ(out.listView()->trackList().rowKind(0), RowKind::Error);
        out.setCategoryViewVisible(false);
        runFor(0.3);
        shoot("error", d);
        screen.reset();
        signIn();
    }
}

TEST_P(AudioLibraryScreenShots, TheStripPlayingTheProgressOverlayAndTheForms) {
    {
        const Device& d = GetParam();
        auto& s = show(d, 0);
        s.setCategoryViewVisible(false);
        tapToolBarItem(Item::Play);
        ASSERT_TRUE(s.audioPlayer().isPlaying());
        for (int i = 0; i < 300; ++i) offline->renderCycles(1);  // about 1.7 s in
        waitFor([&] { return !s.waveformView()->waveformData().empty(); });
        s.logic().updateWaveformInfo();
        runFor(kSettleSeconds);
        shoot("waveform-playing", d);
        // The progress overlay of a transfer.
        s.indicatorView()->showViewAnimated(true);
        s.indicatorView()->updateProgressBarWithProgress(0.4f);
        runFor(kSettleSeconds);
        shoot("progress", d);
        s.indicatorView()->dismissViewAnimated(false);
        runFor(kSettleSeconds);
        // The forms: upload (0) and rename (1) of a recorded track.
        tapToolBarItem(Item::Upload);
        ASSERT_TRUE(s.isTrackInfoViewVisible());
        EXPECT_EQ(s.trackInfoViewController()->type(), 0);
        runFor(0.2);
        shoot("form-upload", d);
        s.dismissVisibleActionSheetAndTrackInfo();
        tapToolBarItem(Item::Info);
        ASSERT_TRUE(s.isTrackInfoViewVisible());
        EXPECT_EQ(s.trackInfoViewController()->type(), 1);
        runFor(0.2);
        shoot("form-rename", d);
        screen.reset();
        // Edit one's own service track (2); view another's (3).
        for (const auto& [category, type, name] : {std::tuple{2, 2, "form-edit"}, {4, 3, "form-view"}}) {
            auto& service = show(d, category);
            service.setCategoryViewVisible(false);
            runFor(0.3);
            tapToolBarItem(Item::Info);
            ASSERT_TRUE(service.isTrackInfoViewVisible());
            EXPECT_EQ(service.trackInfoViewController()->type(), type);
            runFor(0.2);
            shoot(name, d);
            screen.reset();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, AudioLibraryScreenShots, ::testing::ValuesIn(kDevices),
                         [](const ::testing::TestParamInfo<Device>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace nw::audiolib
