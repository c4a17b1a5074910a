// The section cell's taps, hold and edit menu through QTest on the real
// cells in a strip, over the real hub and the live model: Insert and Delete
// on the display order, the confirmation before an insertion over phrases,
// the playing section moving on with a deletion, Create, both pastes and
// Clear with their undo steps, starting and stopping a section with a
// lower-half tap, the menus of both strips and the drag notifications.
#include <gtest/gtest.h>

#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "StripOnHub.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/Localization.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "mainscreen/sectionstrip/SectionView.h"
#include "model/CommonModel.h"
#include "model/PhraseModel.h"
#include "model/SectionModel.h"
#include "model/TrackModel.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::mainscreen {
namespace {

using testing::StripOnHubTest;

// An entry that is not an integer becomes -1, which is no valid place, so a damaged map fails the
// comparison with the expected one.
std::vector<std::int64_t> positionsOf(const plist::Array& array) {
    std::vector<std::int64_t> out;
    for (const plist::Value& v : array) out.push_back(v.integerValue().value_or(-1));
    return out;
}

std::vector<std::int64_t> identity() {
    std::vector<std::int64_t> p(26);
    for (std::int64_t s = 0; s < 26; ++s) p[s] = s;
    return p;
}

std::vector<std::string> titles(const std::vector<app::MenuItem>& items) {
    std::vector<std::string> out;
    for (const app::MenuItem& item : items) out.push_back(item.title.toStdString());
    return out;
}

class SectionEditsTest : public StripOnHubTest {
protected:
    // The base class comes first: the strip reads the model, the sequencer and the bundle images
    // while it is being built, and the hub and resource path have to be in place by then.
    void SetUp() override {
        StripOnHubTest::SetUp();
        strip = std::make_unique<SectionView>(QRect(0, 0, 730, 101), false, window.rootView());
    }
    void TearDown() override {
        // The strip goes before the base class takes down the hub its cells work on. Deleting it
        // also takes it out of the window's root view, so the window does not delete it again.
        strip.reset();
        StripOnHubTest::TearDown();
    }
    SectionButton* cell(std::int64_t s) const { return strip->sectionButtonOfIndex(s); }
    std::vector<std::int64_t> positions() { return positionsOf(mm().commonModel().sectionPositions()); }
    std::int64_t undoCount() const { return model::UndoRedoManager::sharedManager().undoCount(); }
    // The newest undo step's message (the list runs newest first).
    std::string lastUndo() const {
        const auto messages = model::UndoRedoManager::sharedManager().undoMessages();
        return messages.empty() ? std::string() : messages.front();
    }
    // A tap on one half, then time for the double tap to lapse.
    void tap(std::int64_t s, bool upper) {
        // The cell is 98 by 101, so x 49 is its middle, and y 20 and 80 fall clearly in the upper
        // and lower halves.
        QTest::mouseClick(cell(s), Qt::LeftButton, {}, QPoint(49, upper ? 20 : 80));
        advance(0.5);
    }
    // Declared before the strip, so that it outlives it if members are destroyed without TearDown
    // having reset the strip.
    app::AppWindow window;
    std::unique_ptr<SectionView> strip;
};

TEST_F(SectionEditsTest, InsertMovesTheLastPlacedSectionInBeforeTheTappedOne) {
    // Section 25 is last in the display order, so it is the one Insert reuses; the name shows
    // later that its old content was cleared and then restored.
    mm().sectionModelAtIndex(25)->setSectionName(std::string("Outro"));
    appModel().setCrSection(4);
    appModel().setCrPhrase(4 * 8 + 3);
    const std::int64_t undos = undoCount();
    cell(4)->insertMenuDidSelect();
    std::vector<std::int64_t> want = identity();
    // Sections 4 to 24 each move one place on, and section 25 takes place 4. Sections 0 to 3 stay,
    // so the map is still a permutation of 0 to 25.
    for (std::int64_t s = 4; s <= 24; ++s) want[s] = s + 1;
    want[25] = 4;
    EXPECT_EQ(positions(), want);
    EXPECT_EQ(undoCount(), undos + 1);
    EXPECT_EQ(lastUndo(), "inserting a section");
    EXPECT_EQ(appModel().crSection(), 25);
    // The part is kept while the section changes: slot 35 is part 3 of section 4, and slot 203 is
    // part 3 of section 25.
    EXPECT_EQ(appModel().crPhrase(), 25 * 8 + 3) << "the current phrase follows into the new section";
    EXPECT_NE(mm().sectionModelAtIndex(25)->sectionName(), std::optional<std::string>("Outro")) << "cleared";
    EXPECT_EQ(mm().sectionModelAtIndex(25)->sectionLength(), 16) << "4 measures";
    // The letters are read from the cells, so a layout pass must first carry the new map to them.
    // A letter names a place, not a section: section 25 at place 4 reads E, and section 4 at place
    // 5 reads F.
    strip->update();
    EXPECT_EQ(cell(25)->sectionLetter(), "E");
    EXPECT_EQ(cell(4)->sectionLetter(), "F");
    EXPECT_EQ(cell(24)->sectionLetter(), "Z");
    EXPECT_EQ(cell(3)->sectionLetter(), "D");
    // One undo puts the order and the section back.
    ASSERT_TRUE(model::UndoRedoManager::sharedManager().undo());
    EXPECT_EQ(positions(), identity());
    EXPECT_EQ(mm().sectionModelAtIndex(25)->sectionName(), std::optional<std::string>("Outro"));
}

TEST_F(SectionEditsTest, InsertOverPhrasesAsksFirstAndCancelChangesNothing) {
    // Slot 202 belongs to section 25, the one an insertion would clear. Section 7, where Insert is
    // chosen, holds nothing, so the question is about the section being lost.
    makePhrases({25 * 8 + 2});
    const std::int64_t undos = undoCount();
    cell(7)->insertMenuDidSelect();
    // A QPointer, because the dialog is destroyed while the test still holds the variable.
    QPointer<app::ModalDialogView> dialog = cell(7)->insertConfirmation();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(app::ModalDialogView::isDialogShowing());
    const auto* message = qobject_cast<QLabel*>(app::viewWithTag(dialog, app::ModalDialogView::kMessageTag));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text().toStdString(), app::localizedString("SectionDeletingForInsertion"));
    // Compared with the key as well, so a lookup that merely hands back its key does not pass.
    EXPECT_NE(message->text(), "SectionDeletingForInsertion");
    EXPECT_EQ(dialog->okButton()->text(), "INSERT");
    EXPECT_EQ(dialog->cancelButton()->text(), "CANCEL");
    // A second Insert while it is up opens nothing more.
    cell(8)->insertMenuDidSelect();
    EXPECT_EQ(cell(8)->insertConfirmation(), nullptr);

    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // No event loop runs here, so objects passed to deleteLater() stay until their DeferredDelete
    // events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(app::ModalDialogView::isDialogShowing());
    EXPECT_EQ(positions(), identity());
    EXPECT_EQ(undoCount(), undos);
    // Cancel has to leave the order, the undo count and the phrase itself untouched; the same
    // request is then confirmed to show the difference.
    EXPECT_TRUE(mm().phraseModelAtIndex(25 * 8 + 2)->isValid());

