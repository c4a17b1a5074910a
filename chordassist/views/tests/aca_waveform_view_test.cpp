// The overview through its real widget, rendered to QImage and touched with
// QTest: the progress-limited columns, a short song's repeated last value,
// the chord-set frames (a beat shift before the first beat included), the
// one-finger locator drag, the layouts of the three device classes and
// screenshots on a hand-made record.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "app/shell/testing/WidgetTestApp.h"
#include "chordassist/views/ACAWaveformView.h"
#include "chordassist/views/tests/HandMadeRecord.h"
#include "model/AppUtility.h"

namespace nw::chordassist {
namespace {

// Takes the vector by value and moves it into shared, read-only storage, so callers can pass a
// temporary, a copy or a braced list. A caller that goes on using its own vector, as the
// short-song test does, keeps it untouched.
WaveformData bytesOf(std::vector<std::uint8_t> v) {
    return WaveformData{std::make_shared<const std::vector<std::uint8_t>>(std::move(v))};
}

// A wavy envelope of n bytes on the tablet's amplitude scale.
WaveformData envelope(std::size_t n) {
    // The product of the two sines lies in -1..1, so a value stays within 6..66. That fits a byte
    // without wrapping and remains under 72, the byte the tests below treat as full scale.
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(std::lround(36 + 30 * std::sin(double(i) / 97.0) * std::sin(double(i) / 13.0)));
    return bytesOf(std::move(v));
}

// True when at least one pixel of column x is not fully transparent; colour is not looked at. x
// must lie inside the image.
bool columnDrawn(const QImage& image, int x) {
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(x, y)) != 0) return true;
    return false;
}

// Keeps the delegate callbacks in the order they arrive, so a test can compare the whole sequence
// and notice a missing, extra or misplaced one.
class Recorder : public ACAWaveformViewDelegate {
public:
    std::vector<std::string> heard;
    void touchDidBeginInACAWaveformView(ACAWaveformView&) override { heard.push_back("begin"); }
    void touchDidMoveInACAWaveformView(ACAWaveformView&) override { heard.push_back("move"); }
    void touchDidEndInACAWaveformView(ACAWaveformView&) override { heard.push_back("end"); }
};

class ACAWaveformViewTest : public app::testing::WidgetTest {
protected:
    // The device class outlives a single test, and the layout and screenshot tests change it.
    // Setting it back to Tablet keeps the tablet numbers, such as origin 73 and 834 columns, valid
    // for whichever test runs next.
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
};

// Columns must be scaled by the whole song, not by the bytes present so far. With 39690 bytes for
// 834 columns, each covers about 47.6 bytes; at progress 0.5 the 19845 available bytes fill 834 *
// 0.5 = 417 columns at that same scale. Spreading them over the full width would make the picture
// shift while extraction runs.
TEST_F(ACAWaveformViewTest, HalfProgressDrawsTheLeftHalfAtTheFullScale) {
    ACAWaveformView view;
    view.resize(980, 50);
    // (980 - 834) / 2 = 73: the waveform is centred in the view, and the pixel checks below count
    // from this origin.
    ASSERT_EQ(view.waveformOriginX(), 73);
    const WaveformData song = envelope(44100 * 180 / 200);
    view.setWaveformData(song);
    view.draw();
    // A copy, because the second draw() replaces the columns this result is compared with.
    const auto full = view.lastColumns();
    ASSERT_EQ(full.size(), 834u);

    // Halfway through the extraction: half the bytes exist.
    view.setWaveformData(bytesOf(std::vector<std::uint8_t>(song.bytes->begin(),
                                                           song.bytes->begin() + song.bytes->size() / 2)));
    view.setWaveformDataProgress(0.5);
    view.draw();
    const auto half = view.lastColumns();
    // Stops the test on a wrong count, so the loop below cannot index past the end of the full
    // set.
    ASSERT_EQ(half.size(), 417u);
    for (std::size_t l = 0; l < half.size(); ++l) {
        ASSERT_EQ(half[l].x, full[l].x);
        ASSERT_EQ(half[l].y1, full[l].y1) << "column " << l << " covers another stretch of the song";
    }
    // The pixels: grey up to origin + 416, nothing from origin + 417 on.
    const QImage& image = view.backing();
    EXPECT_TRUE(columnDrawn(image, 73));
    EXPECT_TRUE(columnDrawn(image, 73 + 416));
    // The last drawn column is 73 + 416 = 489, so 490 up to the image's right edge must be blank.
    // This also shows that the earlier full drawing was cleared from the backing image.
    for (int x = 73 + 417; x < image.width(); ++x) ASSERT_FALSE(columnDrawn(image, x)) << x;
    for (int x = 0; x < 73; ++x) ASSERT_FALSE(columnDrawn(image, x)) << x;
}

