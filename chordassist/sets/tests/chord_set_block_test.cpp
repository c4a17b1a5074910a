// The chord-set block as a real widget, tapped through QTest: the tap that
// fills an empty block from the playback position, the play band of a set
// block on each device class, the edit menu against the app's clipboard, what
// assistive technology hears, the range shrunk to fit, and screenshots of the
// 26 blocks in their states.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "RecordFixtures.h"
#include "app/controls/views/TouchEventDetectableView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "chordassist/sets/ACAChordSetBlockView.h"
#include "model/AppUtility.h"
#include "model/store/ClipboardManager.h"

namespace nw::chordassist {
namespace {

using testing::chordSetOf;
using testing::intOf;
using testing::makeRecord;
using testing::setChordSet;

// Records what the block tells the screen, in order.
struct RecordingDelegate : ACAChordSetBlockViewDelegate {
    // Not owned. A test points it at its own local record, which has to be declared before the
    // blocks so that it outlives them.
    plist::Dictionary* record = nullptr;
    std::int64_t playbackMeasure = 0;
    std::vector<std::string> calls;
    plist::Dictionary* analyzedDataForChordSetBlockView(ACAChordSetBlockView&) override { return record; }
    std::int64_t measureIndexAtPlaybackPosition() override { return playbackMeasure; }
    void didCreateAtIndex(ACAChordSetBlockView&, std::int64_t i) override { calls.push_back("create " + std::to_string(i)); }
    void didUpdatedAtIndex(ACAChordSetBlockView&, std::int64_t i) override { calls.push_back("update " + std::to_string(i)); }
    void didDeleteAtIndex(ACAChordSetBlockView&, std::int64_t i) override { calls.push_back("delete " + std::to_string(i)); }
    // A cleared selection is logged as its own entry, so a test can tell it from no call at all.
    void chordSetBlockDidSelect(ACAChordSetBlockView* b) override {
        calls.push_back(b ? "select " + std::to_string(b->index()) : "select none");
    }
    void chordSetBlockDidTapToStartPlayback(ACAChordSetBlockView& b) override {
        calls.push_back("play " + std::to_string(b.index()));
    }
    // The recogniser's phase is not logged: the entries show how often a hold was reported, not
    // which change it was.
    void didTouchAndHold(ACAChordSetBlockView& b, app::GestureRecognizer&) override {
        calls.push_back("hold " + std::to_string(b.index()));
    }
};

class ChordSetBlockTest : public app::testing::WidgetTest {
protected:
    // The edit menu, the clipboard and the device class are shared by the whole process. Without
    // this reset, a test that copies or switches to a phone would change the menus and sizes seen
    // by the next one.
    ~ChordSetBlockTest() override {
        app::EditMenu::hide();
        model::store::ClipboardManager::sharedManager().clear();
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
    // The device class must be set before this call, since it decides the height here and the play
    // line a tap is measured against.
    std::unique_ptr<ACAChordSetBlockView> makeBlock(std::int64_t index) {
        // The width of 10 is a placeholder: the constructor takes the size from the block's image.
        auto block = std::make_unique<ACAChordSetBlockView>(QRect(0, 0, 10, model::isPhone() ? 64 : 114), index);
        // The delegate has to come before update(), which reads the chord set's state from the
        // record the delegate hands out.
        block->setDelegate(&delegate);
        block->update();
        return block;
    }
    // The point is in the block's own coordinates. Moving the manual clock on by half a second
    // afterwards keeps two taps in a row from falling at the same instant.
    void tap(QWidget* w, QPoint at) {
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        time.advance(0.5);
    }
    // Keeps the order of the items, so comparing the result checks the menu's order as well as its
    // content.
    static std::vector<std::string> titles(const std::vector<app::MenuItem>& items) {
        std::vector<std::string> out;
        for (const app::MenuItem& item : items) out.push_back(item.title.toStdString());
        return out;
    }
    // Time passes for the recognisers when a test advances this clock, so holds and taps do not
    // depend on the speed of the machine.
    app::testing::ManualMainClock time;
    RecordingDelegate delegate;
};

TEST_F(ChordSetBlockTest, ATapOnAnEmptyBlockTakesUpToFourMeasuresFromThePlaybackPosition) {
    // The length and range are compared just for rows that create a set; the refused rows leave
    // them blank.
    struct Case {
        std::int64_t measures, playback;
        bool creates;
        std::int64_t length;
        const char* range;
    };
    const Case cases[] = {
        {10, 7, true, 3, "8 - 10"},  // the third-to-last measure
        {10, 9, true, 1, "10 - 10"}, // the last measure
        {10, 2, true, 4, "3 - 6"},
        {10, 0, true, 4, "1 - 4"},
        {3, 0, true, 3, "1 - 3"},
        {0, 0, false, 0, ""},        // no measures: no song
        {10, -1, false, 0, ""},      // no playback position
        {10, 10, false, 0, ""},      // past the last measure
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.measures << " measures, playing " << c.playback);
        plist::Dictionary record = makeRecord(c.measures, 4);
        // A deleted set keeps its range; the tap overwrites it.
        setChordSet(record, 3, false, 1, 2);
        // A full copy taken after the old range was written, so the comparison below notices a
        // change anywhere in the record, including that range.
        const plist::Dictionary before = record;
        // Assigning in place empties the log of the previous row while the delegate keeps its
        // address, which the block is given as a pointer.
        delegate = {};
        delegate.record = &record;
        delegate.playbackMeasure = c.playback;
        auto block = makeBlock(3);
        // The old range is still in the record, so this also shows that the "enabled" flag and not
        // the range decides the state.
        ASSERT_EQ(block->state(), kChordSetBlockStateEmpty);
        tap(block.get(), {40, 20});
        if (!c.creates) {
            EXPECT_EQ(record, before) << "nothing changes";
            EXPECT_EQ(block->state(), kChordSetBlockStateEmpty);
            EXPECT_TRUE(delegate.calls.empty());
            EXPECT_TRUE(block->rangeLabel()->isHidden());
            // The checks below expect a filled set, which a refused row does not have.
            continue;
        }
        const plist::Dictionary& set = chordSetOf(record, 3);
        EXPECT_EQ(set.at("enabled").boolValue(), true);
        EXPECT_EQ(intOf(set, "position"), c.playback);
        EXPECT_EQ(intOf(set, "length"), c.length);
        EXPECT_EQ(block->state(), kChordSetBlockStateSet);
        // The whole list is compared, so the order counts and a stray extra call fails: the set is
        // reported as created before the block is selected.
        EXPECT_EQ(delegate.calls, (std::vector<std::string>{"create 3", "select 3"}));
        EXPECT_FALSE(block->rangeLabel()->isHidden());
        EXPECT_EQ(block->rangeLabel()->text().toStdString(), c.range);
        EXPECT_EQ(block->lengthLabel()->text().toStdString(), "LENGTH : " + std::to_string(c.length));
        // Index 3 is shown as 4, because the numbers on screen start at 1.
        EXPECT_EQ(block->numberLabel()->text().toStdString(), "4");
        // For playback at 7 with 3 measures the name is "Chord Set Block 8 to 10 Length 3". Unlike
        // the visible range, it gives the length in the same sentence.
        EXPECT_EQ(block->accessibleName().toStdString(),
                  std::string("Chord Set Block ") + std::to_string(c.playback + 1) + " to " +
                      std::to_string(c.playback + c.length) + " Length " + std::to_string(c.length));
    }
}

TEST_F(ChordSetBlockTest, ATapAtOrBelowThePlayLineStartsPlaybackAndAboveItSelects) {
    struct Case {
        model::DeviceClass device;
        int y;
        const char* call;
    };
    // Each device class is tried on the line itself and one point above it, so moving the line by
    // a point or changing >= to > fails a row.
    const Case cases[] = {
        {model::DeviceClass::Phone, 40, "play 0"},      {model::DeviceClass::Phone, 39, "select 0"},
        {model::DeviceClass::ShortPhone, 40, "play 0"}, {model::DeviceClass::ShortPhone, 39, "select 0"},
        {model::DeviceClass::Tablet, 75, "play 0"},     {model::DeviceClass::Tablet, 74, "select 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "y " << c.y << (c.device == model::DeviceClass::Tablet ? " tablet" : " phone"));
        // Set before the block is made, so its images and its play line belong to the same device.
        model::setDeviceClass(c.device);
        plist::Dictionary record = makeRecord(8, 4);
        setChordSet(record, 0, true, 2, 4);
        delegate = {};
        delegate.record = &record;
        auto block = makeBlock(0);
        ASSERT_EQ(block->state(), kChordSetBlockStateSet);
        // The horizontal centre lies inside the block whatever width its image gave it.
        tap(block.get(), {block->width() / 2, c.y});
        // Exactly one call is expected, so a tap that starts playback must not report a selection
        // too.
        EXPECT_EQ(delegate.calls, (std::vector<std::string>{c.call}));
        EXPECT_EQ(intOf(chordSetOf(record, 0), "position"), 2) << "a set block's tap changes no range";
    }
}

TEST_F(ChordSetBlockTest, TheEditMenuOffersPasteOnlyWhileTheClipboardHoldsAChordSet) {
    model::store::ClipboardManager& clipboard = model::store::ClipboardManager::sharedManager();
    // Starts from an empty clipboard, because the first menus below are expected to lack Paste.
    clipboard.clear();
    plist::Dictionary record = makeRecord(8, 4);
    setChordSet(record, 1, true, 2, 3);
    delegate.record = &record;
    auto empty = makeBlock(0);
    auto source = makeBlock(1);
    auto target = makeBlock(2);
    EXPECT_TRUE(empty->menuItems().empty()) << "an empty block has no menu";

    const std::vector<std::string> three{"Cut", "Copy", "Delete"};
    const std::vector<std::string> four{"Cut", "Copy", "Paste", "Delete"};
    EXPECT_EQ(titles(source->menuItems()), three);
    // The menu's items and canPerformAction are two ways to ask the same question, and both have
    // to refuse Paste.
    EXPECT_FALSE(source->canPerformAction(kChordSetPasteAction));
    EXPECT_TRUE(source->canPerformAction(kChordSetCopyAction));

    // A selected block opens its menu with a tap above the play line and
    // closes it with the next.
    source->setState(kChordSetBlockStateSelected);
    tap(source.get(), {40, 20});
    ASSERT_TRUE(source->isMenuVisible());
    EXPECT_EQ(titles(app::EditMenu::items()), three);
    // The tap was at y 20, yet the menu points at 70, so the point is moved down to the limit.
    EXPECT_EQ(app::EditMenu::lastPoint().y(), 70) << "a tablet's menu points no higher than 70";
    // Copy, through the menu's own item.
    for (const app::MenuItem& item : app::EditMenu::items())
        if (item.action == kChordSetCopyAction) item.perform();
    // The item was performed directly and the menu is still up, so this tap closes it; on a closed
    // menu the same tap would open it.
    tap(source.get(), {40, 20});
    EXPECT_FALSE(source->isMenuVisible());
    ASSERT_TRUE(clipboard.isChordSetPastable());
    // The paste type has to name a chord set, since the clipboard reports what kind of content it
    // holds.
    EXPECT_EQ(clipboard.sectionPasteDataType(), model::store::kClipboardChordSet);
    EXPECT_EQ(titles(source->menuItems()), four);
    EXPECT_TRUE(empty->menuItems().empty()) << "still none for an empty block";

    // Paste into another set block: the copied range, the block's state left to the screen.
    setChordSet(record, 2, true, 6, 1);
    // The record was changed behind the block's back. Without this refresh the block would still
    // count as empty and offer no menu.
    target->update();
    EXPECT_TRUE(target->canPerformAction(kChordSetPasteAction));
    delegate.calls.clear();
    // Set 2 held position 6 and length 1; the copied 2 and 3 from set 1 must replace both. The
    // single "update" call shows that pasting does not change the selection.
    target->pasteMenuDidSelect();
    EXPECT_EQ(intOf(chordSetOf(record, 2), "position"), 2);
    EXPECT_EQ(intOf(chordSetOf(record, 2), "length"), 3);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"update 2"}));

