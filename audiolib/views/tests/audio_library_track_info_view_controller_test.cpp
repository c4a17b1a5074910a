// The track information form on the offscreen platform: the rows, buttons
// and editing of each type found by their tags, a pasted line break, the
// hidden rows, a local record without a date, the delegate's calls, the
// keyboard's room, the scroll back to the top, the upload entry, the painted
// switch, and screenshots.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <set>
#include <vector>

#include "app/controls/views/ViewTags.h"
#include "app/shell/AppWindow.h"
#include "app/shell/SegmentedControl.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "audiolib/TrackRecordMapper.h"
#include "audiolib/tests/support/TrackInfoRecords.h"
#include "audiolib/views/AudioLibraryTrackInfoViewController.h"
#include "audiolib/views/AudioLibraryURLButton.h"
#include "model/AppUtility.h"

namespace nw::audiolib {
namespace {

using namespace trackinfo;

// Drives the form through a fixture that sets the device class, makes a root widget of that
// device's size and presents the form on it with a recording delegate. A test then loads a track
// record, picks a type number and reads the widgets by tag, or reads the result back through
// editedInfo(). Work that the form puts off to a later turn runs when the manual clock is drained,
// so a check before a drain and one after it can expect different values. The delegate's records
// build up over a whole test, across the forms that make() creates in it.
struct Calls : AudioLibraryTrackInfoViewControllerDelegate {
    void doneButtonDidTap(AudioLibraryTrackInfoViewController& f, QAbstractButton* b) override {
        done.push_back({&f, b});
    }
    void cancelButtonDidTap(AudioLibraryTrackInfoViewController& f, QAbstractButton* b) override {
        cancel.push_back({&f, b});
    }
    void audioLibraryTrackInfoViewWillAppear(AudioLibraryTrackInfoViewController&) override { ++willAppear; }
    // Tap order is kept, each form with the button that sent the call. The pointers are not owned
    // and are only compared. A null button in cancel comes from the Escape key.
    std::vector<std::pair<AudioLibraryTrackInfoViewController*, QAbstractButton*>> done, cancel;
    // Goes up once per presentation: 1 after the first make(), one more after an upload entry that
    // succeeds.
    int willAppear = 0;
};

TrackRecord serviceRecord() { return fixtures::serviceTrackRecord(); }
TrackRecord localRecord(const char* id, const char* title, bool withDate) {
    return fixtures::localTrackRecord(id, title, withDate);
}

class TrackInfoView : public app::testing::WidgetTest {
protected:
    // The form sits on the root as a child widget. Were the root destroyed first, Qt would delete
    // the form with it and form_ would then delete it a second time. The base class comes last,
    // when no widget of the test is left.
    void TearDown() override {
        form_.reset();
        root_.reset();
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    // A form on a root of the device's size (portrait turns a phone's root).
    AudioLibraryTrackInfoViewController& make(model::DeviceClass device, bool portrait = false) {
        // Must come before the root is sized, since rootSizeForDeviceClass() takes no argument and
        // goes by the class set here.
        model::setDeviceClass(device);
        form_.reset();  // before its host goes
        root_ = std::make_unique<QWidget>();
        QSize size = app::AppWindow::rootSizeForDeviceClass();
        // A phone's root starts out in landscape, so 568 x 320 becomes 320 x 568.
        if (portrait) size.transpose();
        root_->resize(size);
        form_ = std::make_unique<AudioLibraryTrackInfoViewController>();
        // Set before presenting, so that the first appearance is already counted.
        form_->setDelegate(&calls_);
        // A tablet gets a panel of 480 x 604 inside the root, a phone the whole root.
        form_->presentInView(root_.get(), device == model::DeviceClass::Tablet
                                              ? QRect(QPoint(272, 60), QSize(480, 604))
                                              : QRect(QPoint(0, 0), size));
        // Good only until the next make() or the tear-down, both of which destroy the form. A loop
        // over devices has to take a new reference in each round.
        return *form_;
    }
    QWidget* tagged(int tag) { return app::viewWithTag(form_.get(), tag); }
    // The cast gives null for a control that is not a line edit, so pass only rows that hold a
    // text field.
    QLineEdit* field(int row) { return qobject_cast<QLineEdit*>(tagged(kControlTagBase + row)); }
    // Rows whose label or control shows.
    std::set<int> shownControls() {
        std::set<int> out;
        // isHidden() tells the control's own state and not that of its parents, so the set is
        // right even while the root has not been shown. isVisible() would leave the set empty
        // then.
        for (int row = 0; row < kRowCount; ++row)
            if (!tagged(kControlTagBase + row)->isHidden()) out.insert(row);
        return out;
    }

    // Members are destroyed in reverse order: form_, root_, calls_, time_. The form therefore
    // never outlives its host, its delegate or the clock, so keep this order when adding a member.
    app::testing::ManualMainClock time_;
    Calls calls_;
    std::unique_ptr<QWidget> root_;
    std::unique_ptr<AudioLibraryTrackInfoViewController> form_;
};

// One form goes through the types 0 to 3 in turn, so each case also shows that nothing of the type
// before it lingers. The title row is common to all four; type 3 is the one that edits nothing and
// has no cancel button.
TEST_F(TrackInfoView, EachTypeShowsItsRowsButtonsAndEditing) {
    auto& form = make(model::DeviceClass::Tablet);
    const TrackRecord record = serviceRecord();
    form.updateTrackInfo(record);
    const std::set<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::set<int> upload{kTitle, kGenre, kTags, kDownloadable, kSharing};
    struct Case {
        std::int32_t type;
        std::set<int> shown;
        const char* done;
        bool cancel;
        bool editable;
    } cases[] = {
        {0, upload, "Upload", true, true},
        {1, {kTitle}, "Save", true, true},
        {2, all, "Save", true, true},
        {3, all, "Close", false, false},
    };
    for (const Case& c : cases) {
        form.updateViewForType(c.type);
        EXPECT_EQ(form.type(), c.type);
        EXPECT_EQ(shownControls(), c.shown) << c.type;
        EXPECT_EQ(form.doneButton()->text(), c.done) << c.type;
        EXPECT_EQ(!form.cancelButton()->isHidden(), c.cancel) << c.type;
        // Typing into the title changes it only where it may be edited.
        QLineEdit* title = field(kTitle);
        // setText() writes into a read-only or disabled field too, so the cases start from the
        // same text and only the typed X tells them apart.
        title->setText("Live at home");
        title->setFocus();
        QTest::keyClicks(title, "X");
        EXPECT_EQ(title->text(), c.editable ? "Live at homeX" : "Live at home") << c.type;
        // The other controls of the rows the type shows.
        for (int row : {kSharing, kDownloadable}) {
            if (c.shown.count(row)) {
                EXPECT_EQ(tagged(kControlTagBase + row)->isEnabled(), c.editable) << c.type;
            }
        }
        // Title, genre and tags are greyed where they may not be edited; the
        // rows no type edits stay enabled, read-only.
        EXPECT_EQ(title->isEnabled(), c.editable) << c.type;
        for (int row : {kUploader, kDuration, kDate, kPlaybacks, kFavorites, kDownloads}) {
            EXPECT_TRUE(field(row)->isReadOnly()) << c.type << " row " << row;
            EXPECT_TRUE(field(row)->isEnabled()) << c.type << " row " << row;
        }
        // Genre and tags are compared only where the type shows them, while the six rows above are
        // checked under each type, hidden or not.
        for (int row : {kGenre, kTags}) {
            if (c.shown.count(row)) {
                EXPECT_EQ(field(row)->isReadOnly(), !c.editable) << c.type << " row " << row;
            }
        }
    }
    // The artwork sits beside the rows with its label hidden on a tablet.
    EXPECT_TRUE(tagged(kLabelTagBase + kArtwork)->isHidden());
    // The loop ended on type 3, which cannot edit tags, so there is no hint. Type 2 brings it
    // back.
    EXPECT_EQ(field(kTags)->placeholderText(), "");
    form.updateViewForType(2);
    EXPECT_EQ(field(kTags)->placeholderText(), "a list of tags seperated by spaces.");
    // Another number updates only the page.
    form.updateViewForType(7);
    // These are still the button text and the cancel button of type 2, chosen just before.
    EXPECT_EQ(form.doneButton()->text(), "Save");
    EXPECT_FALSE(form.cancelButton()->isHidden());
}

// With most rows hidden, an upload closes the gaps: tags go from 200 up to 80 and sharing from 400
// up to 160. The change to type 2 on the same form must undo that exactly.
TEST_F(TrackInfoView, RowsMoveUpForAnUploadAndBackForAnEdit) {
    auto& form = make(model::DeviceClass::Tablet);
    const auto top = [&](int row) { return tagged(kControlTagBase + row)->geometry().y(); };
    form.updateViewForType(0);
    EXPECT_EQ(top(kTags), 80);
    EXPECT_EQ(top(kSharing), 160);
    // Both types add the same 94 to the height of the rows: 190 + 94 = 284 here and 470 + 94 = 564
    // for the edit.
    EXPECT_EQ(form.contentSize(), QSize(480, 190 + 44 + 50));
    form.updateViewForType(2);
    EXPECT_EQ(top(kTags), 200);
    EXPECT_EQ(top(kSharing), 400);
    EXPECT_EQ(tagged(kLabelTagBase + kSharing)->geometry(), QRect(10, 400, 100, 30));
    EXPECT_EQ(form.contentSize(), QSize(480, 470 + 44 + 50));
    EXPECT_EQ(form.viewController()->contentView()->height(), 470);
}

// A new content height scrolls the area back to its top on the next turn.
TEST_F(TrackInfoView, ANewContentHeightScrollsBackToTheTop) {
    auto& form = make(model::DeviceClass::Phone);  // 568 x 320: landscape
    root_->show();
    form.updateViewForType(2);
    // Runs what the first layout queued. A scroll to the top still pending would undo the value
    // set below.
    time_.drain();
    QScrollBar* bar = form.viewController()->backgroundView()->verticalScrollBar();
    ASSERT_EQ(form.viewController()->contentView()->height(), 470);
    // setValue() clamps to the bar's range, so reading 100 back also shows that the content is at
    // least 100 taller than the view.
    bar->setValue(100);
    form.updateViewForType(3);  // the same height: stays
    time_.drain();
    EXPECT_EQ(bar->value(), 100);
    // Turned to portrait the rows stack higher.
    root_->resize(320, 568);
    form.setGeometry(0, 0, 320, 568);
    EXPECT_EQ(form.viewController()->contentView()->height(), 758);
    // The height has just gone from 470 to 758, and the scroll that this queued has not run yet.
    // So 100 holds until the drain, which then brings the bar to 0.
    bar->setValue(100);
    EXPECT_EQ(bar->value(), 100);
    time_.drain();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(TrackInfoView, APastedLineBreakComesBackAsASpace) {
    auto& form = make(model::DeviceClass::Tablet);
    form.updateViewForType(2);
    QLineEdit* title = field(kTitle);
    // Cleared so that the paste makes up the whole title and is not inserted into older text.
    title->clear();
    title->setFocus();
    QGuiApplication::clipboard()->setText("Live\nat home");
    // Goes through the field's own paste and not setText(), as a user's line break would.
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    ASSERT_FALSE(title->text().isEmpty());
    const plist::Dictionary edited = form.editedInfo();
    EXPECT_EQ(edited.at("title"), plist::Value("Live at home"));
    // One character is replaced by one space, so the length stays at 12.
    EXPECT_EQ(edited.at("title").asString()->size(), std::string("Live\nat home").size());
    title->setText("tab\there\r\n");
    // The tab, the carriage return and the line feed each give a space of their own. The two at
    // the end are neither merged nor trimmed.
    EXPECT_EQ(form.editedInfo().at("title"), plist::Value("tab here  "));
}

TEST_F(TrackInfoView, HiddenRowsGiveEmptyTextsAndTheSwitchesComeBack) {
    auto& form = make(model::DeviceClass::Tablet);
    const TrackRecord record = serviceRecord();
    form.updateTrackInfo(record);
    form.updateViewForType(1);
    // Hiding the row leaves the text in its field; it is editedInfo() that gives an empty string
    // for it. That is why type 2 below can return "Jazz" without the record being loaded again.
    ASSERT_EQ(field(kGenre)->text(), "Jazz");
    plist::Dictionary edited = form.editedInfo();
    EXPECT_EQ(edited.at("title"), plist::Value("Live at home"));
    EXPECT_EQ(edited.at("genre"), plist::Value(""));
    EXPECT_EQ(edited.at("tag_list"), plist::Value(""));

    form.updateViewForType(2);
    auto* downloadable = form.viewController()->downloadSwitch();
    auto* sharing = form.viewController()->sharingControl();
    EXPECT_TRUE(downloadable->isChecked());
    // Segment 0 stands for "private" and segment 1 for "public".
    EXPECT_EQ(sharing->selectedSegmentIndex(), 1);
    edited = form.editedInfo();
    EXPECT_EQ(edited.at("genre"), plist::Value("Jazz"));
    EXPECT_EQ(edited.at("tag_list"), plist::Value("sax night"));
    EXPECT_EQ(edited.at("downloadable"), plist::Value(true));
    EXPECT_EQ(edited.at("sharing"), plist::Value("public"));
    // Real clicks on the switch and the "private" segment.
    root_->show();
    QTest::mouseClick(downloadable, Qt::LeftButton);
    // Without a position the click would go to the centre of the control. A quarter of the width
    // from the left lands on segment 0.
    QTest::mouseClick(sharing, Qt::LeftButton, {}, QPoint(sharing->width() / 4, sharing->height() / 2));
    edited = form.editedInfo();
    EXPECT_EQ(edited.at("downloadable"), plist::Value(false));
    EXPECT_EQ(edited.at("sharing"), plist::Value("private"));
    EXPECT_EQ(form.viewController()->linkButton()->title(), "https://soundcloud.example/ann/live-at-home");
}

TEST_F(TrackInfoView, ALocalRecordWithoutADateShowsEmptyFieldsNotThePreviousTrack) {
    auto& form = make(model::DeviceClass::Tablet);
    form.updateViewForType(2);
    const TrackRecord service = serviceRecord();
    // Loaded first so that the fields hold values which the second record could leave standing.
    form.updateTrackInfo(service);
    ASSERT_EQ(form.trackID(), 4711);
    const TrackRecord undated = localRecord("8", "New take", false);
    // Pins the fixture to a record with few keys; the empty fields below depend on the others
    // being absent.
    ASSERT_EQ(undated.size(), 6u);
    form.updateTrackInfo(undated);
    form.updateViewForType(1);
    EXPECT_EQ(form.trackID(), 8);
    EXPECT_EQ(field(kTitle)->text(), "New take");
    for (int row : {kUploader, kGenre, kDate, kTags, kPlaybacks, kFavorites, kDownloads})
        EXPECT_EQ(field(row)->text(), "") << row;
    EXPECT_EQ(field(kDuration)->text(), "0:02");
    // Controls without a text fall back as well: the service record had the switch on and sharing
    // at segment 1.
    EXPECT_FALSE(form.viewController()->downloadSwitch()->isChecked());
    EXPECT_EQ(form.viewController()->sharingControl()->selectedSegmentIndex(), 0);
    EXPECT_EQ(form.viewController()->linkButton()->title(), "");
    EXPECT_EQ(form.editedInfo().at("title"), plist::Value("New take"));
}

TEST_F(TrackInfoView, ButtonsAndTheEscapeReachTheDelegate) {
    auto& form = make(model::DeviceClass::Tablet);
    EXPECT_EQ(calls_.willAppear, 1);
    form.updateViewForType(0);
    root_->show();
    QTest::mouseClick(form.doneButton(), Qt::LeftButton);
    QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
    QTest::keyClick(&form, Qt::Key_Escape);
    ASSERT_EQ(calls_.done.size(), 1u);
    EXPECT_EQ(calls_.done[0].first, &form);
    EXPECT_EQ(calls_.done[0].second, form.doneButton());
    ASSERT_EQ(calls_.cancel.size(), 2u);
    EXPECT_EQ(calls_.cancel[0].second, form.cancelButton());
    // Escape has no button to name, so a delegate must accept null here.
    EXPECT_EQ(calls_.cancel[1].second, nullptr);
    form.setDoneButtonEnabled(false);
    // A disabled button swallows the click, so the count stays at 1.
    QTest::mouseClick(form.doneButton(), Qt::LeftButton);
    EXPECT_EQ(calls_.done.size(), 1u);
}

TEST_F(TrackInfoView, TheKeyboardMakesRoomForTheEditedField) {
    struct Case {
        const char* what;
        model::DeviceClass device;
        bool portrait;
        int keyboard;
        int shownHeight;
        // The two tablet cases end at the same height, 510, and differ only here: the page still
        // scrolls with a keyboard of 352 and no longer with one of 420. The phone's area is left
        // with 524 - 20 - 216 = 288.
        bool scrolls;
    } cases[] = {
        // The phone's page is 568 - 44 high, its area 20 from the top.
        {"phone in portrait", model::DeviceClass::Phone, true, 216, 524 - 20 - 216, true},
        {"tablet, low keyboard", model::DeviceClass::Tablet, false, 352, 510, true},
        {"tablet, tall keyboard", model::DeviceClass::Tablet, false, 420, 510, false},
    };
    for (const Case& c : cases) {
        auto& form = make(c.device, c.portrait);
        form.updateViewForType(2);
        auto* page = form.viewController();
        const int restHeight = page->backgroundView()->height();
        // No field edited: nothing changes.
        page->keyboardDidShowWithHeight(c.keyboard);
        // Without the drain the next check would pass merely because the deferred work had not
        // run.
        time_.drain();
        EXPECT_EQ(page->backgroundView()->height(), restHeight) << c.what;
        root_->show();
        // Focus as a tap gives it (the offscreen window is never active).
        QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(field(kTags), &focusIn);
        // The page makes room only for the field it holds as active, so the steps below mean
        // nothing unless the focus arrived.
        ASSERT_EQ(page->activeTextField(), field(kTags)) << c.what;
        page->keyboardDidShowWithHeight(c.keyboard);
        EXPECT_EQ(page->backgroundView()->height(), restHeight) << c.what << ": waits a turn";
        time_.drain();
        EXPECT_EQ(page->backgroundView()->height(), c.shownHeight) << c.what;
        EXPECT_EQ(page->scrollEnabled(), c.scrolls) << c.what;
        page->keyboardWillHide();
        // Hiding takes effect at once, with no drain, unlike showing.
        EXPECT_EQ(page->backgroundView()->height(), restHeight) << c.what;
        EXPECT_TRUE(page->scrollEnabled()) << c.what;
        // Dismissed, the form stops listening.
        form.dismiss();
        EXPECT_FALSE(page->isObservingKeyboard()) << c.what;
        // Called straight on the page, and still without effect once the form is dismissed.
        page->keyboardDidShowWithHeight(c.keyboard);
        time_.drain();
        EXPECT_EQ(page->backgroundView()->height(), restHeight) << c.what;
    }
}

TEST_F(TrackInfoView, TheUploadEntryShowsAPrivateUploadFormOfTheTitle) {
    auto& form = make(model::DeviceClass::Phone);
    // make() has already presented the form, which would hide whether the upload entry presents
    // it.
    form.dismiss();
    {
        // Made with the screen's views, a form stays out of sight until presented.
        AudioLibraryTrackInfoViewController another(root_.get());
        // Showing a parent also shows its children, except those hidden explicitly. This is where
        // a form that had not hidden itself would appear.
        root_->show();
        EXPECT_FALSE(another.isPresented());
        EXPECT_FALSE(another.isVisible());
    }
    const TrackRecord service = serviceRecord();
    // Gives the upload entry something to clear: the track ID must go from 4711 to 0, the genre
    // from "Jazz" to empty, sharing from public to private and the download switch from on to off.
    form.updateTrackInfo(service);
    form.updateViewForType(3);
    // A missing host or an empty path is refused with false, and the form stays dismissed.
    EXPECT_FALSE(form.showUploadViewFromViewControllerToUploadTrackWithTitle(nullptr, "/tmp/a.wav", "A"));
    EXPECT_FALSE(form.showUploadViewFromViewControllerToUploadTrackWithTitle(root_.get(), {}, "A"));
    EXPECT_FALSE(form.isPresented());
    // Read after the refused calls, so the one further appearance belongs to the call that
    // succeeds.
    const int appeared = calls_.willAppear;
    ASSERT_TRUE(form.showUploadViewFromViewControllerToUploadTrackWithTitle(root_.get(), "/tmp/take.wav", "Take"));
    EXPECT_TRUE(form.isPresented());
    EXPECT_EQ(calls_.willAppear, appeared + 1);
    EXPECT_EQ(form.parentWidget(), root_.get());
    EXPECT_EQ(form.geometry(), root_->rect());
    EXPECT_EQ(form.type(), 0);
    EXPECT_EQ(form.doneButton()->text(), "Upload");
    EXPECT_EQ(form.trackID(), 0);
    EXPECT_EQ(form.uploadFilePath(), std::filesystem::path("/tmp/take.wav"));
    const plist::Dictionary edited = form.editedInfo();
    EXPECT_EQ(edited.at("title"), plist::Value("Take"));
    EXPECT_EQ(edited.at("genre"), plist::Value(""));
    EXPECT_EQ(edited.at("sharing"), plist::Value("private"));
    EXPECT_EQ(edited.at("downloadable"), plist::Value(false));
    // A phone lets go of the form on a memory warning.
    form.didReceiveMemoryWarning();
    EXPECT_FALSE(form.isPresented());
}

// The switch as painted: the tint when on, no tint when off.
TEST_F(TrackInfoView, TheSwitchIsPaintedInItsTintWhenOn) {
    AudioLibraryTrackInfoSwitch sw(nullptr);
    sw.resize(sw.sizeHint());
    EXPECT_EQ(sw.size(), QSize(51, 31));
    const QColor tint = QColor::fromRgbF(0.08f, 0.39f, 0.98f);
    // Counts the pixels of the middle row that match the tint. Each channel may be off by 1 to
    // allow for rounding: 0.08, 0.39 and 0.98 come to about 20, 99 and 250.
    const auto tinted = [&] {
        const QImage img = sw.grab().toImage();
        int n = 0;
        for (int x = 0; x < img.width(); ++x)
            if (std::abs(qRed(img.pixel(x, img.height() / 2)) - tint.red()) <= 1 &&
                std::abs(qGreen(img.pixel(x, img.height() / 2)) - tint.green()) <= 1 &&
                std::abs(qBlue(img.pixel(x, img.height() / 2)) - tint.blue()) <= 1)
                ++n;
        return n;
    };
    EXPECT_EQ(tinted(), 0);
    sw.setChecked(true);
    // A loose bound: it shows that the tint is there, not how much of the row it fills.
    EXPECT_GT(tinted(), 5);
}

// Writes twelve images, four types on three devices, such as audiolib-form-type0-tablet.png. Only
// the size and the saving are checked; no pixels are compared.
TEST_F(TrackInfoView, Screenshots) {
    struct Device {
        const char* name;
        model::DeviceClass device;
        bool portrait;
    } devices[] = {{"tablet", model::DeviceClass::Tablet, false},
                   {"phone", model::DeviceClass::Phone, true},
                   {"phone-landscape", model::DeviceClass::Phone, false}};
    for (const Device& d : devices) {
        for (std::int32_t type = 0; type <= 3; ++type) {
            auto& form = make(d.device, d.portrait);
            QPalette pal = root_->palette();
            pal.setColor(QPalette::Window, QColor(40, 40, 44));
            root_->setPalette(pal);
            root_->setAutoFillBackground(true);
            TrackRecord record = type <= 1 ? localRecord("3", "Take 3", true) : serviceRecord();
            form.updateTrackInfo(record);
            form.updateViewForType(type);
            if (type >= 2) {
                QImage art(128, 128, QImage::Format_RGB32);
                // A gradient that stays within a byte per channel: red falls from 200 to 73
                // across, green rises from 80 to 207 downwards.
                for (int y = 0; y < 128; ++y)
                    for (int x = 0; x < 128; ++x) art.setPixel(x, y, qRgb(200 - x, 80 + y, 150));
                form.setArtworkImage(art);
            }
            if (type == 0) form.setDoneButtonEnabled(true);
            // Lets deferred layout and scrolling finish, so that the grab shows the settled form.
            time_.drain();
            const QImage shot = root_->grab().toImage();
            EXPECT_EQ(shot.size(), root_->size());
            const std::string name = std::string("audiolib-form-type") + std::to_string(type) + "-" + d.name + ".png";
            const auto path = app::testing::screenshotPath(name);
            EXPECT_TRUE(shot.save(QString::fromStdString(path.string()))) << path;
        }
    }
}

}  // namespace
}  // namespace nw::audiolib