TEST_F(ACAWaveformViewTest, ASongUnderWBytesRepeatsItsLastValue) {
    ACAWaveformView view;
    view.resize(980, 60);
    std::vector<std::uint8_t> bytes;
    // Values run 0..69 and start again, so the last one is 99 % 70 = 29. Columns 100..833 must all
    // repeat that 29.
    for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<std::uint8_t>(i % 70));
    view.setWaveformData(bytesOf(bytes));
    view.draw();
    const auto& columns = view.lastColumns();
    ASSERT_EQ(columns.size(), 834u);
    const double H = 60, T = H - 4;
    // The expected top edge: T is the height left after a margin of 4, and 72 fills it. For H = 60
    // and byte 29, y1 = (56 - 22.56) / 2 + 2 = 18.72, and the mirrored y2 is 60 - 16.72 = 43.28.
    auto y1Of = [&](double byte) { return (T - T * byte / 72.0) / 2 + 2; };
    for (std::size_t l = 0; l < columns.size(); ++l) {
        const double byte = l < bytes.size() ? bytes[l] : bytes.back();
        ASSERT_NEAR(columns[l].y1, y1Of(byte), 1e-9) << "column " << l;
        ASSERT_NEAR(columns[l].y2, H - (columns[l].y1 - 2), 1e-9) << "column " << l;
    }
    // Silence is a 2-point line on the middle; a full-scale byte spans 2..H.
    view.setWaveformData(bytesOf({0, 72}));
    view.draw();
    // For byte 0, y1 is 56 / 2 + 2 = 30 and y2 is 60 - 28 = 32, so the expression comes to 2.
    EXPECT_DOUBLE_EQ(view.lastColumns()[0].y2 - view.lastColumns()[0].y1, 0.0 + 2 * 0 + (H - 2 * y1Of(0) + 2));
    EXPECT_DOUBLE_EQ(view.lastColumns()[1].y1, 2.0);
    EXPECT_DOUBLE_EQ(view.lastColumns()[1].y2, H);
    // Data without bytes must empty the column list, not leave the previous drawing's columns in
    // place.
    view.setWaveformData({});
    view.draw();
    EXPECT_TRUE(view.lastColumns().empty());
}