    // Delete keeps the range; cut copies first.
    delegate.calls.clear();
    // The range checked below is the pasted one, so deleting must clear nothing but the flag.
    target->deleteMenuDidSelect();
    EXPECT_EQ(chordSetOf(record, 2).at("enabled").boolValue(), false);
    EXPECT_EQ(intOf(chordSetOf(record, 2), "position"), 2);
    EXPECT_EQ(intOf(chordSetOf(record, 2), "length"), 3);
    EXPECT_EQ(target->state(), kChordSetBlockStateEmpty);
    EXPECT_TRUE(target->rangeLabel()->isHidden());
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"delete 2", "select none"}));

    // Emptied again so that a chord set found on the clipboard afterwards can have come from the
    // cut alone.
    clipboard.clear();
    ASSERT_FALSE(clipboard.isChordSetPastable());
    delegate.calls.clear();
    source->cutMenuDidSelect();
    EXPECT_TRUE(clipboard.isChordSetPastable()) << "cut copies";
    EXPECT_EQ(source->state(), kChordSetBlockStateEmpty);
    // The screen hears a cut as a deletion followed by a cleared selection, the same calls as for
    // Delete.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"delete 1", "select none"}));

    // A set that runs past the song's measures copies nothing.
    clipboard.clear();
    // Measures 6 to 9 are asked of a song whose last measure is 7, so no chords can be made for
    // the set.
    setChordSet(record, 4, true, 6, 4);
    auto beyond = makeBlock(4);
    beyond->copyMenuDidSelect();
    EXPECT_FALSE(clipboard.isChordSetPastable());
    // ... and a cut of it keeps the set rather than lose it.
    delegate.calls.clear();
    // Cutting has to copy first and delete only if that worked; the other order would lose the set
    // with nothing on the clipboard to paste back.
    beyond->cutMenuDidSelect();
    EXPECT_EQ(chordSetOf(record, 4).at("enabled").boolValue(), true);
    EXPECT_NE(beyond->state(), kChordSetBlockStateEmpty);
    EXPECT_TRUE(delegate.calls.empty());
    // A block that goes while its menu is up leaves items that do nothing.
    beyond->showMenuAtPoint({10, 10});
    // The items are taken while the block still exists, because their actions are to be run after
    // it is gone.
    std::vector<app::MenuItem> items = beyond->menuItems();
    beyond.reset();
    // Reaching the deleted block from here would be a use after free, so the actions must notice
    // for themselves that it has gone.
    for (const app::MenuItem& item : items) item.perform();
    EXPECT_TRUE(delegate.calls.empty());
}

