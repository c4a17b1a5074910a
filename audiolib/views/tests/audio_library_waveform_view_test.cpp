// The waveform strip on the offscreen platform: the outline drawn from the
// peaks (checked as points and as painted pixels), the position's clamping
// and the overlay, seeking with one finger but not two, and the show and
// dismiss sequencing on the hand-driven clock.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "app/controls/views/ViewTags.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "audiolib/views/AudioLibraryWaveformView.h"
#include "model/AppUtility.h"

namespace nw::audiolib {
namespace {

// A bare aggregate, so the expected outlines can be written as nested braces; the test compares it
// field by field with what `waveformOutline` returns.
struct Point {
    double x, y;
};

TEST(WaveformOutline, ClosedShapeThroughTheEdges) {
    struct Case {
        std::vector<float> peaks;
        double width, height;
        std::vector<Point> expected;
    };
    const std::vector<Case> cases = {
        {{0.5f}, 100, 70, {{0, 35}, {0, 17.5}, {0, 35}, {0, 52.5}, {0, 35}}},
        {{1.0f, 0.25f}, 100, 70, {{0, 35}, {0, 0}, {50, 26.25}, {50, 35}, {50, 43.75}, {0, 70}, {0, 35}}},
        {{0.0f, 0.5f, 1.0f}, 300, 40, {{0, 20}, {0, 20}, {100, 10}, {200, 0}, {200, 20}, {200, 40}, {100, 30}, {0, 20}, {0, 20}}},
        {{}, 100, 70, {}},
    };
    for (const Case& c : cases) {
        const auto outline = waveformOutline(c.peaks, c.width, c.height);
        // An assertion that ends the test, because the loop below indexes `c.expected` by the
        // outline's size and would read past its end on a mismatch.
        ASSERT_EQ(outline.size(), c.expected.size()) << c.peaks.size() << " peaks";
        for (std::size_t i = 0; i < outline.size(); ++i) {
            EXPECT_DOUBLE_EQ(outline[i].x, c.expected[i].x) << "point " << i << " of " << c.peaks.size() << " peaks";
            EXPECT_DOUBLE_EQ(outline[i].y, c.expected[i].y) << "point " << i << " of " << c.peaks.size() << " peaks";
        }
    }
}

// Counts the view's callbacks and keeps the reported positions in order, so a test can check both
// that a call came and that no extra one did.
class Recorder : public AudioLibraryWaveformViewDelegate {
public:
    // As the track list view does: the touched position goes back clamped.
    bool answerMoves = true;
    int appeared = 0, disappeared = 0, moves = 0, drawn = 0;
    std::vector<double> changes;
    void audioLibraryWaveformViewWillAppearAnimated(AudioLibraryWaveformView&, bool) override { ++appeared; }
    void audioLibraryWaveformViewWillDissappearAnimated(AudioLibraryWaveformView&, bool) override { ++disappeared; }
    void touchDidMoveInAudioLibraryWaveformView(AudioLibraryWaveformView& v) override {
        ++moves;
        // Writes the position back from inside the callback, so the clamped value has already
        // replaced the finger's raw fraction when the simulated press returns.
        if (answerMoves) v.updatePosition(v.normalizedCurrentPosition());
    }
    void audioLibraryWaveformViewPositionDidChange(AudioLibraryWaveformView&, double p) override {
        changes.push_back(p);
    }
    void drawingDidFinishInAudioLibraryWaveformView(AudioLibraryWaveformView&) override { ++drawn; }
};

class WaveformView : public app::testing::WidgetTest {
protected:
    // The strip's resting place is y = 200 in a root 200 wide, so one point is 0.005 of the
    // position and the shown place is 200 - 70 = 130. The root owns the view; `view_` only borrows
    // it.
    void SetUp() override {
        root_ = std::make_unique<QWidget>();
        root_->resize(200, 300);
        view_ = new AudioLibraryWaveformView(QRect(0, 200, 200, AudioLibraryWaveformView::kHeight), root_.get());
        view_->setDelegate(&delegate_);
    }
    // The hook goes first because a test may have installed one that captures its own local
    // variables by reference. The root, and with it the view, is deleted here while `delegate_`
    // still exists; members are destroyed in reverse order, so otherwise the delegate would go
    // before the view. The device class is global state that the screenshot test changes.
    void TearDown() override {
        app::Accessibility::setScreenChangedHook({});
        root_.reset();
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    // Calls plain `show()`, not `showViewAnimated`, so rendering neither moves the strip nor
    // counts as an appearance. Pixel coordinates in the tests are the strip's own, with (0, 0) at
    // its top left.
    QImage render() {
        view_->show();
        return view_->grab().toImage();
    }
    QWidget* overlay() const { return app::viewWithTag(view_, AudioLibraryWaveformView::kPositionOverlayTag); }

    app::testing::ManualMainClock time_;
    std::unique_ptr<QWidget> root_;
    AudioLibraryWaveformView* view_ = nullptr;
    Recorder delegate_;
};

// Accepts 126 to 130 in each channel, which leaves room for rounding when painting; white is
// compared exactly.
bool isGrey(QRgb c) { return std::abs(qRed(c) - 128) < 3 && std::abs(qGreen(c) - 128) < 3 && std::abs(qBlue(c) - 128) < 3; }
bool isWhite(QRgb c) { return c == qRgb(255, 255, 255); }

TEST_F(WaveformView, CreatedHiddenWhiteWithItsParts) {
    EXPECT_TRUE(view_->isHidden());
    EXPECT_FALSE(view_->visible());
    EXPECT_EQ(view_->normalizedCurrentPosition(), 0);
    auto* label = qobject_cast<QLabel*>(app::viewWithTag(view_, AudioLibraryWaveformView::kTimeLabelTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), QRect(0, 40, 200, 30));
    // The mask drops the vertical flags, so only the horizontal alignment is pinned down.
    EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QWidget* spinner = app::viewWithTag(view_, AudioLibraryWaveformView::kIndicatorTag);
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isHidden());
    view_->setIndicatorAnimated(true);
    EXPECT_FALSE(spinner->isHidden());
    // `QRect::center` works in whole numbers and gives (99, 34) here, so the expected point is
    // computed the same way instead of being written as (100, 35).
    EXPECT_EQ(spinner->geometry().center(), QRect(0, 0, 200, 70).center());
    view_->setIndicatorAnimated(false);
    EXPECT_TRUE(spinner->isHidden());
    // The overlay lies over the others.
    EXPECT_EQ(view_->children().last(), overlay());
    const QImage image = render();
    EXPECT_TRUE(isWhite(image.pixel(100, 35)));
}

// The painted shape: grey inside the outline, white outside, the last value
// one step short of the right edge, and nothing (no delegate call) without
// peaks.
TEST_F(WaveformView, PaintsTheOutlineOfThePeaks) {
    QImage image = render();
    EXPECT_EQ(delegate_.drawn, 0);
    // Samples the centre line, where an outline of zero height would still leave a trace if one
    // were drawn.
    for (int x = 0; x < 200; x += 10) EXPECT_TRUE(isWhite(image.pixel(x, 35))) << x;

    view_->setWaveformData({});
    image = render();
    EXPECT_EQ(delegate_.drawn, 0);

    // Four values of 1 on 200 points: steps of 50, the last at 150.
    view_->setWaveformData({1, 1, 1, 1});
    image = render();
    EXPECT_EQ(delegate_.drawn, 1);
    // Full peaks reach from 0 to 70, so rows 2 and 67 are just inside both edges. Column 175 below
    // lies beyond the last value at 150, where the shape closes.
    for (int y : {2, 35, 67}) EXPECT_TRUE(isGrey(image.pixel(100, y))) << y;
    EXPECT_TRUE(isWhite(image.pixel(175, 35)));

    // Values of 0.5 reach a quarter of the height from each edge.
    view_->setWaveformData({0.5f, 0.5f, 0.5f, 0.5f});
    // Half peaks span 17.5 to 52.5: rows 20 and 50 fall inside, rows 12 and 58 outside.
    image = render();
    EXPECT_TRUE(isGrey(image.pixel(100, 20)));
    EXPECT_TRUE(isGrey(image.pixel(100, 50)));
    EXPECT_TRUE(isWhite(image.pixel(100, 12)));
    EXPECT_TRUE(isWhite(image.pixel(100, 58)));
}

// The service's image fills the strip over its background; the active
// background is the system grey.
TEST_F(WaveformView, ImageAndBackgrounds) {
    view_->setBackgroundColorActiveColor();
    EXPECT_TRUE(isGrey(render().pixel(100, 10)));
    // Back to white before the image is set, since the grey would otherwise show through its clear
    // half.
    view_->setBackgroundColorDefault();
    QImage image(20, 10, QImage::Format_ARGB32);
    // A new `QImage` has undefined pixels, so the half that the loop leaves alone must be cleared
    // explicitly.
    image.fill(Qt::transparent);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) image.setPixel(x, y, qRgb(0, 0, 255));
    // The 20 by 10 image is stretched to 200 by 70, ten times in width: column 50 comes from blue
    // column 5, column 150 from clear column 15.
    view_->setImage(image);
    const QImage shot = render();
    EXPECT_EQ(shot.pixel(50, 35), qRgb(0, 0, 255));  // the image's left half, stretched
    EXPECT_TRUE(isWhite(shot.pixel(150, 35)));       // its clear half shows the background
    // A null image takes the picture away again, and the background returns.
    view_->setImage(QImage());
    EXPECT_TRUE(isWhite(render().pixel(50, 35)));
}

TEST_F(WaveformView, PositionIsClampedAndTheOverlayCoversThePlayedPart) {
    struct Case {
        double given, stored;
        int overlayWidth;
    };
    // The overlay starts at the left edge and is 200 * stored wide: 1.7 is stored as 1 and covers
    // 200, 0.25 covers 50.
    for (const Case& c : {Case{1.7, 1, 200}, Case{-0.2, 0, 0}, Case{0.25, 0.25, 50}, Case{1, 1, 200}}) {
        view_->updatePosition(c.given);
        EXPECT_DOUBLE_EQ(view_->normalizedCurrentPosition(), c.stored) << c.given;
        EXPECT_EQ(overlay()->geometry(), QRect(0, 0, c.overlayWidth, 70)) << c.given;
    }
    view_->updatePosition(0.5);
    const QImage image = render();
    // Row 10 keeps clear of the time label, which starts at 40. At position 0.5 the overlay ends
    // at 100, between the two sampled columns.
    const QRgb played = image.pixel(50, 10), rest = image.pixel(150, 10);
    EXPECT_TRUE(isWhite(rest));
    EXPECT_EQ(qRed(played), 255);
    // Half of the white's green remains, 255 * 0.5 = 127.5, and the tolerance takes up the
    // rounding.
    EXPECT_NEAR(qGreen(played), 127, 2);  // red at alpha 0.5 over white
}

// One finger (the mouse) seeks; the owner clamps the position it reports.
TEST_F(WaveformView, OneFingerSeeksAndReportsOnRelease) {
    struct Case {
        int x;
        double position;
    };
    // A press alone already seeks and calls the delegate. At x = 260 the fraction is 260 / 200 =
    // 1.3, which the recorder sends back and the view stores as 1; at x = -10 it is -0.05 and
    // becomes 0.
    for (const Case& c : {Case{-10, 0}, Case{0, 0}, Case{50, 0.25}, Case{260, 1}}) {
        delegate_.changes.clear();
        QTest::mousePress(view_, Qt::LeftButton, {}, QPoint(c.x, 35));
        EXPECT_TRUE(view_->touching()) << c.x;
        EXPECT_DOUBLE_EQ(view_->normalizedCurrentPosition(), c.position) << c.x;
        EXPECT_EQ(overlay()->width(), static_cast<int>(200 * c.position)) << c.x;
        QTest::mouseRelease(view_, Qt::LeftButton, {}, QPoint(c.x, 35));
        EXPECT_FALSE(view_->touching());
        // Exactly one entry: neither the press nor the write-back through `updatePosition` reports
        // a change, only the release does, and with the clamped value.
        EXPECT_EQ(delegate_.changes, std::vector<double>{c.position}) << c.x;
    }
    // Without the owner's clamping the finger's own fraction stands.
    delegate_.answerMoves = false;
    QTest::mousePress(view_, Qt::LeftButton, {}, QPoint(300, 35));
    EXPECT_DOUBLE_EQ(view_->normalizedCurrentPosition(), 1.5);
    QTest::mouseRelease(view_, Qt::LeftButton, {}, QPoint(300, 35));
}

TEST_F(WaveformView, TwoFingersDoNotSeek) {
    root_->show();
    view_->show();
    QPointingDevice* screen = app::testing::testTouchScreen();
    // The temporary sequence sends its event when the statement ends, so each line here is one
    // touch event. 40 / 200 gives 0.2.
    QTest::touchEvent(view_, screen).press(0, QPoint(40, 35));
    EXPECT_TRUE(view_->touching());
    EXPECT_DOUBLE_EQ(view_->normalizedCurrentPosition(), 0.2);
    QTest::touchEvent(view_, screen).move(0, QPoint(60, 35));
    EXPECT_DOUBLE_EQ(view_->normalizedCurrentPosition(), 0.3);
    // Taken after the one-finger moves, so the later comparison covers only the time with two
    // fingers down.
    const int moves = delegate_.moves;
    // The first finger is listed as stationary so that the event carries both points; the view
    // must see two fingers down, not a new single one.
    QTest::touchEvent(view_, screen).stationary(0).press(1, QPoint(150, 35));
    QTest::touchEvent(view_, screen).move(0, QPoint(120, 35)).move(1, QPoint(180, 35));
    // Following the first finger to 120 would have given 0.6.
    EXPECT_DOUBLE_EQ(view_->normalizedCurrentPosition(), 0.3);
    EXPECT_EQ(delegate_.moves, moves);
    QTest::touchEvent(view_, screen).release(0, QPoint(120, 35)).release(1, QPoint(180, 35));
    EXPECT_FALSE(view_->touching());
    // Lifting both fingers reports once, with the last position reached by one finger.
    EXPECT_EQ(delegate_.changes, std::vector<double>{0.3});
}

TEST_F(WaveformView, ShowAndDismissSlideByTheStripsHeight) {
    int notices = 0;
    app::Accessibility::setScreenChangedHook([&](QWidget*) { ++notices; });
    view_->dismissViewAnimated(true);  // never shown: nothing
    EXPECT_EQ(delegate_.disappeared, 0);

    view_->showViewAnimated(true);
    EXPECT_TRUE(view_->visible());
    EXPECT_FALSE(view_->isHidden());
    EXPECT_EQ(delegate_.appeared, 1);
    // Halfway through a slide of 0.5 s the strip must be strictly between its two places; the next
    // step brings the total to 0.55 s, past the end.
    time_.advance(0.25);
    EXPECT_GT(view_->y(), 130);
    EXPECT_LT(view_->y(), 200);
    time_.advance(0.3);
    EXPECT_EQ(view_->y(), 130);
    view_->showViewAnimated(true);  // already visible: nothing
    EXPECT_EQ(delegate_.appeared, 1);

    // Switched on so that the check below can show the dismissal switching it off.
    view_->setIndicatorAnimated(true);
    // Without animation the whole dismissal is done when the call returns, so the clock is not
    // advanced.
    view_->dismissViewAnimated(false);
    EXPECT_FALSE(view_->visible());
    EXPECT_TRUE(view_->isHidden());
    EXPECT_TRUE(app::viewWithTag(view_, AudioLibraryWaveformView::kIndicatorTag)->isHidden());
    EXPECT_EQ(view_->y(), 200);
    EXPECT_EQ(delegate_.disappeared, 1);
    EXPECT_EQ(notices, 1);
}

TEST_F(WaveformView, AShowDuringADismissalWaitsForItsEnd) {
    view_->showViewAnimated(false);
    EXPECT_EQ(view_->y(), 130);
    view_->dismissViewAnimated(true);
    view_->showViewAnimated(true);
    // `visible()` turns false as soon as the dismissal starts, while the widget stays unhidden
    // until the slide has ended.
    EXPECT_FALSE(view_->visible());
    // The waiting request has not told the delegate anything yet; the second notice comes only
    // once the show really starts.
    EXPECT_EQ(delegate_.appeared, 1);
    time_.advance(0.3);
    EXPECT_FALSE(view_->isHidden());  // still moving down
    EXPECT_EQ(delegate_.appeared, 1);
    // The total is now 1.6 s. Even if the retry at 0.5 s still met the dismissal, the one at 1.0 s
    // would start the slide and it would end at 1.5 s.
    time_.advance(1.3);  // retried every 0.5 s, then 0.5 s of movement
    EXPECT_TRUE(view_->visible());
    EXPECT_FALSE(view_->isHidden());
    EXPECT_EQ(delegate_.appeared, 2);
    EXPECT_EQ(delegate_.disappeared, 1);
    EXPECT_EQ(view_->y(), 130);
}

// The strip playing above the tool bar, per device class, at the root's size.
TEST_F(WaveformView, Screenshots) {
    for (auto device : {model::DeviceClass::Tablet, model::DeviceClass::Phone}) {
        model::setDeviceClass(device);
        const QSize size = app::AppWindow::rootSizeForDeviceClass();
        QWidget root;
        root.resize(size);
        root.setAutoFillBackground(true);
        QPalette pal = root.palette();
        pal.setColor(QPalette::Window, QColor(40, 40, 44));
        root.setPalette(pal);
        constexpr int kToolbar = 44;
        auto* bar = new QWidget(&root);
        bar->setGeometry(0, size.height() - kToolbar, size.width(), kToolbar);
        bar->setAutoFillBackground(true);
        pal.setColor(QPalette::Window, QColor(240, 240, 240));
        bar->setPalette(pal);
        // The frame's top is the tool bar's top, so showing the strip moves it up by its height
        // and its lower edge lands exactly on the bar.
        auto* strip = new AudioLibraryWaveformView(
            QRect(0, size.height() - kToolbar, size.width(), AudioLibraryWaveformView::kHeight), &root);
        // One peak per point of width makes the outline's step exactly 1.
        std::vector<float> peaks(static_cast<std::size_t>(size.width()));
        for (std::size_t i = 0; i < peaks.size(); ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(peaks.size());
            // The product of sines lies between 0 and 1 in magnitude, so the peaks stay within
            // 0.15 and 0.95, and the picture is the same on every run.
            peaks[i] = static_cast<float>(0.15 + 0.8 * std::abs(std::sin(t * 19) * std::sin(t * 3.1 + 0.4)));
        }
        strip->setWaveformData(peaks);
        strip->setTimeLabelText("1:05 / 3:20");
        // Matches the label: 3:20 is 200 s, and 65.4 s is 1:05, which puts the overlay at 0.327 of
        // the width.
        strip->updatePosition(65.4 / 200.0);
        strip->showViewAnimated(false);
        // The strip was created after the bar and would otherwise be stacked above it.
        bar->raise();
        const std::string name = std::string("audiolib-waveform-playing-") +
                                 (device == model::DeviceClass::Tablet ? "tablet" : "phone") + ".png";
        const QImage shot = root.grab().toImage();
        EXPECT_EQ(shot.size(), size);
        const auto path = app::testing::screenshotPath(name);
        EXPECT_TRUE(shot.save(QString::fromStdString(path.string()))) << path;
    }
}

}  // namespace
}  // namespace nw::audiolib
