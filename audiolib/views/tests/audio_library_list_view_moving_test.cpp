// The track list's cell moving animation on the manual clock: the picture
// flies from the selected row to the target button and the delegate hears
// the end once, after the animation's time; with the panel hidden or the
// selected row scrolled away nothing moves and nobody is told.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <vector>
#include <nlohmann/json.hpp>

#include "app/shell/testing/WidgetTestApp.h"
#include "audiolib/views/AudioLibraryListView.h"
#include "model/AppUtility.h"

namespace nw::audiolib {
namespace {

using nlohmann::json;

// panelVisible is the condition a test can switch off to forbid the animation, and finished counts
// the end notices, so that both a missing and a repeated one show up.
struct Delegate : AudioLibraryListViewDelegate {
    std::int64_t category = 4;
    bool panelVisible = true;
    int finished = 0;
    std::int64_t selectedCategoryIndex() override { return category; }
    bool categoryViewVisible() const override { return panelVisible; }
    void cellMovingAnimationDidFinishInAudioLibraryListView(AudioLibraryListView&) override { ++finished; }
};

// Ids start at 100 and titles at 1, so row 2 holds id 102 and "Track 3". The thirty rows the
// fixture asks for are more than the table can show, which lets a test scroll the selected one
// away.
json tracks(int count) {
    json page = json::array();
    for (int i = 0; i < count; ++i) page.push_back({{"id", 100 + i}, {"title", "Track " + std::to_string(i + 1)}});
    return page;
}

class ListViewMoving : public app::testing::WidgetTest {
protected:
    app::testing::ManualMainClock time_;
    QWidget host_;
    Delegate delegate_;
    AudioLibraryListView* view_ = nullptr;

    void SetUp() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        host_.resize(1024, 768);
        view_ = new AudioLibraryListView({}, &host_);
        // The offset of 300 leaves room on the left, as in 300 + 724 = 1024, and makes list and
        // host coordinates differ, so a missing conversion between them would be noticed.
        view_->setGeometry(300, 0, 724, 768);
        view_->setDelegate(&delegate_);
        view_->setCanAccessSoundCloud(true);
        view_->clearAllTracks();
        view_->addSoundCloudTracks(tracks(30), false);
        host_.show();
        // Selects by a real click, since the animation works on the selected row; the assertion
        // after it stops a test that would otherwise run without a selection.
        QTest::mouseClick(view_, Qt::LeftButton, {}, view_->rowRect(2).center());
        ASSERT_EQ(view_->tableSelectedRow(), 2);
    }
};

TEST_F(ListViewMoving, TheSelectedRowFliesToTheButtonAndTheDelegateHearsTheEndOnce) {
    const QRect cell = view_->rowRect(2);
    view_->startCellMovingAnimationWithOrientation(InterfaceOrientation::LandscapeRight);
    QWidget* moving = view_->movingCellView();
    ASSERT_NE(moving, nullptr);
    // The picture is a child of the host and not of the list: its target at x = 20 lies left of
    // the list's edge at 300, where a child of the list would be clipped.
    EXPECT_EQ(moving->parentWidget(), &host_);
    EXPECT_EQ(moving->geometry(), QRect(view_->mapTo(&host_, cell.topLeft()), cell.size()));

    // Half the time in, the ease-out curve is 0.68 of the way: x = 300 + (20 - 300)
    // * 0.68 = 108 (a linear move would be at 160, halfway).
    time_.advance(kCellMovingSeconds / 2, 1.0 / 60);
    ASSERT_NE(view_->movingCellView(), nullptr);
    // The tolerance of 6 absorbs the 1/60 s steps, yet stays far from the 160 of a linear move.
    EXPECT_NEAR(view_->movingCellView()->x(), 108, 6);
    // Stops 0.05 s before the end, so that a notice sent too early would already be counted.
    time_.advance(kCellMovingSeconds / 2 - 0.05, 1.0 / 60);
    EXPECT_EQ(delegate_.finished, 0) << "told before the animation's time";
    ASSERT_NE(view_->movingCellView(), nullptr);
    // Ease-out: most of the way there already, still above the end scale.
    EXPECT_LT(view_->movingCellView()->x(), (cell.x() + 300 + 20) / 2);
    EXPECT_GT(view_->movingCellView()->width(), static_cast<int>(cell.width() * kCellMovingEndScale));

    // Crosses the end: from 0.05 s before it to 0.05 s after it.
    time_.advance(0.1, 1.0 / 60);
    EXPECT_EQ(delegate_.finished, 1);
    EXPECT_EQ(view_->movingCellView(), nullptr);
    time_.advance(1.0, 0.1);
    EXPECT_EQ(delegate_.finished, 1) << "told once";
}

// The picture's geometry each time it moves or is resized.
struct GeometryLog : QObject {
    std::vector<QRect> seen;
    // Qt sends these events after the geometry has changed, so geometry() gives the new value.
    // Returning false lets the widget go on to handle the event itself.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize)
            seen.push_back(static_cast<QWidget*>(o)->geometry());
        return false;
    }
};