    cell(7)->insertMenuDidSelect();
    dialog = cell(7)->insertConfirmation();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(mm().phraseModelAtIndex(25 * 8 + 2)->isValid()) << "the last-placed section is cleared";
    // Section 25 takes place 7 and section 7 moves on to 8.
    EXPECT_EQ(positions()[25], 7);
    EXPECT_EQ(positions()[7], 8);
    EXPECT_EQ(undoCount(), undos + 1);
}

TEST_F(SectionEditsTest, DeleteMovesTheSectionToTheEndAndTheNextOneBecomesCurrent) {
    struct Case {
        std::int64_t section;  // at its own position (identity order)
        std::int64_t next;
    };
    // A section in the middle, the first and the last. Nothing follows section 25, so the current
    // section wraps round to 0.
    for (const Case c : {Case{4, 5}, Case{0, 1}, Case{25, 0}}) {
        SCOPED_TRACE(c.section);
        // Each case starts from the identity order again, since the deletion before it has changed
        // the map.
        mm().commonModel().setSectionPositions([] {
            plist::Array a;
            for (std::int64_t p : identity()) a.emplace_back(static_cast<long long>(p));
            return a;
        }());
        makePhrases({static_cast<std::int32_t>(c.section * 8 + 1)});
        appModel().setCrSection(c.section);
        appModel().setCrPhrase(c.section * 8 + 6);
        const std::int64_t undos = undoCount();
        cell(c.section)->deleteMenuDidSelect();
        std::vector<std::int64_t> want = identity();
        // Deleting section 4 moves sections 5 to 25 one place back and puts 4 at place 25. For
        // section 25 the loop does not run and the map stays the identity.
        for (std::int64_t s = c.section + 1; s < 26; ++s) want[s] = s - 1;
        want[c.section] = 25;
        EXPECT_EQ(positions(), want);
        EXPECT_EQ(appModel().crSection(), c.next);
        // Part 6 stays selected: slot 38 in section 4 becomes slot 46 in section 5.
        EXPECT_EQ(appModel().crPhrase(), c.next * 8 + 6);
        EXPECT_FALSE(mm().phraseModelAtIndex(static_cast<std::int32_t>(c.section * 8 + 1))->isValid());
        EXPECT_EQ(undoCount(), undos + 1);
        EXPECT_EQ(lastUndo(), "deleting a section");
    }
}