// Each item of the menu does its own action: what the clipboard holds
// afterwards (pasted into a spare set to read it), the block's set and what
// the screen hears tell them apart.
TEST_F(ChordSetBlockTest, EachMenuItemPerformsItsOwnAction) {
    struct Case {
        const char* action;
        bool enabledAfter;
        std::int64_t position, length;           // block 1's set afterwards
        std::int64_t clipPosition, clipLength;   // the clipboard's set afterwards
        std::vector<std::string> calls;
    };
    // Set 0 (5, 2) is on the clipboard and set 1 (2, 3) belongs to the block, so no two rows end
    // alike. Cut and Delete make the same calls, but Cut leaves 2, 3 on the clipboard and Delete
    // leaves 5, 2; Paste is the row that moves the block's own set to 5, 2.
    const Case cases[] = {
        {kChordSetCutAction, false, 2, 3, 2, 3, {"delete 1", "select none"}},
        {kChordSetCopyAction, true, 2, 3, 2, 3, {}},
        {kChordSetPasteAction, true, 5, 2, 5, 2, {"update 1"}},
        {kChordSetDeleteAction, false, 2, 3, 5, 2, {"delete 1", "select none"}},
    };
    model::store::ClipboardManager& clipboard = model::store::ClipboardManager::sharedManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        plist::Dictionary record = makeRecord(8, 4);
        setChordSet(record, 0, true, 5, 2);
        setChordSet(record, 1, true, 2, 3);
        delegate = {};
        delegate.record = &record;
        auto block = makeBlock(1);
        // The copy goes through the logic class, so the clipboard is filled without using the
        // block under test. It has to precede the menu, or the Paste row would find no such item.
        ASSERT_TRUE(ChordSetBlockLogic::copyChordSet(&record, 0));  // the clipboard holds set 0
        delegate.calls.clear();
        ASSERT_TRUE(block->canPerformAction(c.action));
        // Guards against a missing item: the Copy row expects no calls, so several of its checks
        // would pass even if nothing had been performed.
        bool performed = false;
        for (const app::MenuItem& item : block->menuItems())
            if (item.action == c.action) {
                item.perform();
                performed = true;
            }
        ASSERT_TRUE(performed);
        const plist::Dictionary& set = chordSetOf(record, 1);
        EXPECT_EQ(set.at("enabled").boolValue(), c.enabledAfter);
        EXPECT_EQ(intOf(set, "position"), c.position);
        EXPECT_EQ(intOf(set, "length"), c.length);
        EXPECT_EQ(delegate.calls, c.calls);
        // Pasting into an empty dictionary reads the clipboard through its public function and
        // leaves the record alone.
        plist::Dictionary spare;
        ASSERT_TRUE(clipboard.pasteChordSetToChordSet(&spare));
        EXPECT_EQ(intOf(spare, "position"), c.clipPosition);
        EXPECT_EQ(intOf(spare, "length"), c.clipLength);
        clipboard.clear();
    }
    plist::Dictionary record = makeRecord(8, 4);
    delegate = {};
    delegate.record = &record;
    // The set is the fixture's default one, and the block counts as empty, so even Copy, which
    // needs nothing on the clipboard, is refused.
    EXPECT_FALSE(makeBlock(7)->canPerformAction(kChordSetCopyAction)) << "an empty block offers nothing";
}

