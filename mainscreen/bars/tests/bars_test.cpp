// The view selector and the sub-menu bars on real widgets with the bundle's
// images: QTest clicks through the tap rule and the should-update flag, the
// covers over disabled buttons, update() choosing the remembered item (or
// remix in its stead), the chord-assist button, and the layouts per device.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <cstdint>
#include <string>
#include <vector>

#include "app/controls/ControlImages.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/bars/BarItems.h"
#include "mainscreen/bars/BarLayout.h"
#include "mainscreen/bars/BarWidgets.h"
#include "mainscreen/bars/SubMenuView.h"
#include "mainscreen/bars/ViewSelectionView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/TrackModel.h"
#include "model/ViewStates.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::mainscreen {
namespace {

using model::DeviceClass;

// Serves as the delegate of both kinds of bar, so calls holds what either one reported, in order
// of arrival. The two unsigned argument types are converted to one signed type for comparing with
// the expected lists.
struct Recorder : ViewSelectionViewDelegate, SubMenuViewDelegate {
    std::vector<std::int64_t> calls;
    void viewSelectionViewDidSelect(ViewSelectionView&, std::uint32_t type) override { calls.push_back(type); }
    void subMenuViewDidSelect(SubMenuView&, std::uint64_t item) override {
        calls.push_back(static_cast<std::int64_t>(item));
    }
};

// Gives each test the tablet class and a cleared phrase 0 and part 0. The model and view states
// are shared instances that outlive a test, so they are reset before and after; otherwise one
// test's phrase or remembered item would reach the next.
class BarsTest : public app::testing::WidgetTest {
protected:
    void SetUp() override {
        model::setDeviceClass(DeviceClass::Tablet);
        resetModel();
    }
    void TearDown() override {
        resetModel();
        model::setDeviceClass(DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    static void resetModel() {
        auto& mm = model::ModelManager::sharedManager();
        // Makes index 0 current, so that changes made through phrase() and part() are the ones the
        // bars read.
        mm.appModel().setCrPhrase(0);
        mm.appModel().setCrTrack(0);
        mm.phraseModelAtIndex(0)->clear();
        mm.trackModelAtIndex(0)->clear();
        auto& states = model::ViewStates::sharedInstance();
        states.initializeStates();
        states.setSelectedView(0);
    }
    static model::PhraseModel& phrase() { return *model::ModelManager::sharedManager().phraseModelAtIndex(0); }
    static model::TrackModel& part() { return *model::ModelManager::sharedManager().trackModelAtIndex(0); }
    static void click(QWidget* button) {
        // A failed ASSERT in a helper returns from the helper alone. It keeps a null button from
        // being dereferenced below, but the calling test carries on.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    static bool coverShown(QWidget* bar, int tag) {
        QWidget* cover = app::viewWithTag(bar, tag);
        // The tests don't show their bars, so isVisible() would be false for every cover.
        // isHidden() reports the cover's own hide or show state whatever its parents do.
        return cover && !cover->isHidden();
    }
};

// Sends clicks and update() calls through the same rule, first on the selector and then on the
// effect bar. The flag is good for one handled tap: each time it is set, exactly one repeat gets
// through.
TEST_F(BarsTest, ASecondTapOnTheSelectedButtonCallsNothingUnlessTheFlagWasSet) {
    auto& states = model::ViewStates::sharedInstance();
    Recorder r;
    ViewSelectionView selector;
    selector.setDelegate(&r);
    SubMenuView bar(2);
    bar.setDelegate(&r);
    click(selector.buttonOfView(6));
    click(selector.buttonOfView(6));  // selected already: nothing
    selector.setShouldUpdateSelectedButton(true);
    click(selector.buttonOfView(6));  // the flag lets one through
    EXPECT_FALSE(selector.shouldUpdateSelectedButton());
    click(selector.buttonOfView(6));
    states.setSelectedView(6);
    selector.update();  // selected already: nothing
    selector.setShouldUpdateSelectedButton(true);
    selector.update();  // the flag: called again, and cleared
    EXPECT_FALSE(selector.shouldUpdateSelectedButton());
    states.setSelectedView(8);
    // View 8 differs from the selected 6, so this goes through with the flag clear.
    selector.update();
    // The 6s come from the first click, the click with the flag set and the update with the flag
    // set; the 8 comes from the last update. Two clicks and one update left no entry.
    EXPECT_EQ(r.calls, (std::vector<std::int64_t>{6, 6, 6, 8}));
    EXPECT_EQ(selector.selectedViewType(), 8);
    for (std::int64_t t = 0; t < 9; ++t) EXPECT_EQ(selector.buttonOfView(t)->isSelected(), t == 8) << t;

    // The same rule on a sub-menu bar.
    r.calls.clear();
    click(bar.buttonOfItem(11));
    click(bar.buttonOfItem(11));
    bar.setShouldUpdateSelectedButton(true);
    click(bar.buttonOfItem(11));
    click(bar.buttonOfItem(12));
    // The second click on 11 is dropped and the third passes by the flag. 12 needs no flag because
    // it is a different item.
    EXPECT_EQ(r.calls, (std::vector<std::int64_t>{11, 11, 12}));
    for (std::int64_t i = 9; i <= 12; ++i) EXPECT_EQ(bar.buttonOfItem(i)->isSelected(), i == 12) << i;
}

TEST_F(BarsTest, EachButtonHasItsTagImageAndLabel) {
    ViewSelectionView selector;
    for (const BarItem& item : viewSelectionItems()) {
        SCOPED_TRACE(item.item);
        // The tag is written as a number and not taken from the constant, so a change of the tag
        // base makes this test fail.
        auto* button = dynamic_cast<PlainImageButton*>(app::viewWithTag(&selector, 1400 + static_cast<int>(item.item)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button, selector.buttonOfView(item.item));
        EXPECT_EQ(button->accessibleName().toStdString(), item.english);
        EXPECT_FALSE(button->normalImage().isNull());
        // setSelected acts on the button directly, past the tap rule. Comparing QImages compares
        // their content, so the next check shows that the two images really differ.
        button->setSelected(true);
        EXPECT_NE(button->shownImage(), button->normalImage());
    }
    // 9 and -1 are the values just outside the valid range at either end.
    EXPECT_EQ(selector.buttonOfView(9), nullptr);
    EXPECT_EQ(selector.buttonOfView(-1), nullptr);
    // Each bar holds the buttons of its own range only; a fourth type none.
    struct Row {
        std::int32_t type;
        std::int64_t first, last;
        const char* background;
    } const rows[] = {{0, 0, 4, "nw_bgmenu_PHRASE_EDIT.png"},
                      {1, 5, 8, "nw_bgmenu_SECTION_EDIT.png"},
                      {2, 9, 12, "nw_bgmenu_EFFECT.png"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        SubMenuView bar(row.type);
        // Sized to its background image.
        EXPECT_EQ(bar.size(), app::deviceImage(row.background).size());
        // Two images that failed to load would both have an empty size and pass the comparison
        // above, so the size must also be non-empty.
        EXPECT_FALSE(bar.size().isEmpty());
        // Runs one past the last item, 12, so each bar is also asked for items of the other bars
        // and for one that belongs to none.
        for (std::int64_t item = 0; item <= 13; ++item) {
            const bool own = item >= row.first && item <= row.last;
            EXPECT_EQ(app::viewWithTag(&bar, 1500 + static_cast<int>(item)) != nullptr, own) << item;
            EXPECT_EQ(bar.buttonOfItem(item) != nullptr, own) << item;
        }
        EXPECT_EQ(bar.audioChordAssistButton() != nullptr, row.type == 1);
    }
    // Type 3 has no background image, so the constructor returns before it makes a button.
    SubMenuView none(3);
    EXPECT_TRUE(none.findChildren<app::CustomButton*>().isEmpty());
}

// Sets the phrase and part to each combination and checks the enabled state and the cover
// together, since the two must always be opposite. The last row shows that a hosted instrument app
// outweighs voice link.
TEST_F(BarsTest, TheViewSelectorDisablesPhraseEditAndPartVoiceUnderTheirCovers) {
    struct Case {
        bool phraseValid, voiceLink, instrumentApp;
        bool phraseEditEnabled, partVoiceEnabled;
    } const cases[] = {
        {false, false, false, false, true},
        {true, false, false, true, true},
        {true, true, false, true, false},
        {false, true, true, false, true},  // voice link on, but an instrument app hosted
    };
    Recorder r;
    ViewSelectionView selector;
    selector.setDelegate(&r);
    // One selector goes through all the rows, so covers have to go away again as well as appear:
    // phrase edit is covered in row one and open in row two, part voice is covered in row three
    // and open in row four.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.phraseValid << c.voiceLink << c.instrumentApp);
        phrase().setIsValid(c.phraseValid);
        part().setVoiceLink(c.voiceLink);
        // -1 is the value for a part that hosts no instrument app.
        part().setInterAppAudioManufacturer(c.instrumentApp ? 0x6e776176 : -1);
        selector.updateButtonEnablement();
        EXPECT_EQ(selector.buttonOfView(2)->isEnabled(), c.phraseEditEnabled);
        EXPECT_EQ(coverShown(&selector, 1452), !c.phraseEditEnabled);
        EXPECT_EQ(selector.buttonOfView(3)->isEnabled(), c.partVoiceEnabled);
        EXPECT_EQ(coverShown(&selector, 1453), !c.partVoiceEnabled);
    }
    // Disabled, phrase edit shows its normal image, and a click calls nothing.
    phrase().setIsValid(false);
    selector.updateButtonEnablement();
    PlainImageButton* edit = selector.buttonOfView(2);
    // Selected while disabled is the case that matters: shownImage() needs both selected and
    // enabled before it picks the selected image.
    edit->setSelected(true);
    EXPECT_EQ(edit->shownImage(), edit->normalImage());
    edit->setSelected(false);
    // Qt emits no clicked signal for a disabled button, so the tap path isn't entered. calls also
    // stayed empty through the rows above, because changing enablement does not inform the
    // delegate.
    click(edit);
    EXPECT_TRUE(r.calls.empty());
    // Only those two buttons have covers.
    for (int t : {0, 1, 4, 5, 6, 7, 8}) EXPECT_EQ(app::viewWithTag(&selector, 1450 + t), nullptr) << t;
}

// Each row sets a remembered item and the phrase's state, then checks which item update() selects
// and which covers show. Chord (1) needs a phrase without a style file and voice (2) needs voice
// link on; where the need isn't met, remix (0) is selected instead.
TEST_F(BarsTest, ThePhraseEditBarOpensOnWhatTheCurrentPhraseCanShow) {
    auto& states = model::ViewStates::sharedInstance();
    struct Case {
        const char* what;
        std::int64_t remembered;
        bool styleFile, voiceLink;
        std::int64_t selected;
        bool chordCovered, voiceCovered;
    } const cases[] = {
        {"a style phrase remembered on chord opens on remix", 1, true, false, 0, true, true},
        {"a recorded phrase keeps chord", 1, false, false, 1, false, true},
        {"voice link off never selects voice", 2, false, false, 0, false, true},
        {"voice link on keeps voice", 2, true, true, 2, true, false},
        {"other keeps other", 3, true, false, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        // A new bar for each row starts with -1 selected, so the tap made by update() is never
        // dropped as a repeat of the row before.
        SubMenuView bar(0);
        bar.setDelegate(&r);
        phrase().setIsValid(true);
        phrase().setPhraseFile(c.styleFile ? model::OptString("style.sty") : std::nullopt);
        part().setVoiceLink(c.voiceLink);
        states.setPhraseEditSubMenu(c.remembered);
        bar.update();
        // Comparing the whole list also shows that update() informs the delegate once, not first
        // with the remembered item and then with its replacement.
        EXPECT_EQ(r.calls, std::vector<std::int64_t>{c.selected});
        EXPECT_EQ(bar.selectedItem(), c.selected);
        EXPECT_EQ(coverShown(&bar, 1551), c.chordCovered);
        EXPECT_EQ(coverShown(&bar, 1552), c.voiceCovered);
        EXPECT_EQ(bar.buttonOfItem(1)->isEnabled(), !c.chordCovered);
        // A disabled button ignores clicks.
        r.calls.clear();
        // In the rows where voice is covered the selected item is 0, 1 or 3. An enabled voice
        // button would therefore have reached the delegate, and the silence comes from its being
        // disabled, not from the tap rule.
        if (c.voiceCovered) click(bar.buttonOfItem(2));
        EXPECT_TRUE(r.calls.empty());
    }
    // The other bars take the remembered item as it stands and have no covers.
    states.setSectionEditSubMenu(7);
    states.setEffectSubMenu(10);
    // Each pair is a bar type and the item remembered for it: 7 lies in the section-edit range 5
    // to 8, and 10 in the effect range 9 to 12.
    for (const auto& [type, item] : {std::pair{1, 7}, std::pair{2, 10}}) {
        Recorder r;
        SubMenuView bar(type);
        bar.setDelegate(&r);
        bar.update();
        EXPECT_EQ(r.calls, std::vector<std::int64_t>{item}) << type;
        EXPECT_EQ(app::viewWithTag(&bar, 1551), nullptr);
    }
}

// Clicks an ordinary item first, so that a selection exists which the chord-assist clicks could
// disturb, and then checks that it is unchanged.
TEST_F(BarsTest, TheChordAssistButtonPostsItsNoticeAndNeverBecomesSelected) {
    Recorder r;
    SubMenuView bar(1);
    bar.setDelegate(&r);
    int posted = 0;
    // Starts out non-null, so the later check for nullptr passes only if the observer ran and the
    // notice carried no object.
    const void* object = &posted;
    auto& center = foundation::NotificationCenter::defaultCenter();
    const int token = center.addObserver("show_audio_chord_assist", [&](const foundation::Notification& n) {
        ++posted;
        object = n.object;
    });
    click(bar.buttonOfItem(6));
    app::CustomButton* assist = bar.audioChordAssistButton();
    ASSERT_NE(assist, nullptr);
    click(assist);
    // The second click counts too, since this button bypasses the tap rule; hence two notices.
    click(assist);
    // The observer captures posted and object by reference, so it has to be gone before these
    // locals are.
    center.removeObserver(token);
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(r.calls, std::vector<std::int64_t>{6});  // the delegate heard only the chord tap
    EXPECT_FALSE(assist->isSelected());
    EXPECT_TRUE(bar.buttonOfItem(6)->isSelected());
    EXPECT_EQ(bar.selectedItem(), 6);
    // It sits under the four buttons, with no tag of the range.
    EXPECT_GT(assist->y(), bar.buttonOfItem(8)->geometry().bottom());
    // The constructor sets no tag on this button, so it reads as 0.
    EXPECT_EQ(app::viewTag(assist), 0);
}

// Uses TEST without the fixture because the layout functions take the device class as an argument
// and touch neither the model nor any widget.
TEST(BarLayout, ButtonsAndCoversStandWhereEachDeviceClassPutsThem) {
    // With every height at 50, whatever a step in y has beyond 50 is the group gap.
    const std::vector<double> heights(9, 50.0);
    struct Case {
        DeviceClass device;
        double x, firstY;
        double gaps[4];  // before part voice, section edit, song, mixer
        BarFrame cover;
    } const cases[] = {
        {DeviceClass::Tablet, 7, 37, {52, 20, 21, 21}, {3, 1, 84, 51}},
        {DeviceClass::Phone, 3, 19, {27, 8, 8, 8}, {2, 1, 52, 36}},
        {DeviceClass::ShortPhone, 4, 19, {27, 8, 8, 8}, {2, 1, 42, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.device));
        const auto frames = viewSelectionButtonFrames(c.device, 80, heights);
        ASSERT_EQ(frames.size(), 9u);
        EXPECT_EQ(frames[0], (BarFrame{c.x, c.firstY, 80, 50}));
        // Runs parallel to gaps: on a tablet button 3 has to start at 137 + 50 + 52 = 239.
        const std::size_t groupStarts[] = {3, 5, 6, 7};
        for (std::size_t t = 1; t < 9; ++t) {
            double gap = 0;
            for (std::size_t g = 0; g < 4; ++g)
                if (groupStarts[g] == t) gap = c.gaps[g];
            EXPECT_EQ(frames[t].y, frames[t - 1].y + 50 + gap) << t;
            EXPECT_EQ(frames[t].x, c.x);
        }
        EXPECT_EQ(viewSelectionCoverFrame(c.device), c.cover);
    }
    struct SubCase {
        DeviceClass device;
        std::int32_t type;
        double x, firstY, gap;
    } const subCases[] = {
        {DeviceClass::Tablet, 0, 10, 117, 12}, {DeviceClass::Tablet, 2, 10, 137, 12},
        {DeviceClass::Phone, 1, 7, 31, 1},     {DeviceClass::Phone, 2, 7, 43, 6},
        {DeviceClass::ShortPhone, 0, 4, 31, 1},
    };
    for (const SubCase& c : subCases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.device) << " type " << c.type);
        // The middle height differs so that a step taken with the wrong button's size is noticed.
        // For type 2 on a phone the tops are 43, 43 + 30 + 6 = 79 and 79 + 20 + 6 = 105.
        const auto frames = subMenuButtonFrames(c.device, c.type, {{60, 30}, {60, 20}, {60, 30}});
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0], (BarFrame{c.x, c.firstY, 60, 30}));
        EXPECT_EQ(frames[1].y, c.firstY + 30 + c.gap);
        EXPECT_EQ(frames[2].y, c.firstY + 50 + 2 * c.gap);
    }
    EXPECT_EQ(subMenuCoverFrame(DeviceClass::Tablet), (BarFrame{4, 4, 130, 56}));
    EXPECT_EQ(subMenuCoverFrame(DeviceClass::Phone), (BarFrame{3, 2, 70, 26}));
    EXPECT_EQ(subMenuCoverFrame(DeviceClass::ShortPhone), (BarFrame{3, 2, 61, 26}));
}

// Compares the content size with a view of a realistic size for each device class; scrolling is
// expected exactly where the content is the taller of the two.
TEST_F(BarsTest, OnPhonesTheSelectorScrollsOverItsBackgroundAndOnTabletsNot) {
    for (const DeviceClass device : {DeviceClass::Tablet, DeviceClass::Phone}) {
        SCOPED_TRACE(static_cast<int>(device));
        // Has to come before the selector is made, because the constructor reads the device class
        // once to choose background, frames and scrolling.
        model::setDeviceClass(device);
        ViewSelectionView selector;
        const bool tablet = device == DeviceClass::Tablet;
        selector.setGeometry(tablet ? QRect(0, 85, 110, 684) : QRect(2, 41, 61, 278));
        EXPECT_EQ(selector.isScrollEnabled(), !tablet);
        PlainImageButton* last = selector.buttonOfView(8);
        // Every button lies inside the content; on a phone the content is
        // taller than the view, so it scrolls.
        EXPECT_LE(last->geometry().bottom(), selector.contentSize().height());
        EXPECT_EQ(selector.contentSize().height() > selector.height(), !tablet);
        EXPECT_EQ(last->x(), tablet ? 7 : 3);
        // A cover's geometry is relative to its button, so the layout's numbers appear here
        // unchanged.
        EXPECT_EQ(app::viewWithTag(&selector, 1452)->geometry(),
                  tablet ? QRect(3, 1, 84, 51) : QRect(2, 1, 52, 36));
    }
}

// Draws a selector and the three bars side by side, phrase edit disabled
// and song selected, the phrase-edit bar on remix with chord and voice
// covered and the section bar on chord.
QImage barsPicture(DeviceClass device) {
    // Set first, since the views below take their images and layout from it when they are
    // constructed.
    model::setDeviceClass(device);
    const bool tablet = device == DeviceClass::Tablet;
    QWidget canvas;
    QPalette palette = canvas.palette();
    palette.setColor(QPalette::Window, QColor(0x15, 0x17, 0x1b));
    canvas.setPalette(palette);
    canvas.setAutoFillBackground(true);
    auto* selector = new ViewSelectionView(&canvas);
    selector->setGeometry(tablet ? QRect(0, 0, 110, 684) : QRect(0, 0, 61, 278));
    auto& states = model::ViewStates::sharedInstance();
    states.setSelectedView(6);
    selector->update();
    // x is the left edge of the next bar and moves on by the bar's own width plus 4, as the widths
    // come from the images.
    int x = selector->width() + 4;
    states.setSectionEditSubMenu(6);
    for (std::int32_t type = 0; type < 3; ++type) {
        // The canvas is the parent and deletes the bars when it goes out of scope.
        auto* bar = new SubMenuView(type, &canvas);
        bar->move(x, 0);
        bar->update();
        x += bar->width() + 4;
    }
    // The width is known only after the last bar is placed; x then includes a margin of 4 at the
    // right.
    canvas.resize(x, tablet ? 684 : 280);
    // grab() renders the canvas without its being shown on screen, and leaves out children that
    // were explicitly hidden, such as the covers of enabled buttons.
    return canvas.grab().toImage();
}

// Checks only that a picture was made and saved; its content is not compared with anything.
TEST_F(BarsTest, Screenshots) {
    // An invalid phrase is what puts phrase edit under its cover in the picture.
    phrase().setIsValid(false);
    for (const auto& [device, name] :
         {std::pair{DeviceClass::Tablet, "bars-tablet.png"}, std::pair{DeviceClass::Phone, "bars-phone.png"}}) {
        const QImage shot = barsPicture(device);
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath(name).string())));
    }
}

}  // namespace
}  // namespace nw::mainscreen
