// The phrase cell through QTest clicks on its halves over the real hub: the
// selection and the edit menu of each state, starting and stopping at once,
// Delete stopping only the part's active phrase, the double tap making a
// recorded phrase for the piano roll, the measure label and the state looks.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "GridOnHub.h"
#include "app/shell/BundleImage.h"
#include "mainscreen/PlaybackButtonStates.h"
#include "mainscreen/phrasegrid/PhraseButton.h"
#include "model/CommonModel.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::mainscreen {
namespace {

using testing::GridOnHub;

// Keeps the menu's order, so a comparison checks the sequence of the items as well as their
// presence.
std::vector<std::string> menuTitles() {
    std::vector<std::string> titles;
    for (const app::MenuItem& item : app::EditMenu::items()) titles.push_back(item.title.toStdString());
    return titles;
}

// Performs the shown menu's item `title`; false when the menu lacks it.
bool chooseMenuItem(const std::string& title) {
    for (const app::MenuItem& item : app::EditMenu::items())
        if (item.title.toStdString() == title && item.perform) {
            // The action is copied out before the menu is hidden, so running it does not depend on
            // the item still existing. The function returns straight after, without touching the
            // item list again.
            const auto perform = item.perform;
            app::EditMenu::hide();
            perform();
            return true;
        }
    return false;
}

// Counts a notification while alive.
struct Heard {
    int count = 0;
    int token;
    explicit Heard(const char* name)
        : token(foundation::NotificationCenter::defaultCenter().addObserver(name, [this](const auto&) { ++count; })) {}
    // The callback holds this, so the observer has to be removed before the counter goes away; a
    // notification posted later would otherwise write to a dead object.
    ~Heard() { foundation::NotificationCenter::defaultCenter().removeObserver(token); }
};

// Each test gets its own hub fixture, built after the widget test base and destroyed before it.
// The fixture starts with phrase 207 and part 7 current, so a tap on one of the low slots used
// here begins as a tap on a phrase that is not current.
class PhraseButtonTest : public app::testing::WidgetTest {
protected:
    GridOnHub f;
    // A cell of phrase `phrase` in the state the grid would give it.
    std::unique_ptr<PhraseButton> cell(std::int64_t phrase, std::int32_t state) {
        // The frame is 73 high, so the fixture's taps land at y 5 for the upper half and y 68 for
        // the lower. The tag is 300 plus the phrase index, from which the cell finds its slot.
        auto c = std::make_unique<PhraseButton>(QRect(0, 0, 101, 73), static_cast<std::int32_t>(300 + phrase));
        // The cell does not read its state from the model, so the caller has to pass one that fits
        // the slot.
        c->setState(state);
        return c;
    }
};

// Slot 5 stays empty, while slots 0 and 8 hold a recorded and a preset phrase. What separates the
// last two is the phrase file: with one set, the menu has no Piano Roll item. Each tap moves the
// clock on by a second, so three taps in a row stay single taps and never pair up as a double tap.
TEST_F(PhraseButtonTest, TheFirstTapSelectsTheSecondOpensTheMenuOfItsStateTheThirdClosesIt) {
    f.makeRecordedPhrase(0, "Verse");        // recorded data
    f.makeRecordedPhrase(8, "Style");        // a preset phrase
    f.mm.phraseModelAtIndex(8)->setPhraseFile(std::string("style.nwst"));
    struct Case {
        const char* what;
        std::int64_t phrase;
        std::int32_t state;
        bool phraseCopied;
        std::vector<std::string> menu;
    } const cases[] = {
        {"empty slot", 5, kPhraseButtonEmpty, false, {"Create"}},
        {"empty slot, a phrase copied", 5, kPhraseButtonEmpty, true, {"Paste", "Create"}},
        {"preset phrase", 8, kPhraseButtonIdle, false, {"Cut", "Copy", "Delete", "Save"}},
        {"recorded phrase", 0, kPhraseButtonActiveStopped, true, {"Cut", "Copy", "Delete", "Piano Roll", "Save"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.phraseCopied) {
            // Slot 0 serves as the source because it holds a valid phrase by now. The last row
            // also runs with a phrase copied, to show that a filled slot is not offered Paste.
            ASSERT_TRUE(model::store::ClipboardManager::sharedManager().copyPhraseToClipboard(0));
        } else {
            // The clipboard is shared between rows, so a copy made by an earlier one has to be
            // dropped here.
            model::store::ClipboardManager::sharedManager().clear();
        }
        auto button = cell(c.phrase, c.state);
        for (const bool upper : {true, false}) {
            // Moves the current phrase away again; otherwise the second pass over an empty slot
            // would find it already selected, and its first tap would open the menu.
            f.mm.appModel().setCrPhrase(207);
            // Any half of an empty slot, the upper half of a phrase.
            if (!upper && c.state != kPhraseButtonEmpty) continue;
            f.tap(*button, upper);
            EXPECT_EQ(f.mm.appModel().crPhrase(), c.phrase);
            EXPECT_EQ(f.mm.appModel().crTrack(), model::trackOfPhraseIndex(c.phrase));
            EXPECT_FALSE(app::EditMenu::isVisible()) << "the first tap only selects";
            f.tap(*button, upper);
            ASSERT_TRUE(app::EditMenu::isVisible());
            EXPECT_EQ(menuTitles(), c.menu);
            f.tap(*button, upper);
            EXPECT_FALSE(app::EditMenu::isVisible());
        }
    }
}

TEST_F(PhraseButtonTest, TheMenuActionsCopyPasteCutSaveAndOpenThePianoRoll) {
    f.makeRecordedPhrase(0, "Verse");
    auto source = cell(0, kPhraseButtonIdle);
    // Making the phrase current directly replaces the selecting tap, so the single tap that
    // follows opens the menu.
    f.mm.appModel().setCrPhrase(0);
    f.tap(*source, true);
    ASSERT_TRUE(chooseMenuItem("Copy"));
    EXPECT_EQ(f.undo.undoCount(), 0) << "a copy changes nothing";
    // Slot 13 is part 5 of section 1, so the paste goes to another part than the source in slot 0.
    auto target = cell(13, kPhraseButtonEmpty);
    f.mm.appModel().setCrPhrase(13);
    f.tap(*target, false);
    ASSERT_TRUE(chooseMenuItem("Paste"));
    EXPECT_TRUE(f.mm.phraseModelAtIndex(13)->isValid());
    EXPECT_EQ(f.mm.phraseModelAtIndex(13)->phraseName(), std::optional<std::string>("Verse"));
    EXPECT_EQ(f.undo.undoMessages(), (std::vector<std::string>{"pasting a phrase"}));
    // Undoing the paste empties the slot and also takes its message off the list, which the check
    // after Cut relies on.
    ASSERT_TRUE(f.undo.undo());
    EXPECT_FALSE(f.mm.phraseModelAtIndex(13)->isValid());

    // Save and Piano Roll hand over to the main screen by notification.
    Heard save("show_phrase_save_view"), pianoRoll("show_piano_roll");
    f.mm.appModel().setCrPhrase(0);
    f.tap(*source, true);
    ASSERT_TRUE(chooseMenuItem("Save"));
    // Choosing an item has hidden the menu, so this tap opens it anew instead of closing it.
    f.tap(*source, true);
    ASSERT_TRUE(chooseMenuItem("Piano Roll"));
    EXPECT_EQ(save.count, 1);
    EXPECT_EQ(pianoRoll.count, 1);

    // Cut: a copy, then a delete of one undo step.
    model::store::ClipboardManager::sharedManager().clear();
    f.tap(*source, true);
    ASSERT_TRUE(chooseMenuItem("Cut"));
    // The clipboard was emptied just before, so a phrase to paste can only come from the cut.
    EXPECT_TRUE(model::store::ClipboardManager::sharedManager().isPhrasePastable());
    EXPECT_FALSE(f.mm.phraseModelAtIndex(0)->isValid());
    // The copy half of Cut adds no step of its own, so one undo brings the phrase back.
    EXPECT_EQ(f.undo.undoMessages(), (std::vector<std::string>{"deleting a phrase"}));
}

// Two phrases of different parts are used, so the start of the second does not depend on the part
// that was just stopped. The cells get their states by hand, and the checks read the hub and the
// model rather than the cell's look.
TEST_F(PhraseButtonTest, ALowerHalfTapStopsAPlayingPhraseAtOnceAndStartsAnIdleOne) {
    f.makeRecordedPhrase(0, "Verse");
    f.play(0);
    ASSERT_EQ(f.trackState(0), sequencer::kTrackStatePlaying);
    auto playing = cell(0, kPhraseButtonPlaying);
    // The clock is left alone here, because while the hub plays its time may move only with the
    // render cycles.
    f.tap(*playing, false, false);
    EXPECT_EQ(f.mm.appModel().crPhrase(), 0);
    EXPECT_EQ(f.mm.appModel().crTrack(), 0);
    EXPECT_FALSE(app::EditMenu::isVisible());
    // One render cycle gives the hub the chance to carry out the stop, and is short enough to stay
    // before tick 960.
    f.cycles(1);
    // Quantised, it would wait for the measure's end at tick 960.
    EXPECT_EQ(f.trackState(0), sequencer::kTrackStateStopped);
    EXPECT_LT(f.hub->pattSeq()->seqPositionTick(), 960u);

    // The lower half of a stopped phrase hands it to the hub and starts it,
    // arming the synchronised mixdown when that mode is on.
    f.makeRecordedPhrase(1, "Bass");
    auto idle = cell(1, kPhraseButtonIdle);
    f.mm.appModel().setMixdownSyncMode(true);
    // Cleared first, so that finding it armed afterwards can only be the work of the tap.
    model::setMixdownStartArmed(false);
    f.tap(*idle, false, false);
    EXPECT_TRUE(model::isMixdownStartArmed());
    // The flag and the mode live outside the cell and are put back before playback goes on.
    model::setMixdownStartArmed(false);
    f.mm.appModel().setMixdownSyncMode(false);
    EXPECT_EQ(f.mm.appModel().crPhrase(), 1);
    EXPECT_EQ(f.mm.appModel().crTrack(), 1);
    // Phrases are rendered asynchronously, so the results have to be handed back before the part's
    // active phrase is checked.
    f.settle();
    EXPECT_EQ(f.mm.trackModelAtIndex(1)->activePhrase(), 1);
    // Playing 960 ticks on from the present position leaves room for a start that waits for the
    // measure's end, unlike the stop above, which must be immediate.
    f.playTo(f.hub->pattSeq()->seqPositionTick() + 960);
    EXPECT_EQ(f.trackState(1), sequencer::kTrackStatePlaying);
}

// Phrases 0 and 8 both belong to part 0, in sections 0 and 1. The order of the steps matters:
// phrase 8 goes first and must leave phrase 0 playing, because the second step needs it still
// active to show that its deletion stops it.
TEST_F(PhraseButtonTest, DeletingThePartsActivePhraseStopsItAnotherLeavesPlaybackAlone) {
    f.makeRecordedPhrase(0, "Verse");
    f.makeRecordedPhrase(8, "Chorus");
    f.play(0);
    ASSERT_EQ(f.mm.trackModelAtIndex(0)->activePhrase(), 0);
    struct Step {
        const char* what;
        std::int64_t deleted;
        std::int32_t state;
        sequencer::TrackState after;
    } const steps[] = {
        {"another phrase of the part", 8, kPhraseButtonIdle, sequencer::kTrackStatePlaying},
        {"the part's active phrase", 0, kPhraseButtonPlaying, sequencer::kTrackStateStopped},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        auto button = cell(s.deleted, s.state);
        f.mm.appModel().setCrPhrase(s.deleted);
        // The phrase is already current, so one tap on the upper half opens the menu; the lower
        // half would start or stop it.
        f.tap(*button, true, false);
        // Counted afresh in each step, since the second deletion adds to the step left by the
        // first.
        const std::int64_t stepsBefore = f.undo.undoCount();
        ASSERT_TRUE(chooseMenuItem("Delete"));
        f.cycles(1);
        EXPECT_FALSE(f.mm.phraseModelAtIndex(static_cast<std::int32_t>(s.deleted))->isValid());
        EXPECT_EQ(f.undo.undoCount(), stepsBefore + 1);
        EXPECT_EQ(f.undo.undoMessages().back(), "deleting a phrase");
        // Both steps look at phrase 0, whichever phrase was deleted. The helper also reports
        // stopped when the hub no longer has a pattern phrase for the slot.
        EXPECT_EQ(f.trackState(0), s.after);
        // The hub's records of the part stay unless its active phrase went.
        const model::TrackModel& part = *f.mm.trackModelAtIndex(0);
        // The right side is true for deleted phrase 8, so part 0 must still have phrase 0 active
        // and be playable; for deleted phrase 0 at least one of the two must be gone.
        EXPECT_EQ(part.activePhrase() == 0 && part.isPlayable(), s.deleted != 0);
    }
    EXPECT_LT(f.hub->pattSeq()->seqPositionTick(), 960u) << "stopped at once, not at the measure's end";
}

TEST_F(PhraseButtonTest, ADoubleTapOnAnEmptyCurrentSlotMakesARecordedPhraseForThePianoRoll) {
    // The part gets a voice of its own with three distinct numbers, so the new phrase can be seen
    // to take each of them from its part.
    model::TrackModel& part = *f.mm.trackModelAtIndex(3);
    part.setTrackVceMSB(8);
    part.setTrackVceLSB(3);
    part.setTrackVcePgm(41);
    // Part 3 of section 2 is slot 3 + 2 x 8 = 19.
    const std::int64_t slot = model::phraseIndexOfTrack(3, 2);
    auto button = cell(slot, kPhraseButtonEmpty);
    Heard pianoRoll("show_piano_roll");

    // Not current: the first tap selects and the double tap does nothing more.
    f.doubleTap(*button);
    EXPECT_EQ(f.mm.appModel().crPhrase(), slot);
    EXPECT_FALSE(f.mm.phraseModelAtIndex(static_cast<std::int32_t>(slot))->isValid());
    EXPECT_EQ(pianoRoll.count, 0);
    EXPECT_EQ(f.undo.undoCount(), 0);
    // Closes any menu the clicks left open, so the next double tap starts without one.
    app::EditMenu::hide();

    // The slot has been current since the previous double tap, which is the condition for creating
    // the phrase.
    f.doubleTap(*button);
    const model::PhraseModel& made = *f.mm.phraseModelAtIndex(static_cast<std::int32_t>(slot));
    EXPECT_TRUE(made.isValid());
    // A phrase without a file counts as recorded data, the only kind the piano roll opens.
    EXPECT_FALSE(made.phraseFile().has_value());
    EXPECT_DOUBLE_EQ(made.phraseLength(), 16.0) << "4 measures of 4/4";
    EXPECT_EQ(made.phraseVceMSB(), 8);
    EXPECT_EQ(made.phraseVceLSB(), 3);
    EXPECT_EQ(made.phraseVcePgm(), 41);
    EXPECT_EQ(pianoRoll.count, 1);
    EXPECT_FALSE(app::EditMenu::isVisible());
    EXPECT_EQ(f.undo.undoMessages(), (std::vector<std::string>{"creating a phrase"}));
    // Undoing the creation empties both the slot and the undo list; the count of 0 at the end of
    // the test builds on that.
    ASSERT_TRUE(f.undo.undo());
    EXPECT_FALSE(f.mm.phraseModelAtIndex(static_cast<std::int32_t>(slot))->isValid());

    // A preset phrase opens nothing; a recorded one opens without a new step.
    f.makeRecordedPhrase(slot, "Lead");
    f.mm.phraseModelAtIndex(static_cast<std::int32_t>(slot))->setPhraseFile(std::string("style.nwst"));
    // The same slot now has a phrase file, which makes it a preset, so the count stays at 1.
    f.doubleTap(*button);
    EXPECT_EQ(pianoRoll.count, 1);
    f.mm.phraseModelAtIndex(static_cast<std::int32_t>(slot))->setPhraseFile(std::nullopt);
    f.doubleTap(*button);
    EXPECT_EQ(pianoRoll.count, 2);
    // The helper writes to the model directly and opening an existing phrase changes nothing, so
    // no step has been added since the undo.
    EXPECT_EQ(f.undo.undoCount(), 0);
}

// With a denominator of 4 a beat is a quarter note, so the count is the beats divided by the
// numerator, rounded up: 16 / 3 = 5.33 gives 06 and 17 / 4 = 4.25 gives 05. A last measure that is
// only partly filled counts in full.
TEST_F(PhraseButtonTest, TheMeasureLabelCountsMeasuresOfTheProjectTimeSignatureRoundedUp) {
    struct Case {
        double beats;
        std::int32_t numerator;
        const char* want;
    } const cases[] = {{16, 3, "06"}, {16, 4, "04"}, {17, 4, "05"}, {96, 4, "24"}};
    auto button = cell(4, kPhraseButtonIdle);
    for (const Case& c : cases) {
        // The time signature is set before the label is refreshed, because the label is worked out
        // from the project's value at that moment.
        f.mm.commonModel().setCommonTimeSig(model::ModelManager::timeSignatureIndexForNumerator(c.numerator, 4));
        f.makeRecordedPhrase(4, "Pad", c.beats);
        // The cell is not told of the new length or time signature, so the label has to be
        // refreshed by hand.
        button->updateMeasureLabel();
        EXPECT_EQ(button->measureLabelText().toStdString(), c.want) << c.beats << " beats in " << c.numerator << "/4";
    }
    // An emptied slot keeps its old text.
    f.mm.phraseModelAtIndex(4)->clear();
    // The text still comes from the last row, 96 beats in 4/4.
    button->updateMeasureLabel();
    EXPECT_EQ(button->measureLabelText().toStdString(), "24");
}

TEST_F(PhraseButtonTest, EachStateShowsItsImageLabelsAndReadyIcon) {
    auto button = cell(10, kPhraseButtonEmpty);
    // Image names count from 1 while colour indexes count from 0, so index 2 loads the images of
    // phrase3 and index 6 below those of phrase7.
    button->updateImagesWithTrackColorIndex(2);
    const QImage off = app::BundleImage::unprefixed("ipad_nw_phrase3_off.png");
    const QImage on = app::BundleImage::unprefixed("ipad_nw_phrase3_on.png");
    const QImage onStop = app::BundleImage::unprefixed("ipad_nw_phrase3_on_stop.png");
    const QImage none = app::BundleImage::named("nw_phrase_none.png");
    // Guards the comparisons below: if the images failed to load or were alike, a wrong state
    // could still pass.
    ASSERT_FALSE(off.isNull());
    ASSERT_NE(off, on);
    struct Case {
        std::int32_t state;
        const QImage* image;
        bool labels, ready;
    } const cases[] = {
        {kPhraseButtonIdle, &off, true, false},     {kPhraseButtonActiveStopped, &onStop, true, false},
        {kPhraseButtonWaiting, &off, true, true},   {kPhraseButtonPlaying, &on, true, false},
        {7, &on, true, false},                      {kPhraseButtonEmpty, &none, false, false},
    };
    // One cell goes through all the rows, so each state must also undo the look of the one before;
    // the ready icon, for instance, has to vanish after waiting. State 7 stands for a number
    // outside 0-4 and looks like playing. The empty state shows an image common to all colours and
    // hides both labels.
    for (const Case& c : cases) {
        button->setState(c.state);
        EXPECT_EQ(button->shownImage(), *c.image) << "state " << c.state;
        EXPECT_EQ(button->nameLabelShown(), c.labels) << "state " << c.state;
        EXPECT_EQ(button->measureLabelShown(), c.labels) << "state " << c.state;
        EXPECT_EQ(button->readyIconShown(), c.ready) << "state " << c.state;
    }
    // A colour change shows the new colour's image of the state at once;
    // -1 keeps the images, an unknown colour leaves none.
    button->setState(kPhraseButtonPlaying);
    button->updateImagesWithTrackColorIndex(6);
    EXPECT_EQ(button->shownImage(), app::BundleImage::unprefixed("ipad_nw_phrase7_on.png"));
    button->updateImagesWithTrackColorIndex(-1);
    EXPECT_EQ(button->shownImage(), app::BundleImage::unprefixed("ipad_nw_phrase7_on.png"));
    // A new cell also reports 9 as its colour index, but asking for 9 here does not bring back its
    // neutral images.
    button->updateImagesWithTrackColorIndex(9);
    EXPECT_TRUE(button->shownImage().isNull());
}

TEST_F(PhraseButtonTest, TheNameAndAccessibilityLabelFollowTheState) {
    auto button = cell(1, kPhraseButtonEmpty);
    // Before a name is set the label counts from 1, so the cell of phrase index 1 reads Phrase 2.
    EXPECT_EQ(button->phraseName().toStdString(), "Phrase 2");
    button->setPhraseName("Intro");
    EXPECT_EQ(button->accessibleName().toStdString(), "Disabled Phrase");
    button->setState(kPhraseButtonIdle);
    // The name is set again after the state change, because the accessibility label is built from
    // the state when the name is set.
    button->setPhraseName("Intro");
    EXPECT_EQ(button->accessibleName().toStdString(), "Intro Phrase");
    // A null name on a filled slot gets wording of its own, apart from that of an empty slot.
    button->setPhraseName(QString());
    EXPECT_EQ(button->accessibleName().toStdString(), "Nameless Phrase");
}

TEST_F(PhraseButtonTest, TheMarkersStackForAPresetRemixAndSitAloneInTheMiddle) {
    f.makeRecordedPhrase(6, "Arp");
    model::PhraseModel& m = *f.mm.phraseModelAtIndex(6);
    auto button = cell(6, kPhraseButtonIdle);
    struct Case {
        bool preset;
        std::int64_t remix;
        bool presetShown, remixShown;
        int presetY, remixY;
    } const cases[] = {{true, 0, true, true, 41, 55}, {true, -1, true, false, 46, -1},
                       {false, 2, false, true, -1, 46}, {false, -1, false, false, -1, -1}};
    // The rows run on one cell, so they also check that a marker shown earlier is hidden again.
    // Together the markers sit at y 41 and 55; either one alone sits at y 46. A y of -1 belongs to
    // a hidden marker, whose place is not checked.
    for (const Case& c : cases) {
        m.setPhraseFile(c.preset ? std::optional<std::string>("s.nwst") : std::nullopt);
        // Variation 0 is a real remix and shows the marker; only -1 means none.
        m.setRemixVariation(c.remix);
        // Held at -1 throughout, so the first variation alone decides whether the remix marker
        // shows.
        m.setRemix2Variation(-1);
        button->updateLockIcons();
        EXPECT_EQ(button->presetMarkerShown(), c.presetShown);
        EXPECT_EQ(button->remixMarkerShown(), c.remixShown);
        if (c.presetShown) {
            EXPECT_EQ(button->presetMarkerFrame().topLeft(), QPoint(32, c.presetY));
        }
        if (c.remixShown) {
            EXPECT_EQ(button->remixMarkerFrame().topLeft(), QPoint(32, c.remixY));
        }
    }
}

}  // namespace
}  // namespace nw::mainscreen