// Assistive technology hears a button named by the block's label that is
// unavailable while empty and selected while the screen selects or plays
// it; the block and its labels carry the app's view tags.
TEST_F(ChordSetBlockTest, AssistiveTechnologyHearsTheBlocksStateAndTheTagsFindItsParts) {
    plist::Dictionary record = makeRecord(8, 4);
    setChordSet(record, 2, true, 1, 2);
    delegate.record = &record;
    auto block = makeBlock(2);
    // Fetched once and asked again after every state change, so the answers must follow the block
    // and not a copy made at the start.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(block.get());
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::Button);
    struct Case {
        ChordSetBlockState state;
        bool disabled, selected;
    } const cases[] = {
        {kChordSetBlockStateEmpty, true, false},
        {kChordSetBlockStateSet, false, false},
        {kChordSetBlockStateSelected, false, true},
        {kChordSetBlockStatePlaying, false, true},
    };
    // The state is set directly while the record stays enabled, so what is spoken has to come from
    // the block's state. The empty row therefore has a filled chord set behind it.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        block->setState(c.state);
        EXPECT_EQ(spoken->state().disabled, c.disabled);
        EXPECT_EQ(spoken->state().selected, c.selected);
        // The name is compared after each change, because the spoken text also depends on the
        // state: an empty block drops the range from it.
        EXPECT_EQ(spoken->text(QAccessible::Name).toStdString(), block->accessibilityLabelText());
    }
    // The block's own tag is the base plus its index, here 2812. The label tags are the same in
    // every block, so the search has to start from this block to find its own labels.
    EXPECT_EQ(app::viewWithTag(block.get(), kChordSetBlockTagBase + 2), block.get());
    EXPECT_EQ(app::viewWithTag(block.get(), kChordSetBlockRangeLabelTag), block->rangeLabel());
    EXPECT_EQ(app::viewWithTag(block.get(), kChordSetBlockLengthLabelTag), block->lengthLabel());
}

