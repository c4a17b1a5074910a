// The other settings page and the manual viewer on real widgets: the manual
// chosen by device and language and read by poppler (an independent PDF
// reader) from the build's bundle, one viewer kept and reopened at its first
// page, the close badge's shape and corner, All Sound Off's sixteen messages
// through the real hub into the tone generator and the external port, the
// version label against the project's CMake version, and the screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScrollBar>
#include <QTest>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/controls/knobs/CustomButton.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/views/AppConfigSystemOtherView.h"
#include "content/views/ManualViewController.h"
#include "model/AppUtility.h"
#include "model/store/FileManager.h"
#include "platform/testing/Process.h"
#include "support/HubFixture.h"

namespace nw::content::views {
namespace {

using model::DeviceClass;

// The system page frame inside the settings container, per device.
QRect pageFrame(DeviceClass device) {
    switch (device) {
        case DeviceClass::Tablet: return {8, 56, 970, 556};
        case DeviceClass::Phone: return {4, 29, 542, 202};
        case DeviceClass::ShortPhone: return {4, 29, 454, 202};
    }
    return {};
}

std::string bundleFile(const std::string& name) {
    return (model::store::FileManager::bundleDirectoryPath() / name).string();
}

std::string popplerMissing() { return nw::testing::missingProgram("pdfinfo", "poppler-utils"); }

class SettingsOtherTest : public app::testing::WidgetTest {
protected:
    void TearDown() override {
        window_.reset();
        model::setDeviceClass(DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    // A key window for the device, and the page on its root.
    AppConfigSystemOtherView& page(DeviceClass device, bool japanese) {
        model::setDeviceClass(device);
        window_ = std::make_unique<app::AppWindow>();
        window_->makeKey();
        window_->rootView()->resize(app::AppWindow::rootSizeForDeviceClass());
        window_->show();  // offscreen: shown to no one, but its widgets get their resize events
        auto* p = new AppConfigSystemOtherView(pageFrame(device), window_->rootView());
        p->setJapaneseLanguageProbe([japanese] { return japanese; });
        p->show();
        return *p;
    }
    QWidget& root() { return *window_->rootView(); }
    std::unique_ptr<app::AppWindow> window_;
};

TEST_F(SettingsOtherTest, TheManualFollowsDeviceAndLanguage) {
    struct Case {
        DeviceClass device;
        bool japanese;
        const char* file;
        const char* label;  // the manual button's spoken label
    } const cases[] = {
        {DeviceClass::Phone, false, "manual_iphone_en.pdf", "Manual"},
        {DeviceClass::Tablet, true, "manual_ja.pdf", "マニュアル"},
        {DeviceClass::ShortPhone, true, "manual_iphone_ja.pdf", "マニュアル"},
        {DeviceClass::Tablet, false, "manual_en.pdf", "Manual"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto& p = page(c.device, c.japanese);
        EXPECT_EQ(p.manualButton().accessibleName(), QString::fromUtf8(c.label));
        EXPECT_EQ(p.manualViewController(), nullptr);  // made on the first tap
        QTest::mouseClick(&p.manualButton(), Qt::LeftButton);
        auto* viewer = p.manualViewController();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->pdfFilePath().toStdString(), bundleFile(c.file));
        EXPECT_EQ(viewer->document()->status(), QPdfDocument::Status::Ready);
        EXPECT_EQ(viewer->document()->pageCount(), 6);
        EXPECT_TRUE(viewer->isShowing());
        EXPECT_EQ(viewer->view()->parentWidget(), &root());
        EXPECT_EQ(viewer->view()->geometry(), root().rect());
        EXPECT_EQ(viewer->closeButtonColor(), QColor(0, 0, 0, 128));
    }
}

TEST_F(SettingsOtherTest, TheBundleHoldsFourValidManuals) {
    NW_REQUIRE_AVAILABLE(popplerMissing());
    for (const char* name : {"manual_en.pdf", "manual_ja.pdf", "manual_iphone_en.pdf", "manual_iphone_ja.pdf"}) {
        SCOPED_TRACE(name);
        std::ifstream in(bundleFile(name), std::ios::binary);
        std::string head(5, '\0');
        in.read(head.data(), 5);
        EXPECT_EQ(head, "%PDF-");
        const auto info = nw::testing::runProcess({"pdfinfo", bundleFile(name)});
        EXPECT_EQ(info.exitCode, 0) << info.err;
        EXPECT_EQ(info.err, "");  // damage poppler repairs is reported here
        EXPECT_NE(info.out.find("Pages:           6\n"), std::string::npos) << info.out;
    }
}

TEST_F(SettingsOtherTest, ReopeningShowsPageOneOfTheSameViewer) {
    auto& p = page(DeviceClass::Tablet, false);
    QTest::mouseClick(&p.manualButton(), Qt::LeftButton);
    ManualViewController* viewer = p.manualViewController();
    ASSERT_NE(viewer, nullptr);
    QPdfView* pdf = viewer->pdfView();
    QWidget* view = viewer->view();
    EXPECT_EQ(viewer->currentPage(), 0);
    // Read on to the last page, then close with the badge.
    pdf->verticalScrollBar()->setValue(pdf->verticalScrollBar()->maximum());
    ASSERT_EQ(viewer->currentPage(), 5);
    QTest::mouseClick(viewer->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(viewer->isShowing());
    EXPECT_TRUE(view->isHidden());

    QTest::mouseClick(&p.manualButton(), Qt::LeftButton);
    ASSERT_EQ(p.manualViewController(), viewer);
    EXPECT_EQ(viewer->pdfView(), pdf);
    EXPECT_EQ(viewer->view(), view);
    EXPECT_TRUE(viewer->isShowing());
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(viewer->currentPage(), 0);
    EXPECT_EQ(pdf->verticalScrollBar()->value(), 0);
    EXPECT_EQ(viewer->document()->status(), QPdfDocument::Status::Ready);

    // Escape is the accessibility escape: it closes, and the next tap reopens.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isShowing());
    QTest::mouseClick(&p.manualButton(), Qt::LeftButton);
    EXPECT_TRUE(viewer->isShowing());
}

TEST_F(SettingsOtherTest, TheViewerWithoutAPathIsNone) {
    EXPECT_EQ(ManualViewController::create(QString(), Qt::black), nullptr);
}

// The badge drawn at 30 x 30 (r = 15, bars 5 thick, arms ending 5 short of
// the rim, turned by 45 degrees), probed where a cross arm, the circle
// between arms, the rim gap and the outside lie.
TEST_F(SettingsOtherTest, TheCloseBadgeIsACircleLessADiagonalCross) {
    ManualCloseButton button;
    button.resize(30, 30);
    button.setButtonColor(QColor(0, 0, 0, 128));
    QImage shot(30, 30, QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    button.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    struct Probe {
        QPoint at;
        bool filled;
        const char* where;
    } const probes[] = {
        {{15, 15}, false, "the centre, where the bars cross"},
        {{10, 10}, false, "up-left arm"},
        {{20, 20}, false, "down-right arm"},
        {{20, 10}, false, "up-right arm"},
        {{9, 21}, false, "down-left arm"},
        {{15, 4}, true, "straight up, between two arms"},
        {{26, 15}, true, "straight right, between two arms"},
        {{15, 26}, true, "straight down"},
        {{5, 5}, true, "the up-left diagonal past the arm's end, before the rim"},
        {{24, 24}, true, "the down-right diagonal past the arm's end"},
        {{1, 1}, false, "outside the circle"},
        {{28, 2}, false, "outside the circle, top right"},
    };
    for (const auto& probe : probes) {
        const QColor c = shot.pixelColor(probe.at);
        if (probe.filled) {
            EXPECT_EQ(c.alpha(), 128) << probe.where;
            EXPECT_EQ(c.red() + c.green() + c.blue(), 0) << probe.where;
        } else {
            EXPECT_EQ(c.alpha(), 0) << probe.where;
        }
    }
    // The same shape as a path: the even-odd rule leaves the cross out.
    const QPainterPath path = ManualCloseButton::badgePath(QRectF(0, 0, 30, 30));
    EXPECT_EQ(path.fillRule(), Qt::OddEvenFill);
    EXPECT_FALSE(path.contains(QPointF(15, 15)));
    EXPECT_TRUE(path.contains(QPointF(15, 3)));
}

TEST_F(SettingsOtherTest, TheCloseButtonKeepsToTheTopRightCorner) {
    struct Case {
        DeviceClass device;
        QRect expected;
    } const cases[] = {
        {DeviceClass::Tablet, {1024 - 12 - 30, 12, 30, 30}},
        {DeviceClass::Phone, {568 - 6 - 30, 6, 30, 30}},
    };
    for (const auto& c : cases) {
        auto& p = page(c.device, false);
        QTest::mouseClick(&p.manualButton(), Qt::LeftButton);
        auto* viewer = p.manualViewController();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->closeButton()->geometry(), c.expected);
        EXPECT_EQ(viewer->closeButton()->accessibleName(), "Close");
        EXPECT_EQ(viewer->closeButton()->locale().name(), "en_US");
        EXPECT_EQ(viewer->closeButton()->buttonColor(), QColor(0, 0, 0, 128));
        // The root grows: the viewer follows it and the badge stays in its corner.
        root().resize(root().width() + 100, root().height() + 50);
        EXPECT_EQ(viewer->view()->geometry(), root().rect());
        EXPECT_EQ(viewer->closeButton()->geometry(), c.expected.translated(100, 0));
    }
}

TEST_F(SettingsOtherTest, AllSoundOffSendsControlChange120OnEveryChannelInOrder) {
    auto& p = page(DeviceClass::Tablet, false);
    sequencer::test::HubFixture f;
    sequencer::SequenceManager::setSharedManagerForTesting(f.hub.get());
    std::vector<sequencer::test::Bytes> expected;
    for (std::uint8_t ch = 0; ch < 16; ++ch) expected.push_back({static_cast<std::uint8_t>(0xB0 + ch), 0x78, 0x00});

    // Queued from the main thread for the tone generator, the external ports
    // and the recorder alike (route bits 1, 2 and 4).
    QTest::mouseClick(&p.allSoundOffButton(), Qt::LeftButton);
    const auto queued = sequencer::test::drainQueue(*f.engine, 0);
    ASSERT_EQ(queued.size(), 16u);
    for (std::size_t i = 0; i < queued.size(); ++i) {
        EXPECT_EQ(queued[i].message, expected[i]) << i;
        EXPECT_EQ(queued[i].options, 7) << i;
    }
    // And through a render cycle, the same sixteen reach both ends, in order.
    QTest::mouseClick(&p.allSoundOffButton(), Qt::LeftButton);
    f.cycles(1);
    EXPECT_EQ(f.drainToneGenerator(), expected);
    EXPECT_EQ(f.port.take(), expected);
    p.update();  // changes nothing and sends nothing
    f.cycles(1);
    EXPECT_TRUE(f.drainToneGenerator().empty());
    sequencer::SequenceManager::setSharedManagerForTesting(nullptr);
}

// The version the build was configured with, read from the top CMakeLists.txt.
std::string cmakeProjectVersion() {
    std::ifstream in(std::string(NW_TEST_SOURCE_DIR) + "/../../../CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string s = text.str();
    if (!std::regex_search(s, m, std::regex(R"(project\(Noteweave VERSION ([0-9.]+))"))) return {};
    return m[1];
}

TEST_F(SettingsOtherTest, TheVersionLabelShowsTheNameAndTheProjectVersion) {
    const std::string version = cmakeProjectVersion();
    ASSERT_FALSE(version.empty());
    struct Case {
        DeviceClass device;
        QRect label;
        int fontSize;
        QPoint manual, allSoundOff;
    } const cases[] = {
        {DeviceClass::Tablet, {500, 170, 370, 100}, 24, {92, 176}, {360, 397}},
        {DeviceClass::Phone, {300, 63, 195, 46}, 14, {43, 63}, {198, 152}},
        {DeviceClass::ShortPhone, {232, 63, 200, 46}, 14, {21, 63}, {154, 152}},
    };
    for (const auto& c : cases) {
        auto& p = page(c.device, false);
        QLabel& label = p.versionLabel();
        EXPECT_EQ(label.text().toStdString(), "Noteweave\nVer. " + version);
        EXPECT_EQ(label.geometry(), c.label);
        EXPECT_EQ(label.font().pixelSize(), c.fontSize);
        EXPECT_EQ(label.alignment(), Qt::AlignCenter);
        EXPECT_EQ(p.manualButton().pos(), c.manual);
        EXPECT_EQ(p.allSoundOffButton().pos(), c.allSoundOff);
        EXPECT_EQ(p.allSoundOffButton().accessibleName(), "All Sound Off");
    }
}

TEST_F(SettingsOtherTest, Screenshots) {
    for (const auto& [device, suffix] :
         {std::pair{DeviceClass::Tablet, "tablet"}, std::pair{DeviceClass::Phone, "phone"}}) {
        auto& p = page(device, false);
        QPalette palette = root().palette();
        palette.setColor(QPalette::Window, QColor(0x2a, 0x2d, 0x33));
        root().setPalette(palette);
        root().setAutoFillBackground(true);
        // The page where the settings balloon holds it: below the tabs.
        p.move(p.pos() + (device == DeviceClass::Tablet ? QPoint(0, 50) : QPoint(0, 30)));
        const QImage page = root().grab().toImage();
        EXPECT_EQ(page.size(), app::AppWindow::rootSizeForDeviceClass());
        ASSERT_TRUE(page.save(QString::fromStdString(
            app::testing::screenshotPath(std::string("settings-other-") + suffix + ".png").string())));
        QTest::mouseClick(&p.manualButton(), Qt::LeftButton);
        // The PDF view renders its pages on a thread of its own: the shot
        // waits until the first page's text has reached the screen.
        const auto hasText = [&] {
            const QImage shot = root().grab().toImage();
            for (int y = 40; y < shot.height() / 2; ++y)
                for (int x = 40; x < shot.width() / 2; ++x)
                    if (qGray(shot.pixel(x, y)) < 64) return true;
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor(hasText, 10000));
        EXPECT_EQ(p.manualViewController()->currentPage(), 0);
        const QImage manual = root().grab().toImage();
        EXPECT_EQ(manual.size(), app::AppWindow::rootSizeForDeviceClass());
        ASSERT_TRUE(manual.save(QString::fromStdString(
            app::testing::screenshotPath(std::string("settings-manual-") + suffix + ".png").string())));
    }
}

}  // namespace
}  // namespace nw::content::views
