// The library screen's waveform strip picture and the moved row's pulse, on
// real widgets against the service fake: a service track's strip shows the
// picture served at its "waveform_url", a selection changed before that
// answer arrives never gets the old picture, a local track's strip is a
// grey one; a finished upload flies the row to the panel, whose target
// button then pulses, and with the panel hidden nothing moves or pulses.
#include <gtest/gtest.h>

#include <QImage>

#include "audiolib/views/AudioLibraryCategoryView.h"
#include "audiolib/views/tests/support/LibraryScreenFixture.h"
#include "audiolib/views/tests/support/TestPictures.h"
#include "platform/testing/Process.h"

namespace nw::audiolib {
namespace {

using testsupport::LibraryScreenTest;
using testsupport::pngBytes;
using Item = AudioLibraryToolBar::Item;

// A picture no blank strip could pass for: left half red, right half blue.
QImage servedPicture() {
    QImage img(64, 16, QImage::Format_RGB32);
    img.fill(Qt::blue);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width() / 2; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
    return img;
}

class AudioLibraryScreenStrip : public LibraryScreenTest {
protected:
    void SetUp() override {
        LibraryScreenTest::SetUp();
        NW_REQUIRE_PROGRAM("sox", "sox");  // the recorded tracks
    }

    // Two public tracks; the first one's strip picture at `firstWaveform`
    // (a path on the fake), the second without one.
    AudioLibraryViewController& presentPublicTracks(const std::string& firstWaveform) {
        const std::string tracks = R"([{"id":11,"title":"One","duration":61000,"waveform_url":")" + fake.baseUrl() +
                                   firstWaveform + R"("},{"id":12,"title":"Two","duration":62000,"waveform_url":""}])";
        fake.answerTrackPage("/tracks", tracks, std::nullopt);
        auto& s = present(model::DeviceClass::Tablet, true, 4);
        EXPECT_TRUE(waitFor([&] { return s.listView()->trackList().records().size() == 2; }));
        return s;
    }

    void shoot(const std::string& name) {
        const QImage image = screen->grab().toImage();
        const auto path = app::testing::screenshotPath(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()))) << path;
    }
};