TEST_F(ListViewMoving, TheMovingPictureEndsAtTheTargetAtAThirdOfItsSizeAndIsRemoved) {
    const QRect cell = view_->rowRect(2);
    view_->startCellMovingAnimationWithOrientation(InterfaceOrientation::LandscapeRight);
    // A QPointer turns null when its object is deleted, which is how the test learns of the
    // removal without touching a dead widget.
    QPointer<QWidget> moving = view_->movingCellView();
    ASSERT_TRUE(moving);
    GeometryLog log;
    // Installed once the animation has started, so the log holds only what happens from here on,
    // and its last entry is the final place and size.
    moving->installEventFilter(&log);
    time_.advance(kCellMovingSeconds + 0.05, 1.0 / 60);
    ASSERT_EQ(delegate_.finished, 1);
    ASSERT_FALSE(log.seen.empty());
    // A service track goes to "Downloaded", in landscape at (20, 110).
    EXPECT_EQ(log.seen.back().topLeft(), QPoint(20, 110));
    // The end size is rounded to the nearest pixel, not cut off, so the expectation has to use
    // lround() too.
    EXPECT_EQ(log.seen.back().size(), QSize(static_cast<int>(std::lround(cell.width() * kCellMovingEndScale)),
                                            static_cast<int>(std::lround(cell.height() * kCellMovingEndScale))));
    // Qt carries out a deferred deletion only when its event is delivered. No event loop is
    // running here, so it is flushed by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(moving) << "the picture is removed at the end";
}

TEST_F(ListViewMoving, NothingMovesWithoutThePanelOrWithTheSelectedRowOffScreen) {
    struct Case {
        const char* name;
        bool panelVisible;
        bool scrollAway;
    };
    // The hidden panel comes first because the scrolling is not undone. In that case the selected
    // row is still in view, so the panel alone can be what prevents the move; in the second case
    // it is the row alone.
    const Case cases[] = {{"panel hidden", false, false}, {"row scrolled away", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate_.panelVisible = c.panelVisible;
        delegate_.finished = 0;
        if (c.scrollAway) {
            // Down to the end of the list: row 2 leaves the table.
            for (int i = 0; i < 40 && view_->rowRect(2).bottom() >= 40; ++i) {
                // An angle delta of -120 is one wheel notch downwards. The loop sends at most 40
                // of them and stops as soon as the row's bottom edge is above y = 40, where the
                // table begins.
                QWheelEvent wheel(QPointF(100, 300), view_->mapToGlobal(QPointF(100, 300)), QPoint(),
                                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(view_, &wheel);
            }
            // Guards against the loop running out of notches: with the row still visible, the
            // checks below would test something else.
            ASSERT_LT(view_->rowRect(2).bottom(), 40) << "row 2 still in the table";
        }
        view_->startCellMovingAnimationWithOrientation(InterfaceOrientation::LandscapeRight);
        EXPECT_EQ(view_->movingCellView(), nullptr);
        // Well past the animation's time, so a notice that was merely late would still be caught.
        time_.advance(1.0, 1.0 / 60);
        EXPECT_EQ(delegate_.finished, 0);
    }
}

TEST(ListViewMovingTarget, TheTargetFollowsTheDeviceTheOrientationAndWhereTheTrackCameFrom) {
    using O = InterfaceOrientation;
    struct Case {
        DeviceClass device;
        bool fourInch;
        O orientation;
        QPoint fromLocal, fromService;
    };
    // In landscape the points are the same for every device listed. The four-inch flag matters
    // only on a phone in portrait, where a local track goes to y = 160 with it and to 134 without.
    const Case cases[] = {
            {DeviceClass::Pad, false, O::Portrait, {40, 230}, {40, 126}},
            {DeviceClass::Pad, false, O::PortraitUpsideDown, {40, 230}, {40, 126}},
            {DeviceClass::Phone, true, O::Portrait, {20, 160}, {20, 86}},
            {DeviceClass::Phone, false, O::Portrait, {20, 134}, {20, 72}},
            {DeviceClass::Pad, false, O::LandscapeLeft, {20, 200}, {20, 110}},
            {DeviceClass::Phone, true, O::LandscapeRight, {20, 200}, {20, 110}},
            {DeviceClass::Phone, false, O::LandscapeLeft, {20, 200}, {20, 110}},
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: the orientation in the tens,
        // then twice the device, which leaves the lowest step for the four-inch flag.
        SCOPED_TRACE(static_cast<int>(c.orientation) * 10 + static_cast<int>(c.device) * 2 + c.fourInch);
        // The last argument says whether the track is a local one; the two calls differ in nothing
        // else.
        EXPECT_EQ(cellMovingTargetPoint(c.device, c.fourInch, c.orientation, true), c.fromLocal);
        EXPECT_EQ(cellMovingTargetPoint(c.device, c.fourInch, c.orientation, false), c.fromService);
    }
}

}  // namespace
}  // namespace nw::audiolib
