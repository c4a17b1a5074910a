// The promotional pop-up on the key window's root: its layout on a tablet,
// the close button's drawn pixels plain and held, the completion once per
// close, escape or link (the link opening only a web address that is set),
// and screenshots.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <cmath>
#include <vector>

#include "app/controls/promo/HistoryAdView.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/TestHome.h"

namespace nw::app {
namespace {

// Each test gets a fresh root and empty lists. The completion and the opener write into the
// fixture, so heard and opened tell a test what the ad did, and in what order.
class HistoryAdViewTest : public testing::WidgetTest {
protected:
    static void SetUpTestSuite() {
        // The process's user defaults live in this home, never the developer's.
        static nw::testing::TestHome home;
        WidgetTest::SetUpTestSuite();
    }
    void SetUp() override {
        root.resize(AppWindow::rootSizeForDeviceClass());
        root.show();  // offscreen: shows nothing, but resizes reach the views at once
        // Defaults outlast a single test within the process, so an address set by one test would
        // otherwise make the link open a page in the next.
        foundation::UserDefaults::standardUserDefaults().removeObjectForKey(HistoryAdView::kWebAddressKey);
    }
    void TearDown() override {
        // The device class is process-wide and the screenshot test ends on the phone, while the
        // other tests expect tablet sizes.
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    // A view to show on, at the tablet root's size.
    QWidget root;
    std::vector<bool> heard;
    std::vector<QUrl> opened;
    std::function<void(bool)> hear() {
        return [this](bool closed) { heard.push_back(closed); };
    }
    HistoryAdView* shown() {
        auto* ad = new HistoryAdView([this](const QUrl& u) { opened.push_back(u); });
        ad->showOnView(&root, hear());
        return ad;
    }
};

QImage rendered(QWidget* w) {
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the widget's background out, so pixels the
    // paint code does not touch keep the transparent fill and their alpha can be checked.
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

TEST_F(HistoryAdViewTest, TabletLayoutAndTheCloseButtonKeepingItsCorner) {
    HistoryAdView* ad = shown();
    EXPECT_EQ(ad->geometry(), root.rect());
    // The centre is at 67 + 890 / 2 = 512 and 175 + 418 / 2 = 384, the middle of a 1024 by 768
    // root.
    EXPECT_EQ(ad->box()->geometry(), QRect(67, 175, 890, 418));
    EXPECT_EQ(ad->closeButton()->geometry(), QRect(828, 16, 44, 44));
    EXPECT_EQ(ad->linkButton()->geometry(), QRect(340, 330, 210, 56));
    EXPECT_EQ(ad->titleLabel()->geometry(), QRect(0, 30, 890, 86));
    EXPECT_EQ(ad->closeButton()->accessibleName(), "Close");
    // Only the box changes, not the ad, so the button has to follow the box's own resize: 700 - 18
    // - 44 = 638.
    ad->box()->resize(700, 300);
    EXPECT_EQ(ad->closeButton()->geometry(), QRect(638, 16, 44, 44)) << "18 points from the right, 16 from the top";
}

TEST_F(HistoryAdViewTest, CloseButtonIsADiscWithADiagonalCrossCutOut) {
    HistoryAdViewCloseButton button;
    button.resize(44, 44);
    const double r = 22, cx = 22, cy = 22;
    struct Case {
        const char* where;
        QPointF at;
        int alpha;  // -1: not looked at
    };
    // Each arm is looked at half a radius from the centre: 11 / 1.414 is about 7.78 along each
    // axis, so the down-right case rounds to pixel (30, 30).
    const double d = r / 2 / std::sqrt(2.0);
    const Case cases[] = {{"centre", {cx, cy}, 0},
                          {"down-right diagonal", {cx + d, cy + d}, 0},
                          {"up-left diagonal", {cx - d, cy - d}, 0},
                          {"up-right diagonal", {cx + d, cy - d}, 0},
                          {"down-left diagonal", {cx - d, cy + d}, 0},
                          {"outside the disc", {1, 1}, 0}};
    const QImage plain = rendered(&button);
    for (const Case& c : cases) EXPECT_EQ(qAlpha(plain.pixel(c.at.toPoint())), c.alpha) << c.where;
    // (22, 11) lies straight above the centre, inside the disc and midway between the two upper
    // arms, so it must be painted.
    const QPoint above(int(cx), int(cy - r / 2));
    EXPECT_EQ(plain.pixel(above), qRgba(255, 255, 255, 255));
    // setDown() gives the held look without a mouse. Half grey comes out as 128, and the cross
    // must stay cut out.
    button.setDown(true);
    const QImage held = rendered(&button);
    EXPECT_EQ(held.pixel(above), qRgba(128, 128, 128, 255));
    EXPECT_EQ(qAlpha(held.pixel(QPoint(int(cx), int(cy)))), 0);
}

TEST_F(HistoryAdViewTest, EachWayOutCompletesOnceAndTheLinkOpensOnlyASetAddress) {
    struct Case {
        const char* way;
        std::function<void(HistoryAdView*)> act;
        bool closed;
    };
    const Case cases[] = {
        {"close button", [](HistoryAdView* a) { QTest::mouseClick(a->closeButton(), Qt::LeftButton); }, true},
        {"escape", [](HistoryAdView* a) { QTest::keyClick(a, Qt::Key_Escape); }, true},
        {"link without an address", [](HistoryAdView* a) { QTest::mouseClick(a->linkButton(), Qt::LeftButton); }, false},
    };
    for (const Case& c : cases) {
        heard.clear();
        // Hiding only schedules the deletion, so the ad can still be asked about below; the
        // QPointer turns null once it is really gone.
        QPointer<HistoryAdView> ad = shown();
        c.act(ad);
        EXPECT_EQ(heard, std::vector<bool>{c.closed}) << c.way;
        EXPECT_TRUE(ad->isHidden()) << c.way;
        ad->closeButtonDidTap();  // a second way out hears nothing
        EXPECT_EQ(heard.size(), 1u) << c.way;
        // deleteLater() only posts an event, and no event loop runs here, so it is sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(ad.isNull()) << c.way << ": gone once taken off its view";
    }
    // opened is not cleared between the ways out, so this covers the link tapped with no address
    // set.
    EXPECT_TRUE(opened.empty());

    foundation::UserDefaults::standardUserDefaults().setString(HistoryAdView::kWebAddressKey, "https://example.org/story");
    // The last round left a false in heard, which would otherwise be counted with the one expected
    // below.
    heard.clear();
    QTest::mouseClick(shown()->linkButton(), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://example.org/story")});
    EXPECT_EQ(heard, std::vector<bool>{false});
}

TEST_F(HistoryAdViewTest, ShownOnNoViewKeepsNothing) {
    HistoryAdView ad;
    ad.showOnView(nullptr, hear());
    EXPECT_EQ(ad.parentWidget(), nullptr);
    EXPECT_TRUE(ad.isHidden());
    ad.closeButtonDidTap();
    EXPECT_TRUE(heard.empty()) << "the completion was not kept";
}

TEST_F(HistoryAdViewTest, Screenshots) {
    for (auto [device, suffix] : {std::pair{model::DeviceClass::Tablet, "tablet"},
                                  std::pair{model::DeviceClass::Phone, "phone"}}) {
        // Set first, because the root size asked for below goes by the device class.
        model::setDeviceClass(device);
        QWidget screen;
        screen.setStyleSheet("background: #3a4050");
        screen.resize(AppWindow::rootSizeForDeviceClass());
        auto* ad = new HistoryAdView([](const QUrl&) {});
        ad->showOnView(&screen, {});
        const auto save = [&](const char* c) {
            const auto path = testing::screenshotPath(std::string("promo-") + c + "-" + suffix + ".png");
            // A failed ASSERT returns from the lambda only, so the second picture is still tried
            // after the first one failed.
            ASSERT_TRUE(screen.grab().save(QString::fromStdString(path.string()))) << path;
        };
        save("plain");
        ad->closeButton()->setDown(true);
        save("close-highlighted");
    }
}

}  // namespace
}  // namespace nw::app
