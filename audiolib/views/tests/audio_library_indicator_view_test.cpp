// The busy overlay on the offscreen platform: its size and parts, the
// progress bar's rule (checked on the painted bar too), the Cancel button's
// highlight and action, and the show and dismiss sequencing on the
// hand-driven clock, including a show asked for while it still shrinks.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

#include "app/controls/views/ViewTags.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "audiolib/views/AudioLibraryActivityIndicator.h"
#include "audiolib/views/AudioLibraryIndicatorView.h"
#include "model/AppUtility.h"

namespace nw::audiolib {
namespace {

// root_ owns view_ as its Qt child, so the raw view_ pointer dangles once root_ is reset. notices_
// counts calls of the screen-changed hook, which is static and so outlives a single fixture. The
// clock moves only when a test advances it, so each animation can be stopped at a chosen moment.
class IndicatorView : public app::testing::WidgetTest {
protected:
    void SetUp() override {
        root_ = std::make_unique<QWidget>();
        root_->resize(app::AppWindow::rootSizeForDeviceClass());
        view_ = new AudioLibraryIndicatorView(root_.get());
        app::Accessibility::setScreenChangedHook([this](QWidget*) { ++notices_; });
    }
    void TearDown() override {
        // The hook captures this fixture, so it is emptied before the fixture goes away; a later
        // call would otherwise write to a dead counter. The device class is process-wide too, and
        // it is put back to Tablet because the screenshot test leaves it at Phone.
        app::Accessibility::setScreenChangedHook({});
        root_.reset();
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    // Columns of the bar's top row painted in the fill blue.
    int filledColumns() {
        root_->show();
        const QImage bar = view_->progressBar()->grab().toImage();
        int n = 0;
        for (int x = 0; x < bar.width(); ++x) {
            // Samples y = 2, one pixel per column. Asking for high blue together with low red
            // rejects white and grey, where the channels are equal, so only the fill colour
            // counts.
            const QRgb c = bar.pixel(x, 2);
            if (qBlue(c) > 200 && qRed(c) < 60) ++n;
        }
        return n;
    }

    app::testing::ManualMainClock time_;
    std::unique_ptr<QWidget> root_;
    AudioLibraryIndicatorView* view_ = nullptr;
    int notices_ = 0;
};

TEST_F(IndicatorView, MadeAtTheScreensSizeScaledDownAndHidden) {
    EXPECT_EQ(view_->size(), app::AppWindow::rootSizeForDeviceClass());
    EXPECT_TRUE(view_->isHidden());
    EXPECT_FALSE(view_->isShown());
    EXPECT_DOUBLE_EQ(view_->scale(), AudioLibraryIndicatorView::kHiddenScale);
    EXPECT_TRUE(view_->progressBar()->isHidden());
    EXPECT_EQ(app::viewWithTag(view_, AudioLibraryIndicatorView::kPanelTag), view_->panel());
    // Showing without animation lets the geometry be read at once, with no clock to advance and no
    // scale in between.
    view_->showViewAnimated(false);
    const QRect panel = view_->panel()->geometry();
    EXPECT_EQ(panel.size(), QSize(250, 250));
    EXPECT_EQ(panel.center(), view_->rect().center());
    // Spinner centred, Cancel 20 below it, the bar 20 below that.
    const QRect spinner = view_->indicator()->geometry(), button = view_->cancelButton()->geometry();
    // Worked across the 250 wide panel: the spinner starts at (250 - 50) / 2 = 100, the button at
    // (250 - 109) / 2 = 70.5, cut to 70, and the bar at (250 - 200) / 2 = 25. Downwards: the
    // spinner ends at 150, so the button starts at 170; that ends at 211, so the bar starts at
    // 231.
    EXPECT_EQ(spinner, QRect(100, 100, 50, 50));
    EXPECT_EQ(button, QRect(70, 170, 109, 41));
    EXPECT_EQ(view_->progressBar()->geometry(), QRect(25, 231, 200, 20));
    EXPECT_EQ(view_->cancelButton()->text(), "Cancel");
    EXPECT_EQ(view_->cancelButton()->accessibleName(), "Cancel");
}

TEST_F(IndicatorView, NegativeProgressHidesTheBarAndZeroShowsItEmpty) {
    view_->showViewAnimated(false);
    struct Case {
        float progress;
        bool shown;
        // A negative count means the bar is hidden, so the painted check is skipped for that case.
        int filled;  // of the bar's 200 columns
    };
    // The order matters, since all cases run on one view: 0 comes after a hidden bar and an
    // earlier half fill, so it proves that the bar returns and that the old fill is gone. 2 must
    // paint the same 200 columns as 1, and -0.01 shows that any value below zero hides the bar,
    // not just -1.
    for (const Case& c : {Case{0.5f, true, 100}, Case{-1, false, -1}, Case{0, true, 0}, Case{1, true, 200},
                          Case{2, true, 200}, Case{-0.01f, false, -1}}) {
        view_->updateProgressBarWithProgress(c.progress);
        EXPECT_EQ(!view_->progressBar()->isHidden(), c.shown) << c.progress;
        if (c.filled >= 0) {
            // Half progress means 0.5 * 200 = 100 columns; two columns either way are allowed.
            EXPECT_NEAR(filledColumns(), c.filled, 2) << c.progress;
        }
    }
}

TEST_F(IndicatorView, CancelCallsTheTargetOnlyWhenSet) {
    view_->showViewAnimated(false);
    root_->show();
    QTest::mouseClick(view_->cancelButton(), Qt::LeftButton);  // no target: nothing
    std::vector<AudioLibraryIndicatorView*> calls;
    // Recording the address of the argument proves that the callback receives this very view, and
    // the vector's length proves that it ran once.
    view_->setTargetActionForCancel([&](AudioLibraryIndicatorView& v) { calls.push_back(&v); });
    QTest::mouseClick(view_->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(calls, std::vector<AudioLibraryIndicatorView*>{view_});
    EXPECT_TRUE(view_->isShown());  // it does not dismiss itself

    auto* button = view_->cancelButton();
    EXPECT_EQ(button->backgroundColor(), QColor(Qt::white));
    // Press and release are sent separately here so that the colour can be read while the button
    // is held down; a whole click would already have restored it.
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(button->backgroundColor(), QColor::fromRgbF(0.7f, 0.7f, 0.7f));
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(button->backgroundColor(), QColor(Qt::white));
}

// Shown, it covers the screen: a button beneath, even outside the panel,
// takes no click; once dismissed it does again.
TEST_F(IndicatorView, NothingBeneathTakesTouchesWhileShown) {
    auto* beneath = new QPushButton("Under", root_.get());
    beneath->setGeometry(10, 10, 80, 40);
    // Siblings made later are stacked on top, so without raising the overlay the new button would
    // cover it and take the click itself.
    view_->raise();
    root_->show();
    int clicks = 0;
    QObject::connect(beneath, &QPushButton::clicked, [&] { ++clicks; });
    view_->showViewAnimated(false);
    const QPoint at = beneath->geometry().center();
    // QTest delivers a click straight to the widget it is given, whatever lies above it. Asking
    // childAt() first reproduces the hit test of a real tap, and mapFrom() turns the root's
    // coordinates into those of the widget found.
    QTest::mouseClick(root_->childAt(at), Qt::LeftButton, {}, root_->childAt(at)->mapFrom(root_.get(), at));
    EXPECT_EQ(root_->childAt(at), view_);
    EXPECT_EQ(clicks, 0);
    view_->dismissViewAnimated(false);
    // childAt() passes over hidden widgets, so finding the button again also proves that the
    // dismissal without animation hid the overlay immediately.
    QWidget* under = root_->childAt(at);
    ASSERT_EQ(under, beneath);
    QTest::mouseClick(under, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(IndicatorView, HighlightFollowsOnlyWithBothColoursSet) {
    AudioLibraryIndicatorViewButton button(nullptr);
    button.setHighlightedBackgroundColor(Qt::red);
    // Only the highlight colour is set so far, so the call must leave the background alone.
    button.setHighlighted(true);
    EXPECT_NE(button.backgroundColor(), QColor(Qt::red));
    // Setting the original colour paints it at once, even though the button was last told to be
    // highlighted. The highlight colour waits for the next setHighlighted() call.
    button.setOriginalBackgroundColor(Qt::blue);
    EXPECT_EQ(button.backgroundColor(), QColor(Qt::blue));
    // The same value as the previous call, yet it must take effect now that both colours exist.
    // Returning early when the state is unchanged would break this.
    button.setHighlighted(true);
    EXPECT_EQ(button.backgroundColor(), QColor(Qt::red));
    button.setHighlighted(false);
    EXPECT_EQ(button.backgroundColor(), QColor(Qt::blue));
}

TEST_F(IndicatorView, ShowGrowsAndDismissShrinksThenHides) {
    view_->dismissViewAnimated(true);  // never shown: nothing
    time_.advance(0.6);
    EXPECT_EQ(notices_, 0);
    EXPECT_TRUE(view_->isHidden());

    view_->showViewAnimated(true);
    EXPECT_TRUE(view_->isShown());
    EXPECT_TRUE(view_->indicator()->isAnimating());
    EXPECT_FALSE(view_->isHidden());
    EXPECT_TRUE(view_->progressBar()->isHidden());  // until a progress arrives
    // Half of the 0.5 s growth. The wide range from 0.2 to 0.8 proves that the scale is on its way
    // without tying the test to a particular curve.
    time_.advance(0.25);
    EXPECT_GT(view_->scale(), 0.2);
    EXPECT_LT(view_->scale(), 0.8);
    // 0.25 + 0.3 = 0.55 s, just past the end of the growth, so the scale must be exactly 1.
    time_.advance(0.3);
    EXPECT_DOUBLE_EQ(view_->scale(), 1);

    // Brings the bar into view, so that its disappearance at the end of the dismissal can be seen.
    view_->updateProgressBarWithProgress(0.3f);
    view_->dismissViewAnimated(true);
    // The spinner stops as the shrink begins, while the overlay and its bar stay visible until the
    // shrink is over.
    EXPECT_FALSE(view_->indicator()->isAnimating());
    EXPECT_FALSE(view_->isHidden());
    EXPECT_FALSE(view_->progressBar()->isHidden());
    time_.advance(0.6);
    EXPECT_TRUE(view_->isHidden());
    EXPECT_DOUBLE_EQ(view_->scale(), AudioLibraryIndicatorView::kHiddenScale);
    EXPECT_TRUE(view_->progressBar()->isHidden());
    // One complete round of showing and dismissing gives one notice in all; the dismissal before
    // any show gave none, and the repeated one below must not add to it.
    EXPECT_EQ(notices_, 1);
    view_->dismissViewAnimated(true);  // a second dismissal: nothing
    time_.advance(0.6);
    EXPECT_EQ(notices_, 1);
}

TEST_F(IndicatorView, AShowRightAfterADismissalShowsOnceTheShrinkEnds) {
    // Starts at full size without the clock, so the shrink below runs from scale 1.
    view_->showViewAnimated(false);
    view_->dismissViewAnimated(true);
    view_->showViewAnimated(true);
    // The show requested during the shrink is put off; it neither reverses the running animation
    // nor marks the overlay as shown yet.
    EXPECT_FALSE(view_->isShown());
    EXPECT_FALSE(view_->indicator()->isAnimating());
    time_.advance(0.3);
    EXPECT_LT(view_->scale(), 1);
    EXPECT_FALSE(view_->indicator()->isAnimating());
    // Together with the 0.3 s above this makes 1.6 s. Even if the show takes effect only at the
    // second retry, at 1.0 s, the growth ends at 1.5 s and the scale has settled.
    time_.advance(1.3);  // retried every 0.5 s, then 0.5 s of growing
    EXPECT_TRUE(view_->isShown());
    EXPECT_TRUE(view_->indicator()->isAnimating());
    EXPECT_FALSE(view_->isHidden());
    EXPECT_DOUBLE_EQ(view_->scale(), 1);
    EXPECT_EQ(notices_, 1);
    view_->showViewAnimated(true);  // a second show: nothing changes
    EXPECT_DOUBLE_EQ(view_->scale(), 1);
}

// The overlay with a transfer under way, per device class, at the root's size.
TEST_F(IndicatorView, Screenshots) {
    for (auto device : {model::DeviceClass::Tablet, model::DeviceClass::Phone}) {
        // Set before the size is asked for, because rootSizeForDeviceClass() depends on it.
        model::setDeviceClass(device);
        const QSize size = app::AppWindow::rootSizeForDeviceClass();
        // A new root for each device, which also deletes its overlay at the end of the pass. It is
        // never shown, since grab() renders a hidden widget as well.
        QWidget root;
        root.resize(size);
        // Without this a child-free area of the root would not be filled from the palette colour
        // set below when the widget is rendered.
        root.setAutoFillBackground(true);
        QPalette pal = root.palette();
        pal.setColor(QPalette::Window, QColor(90, 110, 140));
        root.setPalette(pal);
        auto* overlay = new AudioLibraryIndicatorView(&root);
        overlay->showViewAnimated(false);
        overlay->updateProgressBarWithProgress(0.4f);
        const QImage shot = root.grab().toImage();
        EXPECT_EQ(shot.size(), size);
        const auto path = app::testing::screenshotPath(std::string("audiolib-progress-") +
                                                       (device == model::DeviceClass::Tablet ? "tablet" : "phone") +
                                                       ".png");
        EXPECT_TRUE(shot.save(QString::fromStdString(path.string()))) << path;
    }
}

}  // namespace
}  // namespace nw::audiolib