TEST_F(ACAWaveformViewTest, ChordSetFrameRectangles) {
    ACAWaveformView view;
    view.resize(980, 50);
    testing::HandMadeRecord made;  // 16 bars of 4 beats
    const double N = double(made.numberOfSamples());
    const double W = 834, origin = 73;
    // Sample at which bar m starts when the bar lines are moved by shift beats: bar 12 with shift
    // 5 starts at beat 4 * 12 + 5 = 53.
    auto barSample = [&](std::int64_t m, std::int64_t shift) { return double(made.beatSample(4 * m + shift)); };
    struct Case {
        const char* what;
        std::int64_t shift;
        bool enabled;
        std::int64_t position, length;
        double x, width;
    };
    // An empty result is a zero-width rectangle at the origin. With 64 beats, position 14 and
    // length 4 would end at beat 72, so the frame stops at the song's end. With shift -2, bar 0
    // would start at beat -2, so the frame begins at the origin and ends at beat 6. With shift 5,
    // bar 15 starts at beat 65, past the last beat, and gets no width.
    const Case cases[] = {
        {"bars 2..5", 0, true, 2, 4, origin + barSample(2, 0) / N * W, (barSample(6, 0) - barSample(2, 0)) / N * W},
        {"to the song's end", 0, true, 14, 4, origin + barSample(14, 0) / N * W, (N - barSample(14, 0)) / N * W},
        {"disabled", 0, false, 2, 4, origin, 0},
        {"past the last bar", 0, true, 16, 2, origin, 0},
        {"first bar line before the first beat", -2, true, 0, 2, origin, barSample(2, -2) / N * W},
        {"end past the last beat", 5, true, 12, 3, origin + barSample(12, 5) / N * W,
         (1 - barSample(12, 5) / N) * W},
        {"start past the last beat", 5, true, 15, 1, origin, 0},
    };
    for (const Case& c : cases) {
        // Must be set before make(), which builds the record this case is measured on.
        made.beatShift = c.shift;
        plist::Dictionary record = made.make();
        plist::Dictionary set{{"enabled", c.enabled}, {"position", c.position}, {"length", c.length}};
        const QRectF r = view.chordSetFrameRectWithChordSetDataAnalyzedDataNumberOfSamples(set, record,
                                                                                          made.numberOfSamples());
        EXPECT_NEAR(r.x(), c.x, 1e-9) << c.what;
        EXPECT_NEAR(r.width(), c.width, 1e-9) << c.what;
        EXPECT_EQ(r.y(), 2) << c.what;
        EXPECT_EQ(r.height(), 46) << c.what;
    }

    // Rebuilding: enabled sets with room get frames, in order, reused.
    made.beatShift = 0;
    plist::Dictionary record = made.make();
    testing::setChordSet(record, 0, true, 0, 4);
    testing::setChordSet(record, 3, true, 8, 2);
    testing::setChordSet(record, 5, true, 20, 2);  // past the song: no frame
    // The two frames sit at places 0 and 1 but belong to sets 0 and 3. A place in the list is
    // therefore not a set index, and callers have to ask index().
    view.updateChordSetFramesWithAnalyzedDataNumberOfSamplesSelectedChordSetIndex(record, made.numberOfSamples(), 3);
    ASSERT_EQ(view.chordSetFrameViews().size(), 2u);
    EXPECT_EQ(view.chordSetFrameViews()[0]->index(), 0);
    EXPECT_EQ(view.chordSetFrameViews()[1]->index(), 3);
    EXPECT_FALSE(view.chordSetFrameViews()[0]->selected());
    EXPECT_TRUE(view.chordSetFrameViews()[1]->selected());
    // The label counts from one: set index 3 reads "4".
    EXPECT_EQ(view.chordSetFrameViews()[1]->label()->text(), "4");
    testing::setChordSet(record, 7, true, 1, 1);
    view.updateChordSetFrameAtIndexWithAnalyzedDataNumberOfSamples(7, record, made.numberOfSamples());
    ASSERT_EQ(view.chordSetFrameViews().size(), 3u);
    (*(*record[store::kChordSetKey].asArray())[0].asDictionary())["enabled"] = false;
    // The same call that added a frame for set 7 removes the one for set 0, now that the record
    // says it is disabled. The record is edited in place, and the frames follow only through such
    // an update.
    view.updateChordSetFrameAtIndexWithAnalyzedDataNumberOfSamples(0, record, made.numberOfSamples());
    ASSERT_EQ(view.chordSetFrameViews().size(), 2u);
    EXPECT_EQ(view.chordSetFrameViews()[0]->index(), 3);
    view.removeChordSetFrameAtIndex(3);
    ASSERT_EQ(view.chordSetFrameViews().size(), 1u);
    view.removeAllChordSetFrames();
    EXPECT_TRUE(view.chordSetFrameViews().empty());
}

// The view has to remember the selected index by itself, since the selected set may have no frame
// at the time. Otherwise a frame created later would come up unselected.
TEST_F(ACAWaveformViewTest, AFrameMadeLaterForTheSelectedSetComesSelected) {
    ACAWaveformView view;
    view.resize(980, 50);
    testing::HandMadeRecord made;
    plist::Dictionary record = made.make();
    const std::int64_t N = made.numberOfSamples();
    testing::setChordSet(record, 2, true, 1, 2);
    testing::setChordSet(record, 4, false, 5, 2);
    // Searches afresh on each call, because removing and remaking frames changes both places and
    // pointers. The return type is spelled out since the two return statements would deduce
    // different types.
    auto frameOf = [&view](std::int64_t index) -> const ACAWaveformFrameView* {
        for (const ACAWaveformFrameView* f : view.chordSetFrameViews())
            if (f->index() == index) return f;
        return nullptr;
    };
    // Set 4 is selected but off: no frame for it yet.
    view.updateChordSetFramesWithAnalyzedDataNumberOfSamplesSelectedChordSetIndex(record, N, 4);
    ASSERT_EQ(view.chordSetFrameViews().size(), 1u);
    ASSERT_NE(frameOf(2), nullptr);
    EXPECT_FALSE(frameOf(2)->selected());
    // Switched on, its new frame shows it selected.
    testing::setChordSet(record, 4, true, 5, 2);
    view.updateChordSetFrameAtIndexWithAnalyzedDataNumberOfSamples(4, record, N);
    ASSERT_NE(frameOf(4), nullptr);
    EXPECT_TRUE(frameOf(4)->selected());
    EXPECT_FALSE(frameOf(2)->selected());
    // The selection moves to set 2, whose frame is then made anew.
    view.updateChordSetFramesWithSelectedChordSetIndex(2);
    // Removing the frame must not forget the selection: the one made by the next update has to
    // come up selected again.
    view.removeChordSetFrameAtIndex(2);
    view.updateChordSetFrameAtIndexWithAnalyzedDataNumberOfSamples(2, record, N);
    ASSERT_NE(frameOf(2), nullptr);
    EXPECT_TRUE(frameOf(2)->selected());
    EXPECT_FALSE(frameOf(4)->selected());
    // Widget geometry is in whole pixels, so the expected rectangle is rounded with toRect()
    // before comparing.
    EXPECT_EQ(frameOf(2)->geometry(),
              view.chordSetFrameRectWithChordSetDataAnalyzedDataNumberOfSamples(*store::chordSetAtIndex(record, 2),
                                                                                record, N)
                  .toRect());
}

