// The form types on a key window through QTest: the export dialog's message
// and caption as its row, target and type buttons are tapped, its choices
// carried to the next export dialog and its Cancel; the conflict rows newest
// first with the first preselected; the new-project lengths; the section
// load checkboxes; the instrument-app part settings' live channel and colour
// row; the part settings' result; and screenshots of the six forms.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImageReader>
#include <QTest>
#include <string>
#include <tuple>
#include <vector>

#include "app/controls/dialog/ModalDialogForm.h"
#include "app/controls/dialog/ModalDialogFormRules.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/AppWindow.h"
#include "app/shell/Localization.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"
#include "model/ViewStates.h"

namespace nw::app {
namespace {

using T = ModalDialogType;
using F = ModalDialogForm;

class ModalDialogFormsTest : public testing::WidgetTest {
protected:
    // ViewStates is one shared object and the export dialog stores its choices there, so each test
    // starts from song, no Cantor and row 0. Without this, the choices left by one test would
    // decide how the next test's first export dialog opens.
    void SetUp() override {
        auto& states = model::ViewStates::sharedInstance();
        states.setAppConfigFileExportTypeSong(true);
        states.setAppConfigFileExportToCantor(false);
        states.setAppConfigFileExportFormatIndex(0);
    }
    // Closed dialogs wait for a posted delete, which is delivered here while the application is
    // still in its test state. The device class is global too, and the screenshot tests change it,
    // so it goes back to Tablet.
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    // No parent is passed, and the tests keep the result in a QPointer, which turns null once the
    // dialog has been deleted.
    static ModalDialogView* make(T type) {
        return new ModalDialogView(type, "Title", QString("CANCEL"), QString("OK"), false);
    }
    // A missing tag and a widget of another class both give null, and the failure names the tag.
    // Buttons are the default; the table and the stepper are asked for by type.
    template <class W = CustomButton>
    static W* part(ModalDialogView* d, int tag) {
        auto* w = dynamic_cast<W*>(viewWithTag(d, tag));
        EXPECT_NE(w, nullptr) << "tag " << tag;
        return w;
    }
    static QString message(ModalDialogView* d) {
        return static_cast<QLabel*>(viewWithTag(d, ModalDialogView::kMessageTag))->text();
    }
    static void press(QWidget* w) { QTest::mousePress(w, Qt::LeftButton, {}, w->rect().center()); QTest::mouseRelease(w, Qt::LeftButton, {}, w->rect().center()); }
    // Aims 20 pixels in from the row's top left corner and sends a press with no release, so the
    // callers rely on a row being selected on the press.
    static void pressRow(ModalDialogTable* table, int row) {
        const QPoint at = table->rowRect(row).topLeft() + QPoint(20, 20);
        QTest::mousePress(table->rowsView()->childAt(at) ? table->rowsView()->childAt(at) : table->rowsView(),
                          Qt::LeftButton, {}, at);
    }
    // Builds the expected section message from the localized string. The text must hold two %c
    // placeholders: once the first is replaced, the same search lands on the second.
    static QString filled(const char* key, char first, char last) {
        QString text = QString::fromStdString(localizedString(key));
        text.replace(text.indexOf("%c"), 2, QChar(first));
        text.replace(text.indexOf("%c"), 2, QChar(last));
        return text;
    }
    // The part settings screenshot moves this clock on by hand to let the panel settle.
    testing::ManualMainClock time_;
};

// One dialog is taken through several taps, and message and caption are read again after each, so
// a label left over from the previous choice is caught. Two further dialogs then open on what the
// first one stored.
TEST_F(ModalDialogFormsTest, ExportMessageFollowsRowTargetAndTypeAndTheChoicesCarryOver) {
    AppWindow window;
    std::vector<std::tuple<bool, bool, bool, std::int64_t>> results;
    // The tuple is cancelled, song, Cantor, format index. The dialogs share this recorder, so the
    // size checks also show that each closing gives a single answer.
    auto record = [&](bool c, bool s, bool k, std::int64_t f) { results.emplace_back(c, s, k, f); };

    QPointer<ModalDialogView> d = make(T::ModalDialogTypeExport);
    d->setSectionExportFirstSectionID('A', 'C');
    d->showWithExportResult(record);
    EXPECT_TRUE(part(d, F::kSongExportTag)->isSelected());
    EXPECT_EQ(message(d), QString::fromStdString(localizedString("ExportMessageForSong")));
    press(part(d, F::kSectionExportTag));
    EXPECT_FALSE(part(d, F::kSongExportTag)->isSelected());
    // "Cantor9" in the keyboard format's row selects that row and the target.
    auto* table = part<ModalDialogTable>(d, F::kTableTag);
    press(part(d, F::kCantorButtonTag));
    EXPECT_EQ(table->selectedRow(), 2);
    // The two targets exclude each other: selecting Cantor clears the other button.
    EXPECT_FALSE(part(d, F::kITunesButtonTag)->isSelected());
    EXPECT_EQ(message(d), filled("ExportMessageForCantorSection", 'A', 'C'));
    EXPECT_EQ(d->okButton()->text(), "TRANSMIT");
    // Row 0 exports a file again, the keyboard flag staying stored.
    pressRow(table, 0);
    EXPECT_EQ(table->selectedRow(), 0);
    EXPECT_EQ(d->okButton()->text(), "EXPORT");
    EXPECT_EQ(message(d), filled("ExportMessageForSection", 'A', 'C'));
    // The flag survives the move to row 0, which is why the caption there depends on the row as
    // well as on the flag.
    EXPECT_TRUE(model::ViewStates::sharedInstance().appConfigFileExportToCantor());
    // With the flag still stored, picking row 2 is enough to bring TRANSMIT back, without another
    // tap on the target button.
    pressRow(table, 2);
    EXPECT_EQ(d->okButton()->text(), "TRANSMIT");
    d->okButtonDidTap();
    ASSERT_EQ(results.size(), 1u);
    // Not cancelled, a section rather than a song, sent to Cantor, format row 2.
    EXPECT_EQ(results[0], std::make_tuple(false, false, true, std::int64_t{2}));

    // The next export dialog opens on the same choices; Cancel gives none.
    QPointer<ModalDialogView> again = make(T::ModalDialogTypeExport);
    // Other letters than before: the choices come from the shared state, but the section letters
    // belong to each dialog and must be given again.
    again->setSectionExportFirstSectionID('B', 'D');
    again->showWithExportResult(record);
    EXPECT_TRUE(part(again, F::kSectionExportTag)->isSelected());
    EXPECT_FALSE(part(again, F::kSongExportTag)->isSelected());
    EXPECT_EQ(part<ModalDialogTable>(again, F::kTableTag)->selectedRow(), 2);
    EXPECT_TRUE(part(again, F::kCantorButtonTag)->isSelected());
    EXPECT_EQ(message(again), filled("ExportMessageForCantorSection", 'B', 'D'));
    EXPECT_EQ(again->okButton()->text(), "TRANSMIT");
    again->cancelButtonDidTap();
    ASSERT_EQ(results.size(), 2u);
    // Cancel hands back fixed values, false, false and -1, although a section, Cantor and row 2
    // are selected on screen.
    EXPECT_EQ(results[1], std::make_tuple(true, false, false, std::int64_t{-1}));

    // A signed-in cloud link names the upload in the file message.
    ModalDialogView::setCloudLinkSignedInQuery([] { return true; });
    // The Cantor flag and the section type are still stored from the first dialog. Row 5 is not
    // the keyboard's row, so the file message is used, and the signed-in link then picks its
    // Dropbox wording.
    model::ViewStates::sharedInstance().setAppConfigFileExportFormatIndex(5);
    QPointer<ModalDialogView> cloud = make(T::ModalDialogTypeExport);
    cloud->showWithExportResult(record);
    // No section letters were given to this dialog, so both placeholders show 'A'.
    EXPECT_EQ(message(cloud), filled("DropboxExportMessageForSection", 'A', 'A'));
    EXPECT_EQ(cloud->okButton()->text(), "EXPORT");
    // The query is static and would otherwise answer "signed in" for dialogs in later tests.
    ModalDialogView::setCloudLinkSignedInQuery(nullptr);
    cloud->hide();
}

// The date counts seconds from the start of 2001, UTC. Both keys are present in each entry made
// here.
plist::Value conflict(const char* device, double date) {
    return plist::Value(plist::Dictionary{{kCloudConflictDeviceKey, plist::Value(device)},
                                          {kCloudConflictDateKey, plist::Value(plist::Date{date})}});
}

// An empty list must keep the dialog from showing at all. With three entries given out of order,
// the rows and the answer are both checked in sorted order, so a row number mapped onto the
// unsorted list would return the wrong device.
TEST_F(ModalDialogFormsTest, ConflictsShowNewestFirstWithTheFirstSelectedAndOkGivesTheChosenEntry) {
    AppWindow window;
    QPointer<ModalDialogView> none = make(T::ModalDialogTypeConflictResolution);
    none->setConflictDataList(plist::Array{});
    none->showWithConflictResolutionResult([](std::optional<plist::Value>) {});
    EXPECT_FALSE(none->isShown()) << "never shown without a list";
    // The refused dialog never closes, so the test deletes it itself.
    delete none;

    const double monday = 757857600.0, day = 86400.0;
    std::vector<std::string> chosen;
    // Each pick is one round: -1 leaves the preselected row 0 and gives Wednesday, 2 presses the
    // last row and gives Monday, and 5 selects past the three rows and gives no entry.
    for (int pick : {-1, 2, 5}) {
        QPointer<ModalDialogView> d = make(T::ModalDialogTypeConflictResolution);
        d->setConflictDataList(plist::Array{conflict("Monday", monday), conflict("Wednesday", monday + 2 * day),
                                            conflict("Tuesday", monday + day)});
        d->showWithConflictResolutionResult([&](std::optional<plist::Value> e) {
            chosen.push_back(e ? *e->find(kCloudConflictDeviceKey)->asString() : "none");
        });
        auto* table = part<ModalDialogTable>(d, F::kTableTag);
        // This must stop the test on failure, because the next lines index three rows.
        ASSERT_EQ(table->numberOfRows(), 3);
        EXPECT_EQ(table->rows()[0].text, "Wednesday");
        EXPECT_EQ(table->rows()[1].text, "Tuesday");
        EXPECT_EQ(table->rows()[2].text, "Monday");
        // Only the presence of the date text is checked here, as its wording depends on the
        // locale.
        EXPECT_FALSE(table->rows()[0].detail.isEmpty());
        EXPECT_EQ(table->selectedRow(), 0);
        if (pick == 2) pressRow(table, 2);
        if (pick == 5) table->selectRow(5, false);  // beyond the list: no row
        d->okButtonDidTap();
    }
    EXPECT_EQ(chosen, (std::vector<std::string>{"Wednesday", "Monday", "none"}));
}

// Covers two kinds of choice: the lengths, where one button replaces the other, and the section
// load checkboxes, where both may be set but at least one stays set.
TEST_F(ModalDialogFormsTest, NewProjectLengthsAndSectionLoadKeepOneChoice) {
    AppWindow window;
    struct Case {
        std::int64_t set;
        bool four, eight;
        std::int64_t ok;
    };
    // Lengths are in beats, 16 for four measures and 32 for eight. A length that matches neither,
    // such as 24, lights no button, and OK then gives 16.
    for (const Case c : {Case{24, false, false, 16}, Case{32, false, true, 32}, Case{16, true, false, 16}}) {
        QPointer<ModalDialogView> d = make(T::ModalDialogTypeNewProject);
        std::vector<std::int64_t> lengths;
        d->setSectionLength(c.set);
        // Set before the show, and expected back as true in the result.
        d->setVoiceLinkButtonSelected(true);
        d->showWithNewProjectResult([&](std::int64_t beats, bool link) {
            lengths.push_back(beats);
            EXPECT_TRUE(link);
        });
        EXPECT_EQ(part(d, F::kFourMeasuresTag)->isSelected(), c.four) << c.set;
        EXPECT_EQ(part(d, F::kEightMeasuresTag)->isSelected(), c.eight) << c.set;
        // The type has no Cancel button even though a Cancel title was passed to the constructor.
        EXPECT_EQ(d->cancelButton(), nullptr);
        d->okButtonDidTap();
        // Comparing the whole vector also proves that OK answered exactly once.
        EXPECT_EQ(lengths, std::vector<std::int64_t>{c.ok}) << c.set;
    }
    // A tap on the selected length keeps it; the other one takes over.
    QPointer<ModalDialogView> d = make(T::ModalDialogTypeNewProject);
    d->setSectionLength(32);
    d->showWithNewProjectResult([](std::int64_t, bool) {});
    press(part(d, F::kEightMeasuresTag));
    EXPECT_TRUE(part(d, F::kEightMeasuresTag)->isSelected());
    press(part(d, F::kFourMeasuresTag));
    EXPECT_TRUE(part(d, F::kFourMeasuresTag)->isSelected());
    EXPECT_FALSE(part(d, F::kEightMeasuresTag)->isSelected());
    d->hide();

    std::vector<std::pair<bool, bool>> loads;
    QPointer<ModalDialogView> load = make(T::ModalDialogTypeSectionLoadConfig);
    // Starts with phrase set and chord clear.
    load->setPhraseLoadable(true, false);
    load->showWithSectionLoadConfigResult([&](bool p, bool c) { loads.emplace_back(p, c); });
    press(part(load, F::kPhraseCheckboxTag));  // clearing phrase with chord clear selects chord
    EXPECT_FALSE(part(load, F::kPhraseCheckboxTag)->isSelected());
    EXPECT_TRUE(part(load, F::kChordCheckboxTag)->isSelected());
    // Phrase comes back on, so for a moment both are set. Clearing chord next is allowed because
    // phrase remains, which gives {true, false}.
    press(part(load, F::kPhraseCheckboxTag));
    press(part(load, F::kChordCheckboxTag));  // clearing chord with phrase set leaves phrase
    load->okButtonDidTap();
    EXPECT_EQ(loads, (std::vector<std::pair<bool, bool>>{{true, false}}));
}

// Two callbacks with different timing: the channel is reported at each step while the dialog is
// open, and the colour only once, when it closes.
TEST_F(ModalDialogFormsTest, InstrumentPartSettingsReportEachChannelChangeAndTheChosenColour) {
    AppWindow window;
    QPointer<ModalDialogView> d = make(T::ModalDialogTypeInstAppTrackSettings);
    std::vector<std::int64_t> live;
    std::vector<std::pair<bool, std::int64_t>> results;
    // The channel is stored from zero and shown from one, so 4 reads "5" on the label.
    d->setTransmitChannel(4);
    d->showWithInstAppTrackSettingsUpdate([&](std::int64_t ch) { live.push_back(ch); },
                                          [&](bool c, std::int64_t colour) { results.emplace_back(c, colour); });
    auto* stepper = part<ParameterIncDecView>(d, F::kTransmitChannelTag);
    // The label is looked up inside the stepper, not in the whole dialog.
    auto* label = static_cast<QLabel*>(viewWithTag(stepper, ParameterIncDecView::kLabelTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "5");
    // The accessibility actions stand for taps on the stepper, one step each. From 4, two steps up
    // and one down report 5, 6 and 5, and the label ends at "6".
    stepper->accessibilityIncrement();
    stepper->accessibilityIncrement();
    stepper->accessibilityDecrement();
    EXPECT_EQ(live, (std::vector<std::int64_t>{5, 6, 5}));
    EXPECT_EQ(label->text(), "6");
    EXPECT_TRUE(results.empty()) << "before OK";

    // A single check mark is moved from colour to colour. It starts on the first one, as no colour
    // was set before the show.
    auto* mark = viewWithTag(d, F::kCheckIconTag);
    EXPECT_EQ(mark->pos(), viewWithTag(d, F::kFirstColorButtonTag)->pos());
    press(part(d, 2023));
    EXPECT_EQ(mark->pos(), viewWithTag(d, 2023)->pos());
    // The mark takes the chosen button's size as well as its place.
    EXPECT_EQ(mark->size(), viewWithTag(d, 2023)->size());
    d->okButtonDidTap();
    // The button tagged 2023 answers as colour 3, and false means not cancelled.
    EXPECT_EQ(results, (std::vector<std::pair<bool, std::int64_t>>{{false, 3}}));

    QPointer<ModalDialogView> cancelled = make(T::ModalDialogTypeInstAppTrackSettings);
    // An empty channel callback is passed, since nothing steps the channel before Cancel. Cancel
    // then gives true and -1 instead of the colour under the mark.
    cancelled->showWithInstAppTrackSettingsUpdate({}, [&](bool c, std::int64_t colour) { results.emplace_back(c, colour); });
    cancelled->cancelButtonDidTap();
    EXPECT_EQ(results.back(), (std::pair<bool, std::int64_t>{true, -1}));
}

TEST_F(ModalDialogFormsTest, PartSettingsGiveNameColourAndVoiceLink) {
    AppWindow window;
    std::vector<std::string> heard;
    // Each answer is flattened into one string so that a whole run compares at a glance: "NO Bass
    // 2 6 link" is not cancelled, name "Bass 2", colour 6, voice link on.
    auto record = [&](bool c, std::optional<QString> n, std::int64_t colour, bool link) {
        heard.push_back(std::string(c ? "YES " : "NO ") + (n ? n->toStdString() : "none") + " " +
                        std::to_string(colour) + (link ? " link" : ""));
    };
    QPointer<ModalDialogView> d = make(T::ModalDialogTypeNormalTrackSettings);
    d->setNameFieldText(QString("Bass"));
    d->setTrackColorIndex(6);
    d->showWithNormalTrackSettingsResult(record);
    EXPECT_TRUE(d->okButton()->isEnabled());
    // Voice link starts off here, so one click is what puts "link" in the first answer.
    QTest::mouseClick(part(d, F::kVoiceLinkTag), Qt::LeftButton);
    // A leading dot is refused, and the rule also runs when the text is set by code, not just when
    // it is typed.
    d->nameField()->setText(".hidden");
    EXPECT_FALSE(d->okButton()->isEnabled());
    d->nameField()->setText("Bass 2");
    d->okButtonDidTap();
    QPointer<ModalDialogView> c = make(T::ModalDialogTypeNormalTrackSettings);
    c->showWithNormalTrackSettingsResult(record);
    c->cancelButtonDidTap();
    // Cancel gives no name and colour -1, and leaves the voice link off.
    EXPECT_EQ(heard, (std::vector<std::string>{"NO Bass 2 6 link", "YES none -1"}));
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second gtest Test
// base beside the one the fixture already has.
class FormScreenshots : public ModalDialogFormsTest, public ::testing::WithParamInterface<model::DeviceClass> {};

// Draws the six forms for one device and saves each as a picture. The automatic checks are that
// the file is written and has the root view's size; the look itself is for a person to judge.
TEST_P(FormScreenshots, EachFormAtTheRootSize) {
    // Set before a window or dialog is built, so that both are laid out for this device.
    model::setDeviceClass(GetParam());
    const bool tablet = GetParam() == model::DeviceClass::Tablet;
    const QSize rootSize = tablet ? QSize(1024, 768) : QSize(568, 320);
    // The three stored choices make the export picture show the Cantor section message with row 2
    // selected.
    model::ViewStates::sharedInstance().setAppConfigFileExportToCantor(true);
    model::ViewStates::sharedInstance().setAppConfigFileExportFormatIndex(2);
    model::ViewStates::sharedInstance().setAppConfigFileExportTypeSong(false);
    const char* titles[] = {"EXPORT", "PART SETTINGS", "PART SETTINGS", "LOAD SECTION", "CLOUD CONFLICT", "NEW PROJECT"};
    // The numbers are the enum's values, and titles is indexed by type - 4, so 4 takes "EXPORT"
    // and 9 takes "NEW PROJECT". A change in the enum's order must be matched in the titles and in
    // these bounds.
    for (int type = 4; type <= 9; ++type) {
        AppWindow window;
        // Without the fill the root view would not paint the dark palette colour behind the
        // dialog.
        window.rootView()->setAutoFillBackground(true);
        QPalette p = window.rootView()->palette();
        p.setColor(QPalette::Window, QColor(28, 30, 36));
        window.rootView()->setPalette(p);
        QPointer<ModalDialogView> d = new ModalDialogView(static_cast<T>(type), titles[type - 4], QString("CANCEL"),
                                                          QString("OK"), false);
        switch (static_cast<T>(type)) {
        case T::ModalDialogTypeExport:
            d->setSectionExportFirstSectionID('A', 'C');
            d->showWithExportResult([](bool, bool, bool, std::int64_t) {});
            break;
        case T::ModalDialogTypeNormalTrackSettings:
            d->setNameFieldText(QString("Piano"));
            d->setTrackColorIndex(2);
            d->setVoiceLinkButtonSelected(true);
            d->showWithNormalTrackSettingsResult([](bool, std::optional<QString>, std::int64_t, bool) {});
            // The panel is moved up while a name is edited. Dropping the focus ends the editing,
            // and 0.4 s outlasts the 0.3 s slide, so the picture shows the panel at rest.
            d->nameField()->clearFocus();
            time_.advance(0.4);
            break;
        case T::ModalDialogTypeInstAppTrackSettings:
            d->setMessageLabelText("This part plays an instrument app.");
            d->setTransmitChannel(9);
            d->setTrackColorIndex(5);
            d->showWithInstAppTrackSettingsUpdate({}, [](bool, std::int64_t) {});
            break;
        case T::ModalDialogTypeSectionLoadConfig:
            d->setPhraseLoadable(true, false);
            d->showWithSectionLoadConfigResult([](bool, bool) {});
            break;
        case T::ModalDialogTypeConflictResolution:
            d->setMessageLabelText("Choose the copy of the project to keep.");
            // The laptop's copy is 90000 s, or 25 hours, newer, so it takes the first row although
            // it is listed second.
            d->setConflictDataList(plist::Array{conflict("Studio desktop", 757857600.0),
                                                conflict("Laptop", 757857600.0 + 90000)});
            d->showWithConflictResolutionResult([](std::optional<plist::Value>) {});
            break;
        default:
            d->setMessageLabelText("Make a new project.");
            d->setSectionLength(32);
            d->showWithNewProjectResult([](std::int64_t, bool) {});
        }
        // Type and device are both in the name, as in dialog-4-tablet.png, so the two runs do not
        // overwrite each other's pictures.
        const std::string name = "dialog-" + std::to_string(type) + "-" + (tablet ? "tablet" : "phone") + ".png";
        const auto path = testing::screenshotPath(name);
        ASSERT_TRUE(window.rootView()->grab().save(QString::fromStdString(path.string()))) << path;
        // The size is read back from the saved file. It equals the root size at a device pixel
        // ratio of 1.
        EXPECT_EQ(QImageReader(QString::fromStdString(path.string())).size(), rootSize);
        // Closed before its window goes out of scope, so the next type starts with no dialog on
        // screen.
        d->hide();
    }
}

// Runs the whole set once for each device class.
INSTANTIATE_TEST_SUITE_P(Devices, FormScreenshots, ::testing::Values(model::DeviceClass::Tablet, model::DeviceClass::Phone));

}  // namespace
}  // namespace nw::app