// A range wider than its label shrinks until it fits; a short one keeps the
// full size.
TEST_F(ChordSetBlockTest, TheRangeShrinksToFitItsLabel) {
    // The song is long enough for a range of four-digit measures: position 1000 with length 999
    // ends at measure 1999.
    plist::Dictionary record = makeRecord(2000, 4);
    setChordSet(record, 0, true, 0, 2);
    setChordSet(record, 1, true, 1000, 999);
    delegate.record = &record;
    auto narrow = makeBlock(0);
    auto wide = makeBlock(1);
    // The short range "1 - 2" serves as the reference for the unshrunk size.
    const int full = narrow->rangeLabel()->font().pixelSize();
    EXPECT_EQ(full, 26) << "a tablet's range size";
    const QLabel& label = *wide->rangeLabel();
    ASSERT_EQ(label.text().toStdString(), "1001 - 1999");
    EXPECT_LT(label.font().pixelSize(), full);
    EXPECT_GE(label.font().pixelSize(), 8);
    // Shrinking stops at 8 pixels even if the text is still too wide, so the width is checked just
    // for sizes above that floor.
    if (label.font().pixelSize() > 8) {
        EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(label.text()), label.width());
    }
}

TEST_F(ChordSetBlockTest, ATouchAndHoldSelectsASetBlockAndReportsEachChange) {
    plist::Dictionary record = makeRecord(8, 4);
    setChordSet(record, 5, true, 0, 4);
    delegate.record = &record;
    auto empty = makeBlock(4);
    auto block = makeBlock(5);
    // Both blocks get the same gesture, the empty one first, so any report from it would stand at
    // the front of the log and fail the first check.
    for (ACAChordSetBlockView* b : {empty.get(), block.get()}) {
        QTest::mousePress(b, Qt::LeftButton, {}, {30, 30});
        // Holds the press for 0.6 seconds without moving, long enough to be recognised as a touch
        // and hold. The move of 15 points and the release then give further changes.
        time.advance(0.6);
        QTest::mouseMove(b, {45, 30});
        QTest::mouseRelease(b, Qt::LeftButton, {}, {45, 30});
        time.advance(0.5);
    }
    // One selection and at least two hold reports are required; the exact number is left open.
    // Being an ASSERT, it also stops the test before an empty log is indexed.
    ASSERT_GE(delegate.calls.size(), 3u);
    EXPECT_EQ(delegate.calls[0], "select 5") << "nothing from the empty block, and the hold selects first";
    for (std::size_t i = 1; i < delegate.calls.size(); ++i) EXPECT_EQ(delegate.calls[i], "hold 5");
}