TEST_F(SectionEditsTest, DeletingThePlayingSectionMovesActiveAndPlayingOnShownAsLastPlayed) {
    // The active section and the playing index are separate records, so both are set here and both
    // are checked after the deletion.
    appModel().setActiveSection(4);
    model::setPlayingSectionIndex(4);
    cell(4)->setState(3);
    cell(4)->deleteMenuDidSelect();
    EXPECT_EQ(appModel().activeSection(), 5);
    EXPECT_EQ(model::playingSectionIndex(), 5);
    EXPECT_EQ(cell(4)->state(), 0);
    // State 1, not 3: the following section takes over as the last played one and does not appear
    // to be playing.
    EXPECT_EQ(cell(5)->state(), 1);
    // Another section's deletion leaves them.
    cell(9)->deleteMenuDidSelect();
    EXPECT_EQ(appModel().activeSection(), 5);
    EXPECT_EQ(model::playingSectionIndex(), 5);
    EXPECT_EQ(cell(5)->state(), 1);
}

TEST_F(SectionEditsTest, ALowerHalfTapStopsTheFullyPlayingSectionAndStartsAnother) {
    // Slots 8 and 9 are parts 0 and 1 of section 1; slot 16 is part 0 of section 2.
    makePhrases({8, 9, 16});
    appModel().setActiveSection(1);
    appModel().setCrSection(1);
    appModel().setCrPhrase(8 + 3);
    playSection({8, 9}, 1);
    // Asks the hub's own song tracks, so the checks cover what the sequencer does and not just
    // what the model records.
    const auto trackState = [&](int slot) { return hub->hub->patternPhraseAtIndex(slot)->songTrack()->trackState(); };
    ASSERT_EQ(trackState(8), sequencer::kTrackStatePlaying);
    ASSERT_TRUE(SectionButton::isSectionPlaybackStoppable(1));

    struct Stoppable {
        std::int64_t section;
        bool want;
    };
    // Above 25 always; another section than the active one never.
    for (const Stoppable c : {Stoppable{26, true}, Stoppable{1, true}, Stoppable{2, false}, Stoppable{0, false}})
        EXPECT_EQ(SectionButton::isSectionPlaybackStoppable(c.section), c.want) << c.section;
    // A part whose phrase in the section is not its active one keeps it from being fully playing.
    makePhrases({10});
    EXPECT_FALSE(SectionButton::isSectionPlaybackStoppable(1));
    // Slot 10 is made invalid again so that section 1 counts as fully playing; otherwise the tap
    // below would not meet the condition for a stop.
    mm().phraseModelAtIndex(10)->setIsValid(false);

    tap(1, false);
    // The hub runs a cycle and the main queue is drained before the track states are read, so a
    // stop that is carried out in either has happened by then.
    hub->cycles(1);
    dispatch::drainMainQueue();
    EXPECT_EQ(trackState(8), sequencer::kTrackStateStopped);
    EXPECT_EQ(trackState(9), sequencer::kTrackStateStopped);
    EXPECT_EQ(appModel().activeSection(), 1);

    // On another section: its phrases are handed over and restarted there,
    // and it becomes current with the same part.
    tap(2, false);
    // The handover involves the renderer's asynchronous batches, so they are waited for before the
    // active section is read.
    settle();
    EXPECT_EQ(appModel().activeSection(), 2);
    EXPECT_TRUE(hub->hub->isRestartOfPattern());
    EXPECT_EQ(appModel().crSection(), 2);
    // Slot 11 was part 3 of section 1; slot 19 is part 3 of section 2, even though that section's
    // only phrase is in part 0.
    EXPECT_EQ(appModel().crPhrase(), 16 + 3);
    EXPECT_EQ(appModel().crTrack(), 3);
}