TEST_F(ACAWaveformViewTest, OneFingerDragsTheLocatorTwoFingersOnlyEnd) {
    QWidget window;
    window.resize(980, 50);
    // Owned by its parent window, which deletes it.
    auto* view = new ACAWaveformView(&window);
    view->resize(980, 50);
    Recorder recorder;
    view->setDelegate(&recorder);
    window.show();

    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(73 + 417, 20));
    EXPECT_TRUE(view->touching());
    EXPECT_NEAR(view->locatorPosition(), 417.0 / 834, 1e-9);
    // x = 10 lies left of the origin at 73, which would give a negative position without the
    // clamp.
    QTest::mouseMove(view, QPoint(10, 20));
    EXPECT_EQ(view->locatorPosition(), 0.0);  // clamped
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_FALSE(view->touching());
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"begin", "move", "end"}));
    // The locator bar is centred on its position.
    view->setLocatorPosition(0.25);
    // The target is 73 + 208.5 = 281.5, while QRect::center() yields whole pixels, hence the
    // tolerance of one.
    EXPECT_NEAR(view->locator()->geometry().center().x() + 0.5, 73 + 834 * 0.25, 1.0);
    EXPECT_EQ(view->locator()->width(), 4);

    recorder.heard.clear();
    view->setLocatorPosition(0.5);
    // The sequence object sends its event when the statement ends, so both fingers arrive in one
    // event. Splitting the presses into two statements would first look like a one-finger touch.
    QTest::touchEvent(view, app::testing::testTouchScreen()).press(0, QPoint(100, 20)).press(1, QPoint(300, 20));
    QTest::touchEvent(view, app::testing::testTouchScreen()).move(0, QPoint(150, 20)).move(1, QPoint(350, 20));
    QTest::touchEvent(view, app::testing::testTouchScreen()).release(0, QPoint(150, 20)).release(1, QPoint(350, 20));
    // Neither finger may move the locator from the 0.5 set above, although both travel 50 points.
    EXPECT_EQ(view->locatorPosition(), 0.5);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"end"}));
}

TEST_F(ACAWaveformViewTest, TheIndicatorTurnsOnlyWhileShown) {
    app::testing::ManualMainClock time;
    ACAWaveformView view;
    view.resize(980, 50);
    EXPECT_FALSE(view.isIndicatorVisible());
    view.setIndicatorVisible(true);
    EXPECT_TRUE(view.isIndicatorVisible());
    // 0.54 s falls between the sixth turn at 0.5 s and the seventh at about 0.583 s, so the count
    // does not hang on rounding. Six turns of 30 degrees make 180.
    time.advance(0.54);  // six turns of 30 degrees, 1/12 s apart
    const int turned = view.indicatorAngle();
    EXPECT_EQ(turned, 180);
    view.setIndicatorVisible(false);
    // Long enough for about six more turns if hiding did not stop the indicator.
    time.advance(0.5);
    EXPECT_EQ(view.indicatorAngle(), turned);
    EXPECT_FALSE(view.isIndicatorVisible());
}

