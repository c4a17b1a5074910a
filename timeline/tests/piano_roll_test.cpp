// The piano roll offscreen: its size from its background image, the note
// bars and controller lane it lists as events come and go, the record it
// fills for the clipboard, its front-view tabs, and a screenshot.
#include "timeline/PianoRollView.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/shell/BundleImage.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "sequencer/SongEvent.h"
#include "timeline/PianoRollVoiceList.h"

namespace nw::timeline {
namespace {

using sequencer::SongEventRef;

// The default gate of 120 ticks is half a beat; the velocity is always 100.
SongEventRef note(std::uint32_t tick, std::uint8_t key, std::uint16_t gate = 120) {
    return std::make_shared<sequencer::SongEventNoteOn>(tick, key, 100, gate);
}
// Only the first value byte varies; the second stays 0.
SongEventRef bend(std::uint32_t tick, std::uint8_t msb) {
    return std::make_shared<sequencer::SongEventPitchBend>(tick, msb, 0);
}
SongEventRef cc(std::uint32_t tick, std::uint8_t number, std::uint8_t value) {
    return std::make_shared<sequencer::SongEventControlChange>(tick, number, value);
}
std::vector<std::uint32_t> ticks(const sequencer::EventList& list) {
    std::vector<std::uint32_t> out;
    for (const auto& e : list) out.push_back(e->positionTick());
    return out;
}

// Keeps each reported type in order, so a test sees both how often and in what order the roll
// called.
struct FrontViews : PianoRollViewDelegate {
    std::vector<std::int32_t> types;
    void pianoRollViewDidChangeFrontViewWithType(PianoRollView&, std::int32_t type) override { types.push_back(type); }
};

class PianoRollTest : public app::testing::WidgetTest {
protected:
    // Built anew for each test, after the WidgetTest base, so no test starts with another's
    // events.
    PianoRollView roll;
    // Notes out of order, a bend and two controllers of different numbers.
    SongEventRef n480 = note(480, 60), n0 = note(0, 64), pb = bend(100, 80), mod = cc(50, 1, 90), vol = cc(60, 7, 100);
    // Holds the same event objects as the members above. Expected lists built from those members
    // therefore match by identity, not by equal contents.
    sequencer::EventList all{n480, pb, mod, n0, vol};
};

TEST_F(PianoRollTest, SizesItselfToItsBackgroundAtTheOrigin) {
    const QImage background = app::BundleImage::named("nw_bg_pianoroll.png");
    ASSERT_FALSE(background.isNull());
    EXPECT_EQ(roll.geometry(), QRect(QPoint(0, 0), background.size()));
    // The check above would hold for a background of whatever size; this one pins the size itself.
    EXPECT_EQ(roll.size(), QSize(1024, 768));  // a desktop counts as a tablet
    EXPECT_TRUE(roll.geometry().contains(roll.dataView().geometry()));
}

// One roll goes through all the steps, and each expectation builds on what the earlier calls left
// in it.
TEST_F(PianoRollTest, ListsTheNotesAndTheLaneOfTheShownPhraseInPositionOrder) {
    // The full mixed list is passed each time; the event type decides which kind is picked from it
    // and which list is filled.
    roll.setEvents(all, sequencer::kSongEventNoteOn, sequencer::kSeqModeSong, 12);
    EXPECT_EQ(roll.eventCount(), 2u);
    EXPECT_EQ(ticks(roll.events().notes()), (std::vector<std::uint32_t>{0, 480}));
    // The data view draws them as bars: key 64 on row 63, half a beat long.
    ASSERT_EQ(roll.dataView().blocks().size(), 2u);
    EXPECT_EQ(roll.dataView().blocks()[0].row, 127 - 64);
    // The second bar is the note at tick 480, which is beat 2 at 240 ticks a beat; its gate of 120
    // gives the 0.5 below.
    EXPECT_DOUBLE_EQ(roll.dataView().blocks()[1].start, 2.0);
    EXPECT_DOUBLE_EQ(roll.dataView().blocks()[1].length, 0.5);
    EXPECT_EQ(roll.viewInfo().mode, 1);
    EXPECT_EQ(roll.viewInfo().modelIndex, 12);
    EXPECT_TRUE(roll.viewInfo().targetPBCCEvents.empty());

    // The pitch-bend lane takes only bends, the notes stay.
    roll.setEvents(all, sequencer::kSongEventPitchBend, sequencer::kSeqModeSong, 12);
    EXPECT_EQ(roll.viewInfo().targetPBCCEvents, sequencer::EventList{pb});
    // Filling the lane for the same phrase must not touch the two notes listed before.
    EXPECT_EQ(roll.eventCount(), 2u);
    // Controller 1's lane: only that number; the lane's events go on a switch.
    roll.setControllerLane(1);
    EXPECT_TRUE(roll.viewInfo().targetPBCCEvents.empty());
    // Choosing a lane only empties it, so the events have to be sent again to fill it.
    roll.setEvents(all, sequencer::kSongEventControlChange, sequencer::kSeqModeSong, 12);
    EXPECT_EQ(roll.viewInfo().ccIndex, 1);
    // The controller with number 7 is in the list too and must be left out.
    EXPECT_EQ(roll.viewInfo().targetPBCCEvents, sequencer::EventList{mod});

    // Another phrase empties both lists before it fills one.
    roll.setEvents({note(0, 70)}, sequencer::kSongEventNoteOn, sequencer::kSeqModePattern, 3);
    EXPECT_EQ(roll.eventCount(), 1u);
    // The controller listed above belonged to the song phrase 12, so it may not linger under
    // pattern phrase 3.
    EXPECT_TRUE(roll.viewInfo().targetPBCCEvents.empty());
    EXPECT_EQ(roll.viewInfo().mode, 0);
    EXPECT_EQ(roll.viewInfo().modelIndex, 3);
}

// Edits with a phrase index other than the shown one, 5, must change nothing in the roll.
TEST_F(PianoRollTest, AddRemoveAndUpdateOneEventOfTheShownPhraseOnly) {
    // Chosen before the events arrive, as choosing a lane empties it.
    roll.setControllerLane(1);
    roll.setEvents(all, sequencer::kSongEventNoteOn, sequencer::kSeqModePattern, 5);
    roll.setEvents(all, sequencer::kSongEventControlChange, sequencer::kSeqModePattern, 5);
    // Kept in variables because later steps pass the very same objects again, to add one twice and
    // to move the other.
    const SongEventRef n240 = note(240, 67), mod10 = cc(10, 1, 5);
    // One edit and the ticks both lists must hold after it, in list order.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::uint32_t> notes, lane;
    };
    // The steps share one roll, so each expects the state left by the one before and they can't be
    // reordered. Moving mod10 to 70 shows at once through the shared object, but the lane reads
    // 70, 50 until an update for phrase 5 sorts it. The last step removes a fresh note equal to
    // n240 in tick and key; n240 stays, since events are matched by identity.
    const std::vector<Step> steps = {
        {"a note in between", [&] { roll.addEvent(n240, 5); }, {0, 240, 480}, {50}},
        {"the same note again", [&] { roll.addEvent(n240, 5); }, {0, 240, 480}, {50}},
        {"a note of another phrase", [&] { roll.addEvent(note(100, 40), 6); }, {0, 240, 480}, {50}},
        {"a controller of the lane, before the other", [&] { roll.addEvent(mod10, 5); }, {0, 240, 480}, {10, 50}},
        {"a controller of another number", [&] { roll.addEvent(cc(20, 7, 1), 5); }, {0, 240, 480}, {10, 50}},
        {"a bend while a controller lane shows", [&] { roll.addEvent(bend(30, 1), 5); }, {0, 240, 480}, {10, 50}},
        {"moved past the last note", [&] { n0->SEQSetPosition(960); roll.updateEvent(n0, 5); }, {240, 480, 960}, {10, 50}},
        {"moved, but in another phrase's view", [&] { mod10->SEQSetPosition(70); roll.updateEvent(mod10, 4); }, {240, 480, 960}, {70, 50}},
        {"the lane's update", [&] { roll.updateEvent(mod10, 5); }, {240, 480, 960}, {50, 70}},
        {"removed from another phrase", [&] { roll.removeEvent(n480, 4); }, {240, 480, 960}, {50, 70}},
        {"a note removed", [&] { roll.removeEvent(n480, 5); }, {240, 960}, {50, 70}},
        {"a controller removed", [&] { roll.removeEvent(mod, 5); }, {240, 960}, {70}},
        {"an event it never listed", [&] { roll.removeEvent(note(240, 67), 5); }, {240, 960}, {70}},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(ticks(roll.events().notes()), s.notes) << s.what;
        EXPECT_EQ(ticks(roll.viewInfo().targetPBCCEvents), s.lane) << s.what;
        // The count and the drawn bars are checked too, so an edit that changes the list without
        // refreshing the data view fails here.
        EXPECT_EQ(roll.eventCount(), s.notes.size()) << s.what;
        EXPECT_EQ(roll.dataView().blocks().size(), s.notes.size()) << s.what;
    }
}

// Three clicks but only two reports: the second click on the tab already in front must stay
// silent.
TEST_F(PianoRollTest, ATabSwitchesTheFrontViewOnceAndTellsTheDelegate) {
    FrontViews front;
    roll.setDelegate(&front);
    QTest::mouseClick(&roll, Qt::LeftButton, {}, roll.frontViewTabRect(PianoRollView::kFrontControls).center());
    QTest::mouseClick(&roll, Qt::LeftButton, {}, roll.frontViewTabRect(PianoRollView::kFrontControls).center());
    EXPECT_EQ(roll.frontViewType(), PianoRollView::kFrontControls);
    QTest::mouseClick(&roll, Qt::LeftButton, {}, roll.frontViewTabRect(PianoRollView::kFrontNotes).center());
    EXPECT_EQ(front.types, (std::vector<std::int32_t>{PianoRollView::kFrontControls, PianoRollView::kFrontNotes}));
}

TEST_F(PianoRollTest, TheVoiceListShowsThePhrasesVoice) {
    model::ModelManager& models = model::ModelManager::sharedManager();
    // The model manager is shared between tests, so a new project clears what others may have set,
    // and phrase 10 is still empty when it is shown below.
    models.newProject();
    model::PhraseModel& phrase = *models.phraseModelAtIndex(9);
    phrase.setIsValid(true);
    phrase.setPhraseVceMSB(0);
    phrase.setPhraseVceLSB(112);
    phrase.setPhraseVcePgm(25);
    // No events are needed; the call only makes phrase 9 the shown one, whose voice
    // updateSelectedVoice then reads.
    roll.setEvents({}, sequencer::kSongEventNoteOn, sequencer::kSeqModePattern, 9);
    roll.updateSelectedVoice();
    // The text is the bank MSB, bank LSB and program as set above.
    EXPECT_EQ(roll.voiceSelectView().voiceText(), QStringLiteral("0/112/25"));
    roll.setEvents({}, sequencer::kSongEventNoteOn, sequencer::kSeqModePattern, 10);  // an empty slot
    roll.updateSelectedVoice();
    EXPECT_EQ(roll.voiceSelectView().voiceText(), QStringLiteral("-"));
}

TEST_F(PianoRollTest, Screenshot) {
    sequencer::EventList events;
    const std::uint8_t melody[] = {60, 62, 64, 65, 67, 69, 71, 72, 71, 67, 64, 60};
    // One note per beat, each 200 of 240 ticks long, so small gaps separate the bars.
    for (std::uint32_t i = 0; i < 12; ++i) events.push_back(note(i * 240, melody[i], 200));
    // Two bends per beat over the same 12 beats, rising from 64 to 106 and starting over after
    // every eighth.
    for (std::uint32_t i = 0; i < 24; ++i) events.push_back(bend(i * 120, static_cast<std::uint8_t>(64 + (i % 8) * 6)));
    roll.setEvents(events, sequencer::kSongEventNoteOn, sequencer::kSeqModePattern, 0);
    roll.setEvents(events, sequencer::kSongEventPitchBend, sequencer::kSeqModePattern, 0);
    roll.setDrawable(true);
    // Selecting all and then inverting leaves nothing selected, so the bars are drawn in their
    // plain colour for the pixel check.
    roll.dataView().selectAllBlocks();
    roll.dataView().invertSelection();
    EXPECT_TRUE(roll.dataView().selection().empty());
    const QImage shot = roll.grab().toImage();
    // Saved before the pixel checks, so there is a picture to look at when they fail.
    ASSERT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath("timeline-pianoroll.png").string())));
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    // The first bar (key 60, beat 0-0.83) is drawn in the bar colour.
    const QRect d = roll.dataView().geometry();
    // Samples the middle of the first bar. Key 60 lies 24 rows of 8 pixels below key 84, the top
    // row shown, so y is 16 + 192 + 4 = 212 inside the data view; beat 0.4 is well within the bar.
    const QRectF bar = QRectF(d.left(), d.top(), 0, 0).translated(
        roll.dataView().axis().xForBeat(0.4), 16 + (127 - 60 - (127 - 84)) * 8.0 + 4);
    const QColor c = shot.pixelColor(bar.topLeft().toPoint());
    // Limits instead of an exact colour: strong green with little blue tells the bar from its
    // surroundings.
    EXPECT_GT(c.green(), 180);
    EXPECT_LT(c.blue(), 120);
}

}  // namespace
}  // namespace nw::timeline