TEST_F(SectionEditsTest, CreateCopiesTheActiveSectionAndItsActivePhrasesInOneUndoStep) {
    // Parts 0 and 2 are filled and part 1 is left empty, so the copy must keep each phrase in its
    // own part: slots 40 and 42 become valid and 41 does not.
    makePhrases({8, 10});
    mm().phraseModelAtIndex(8)->setPhraseName(std::string("Bass line"));
    model::SectionModel& verse = *mm().sectionModelAtIndex(1);
    verse.setSectionName(std::string("Verse"));
    verse.setSectionLength(64);
    appModel().setActiveSection(1);
    // Create copies the phrases that are active on the tracks. Making slots 8 and 10 valid does
    // not make them so; this call does, as the two assertions after it confirm.
    hub->hub->enablePatternPhrasePlaybackAtIndexArray({8, 10}, 1, false);
    ASSERT_EQ(mm().trackModelAtIndex(0)->activePhrase(), 8);
    ASSERT_EQ(mm().trackModelAtIndex(2)->activePhrase(), 10);
    // Kept for the undo check, so the test need not know what name a fresh section has.
    const std::optional<std::string> before = mm().sectionModelAtIndex(5)->sectionName();
    ASSERT_TRUE(cell(5)->isSectionCreatable());
    EXPECT_FALSE(cell(1)->isSectionCreatable()) << "a section with phrases";

    // A double tap on the current cell creates it.
    appModel().setCrSection(5);
    const std::int64_t undos = undoCount();
    // The manual clock does not move between the two clicks, so they count as a double tap; the
    // advance after them lets pending tap timers run out.
    QTest::mouseClick(cell(5), Qt::LeftButton, {}, QPoint(49, 20));
    QTest::mouseClick(cell(5), Qt::LeftButton, {}, QPoint(49, 20));
    advance(0.5);
    EXPECT_EQ(undoCount(), undos + 1);
    EXPECT_EQ(lastUndo(), "creating a section");
    EXPECT_EQ(mm().sectionModelAtIndex(5)->sectionName(), std::optional<std::string>("Verse"));
    EXPECT_EQ(mm().sectionModelAtIndex(5)->sectionLength(), 64);
    EXPECT_TRUE(mm().phraseModelAtIndex(40)->isValid());
    EXPECT_EQ(mm().phraseModelAtIndex(40)->phraseName(), std::optional<std::string>("Bass line"));
    EXPECT_TRUE(mm().phraseModelAtIndex(42)->isValid());
    EXPECT_FALSE(mm().phraseModelAtIndex(41)->isValid());
    // Now it holds phrases: a second double tap creates nothing.
    QTest::mouseClick(cell(5), Qt::LeftButton, {}, QPoint(49, 20));
    QTest::mouseClick(cell(5), Qt::LeftButton, {}, QPoint(49, 20));
    advance(0.5);
    EXPECT_EQ(undoCount(), undos + 1);

    ASSERT_TRUE(model::UndoRedoManager::sharedManager().undo());
    // A single undo takes back the name and both phrases, which shows that they were saved as one
    // step.
    EXPECT_EQ(mm().sectionModelAtIndex(5)->sectionName(), before);
    EXPECT_FALSE(mm().phraseModelAtIndex(40)->isValid());
    EXPECT_FALSE(mm().phraseModelAtIndex(42)->isValid());
}