TEST_F(ACAWaveformViewTest, LayoutsOfTheThreeDeviceClasses) {
    struct Case {
        model::DeviceClass device;
        int frameWidth;
        double W, c, border;
    };
    const Case cases[] = {{model::DeviceClass::Tablet, 980, 834, 18, 2},
                          {model::DeviceClass::ShortPhone, 460, 388, 8, 1},
                          {model::DeviceClass::Phone, 548, 470, 10, 1}};
    for (const Case& c : cases) {
        // Set before the view is constructed, so that it is built and laid out under this class.
        model::setDeviceClass(c.device);
        ACAWaveformView view;
        view.resize(c.frameWidth, 30);
        // Qt may hold back a hidden widget's resize event until it is shown, so the label geometry
        // is read only after this.
        view.show();
        // The label fills the side space minus the outer margin c: 73 - 18 = 55 on the tablet, 36
        // - 8 = 28 on the short phone and 39 - 10 = 29 on the phone.
        const double labelWidth = (c.frameWidth - c.W) / 2 - c.c;
        EXPECT_EQ(view.waveformWidth(), c.W);
        EXPECT_EQ(view.waveformOriginX(), c.c + labelWidth);
        EXPECT_EQ(view.currentTimeLabel()->geometry().x(), c.c);
        EXPECT_EQ(view.currentTimeLabel()->width(), int(labelWidth));
        // QRect::right() is left + width - 1, so 1 is added to get the real edge.
        EXPECT_EQ(view.durationLabel()->geometry().right() + 1, int(c.frameWidth - c.c));
        view.setWaveformData(envelope(2000));
        view.draw();
        EXPECT_EQ(view.lastColumns().size(), std::size_t(c.W));
        // Columns are one point apart, so the last sits at origin + W - 1, which is 906 on the
        // tablet.
        EXPECT_EQ(view.lastColumns().back().x, view.waveformOriginX() + c.W - 1);
    }
}

// Only saving the images is checked; their content is for looking at, not compared with a
// reference.
TEST_F(ACAWaveformViewTest, Screenshots) {
    for (auto [device, width, height, name] :
         {std::tuple{model::DeviceClass::Tablet, 980, 50, "aca-waveform-tablet.png"},
          std::tuple{model::DeviceClass::Phone, 548, 26, "aca-waveform-phone.png"}}) {
        model::setDeviceClass(device);
        QWidget back;
        back.resize(width + 20, height + 20);
        back.setAutoFillBackground(true);
        QPalette pal = back.palette();
        pal.setColor(QPalette::Window, QColor(40, 42, 48));
        back.setPalette(pal);
        auto* view = new ACAWaveformView(&back);
        view->setGeometry(10, 10, width, height);
        testing::HandMadeRecord made;
        // 360 beats give 90 bars of four, enough for the last set below, which ends at bar 66. It
        // has to be set before make() and numberOfSamples() are called.
        made.beats = 360;
        plist::Dictionary record = made.make();
        testing::setChordSet(record, 0, true, 4, 4);
        testing::setChordSet(record, 1, true, 30, 8);
        testing::setChordSet(record, 2, true, 60, 6);
        // Asked for after setDeviceClass(), so the bytes are made with the scale in force for the
        // device being drawn. The factor below stays within 0.15..0.5 of it.
        const double scale = waveformAmplitudeScale();
        std::vector<std::uint8_t> bytes(std::size_t(made.numberOfSamples() / 200));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(scale * (0.15 + 0.35 * std::abs(std::sin(double(i) / 700.0)) *
                                                                    (0.6 + 0.4 * std::sin(double(i) / 37.0))));
        view->setWaveformData(bytesOf(bytes));
        // Bytes exist for the whole song, yet the last fifth should stay blank, which shows a
        // partly extracted waveform.
        view->setWaveformDataProgress(0.8);
        view->setCurrentTimeText("1:02");
        view->setDurationText("3:00");
        // Agrees with the two texts: 62 s of 180 s is about 0.34.
        view->setLocatorPosition(0.34);
        // Set 1 is the selected one, so the picture holds both selected and unselected frames.
        view->updateChordSetFramesWithAnalyzedDataNumberOfSamplesSelectedChordSetIndex(record, made.numberOfSamples(),
                                                                                       1);
        view->draw();
        const QImage shot = back.grab().toImage();
        ASSERT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath(name).string())));
    }
}

}  // namespace
}  // namespace nw::chordassist
