// Grabs each control offscreen, tablet and phone, into the build's
// screenshots/ folder as <control>-<case>-<tablet|phone>.png (overlays with
// the whole root), and checks the files are there at their sizes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>

#include "app/controls/menus/BalloonView.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/knobs/CustomKnob.h"
#include "app/controls/knobs/CustomSlider.h"
#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/steppers/ParameterIncDecListView.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/controls/menus/PulldownMenu.h"
#include "app/controls/scroll/Scrollbar.h"
#include "app/controls/menus/UndoRedoListView.h"
#include "app/controls/gestures/ScrollView.h"
#include "app/shell/AppWindow.h"
#include "app/shell/BundleImage.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/UndoRedoManager.h"

namespace nw::app {
namespace {

// Test-drawn artwork for the controls whose images their screens supply.
QImage knobArt(int side) {
    QImage i(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it is cleared before anything is painted over
    // it.
    i.fill(Qt::transparent);
    QPainter p(&i);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(70, 72, 80));
    p.setPen(QPen(QColor(20, 20, 24), side * 0.04));
    // Measures are fractions of the side, so one routine serves both sizes. At 88 the disc is
    // inset 4.4 and half the outline is 1.76, which keeps the stroke inside the image.
    p.drawEllipse(QRectF(side * 0.05, side * 0.05, side * 0.9, side * 0.9));
    p.setPen(QPen(QColor(250, 250, 250), side * 0.08, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(side / 2.0, side / 2.0), QPointF(side / 2.0, side * 0.14));
    return i;
}

QImage sliderKnobArt(QSize s) {
    QImage i(s, QImage::Format_ARGB32_Premultiplied);
    i.fill(Qt::transparent);
    QPainter p(&i);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(210, 212, 220));
    p.setPen(QPen(QColor(60, 60, 66), 2));
    // The inset of 1 is half the pen's width of 2, so the outline is not cut off at the image's
    // edge.
    p.drawRoundedRect(QRectF(1, 1, s.width() - 2, s.height() - 2), 4, 4);
    p.drawLine(QPointF(4, s.height() / 2.0), QPointF(s.width() - 4, s.height() / 2.0));
    return i;
}

QImage trackArt(QSize s, QColor c) {
    QImage i(s, QImage::Format_ARGB32_Premultiplied);
    i.fill(Qt::transparent);
    QPainter p(&i);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The bar fills the middle 30% of the height, with a radius of half its own thickness for
    // fully round ends. At a height of 80 it starts at 28, is 24 thick and has a radius of 12.
    p.drawRoundedRect(QRectF(0, s.height() * 0.35, s.width(), s.height() * 0.3), s.height() * 0.15, s.height() * 0.15);
    return i;
}

QImage balloonArt(QSize s) {
    QImage i(s, QImage::Format_ARGB32_Premultiplied);
    i.fill(Qt::transparent);
    QPainter p(&i);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(32, 32, 36, 240));
    p.setPen(QPen(QColor(120, 120, 130), 2));
    p.drawRoundedRect(QRectF(1, 1, s.width() - 2, s.height() - 2), 12, 12);
    return i;
}

// Fixed content for both the pulldown menu and the stepper's value list. The count methods must
// agree with the name lists: three categories, so each list indexed by category has three entries.
struct ListItems : PulldownMenuDelegate, ParameterIncDecListViewDelegate {
    std::int64_t numberOfItemsOnPulldownMenu(PulldownMenu&) override { return 6; }
    PulldownItem itemAtIndex(PulldownMenu&, std::int64_t i) override { return QString("Preset %1").arg(i + 1); }
    void didSelectItemAtIndex(PulldownMenu&, std::int64_t) override {}
    QString titleOfParameterIncDecListView(ParameterIncDecListView&) override { return "Voice"; }
    std::int64_t numberOfCategoriesInParameterIncDecListView(ParameterIncDecListView&) override { return 3; }
    // The categories hold 4, 2 and 4 items, ten in all, so the list shows sections of unequal
    // length.
    std::int64_t numberOfItemsInCategory(ParameterIncDecListView&, std::int64_t c) override { return c == 1 ? 2 : 4; }
    QString categoryNameAtIndex(ParameterIncDecListView&, std::int64_t c) override {
        return QStringList{"Piano", "Organ", "Strings"}[static_cast<int>(c)];
    }
    std::vector<QString> allCategoryIndexNamesInParameterIncDecListView(ParameterIncDecListView&) override {
        return {"P", "O", "S"};
    }
    // The item's index comes before its category here. The category picks the word and the index,
    // counted from 1, the number: 0 in category 1 gives "Jazz 1".
    QString itemAtIndex(ParameterIncDecListView&, std::int64_t r, std::int64_t c) override {
        return QString("%1 %2").arg(QStringList{"Grand", "Jazz", "Ensemble"}[static_cast<int>(c)]).arg(r + 1);
    }
};

// Each test body runs once per device class. The class is set in SetUp, before the body makes a
// control, because controls such as the busy overlay read it when they are built.
class ScreenshotsTest : public testing::WidgetTest, public ::testing::WithParamInterface<model::DeviceClass> {
protected:
    void SetUp() override { model::setDeviceClass(GetParam()); }
    // The overlay, the balloon flag and the device class belong to the process, not to the test,
    // so they are put back here for the next one. Widgets waiting on deleteLater are deleted
    // explicitly, since sendPostedEvents with this event type does not depend on returning to an
    // event loop.
    void TearDown() override {
        FullScreenIndicatorView::sharedView().hide();
        model::setBalloonShowing(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    std::string device() const { return GetParam() == model::DeviceClass::Tablet ? "tablet" : "phone"; }
    std::filesystem::path save(QWidget* w, const std::string& control, const std::string& c) {
        // An empty case drops its dash as well: "dialog" with "2" on the phone gives
        // dialog-2-phone.png, while "undo-list" with no case gives undo-list-phone.png.
        const std::string name = control + (c.empty() ? "" : "-" + c) + "-" + device() + ".png";
        const auto path = testing::screenshotPath(name);
        // grab() renders the widget with its children without needing it on screen. EXPECT is used
        // because ASSERT returns without a value and will not compile in a function that returns a
        // path.
        EXPECT_TRUE(w->grab().save(QString::fromStdString(path.string()))) << path;
        return path;
    }
    static void darken(QWidget* root) {
        // A child widget paints its palette's window colour only with this flag on. Without it the
        // colour set below would not show behind transparent artwork.
        root->setAutoFillBackground(true);
        QPalette p = root->palette();
        p.setColor(QPalette::Window, QColor(28, 30, 36));
        root->setPalette(p);
    }
    testing::ManualMainClock time_;
};

TEST_P(ScreenshotsTest, EachControl) {
    const bool phone = model::isPhone();
    const int s = phone ? 1 : 2;  // the test's own art is drawn per device class
    QWidget bench;
    darken(&bench);
    bench.resize(160 * s, 60 * s);

    for (double v : {0.0, 0.5, 1.0}) {
        QWidget host;
        darken(&host);
        host.resize(160 * s, 40 * s);
        // Declared after its host so that it is destroyed first. A host destroyed while it still
        // had this child would try to delete an object that lives on the stack.
        CustomSlider slider(QRect(0, 0, 160 * s, 40 * s), sliderKnobArt({12 * s, 28 * s}), false, &host);
        slider.setMinimumValueImage(trackArt({160 * s, 40 * s}, QColor(90, 90, 100)),
                                    trackArt({160 * s, 40 * s}, QColor(0, 150, 255)), {0, 0});
        slider.setValue(v);
        // The three loop values are exact in binary, so comparing with == is sound. The names are
        // spelled out because std::to_string would give 0.500000.
        const std::string c = v == 0 ? "0" : v == 1 ? "1" : "0.5";
        save(&host, "slider", c);
        QWidget knobHost;
        darken(&knobHost);
        knobHost.resize(50 * s, 50 * s);
        CustomKnob knob(QRect(0, 0, 50 * s, 50 * s), knobArt(44 * s), &knobHost);
        knob.setValue(v);
        save(&knobHost, "knob", c);
    }

    {
        QWidget host;
        darken(&host);
        host.resize(phone ? 100 : 200, phone ? 30 : 60);
        CustomButton button(&host);
        button.setGeometry(host.rect());
        button.setNormalImage(BundleImage::named("nw_btn_popup_plain_off.png"),
                              BundleImage::named("nw_btn_popup_plain_on.png"));
        button.setText("Held");
        button.setSelected(true);
        // The button stays pressed across the save, so the picture shows it held. The release
        // comes only afterwards.
        QTest::mousePress(&button, Qt::LeftButton);
        save(&host, "button", "held");
        QTest::mouseRelease(&button, Qt::LeftButton);
    }

    {
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette p = host.palette();
        p.setColor(QPalette::Window, QColor(190, 210, 170));  // the LCD's face
        host.setPalette(p);
        host.resize(phone ? 110 : 220, phone ? 30 : 52);
        ParameterIncDecView stepper(host.rect(), &host);
        stepper.setCurrentValue(64);
        stepper.updateWithText(std::nullopt);
        // Five pixels in from the right edge, at mid height: (215, 26) on the tablet and (105, 15)
        // on the phone. The press is held while the picture is taken.
        QTest::mousePress(&stepper, Qt::LeftButton, {}, {host.width() - 5, host.height() / 2});
        save(&host, "stepper", "up");
        QTest::mouseRelease(&stepper, Qt::LeftButton, {}, {host.width() - 5, host.height() / 2});
        time_.advance(1);
    }

    {
        QWidget host;
        darken(&host);
        host.resize(120, 300);
        ScrollView target(&host);
        target.setGeometry(0, 0, 100, 300);
        target.setContentSize({100, 1500});
        // The bar starts 4 to the right of the target. The tablet's width of 16 ends exactly at
        // the host's 120; the phone's ends at 112.
        Scrollbar bar(QRect(104, 0, phone ? 8 : 16, 300), &target, true, &host);
        save(&host, "scrollbar", "top");
        // The furthest offset is the content less the visible height: 1500 - 300 = 1200. The bar
        // is then updated so that the grab shows the thumb for that offset.
        target.setContentOffset({0, 1200});
        bar.update();
        save(&host, "scrollbar", "bottom");
    }
}

TEST_P(ScreenshotsTest, EachOverlayOverTheRoot) {
    // The root's expected size per device class, used both to check the dialog pictures and to
    // place the undo list.
    const QSize rootSize = GetParam() == model::DeviceClass::Tablet ? QSize(1024, 768) : QSize(568, 320);
    // Declared ahead of the windows so that it outlives the menu and the stepper that are given
    // its address.
    ListItems items;
    for (int type = 0; type <= 3; ++type) {
        AppWindow window;
        darken(window.rootView());
        QPointer<ModalDialogView> d = new ModalDialogView(static_cast<ModalDialogType>(type), "Save Project",
                                                          QString("Cancel"), QString("OK"), type == 1);
        // Each type is opened through the show method that fits it: a plain message, a yes or no
        // question, a question with a checkbox, and a file name. The callbacks are empty because
        // no button is pressed.
        switch (type) {
        case 0:
            d->setMessageLabelText("The project was saved.");
            d->showWithCompletion([] {});
            break;
        case 1:
            d->setMessageLabelText("Delete this phrase? This cannot be undone.");
            d->showWithConfirmationResult([](bool) {});
            break;
        case 2:
            d->setMessageLabelText("Load the section's chords as well?");
            d->setCheckboxText("Do not ask again");
            d->setCheckboxChecked(true);
            d->showWithCheckableConfirmationResult([](bool, bool) {});
            break;
        default:
            d->setInputtingNameForCantor(true);
            d->setNameFieldText(QString("Song?1"));  // refused: shown in red, OK disabled
            d->showWithFileNameResult([](bool, std::optional<QString>) {});
            time_.advance(0.4);
        }
        const auto path = save(window.rootView(), "dialog", std::to_string(type));
        // The size is read back from the written file, so this also checks that the file can be
        // read as an image. It expects one image pixel per widget unit; a higher device pixel
        // ratio would make the grab larger.
        EXPECT_EQ(QImageReader(QString::fromStdString(path.string())).size(), rootSize);
        d->hide();
    }

    {
        AppWindow window;
        darken(window.rootView());
        // Reporting progress is enough to show the overlay on the key window's root. At 0.4 the
        // white part covers 64 of the tablet bar's 160 and 40 of the phone's 100.
        FullScreenIndicatorView::sharedView().setProgress(0.4f);
        save(window.rootView(), "busy", "0.4");
        // The overlay is a child of this window's root and is destroyed with it. Hiding it first
        // lets hide() take its full path and cancel the spinner's timer.
        FullScreenIndicatorView::sharedView().hide();
    }

    for (bool project : {true, false}) {
        AppWindow window;
        darken(window.rootView());
        ConfigBalloonView config;
        config.showForProjectSettings(project);
        save(window.rootView(), "config-balloon", project ? "project" : "app");
        config.hide();
    }

    {
        AppWindow window;
        darken(window.rootView());
        auto& mm = model::ModelManager::sharedManager();
        mm.newProject();
        auto& undo = model::UndoRedoManager::sharedManager();
        // The undo manager is shared by the process, so it is emptied before the three entries are
        // saved, and again after the picture so that none are left for other tests.
        undo.clear();
        for (const char* m : {"Volume", "Pan", "Reverb Send"}) {
            undo.saveWithMessage(m, {model::UndoRedoManager::target(model::kUndoTrack, 0)});
        }
        const QSize b = GetParam() == model::DeviceClass::Tablet ? QSize(300, 180) : QSize(200, 140);
        // The list keeps a margin of 20 from the right edge: x is 1024 - 300 - 20 = 704 on the
        // tablet and 568 - 200 - 20 = 348 on the phone.
        UndoRedoListView list(QPointF(rootSize.width() - b.width() - 20, 20), balloonArt(b), true);
        list.show();
        save(window.rootView(), "undo-list", "");
        list.hide();
        undo.clear();
    }

    for (bool down : {true, false}) {
        AppWindow window;
        darken(window.rootView());
        // Placed near the middle of the root's height to leave room both ways: the tablet has 300
        // above and 428 below, the phone 140 above and 150 below.
        const QRect frame = GetParam() == model::DeviceClass::Tablet ? QRect(100, 300, 200, 40) : QRect(50, 140, 120, 30);
        NoteweavePulldownMenu menu(frame, 0, window.rootView());
        menu.setBackgroundColor(QColor(190, 210, 170), Qt::black);
        menu.setDelegate(&items);
        menu.setSelectedItemIndex(2);
        menu.setPullingDown(down);
        menu.setIconActive(true);
        menu.showItemList();
        save(window.rootView(), "pulldown", down ? "down" : "up");
        menu.setItemListVisible(false);
    }

    {
        AppWindow window;
        darken(window.rootView());
        ParameterIncDecListView stepper(QRect(40, 40, 220, 52), window.rootView());
        stepper.setDelegate(&items);
        stepper.setCurrentValue(5);
        stepper.showParameterList();
        // ASSERT leaves the test if the list did not open, before the grab below asks for the
        // list's own widget.
        ASSERT_TRUE(stepper.isListShowing());
        // The tablet's list is a pop-up of its own; the phone's lies over the root.
        save(GetParam() == model::DeviceClass::Tablet ? static_cast<QWidget*>(stepper.listViewController())
                                                      : window.rootView(),
             "value-list", "");
        stepper.doneButtonDidTap();
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ScreenshotsTest,
                         ::testing::Values(model::DeviceClass::Tablet, model::DeviceClass::Phone),
                         [](const auto& info) {
                             // The suffix becomes part of the test's name, where googletest
                             // accepts only letters, digits and underscores, and it must differ
                             // for each parameter.
                             return std::string(info.param == model::DeviceClass::Tablet ? "Tablet" : "Phone");
                         });

}  // namespace
}  // namespace nw::app