TEST_F(SectionEditsTest, ASectionPasteIsOneUndoStepAChordSetPasteNone) {
    model::store::ClipboardManager& clipboard = model::store::ClipboardManager::sharedManager();
    makePhrases({9});
    mm().sectionModelAtIndex(1)->setSectionName(std::string("Bridge"));
    cell(1)->copyMenuDidSelect();
    ASSERT_EQ(clipboard.sectionPasteDataType(), model::store::kClipboardSectionChain);
    std::int64_t undos = undoCount();
    // Pasting keeps the part: slot 9 is part 1 of section 1, and slot 49 is part 1 of section 6.
    cell(6)->pasteMenuDidSelect();
    EXPECT_EQ(undoCount(), undos + 1);
    EXPECT_EQ(lastUndo(), "pasting a section");
    EXPECT_EQ(mm().sectionModelAtIndex(6)->sectionName(), std::optional<std::string>("Bridge"));
    EXPECT_TRUE(mm().phraseModelAtIndex(6 * 8 + 1)->isValid());

    // Starts from a chord the model already holds, so the pasted one has the usual keys and
    // differs just in the two set below. An empty dictionary serves if the entry is not a
    // dictionary.
    plist::Dictionary chord = mm().sectionModelAtIndex(0)->sectionChords().front().asDictionary()
                                  ? *mm().sectionModelAtIndex(0)->sectionChords().front().asDictionary()
                                  : plist::Dictionary{};
    chord["isValid"] = plist::Value(true);
    chord["root"] = plist::Value(7);
    const plist::Array chords{plist::Value(chord)};
    plist::Dictionary set;
    set["length"] = plist::Value(2);
    ASSERT_TRUE(clipboard.copyChordSet(&set, &chords));
    undos = undoCount();
    cell(3)->pasteMenuDidSelect();
    EXPECT_EQ(undoCount(), undos) << "a chord set's paste saves no undo step";
    // The set's length counts measures and the section's counts beats: 2 measures of 4 beats make
    // 8.
    EXPECT_EQ(mm().sectionModelAtIndex(3)->sectionLength(), 8);
    const plist::Dictionary* pasted = mm().sectionModelAtIndex(3)->sectionChords().front().asDictionary();
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->at("root").integerValue(), 7);

    // Clear: one step, the phrases gone, 4 measures long.
    cell(6)->clearMenuDidSelect();
    EXPECT_EQ(lastUndo(), "clearing a section");
    EXPECT_FALSE(mm().phraseModelAtIndex(6 * 8 + 1)->isValid());
    EXPECT_EQ(mm().sectionModelAtIndex(6)->sectionLength(), 16);
}

TEST_F(SectionEditsTest, TheMenusOfBothStripsAndTheUpperHalfTap) {
    SectionView assist(QRect(0, 0, 730, 101), true, window.rootView());
    model::store::ClipboardManager& clipboard = model::store::ClipboardManager::sharedManager();
    makePhrases({8});
    appModel().setActiveSection(1);
    // Gives part 0 an active phrase in the active section, so that Create has something to copy.
    hub->hub->enablePatternPhrasePlaybackAtIndexArray({8}, 1, false);
    struct Case {
        bool assistStrip;
        bool copied;
        std::int64_t section;
        std::vector<std::string> items;
    };
    // Paste depends on the clipboard, Create on the section being empty (2 is, 1 holds slot 8),
    // and Save on the strip, as the assist cells leave it out.
    const Case cases[] = {
        {false, false, 1, {"Cut", "Copy", "Insert", "Delete", "Clear", "Save"}},
        {false, false, 2, {"Cut", "Copy", "Insert", "Delete", "Clear", "Create", "Save"}},
        {false, true, 1, {"Cut", "Copy", "Paste", "Insert", "Delete", "Clear", "Save"}},
        {true, true, 2, {"Cut", "Copy", "Paste", "Insert", "Delete", "Clear", "Create"}},
        {true, false, 1, {"Cut", "Copy", "Insert", "Delete", "Clear"}},
    };
    for (const Case& c : cases) {
        // Cleared each time, or a section copied in one case would bring Paste into the next.
        clipboard.clear();
        if (c.copied) clipboard.copySectionToClipboard(1);
        SectionButton* button = c.assistStrip ? assist.sectionButtonOfIndex(c.section) : cell(c.section);
        EXPECT_EQ(titles(button->menuItems()), c.items) << (c.assistStrip ? "assist " : "main ") << c.section;
        // The answer for a single action has to agree with the list, so Save is refused on the
        // assist strip as well as not listed there.
        EXPECT_EQ(button->canPerformAction("saveMenuDidSelect:"), !c.assistStrip);
    }

    // An upper-half tap selects a section that is not current; on the current one it opens the menu.
    window.show();
    strip->show();
    // Section 0 is made current so that the first tap on 2 selects it, the second opens the menu
    // and the third closes it.
    appModel().setCrSection(0);
    tap(2, true);
    EXPECT_EQ(appModel().crSection(), 2);
    EXPECT_FALSE(app::EditMenu::isVisible());
    tap(2, true);
    EXPECT_TRUE(app::EditMenu::isVisible());
    EXPECT_EQ(titles(app::EditMenu::items()).front(), "Cut");
    tap(2, true);
    EXPECT_FALSE(app::EditMenu::isVisible());

    // "Save" asks the main screen for the section save list.
    int saves = 0;
    auto& centre = foundation::NotificationCenter::defaultCenter();
    const int token = centre.addObserver("show_section_save_view", [&](const foundation::Notification&) { ++saves; });
    cell(2)->saveMenuDidSelect();
    // The observer refers to the local counter, so it must be gone before the test ends.
    centre.removeObserver(token);
    EXPECT_EQ(saves, 1);
}