bool samePicture(const QImage& a, const QImage& b) {
    return !a.isNull() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

TEST_F(AudioLibraryScreenStrip, AServiceTrackShowsItsServedPictureAndALocalTrackAGreyStrip) {
    ASSERT_NO_FATAL_FAILURE(fileRecordedTrack("local.wav"));
    const QImage picture = servedPicture();
    fake.answerArtwork("/waveforms/1.png", pngBytes(picture));
    auto& s = presentPublicTracks("/waveforms/1.png");
    ASSERT_EQ(s.listView()->selectedTrackID(), 11);
    tapToolBarItem(Item::Waveform);
    ASSERT_TRUE(waitFor([&] { return !s.waveformView()->image().isNull(); }));
    EXPECT_TRUE(samePicture(s.waveformView()->image(), picture));
    EXPECT_EQ(s.waveformView()->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(fake.requestsTo("/waveforms/1.png").size(), 1u);
    runFor(0.7);  // the strip's show animation
    shoot("audiolib-strip-service-picture-tablet.png");

    // "Your Tracks" of the library: the picture goes, the strip turns grey.
    tapCategory(0);
    ASSERT_TRUE(waitFor([&] { return s.listView()->selectedTrackInfo() != nullptr; }));
    if (!s.waveformView()->visible()) tapToolBarItem(Item::Waveform);
    EXPECT_TRUE(s.waveformView()->image().isNull());
    EXPECT_EQ(s.waveformView()->backgroundColor(), QColor::fromRgbF(0.95f, 0.95f, 0.95f));
}

TEST_F(AudioLibraryScreenStrip, ASelectionChangedBeforeThePictureArrivesNeverGetsIt) {
    const QImage picture = servedPicture();
    fake.answerArtwork("/waveforms/slow.png", pngBytes(picture), 1.0);
    auto& s = presentPublicTracks("/waveforms/slow.png");
    tapToolBarItem(Item::Waveform);
    ASSERT_TRUE(waitFor([&] { return fake.requestsTo("/waveforms/slow.png").size() == 1; }));
    // The second track (no picture of its own) is chosen while the first one's is on its way.
    QTest::mouseClick(s.listView(), Qt::LeftButton, {}, s.listView()->rowRect(1).center());
    ASSERT_EQ(s.listView()->selectedTrackID(), 12);
    runFor(2.0);
    EXPECT_TRUE(s.waveformView()->image().isNull()) << "the first track's picture reached the second's strip";

    // Back on the first track, its picture shows.
    QTest::mouseClick(s.listView(), Qt::LeftButton, {}, s.listView()->rowRect(0).center());
    ASSERT_TRUE(waitFor([&] { return !s.waveformView()->image().isNull(); }));
    EXPECT_TRUE(samePicture(s.waveformView()->image(), picture));
}

TEST_F(AudioLibraryScreenStrip, SelectionsMadeWhileAPictureIsOnItsWayFetchOnlyTheLastOnes) {
    // The first track's picture is slow: the next requests wait behind it.
    fake.answerArtwork("/waveforms/first.png", pngBytes(Qt::green, 16), 1.0);
    fake.answerArtwork("/waveforms/second.png", pngBytes(Qt::yellow, 16));
    const QImage third = servedPicture();
    fake.answerArtwork("/waveforms/third.png", pngBytes(third));
    std::string tracks = "[";
    for (const auto& [id, name] : {std::pair{21, "first"}, {22, "second"}, {23, "third"}})
        tracks += std::string(id == 21 ? "" : ",") + R"({"id":)" + std::to_string(id) + R"(,"title":")" + name +
                  R"(","duration":61000,"waveform_url":")" + fake.baseUrl() + "/waveforms/" + name + R"(.png"})";
    fake.answerTrackPage("/tracks", tracks + "]", std::nullopt);
    auto& s = present(model::DeviceClass::Tablet, true, 4);
    ASSERT_TRUE(waitFor([&] { return s.listView()->trackList().records().size() == 3; }));
    tapToolBarItem(Item::Waveform);
    ASSERT_TRUE(waitFor([&] { return fake.requestsTo("/waveforms/first.png").size() == 1; }));
    // Two selections in a row while the first picture is on its way.
    QTest::mouseClick(s.listView(), Qt::LeftButton, {}, s.listView()->rowRect(1).center());
    QTest::mouseClick(s.listView(), Qt::LeftButton, {}, s.listView()->rowRect(2).center());
    ASSERT_EQ(s.listView()->selectedTrackID(), 23);
    ASSERT_TRUE(waitFor([&] { return !s.waveformView()->image().isNull(); }));
    EXPECT_TRUE(samePicture(s.waveformView()->image(), third));
    EXPECT_EQ(fake.requestsTo("/waveforms/second.png").size(), 0u) << "fetched for a selection already left";
    EXPECT_EQ(fake.requestsTo("/waveforms/third.png").size(), 1u);
}

TEST_F(AudioLibraryScreenStrip, AFinishedUploadFliesTheRowAndPulsesTheTargetButtonOnlyWithThePanelShown) {
    ASSERT_NO_FATAL_FAILURE(fileRecordedTrack("take.wav"));
    struct Case {
        const char* name;
        model::DeviceClass device;
        bool landscape;
        bool panelShown;
    };
    const Case cases[] = {{"tablet, side by side", model::DeviceClass::Tablet, true, true},
                          {"phone, panel open", model::DeviceClass::Phone, false, true},
                          {"phone, panel closed", model::DeviceClass::Phone, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = present(c.device, c.landscape, 0);
        s.setCategoryViewVisible(c.panelShown);
        runFor(0.3);
        ASSERT_EQ(s.categoryViewVisible(), c.panelShown);
        ASSERT_NE(s.listView()->selectedTrackInfo(), nullptr);
        ASSERT_GE(s.listView()->tableSelectedRow(), 0);
        s.logic().uploadDidFinishInSoundCloudManager(s.soundCloudManager());
        const int target = 2;  // an uploaded track joins "Your Tracks" of the service
        if (c.panelShown) {
            EXPECT_NE(s.listView()->movingCellView(), nullptr);
            EXPECT_FALSE(s.categoryView()->isButtonHighlighted(target)) << "pulsed before the row arrived";
            if (c.device == model::DeviceClass::Phone) {
                runFor(kCellMovingSeconds / 3);
                if (s.listView()->movingCellView()) shoot("audiolib-cell-moving-phone.png");
            }
            EXPECT_TRUE(waitFor([&] { return s.categoryView()->isButtonHighlighted(target); }, 5));
            EXPECT_EQ(s.listView()->movingCellView(), nullptr);
        } else {
            EXPECT_EQ(s.listView()->movingCellView(), nullptr);
            runFor(kCellMovingSeconds + 0.3);
            for (int category = 0; category < 5; ++category)
                EXPECT_FALSE(s.categoryView()->isButtonHighlighted(category)) << category;
        }
        screen.reset();
    }
}

}  // namespace
}  // namespace nw::audiolib
