// The modal dialog on a key window through QTest: the four simple types'
// results for OK, Cancel and the Escape key, the name rule as typed (with the
// text's colour read from the grabbed field), the app-wide flag across
// nested dialogs and refused shows, the parts by tag and panel image, and the
// panel's slide while a name is edited, on the manual clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <set>
#include <string>
#include <vector>

#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "app/shell/BundleImage.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"

namespace nw::app {
namespace {

using T = ModalDialogType;

// Draws the widget into an image and stops at the first clearly red pixel. Pure red (255, 0, 0)
// passes, while white fails on green and blue. The margins leave room for smoothed edges, since
// one solid pixel of a stroke is enough.
bool hasRedInk(QWidget* w) {
    const QImage image = w->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) return true;
        }
    return false;
}

class ModalDialogTest : public testing::WidgetTest {
protected:
    // The hook set by some tests captures their local variables, so it must not stay installed for
    // the next test. The device class is global and goes back to Tablet.
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Accessibility::setScreenChangedHook(nullptr);
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    static ModalDialogView* make(T type, bool destructive = false) {
        return new ModalDialogView(type, "Title", QString("Cancel"), QString("OK"), destructive);
    }
    testing::ManualMainClock time_;
};

// Each type is shown three times, closed by OK, by Cancel and by Escape, and the answers are
// collected in order. The first flag in an answer means cancelled, so OK gives "NO" and Cancel
// gives "YES".
TEST_F(ModalDialogTest, EachTypeAnswersOkCancelAndEscapeAsItsTableSays) {
    AppWindow window;
    std::vector<std::string> heard;
    // Makes and shows a dialog through the show operation that belongs to its type, with a
    // callback that writes the answer as text.
    auto showOf = [&](T type) {
        QPointer<ModalDialogView> d = make(type);
        switch (type) {
        case T::ModalDialogTypeMessage:
            d->showWithCompletion([&] { heard.push_back("completion"); });
            break;
        case T::ModalDialogTypeConfirmation:
            d->showWithConfirmationResult([&](bool c) { heard.push_back(c ? "YES" : "NO"); });
            break;
        case T::ModalDialogTypeCheckableConfirmation:
            // Starts clear, so the single click below makes it checked, and all three answers must
            // say so. The state is reported on Cancel too.
            d->setCheckboxChecked(false);
            d->showWithCheckableConfirmationResult(
                [&](bool c, bool k) { heard.push_back(std::string(c ? "YES" : "NO") + (k ? " checked" : "")); });
            // The checkbox flips by a click on the box or on its caption.
            QTest::mouseClick(viewWithTag(d, ModalDialogView::kCheckboxCaptionTag)->parentWidget()->childAt(
                                  viewWithTag(d, ModalDialogView::kCheckboxCaptionTag)->geometry().center()),
                              Qt::LeftButton);
            break;
        default:
            // The name is there from the start, so OK is enabled, and a cancelled answer of "none"
            // shows that the field's text is held back.
            d->setNameFieldText(QString("take"));
            d->showWithFileNameResult([&](bool c, std::optional<QString> n) {
                heard.push_back(std::string(c ? "YES " : "NO ") + (n ? n->toStdString() : "none"));
            });
        }
        EXPECT_TRUE(ModalDialogView::isDialogShowing());
        return d;
    };
    // A null cancel marks a type that has no Cancel button.
    struct Case {
        T type;
        const char *ok, *cancel, *escape;
    };
    for (const Case c : {Case{T::ModalDialogTypeMessage, "completion", nullptr, "completion"},
                         Case{T::ModalDialogTypeConfirmation, "NO", "YES", "YES"},
                         Case{T::ModalDialogTypeCheckableConfirmation, "NO checked", "YES checked", "YES checked"},
                         Case{T::ModalDialogTypeFileName, "NO take", "YES none", "YES none"}}) {
        heard.clear();
        QPointer<ModalDialogView> d = showOf(c.type);
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        EXPECT_FALSE(ModalDialogView::isDialogShowing());
        EXPECT_TRUE(d->isHidden());
        d = showOf(c.type);
        if (c.cancel) {
            ASSERT_NE(d->cancelButton(), nullptr);
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        } else {
            EXPECT_EQ(d->cancelButton(), nullptr) << "a message has no Cancel";
            // Closing through hide gives no answer. The expected list for a message therefore has
            // two completions, from OK and Escape; a third would fail the comparison.
            d->hide();
        }
        d = showOf(c.type);
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(ModalDialogView::isDialogShowing());
        std::vector<std::string> want{c.ok};
        if (c.cancel) want.push_back(c.cancel);
        want.push_back(c.escape);
        EXPECT_EQ(heard, want) << static_cast<int>(c.type);
        // A closed dialog is deleted by a posted event, which is why it can still be read right
        // after its button was clicked. Delivering the event here empties the pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(d.isNull()) << "a closed dialog goes";
    }
}