// One notification as received. The numbers are -1 when the key is missing or not a number, and
// object is kept just for comparing the sender's address.
struct Heard {
    std::string name;
    const void* object;
    std::int64_t tag, state;
    double x, y;
};

TEST_F(SectionEditsTest, AHoldPostsTheDragNotificationsOfTheShownView) {
    SectionView assist(QRect(0, 0, 730, 101), true, window.rootView());
    auto& centre = foundation::NotificationCenter::defaultCenter();
    std::vector<Heard> heard;
    std::vector<int> tokens;
    for (const char* name : {"section_move", "section_drag_and_drop"}) {
        // The name is captured by value because the loop variable changes, while the list is
        // shared by reference and has to outlive both observers.
        tokens.push_back(centre.addObserver(name, [&heard, name](const foundation::Notification& n) {
            const auto num = [&](const char* key) {
                const auto it = n.userInfo.find(key);
                return it == n.userInfo.end() ? -1.0 : it->second.realValue().value_or(-1.0);
            };
            heard.push_back({name, n.object, static_cast<std::int64_t>(num("tag")),
                             static_cast<std::int64_t>(num("state")), num("x"), num("y")});
        }));
    }
    struct Case {
        std::int32_t selectedView;
        bool assistStrip;
        const char* name;  // nullptr: nothing posted
    };
    // The selected view picks the notification: 0 posts section_move and 6 section_drag_and_drop.
    // View 2 posts neither, nor does the assist strip, even in view 0.
    for (const Case c : {Case{0, false, "section_move"}, Case{6, false, "section_drag_and_drop"},
                         Case{2, false, nullptr}, Case{0, true, nullptr}}) {
        SCOPED_TRACE(std::to_string(c.selectedView) + (c.assistStrip ? " assist" : ""));
        heard.clear();
        model::ViewStates::sharedInstance().setSelectedView(c.selectedView);
        // Reset to 0 so that finding section 3 current afterwards is the work of this hold and not
        // of the case before.
        appModel().setCrSection(0);
        SectionButton* button = c.assistStrip ? assist.sectionButtonOfIndex(3) : cell(3);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 30));
        // Long enough for the hold to be recognised on the manual clock; the move and release that
        // follow then belong to a drag and not to a tap.
        advance(0.6);
        QTest::mouseMove(button, QPoint(44, 33));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(44, 33));
        advance(0.5);
        if (!c.name) {
            EXPECT_TRUE(heard.empty());
            continue;
        }
        // At least a start and an end are needed. How many moves arrive between them is left open,
        // so the checks look at the first and last entries.
        ASSERT_GE(heard.size(), 2u);
        EXPECT_EQ(appModel().crSection(), 3) << "the held section becomes current";
        // The positions are posted in global coordinates, so the pressed point is mapped before
        // comparing. The first entry must carry the press point (40, 30), not the later (44, 33).
        const QPoint start = button->mapToGlobal(QPoint(40, 30));
        EXPECT_EQ(heard.front().state, 1);
        EXPECT_EQ(heard.front().x, start.x());
        EXPECT_EQ(heard.front().y, start.y());
        EXPECT_EQ(heard.back().state, 3);
        for (const Heard& h : heard) {
            EXPECT_EQ(h.name, c.name);
            EXPECT_EQ(h.object, static_cast<const void*>(button));
            EXPECT_EQ(h.tag, 203);
        }
    }
    // While another section is dragged, a hold posts nothing.
    heard.clear();
    model::ViewStates::sharedInstance().setSelectedView(0);
    // Section 5 counts as dragged while cell 3 is held. View 0 is selected, in which the same hold
    // posted section_move above, so the dragged index alone accounts for the silence.
    model::setDraggedSectionIndex(5);
    QTest::mousePress(cell(3), Qt::LeftButton, {}, QPoint(40, 30));
    advance(0.6);
    QTest::mouseRelease(cell(3), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_TRUE(heard.empty());
    // Both observers write to the local list, so they are removed before it goes out of scope.
    for (int token : tokens) centre.removeObserver(token);
}

}  // namespace
}  // namespace nw::mainscreen