// The 26 blocks side by side as the screen's strip lays them out: a mix of
// empty, set, selected and playing blocks.
void shootStrip(const char* name, model::DeviceClass device, RecordingDelegate& delegate) {
    model::setDeviceClass(device);
    const bool phone = model::isPhone();
    const int gap = phone ? 4 : 8, height = phone ? 64 : 114;
    plist::Dictionary record = makeRecord(60, 4);
    // Indexes 3, 7, 11 and so on stay empty. The others start at twice their index with 1 to 3
    // measures, so the last one, block 25, covers 50 and 51 and fits the 60 measures.
    for (int i = 0; i < 26; ++i)
        if (i % 4 != 3) setChordSet(record, static_cast<std::size_t>(i), true, i * 2, 1 + i % 4);
    delegate.record = &record;
    // Declared after the record, so the blocks are destroyed before the data they reach through
    // the delegate.
    std::vector<std::unique_ptr<ACAChordSetBlockView>> blocks;
    int x = 0;
    for (int i = 0; i < 26; ++i) {
        auto block = std::make_unique<ACAChordSetBlockView>(QRect(x, 0, 10, height), i);
        block->setDelegate(&delegate);
        block->update();
        // Comes after update(), which would put the state back to 1 from the record. Blocks 5 and
        // 9 both have a set, as a selected or playing block should.
        if (i == 5) block->setState(kChordSetBlockStateSelected);
        if (i == 9) block->setState(kChordSetBlockStatePlaying);
        // Uses the real width after construction, since the 10 in the frame was replaced by the
        // image's width.
        x += block->width() + gap;
        blocks.push_back(std::move(block));
    }
    // The loop adds a gap after the last block too, which is taken off here.
    QImage shot(x - gap, height, QImage::Format_ARGB32_Premultiplied);
    shot.fill(QColor("#202226"));
    QPainter painter(&shot);
    for (const auto& b : blocks) b->render(&painter, b->pos());
    // The painter must be finished with the image before it is saved and its pixels are read.
    painter.end();
    ASSERT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath(name).string())));
    // The states differ on screen: the selected and the playing block are
    // not drawn like a set one.
    const auto colourAt = [&](int i) { return shot.pixelColor(blocks[i]->x() + blocks[i]->width() / 2, height - 6); };
    // Block 4 is an ordinary set block and serves as the reference. The samples are taken at the
    // middle of a block, 6 pixels above its bottom edge.
    EXPECT_NE(colourAt(5), colourAt(4));
    EXPECT_NE(colourAt(9), colourAt(4));
    EXPECT_NE(colourAt(3), colourAt(4)) << "an empty block is not drawn like a set one";
}

// Both device classes are drawn in one test; the fixture's destructor puts the tablet back
// afterwards.
TEST_F(ChordSetBlockTest, ScreenshotsOfTheBlockStrip) {
    shootStrip("aca-blocks-tablet.png", model::DeviceClass::Tablet, delegate);
    shootStrip("aca-blocks-phone.png", model::DeviceClass::Phone, delegate);
}

}  // namespace
}  // namespace nw::chordassist