// Two effects are told apart: whether OK is enabled, and whether the text turns red. A leading dot
// disables OK under both rules but is red only under Cantor's; "a/b" is accepted without that
// rule.
TEST_F(ModalDialogTest, TheNameRuleEnablesOkAndColoursTheTextOnlyUnderTheCantorRule) {
    AppWindow window;
    struct Case {
        const char* typed;
        bool cantor, okEnabled, red;
    };
    for (const Case c : {Case{"a?b", true, false, true}, Case{"take one", true, true, false},
                         Case{"a/b", false, true, false}, Case{".x", true, false, true},
                         Case{".x", false, false, false}}) {
        QPointer<ModalDialogView> d = make(T::ModalDialogTypeFileName);
        d->setInputtingNameForCantor(c.cantor);
        d->showWithFileNameResult([](bool, std::optional<QString>) {});
        EXPECT_FALSE(d->okButton()->isEnabled()) << "an empty name starts with OK disabled";
        // Real key events are sent so that the check made while typing runs. The text is compared
        // afterwards to show that a refused character stays in the field instead of being filtered
        // out.
        QTest::keyClicks(d->nameField(), c.typed);
        EXPECT_EQ(d->nameField()->text(), c.typed);
        EXPECT_EQ(d->okButton()->isEnabled(), c.okEnabled) << c.typed << " cantor " << c.cantor;
        EXPECT_EQ(hasRedInk(d->nameField()), c.red) << c.typed << " cantor " << c.cantor;
        d->hide();
    }
    // A name given before the show is checked at once.
    for (const char* given : {"", ".hidden"}) {
        QPointer<ModalDialogView> d = make(T::ModalDialogTypeFileName);
        d->setNameFieldText(QString(given));
        d->showWithFileNameResult([](bool, std::optional<QString>) {});
        EXPECT_FALSE(d->okButton()->isEnabled()) << given;
        d->hide();
    }
    // The Cantor switch is only for the file-name type.
    ModalDialogView confirm(T::ModalDialogTypeConfirmation, "t", QString("c"), QString("o"), false);
    // The setter is ignored for another type, and the getter proves it.
    confirm.setInputtingNameForCantor(true);
    EXPECT_FALSE(confirm.inputtingNameForCantor());
}

TEST_F(ModalDialogTest, TheFlagFollowsTheDialogsOnScreen) {
    // No key window: nothing shows, the flag stays clear.
    {
        // A dialog that has been shown deletes itself after closing, so the ones made on the stack
        // in these tests are never put on screen.
        ModalDialogView lonely(T::ModalDialogTypeMessage, "t", std::nullopt, QString("OK"), false);
        lonely.showWithCompletion([] {});
        EXPECT_FALSE(lonely.isShown());
        EXPECT_FALSE(ModalDialogView::isDialogShowing());
    }
    AppWindow window;
    // The wrong type's show operation shows nothing.
    ModalDialogView message(T::ModalDialogTypeMessage, "t", std::nullopt, QString("OK"), false);
    // The type fixed in the constructor decides which show operation works; these two are refused
    // even though a key window now exists.
    message.showWithConfirmationResult([](bool) {});
    message.showWithFileNameResult([](bool, std::optional<QString>) {});
    EXPECT_FALSE(message.isShown());
    EXPECT_FALSE(ModalDialogView::isDialogShowing());
    // hide of a dialog not shown changes and posts nothing.
    int notices = 0;
    // Counts each post, whichever widget it names, and stays installed for the nested dialogs
    // below.
    Accessibility::setScreenChangedHook([&](QWidget*) { ++notices; });
    message.hide();
    EXPECT_EQ(notices, 0);

    // An OK handler that opens a second dialog keeps the flag up until that one closes.
    QPointer<ModalDialogView> second;
    QPointer<ModalDialogView> first = make(T::ModalDialogTypeConfirmation);
    // The second dialog opens while the first is still answering, so the two overlap. If closing
    // the first simply cleared the flag, it would read false with the second still on screen.
    first->showWithConfirmationResult([&](bool) {
        second = make(T::ModalDialogTypeMessage);
        second->showWithCompletion([] {});
    });
    QTest::mouseClick(first->okButton(), Qt::LeftButton);
    ASSERT_TRUE(second);
    EXPECT_TRUE(ModalDialogView::isDialogShowing());
    // The new dialog hangs directly under the root view, not inside the dialog that opened it,
    // whose deletion would take it along.
    EXPECT_EQ(second->parentWidget(), window.rootView());
    second->okButtonDidTap();
    EXPECT_FALSE(ModalDialogView::isDialogShowing());
    // First and second each count twice, once opening and once closing, 2 + 2 = 4.
    EXPECT_EQ(notices, 4) << "each dialog posts as it opens and as it closes";
}

// The first half builds the dialogs without showing them and checks their parts. The second half
// shows a file-name dialog on each device and steps the clock through the slide.
TEST_F(ModalDialogTest, PartsByTagPanelImagesAndTheSlideWhileANameIsEdited) {
    struct Case {
        T type;
        const char* panel;
        std::set<int> tags;
    };
    for (const Case& c : {Case{T::ModalDialogTypeMessage, "ipad_nw_bg_popup_notice.png", {2000, 2001, 2002}},
                          Case{T::ModalDialogTypeConfirmation, "ipad_nw_bg_popup_notice.png", {2000, 2001, 2002}},
                          Case{T::ModalDialogTypeCheckableConfirmation, "ipad_nw_bg_popup_notice.png",
                               {2000, 2001, 2002, 2012, 2013}},
                          Case{T::ModalDialogTypeFileName, "ipad_nw_bg_popup_filesave.png", {2000, 2001, 2003}}}) {
        std::vector<std::string> asked;
        // The hook replaces the current one just while the constructor runs, to record which
        // images it asks for.
        auto previous = BundleImage::setLookupHook([&](const std::string& n) { asked.push_back(n); });
        ModalDialogView d(c.type, "t", QString("c"), QString("o"), false);
        BundleImage::setLookupHook(previous);
        // The earlier hook missed these names while it was replaced, so they are passed on to it
        // now.
        for (const auto& n : asked) {
            if (previous) previous(n);
        }
        // The panel's image must be the first one asked for, so loading another image before it in
        // the constructor fails here.
        EXPECT_EQ(asked.front(), c.panel);
        // All six tags are tried for each type, so a part that should be absent is checked as well
        // as one that should be present.
        for (int tag : {2000, 2001, 2002, 2003, 2012, 2013}) {
            EXPECT_EQ(viewWithTag(&d, tag) != nullptr, c.tags.count(tag) == 1) << static_cast<int>(c.type) << " " << tag;
        }
        EXPECT_EQ(d.panel()->size(), QSize(520, 300));
        EXPECT_EQ(d.panel()->geometry().center(), d.rect().center());
    }

    // The file-name panel slides up 110 (tablet) or 90 (phone) over 0.3 s as
    // editing begins, and back as it ends.
    struct Slide {
        model::DeviceClass device;
        int by;
    };
    for (const Slide s : {Slide{model::DeviceClass::Tablet, 110}, Slide{model::DeviceClass::Phone, 90}}) {
        model::setDeviceClass(s.device);
        AppWindow window;
        QWidget* announced = nullptr;
        Accessibility::setScreenChangedHook([&](QWidget* t) { announced = t; });
        QPointer<ModalDialogView> d = make(T::ModalDialogTypeFileName);
        d->showWithFileNameResult([](bool, std::optional<QString>) {});
        // On opening, the name field is announced, not the dialog around it.
        EXPECT_EQ(announced, d->nameField());
        const int home = d->panelHome().y();
        // Half of the 0.3 s: the panel should be about half way, 55 pixels up on a tablet and 45
        // on a phone, with 2 pixels allowed for rounding.
        time_.advance(0.15);
        EXPECT_NEAR(d->panel()->y(), home - s.by / 2, 2);
        // The total is now 0.35 s, past the end of the slide, so the exact distance is expected.
        time_.advance(0.2);
        EXPECT_EQ(d->panel()->y(), home - s.by);
        // Return ends the editing and sends the panel home, but leaves the dialog open; it is
        // hidden separately below.
        QTest::keyClick(d->nameField(), Qt::Key_Return);
        time_.advance(0.35);
        EXPECT_EQ(d->panel()->y(), home);
        d->hide();
        // Closing posts once more, with no widget named.
        EXPECT_EQ(announced, nullptr);
    }
}

}  // namespace
}  // namespace nw::app
