// The three phrase panels on the live model's current phrase: each stepper
// and switch writes its own field, an update shows the fields, and the remix
// panel frames the playing measure only while the phrase plays.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "app/controls/knobs/CustomButton.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "model/AppModel.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "panels/PhraseEditChordView.h"
#include "panels/PhraseEditOtherView.h"
#include "panels/PhraseEditRemixView.h"
#include "support/PanelTestSupport.h"

namespace nw::panels {
namespace {

using P = model::PhraseModel;

P& phrase(std::int32_t p) { return *model::ModelManager::sharedManager().phraseModelAtIndex(p); }

// 19 = 2 * 8 + 3, with eight phrases to a section. The neighbour the tests compare with, 20, is
// then part 4 of the same section.
constexpr std::int32_t kCurrent = 19;  // part 3 of section 2

class PhrasePanelsTest : public testing::PanelTest {
protected:
    void SetUp() override {
        // The base SetUp clears the app model, so the current phrase has to be chosen after it.
        PanelTest::SetUp();
        model::ModelManager::sharedManager().appModel().setCrPhrase(kCurrent);
    }
};

// A stepper, the field it writes, and the step it is given.
template <class View>
struct StepperCase {
    const char* name;
    PanelStepper& (View::*stepper)();
    std::int64_t (*field)(const P&);
    bool up;
};

// For each case, notes the listed fields of the current phrase and of the next one, gives the
// stepper one press and compares both sets. With chord type 2, high key 5, high limit 90 and low
// limit 30, the first round expects 3, 5, 90, 30 and the second 3, 4, 90, 30. Start values must
// leave room for the step, or the expected change of one cannot come.
template <class View>
void expectEachStepperWritesItsFieldOfTheCurrentPhraseOnly(View& view, const std::vector<StepperCase<View>>& cases,
                                                           app::testing::ManualMainClock& time) {
    for (const StepperCase<View>& c : cases) {
        SCOPED_TRACE(c.name);
        // Read again in each round, because the steps of earlier rounds stay in the model.
        std::vector<std::int64_t> before, neighbour;
        for (const auto& o : cases) before.push_back(o.field(phrase(kCurrent)));
        for (const auto& o : cases) neighbour.push_back(o.field(phrase(kCurrent + 1)));
        app::ParameterIncDecView& s = (view.*c.stepper)().stepper();
        c.up ? testing::stepUp(s) : testing::stepDown(s);
        time.advance(1);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // The case is known by its address, which works because c is a reference into cases; a
            // copy in the loop would match no entry and expect no change.
            const std::int64_t expected = before[i] + (&cases[i] == &c ? (c.up ? 1 : -1) : 0);
            EXPECT_EQ(cases[i].field(phrase(kCurrent)), expected) << cases[i].name;
            EXPECT_EQ(cases[i].field(phrase(kCurrent + 1)), neighbour[i]) << cases[i].name << " of another phrase";
        }
    }
}

TEST_F(PhrasePanelsTest, ChordPanelWritesAndShowsTheFollowSettings) {
    phrase(kCurrent).setChordType(2);
    phrase(kCurrent).setChordHighKey(5);
    phrase(kCurrent).setChordHighLimit(90);
    phrase(kCurrent).setChordLowLimit(30);
    // With this flag off the chord text is made from root and type; the end of the test turns it
    // on and the same root and type give way to THRU.
    phrase(kCurrent).setSourceChordIsThru(false);
    phrase(kCurrent).setSourceChordRoot(2);
    phrase(kCurrent).setSourceChordType(10);
    PhraseEditChordView view;
    view.setGeometry(282, 62, 730, 695);
    view.update();
    // Roots count semitones from C, so 2 is D, and type 10 reads m7.
    EXPECT_EQ(view.chordText(), QStringLiteral("Dm7"));
    EXPECT_EQ(view.typeStepper().shownText(), QStringLiteral("CHORD"));
    EXPECT_EQ(view.highKeyStepper().shownText(), QStringLiteral("F"));
    // 90 is 7 * 12 + 6: the sixth semitone above C is F#, and octave 7 is written as 5.
    EXPECT_EQ(view.highLimitStepper().shownText(), QStringLiteral("F#5"));
    EXPECT_EQ(view.lowLimitStepper().shownValue(), 30);
    expectEachStepperWritesItsFieldOfTheCurrentPhraseOnly<PhraseEditChordView>(
        view,
        {{"type", &PhraseEditChordView::typeStepper, [](const P& p) { return p.chordType(); }, true},
         {"high key", &PhraseEditChordView::highKeyStepper, [](const P& p) { return p.chordHighKey(); }, false},
         {"high limit", &PhraseEditChordView::highLimitStepper, [](const P& p) { return p.chordHighLimit(); }, true},
         {"low limit", &PhraseEditChordView::lowLimitStepper, [](const P& p) { return p.chordLowLimit(); }, false}},
        time_);
    const bool retrigger = phrase(kCurrent).chordRetrigger();
    testing::click(view.retriggerButton());
    EXPECT_EQ(phrase(kCurrent).chordRetrigger(), !retrigger);
    view.updateRetriggerButton();
    EXPECT_EQ(view.retriggerButton().isSelected(), !retrigger);
    phrase(kCurrent).setSourceChordIsThru(true);
    view.updateChord();
    EXPECT_EQ(view.chordText(), QStringLiteral("THRU"));
}

TEST_F(PhrasePanelsTest, OtherPanelWritesAndShowsNameLengthAndModes) {
    phrase(kCurrent).setPhraseName(std::string("Riff"));
    phrase(kCurrent).setPhraseLength(16);
    phrase(kCurrent).setTranspose(-3);
    phrase(kCurrent).setCategory(4);
    // Starts at 1 because the play mode is stepped down below, to 0.
    phrase(kCurrent).setPlayMode(1);
    PhraseEditOtherView view;
    view.setGeometry(282, 62, 730, 695);
    view.update();
    EXPECT_EQ(view.nameField().text(), QStringLiteral("Riff"));
    EXPECT_EQ(view.lengthStepper().shownText(), QStringLiteral("4 bars"));
    EXPECT_EQ(view.transposeStepper().shownText(), QStringLiteral("-3"));
    expectEachStepperWritesItsFieldOfTheCurrentPhraseOnly<PhraseEditOtherView>(
        view,
        {{"category", &PhraseEditOtherView::categoryStepper, [](const P& p) { return p.category(); }, true},
         {"transpose", &PhraseEditOtherView::transposeStepper, [](const P& p) { return p.transpose(); }, true},
         {"play mode", &PhraseEditOtherView::playModeStepper, [](const P& p) { return p.playMode(); }, false}},
        time_);
    // Length is not among the cases above: a press moves it by a whole measure, 16 to 20, while
    // the helper expects a change of one.
    testing::stepUp(view.lengthStepper().stepper());
    time_.advance(1);
    EXPECT_EQ(phrase(kCurrent).phraseLength(), 20) << "five 4/4 measures";
    view.nameField().setText(QStringLiteral("Hook"));
    // setText does not emit editingFinished, so the signal is emitted by hand to stand for the end
    // of typing.
    emit view.nameField().editingFinished();
    EXPECT_EQ(phrase(kCurrent).phraseName().value_or(""), "Hook");
}

TEST_F(PhrasePanelsTest, RemixPanelWritesItsSlotsAndFramesThePlayingMeasure) {
    PhraseEditRemixView view;
    view.setGeometry(282, 62, 730, 695);
    view.update();
    // Measure switch 3 of the second remix: only that entry flips.
    const plist::Array first = phrase(kCurrent).remixPosition();
    // A copy, as the click changes the model's own array; a reference would show the flip on both
    // sides of the comparison.
    const plist::Array before = phrase(kCurrent).remix2Position();
    ASSERT_EQ(before.size(), 16u);
    testing::click(view.measureSwitch(1, 3));
    const plist::Array& second = phrase(kCurrent).remix2Position();
    ASSERT_EQ(second.size(), 16u);
    // The inequality with (m == 3) works as an exclusive or: entry 3 must be the opposite of
    // before, the other fifteen unchanged. An entry that holds no boolean counts as false.
    for (std::size_t m = 0; m < 16; ++m)
        EXPECT_EQ(second[m].boolValue().value_or(false), before[m].boolValue().value_or(false) != (m == 3)) << m;
    EXPECT_EQ(phrase(kCurrent).remixPosition(), first);
    view.updateMeasureSwitch();
    EXPECT_EQ(view.measureSwitch(1, 3).isSelected(), second[3].boolValue().value_or(false));
    EXPECT_EQ(view.measureSwitch(1, 4).isSelected(), second[4].boolValue().value_or(false));
    EXPECT_NE(view.measureSwitch(1, 3).isSelected(), view.measureSwitch(0, 3).isSelected());

    const std::int64_t variation = phrase(kCurrent).remixVariation();
    const std::int64_t type2 = phrase(kCurrent).remix2Type();
    testing::stepUp(view.variationStepper(0).stepper());
    time_.advance(1);
    testing::stepUp(view.typeStepper(1).stepper());
    time_.advance(1);
    EXPECT_EQ(phrase(kCurrent).remixVariation(), variation + 1);
    EXPECT_EQ(phrase(kCurrent).remix2Type(), type2 + 1);
    // The next phrase is untouched and was cleared alike, so its value serves as the expected one:
    // stepping the first remix's variation must not move the second's.
    EXPECT_EQ(phrase(kCurrent).remix2Variation(), phrase(kCurrent + 1).remix2Variation());

    // The frame follows the measure while the phrase plays (2), and goes
    // when it stops (0); waiting (1) shows no frame.
    view.updatePlaybackStateWithTrackState(2);
    view.updateCurrentFramePositionWithMeasureIndex(5);
    EXPECT_TRUE(view.frameShown());
    EXPECT_EQ(view.framedMeasure(), 5);
    view.updatePlaybackStateWithTrackState(0);
    EXPECT_FALSE(view.frameShown());
    view.updatePlaybackStateWithTrackState(1);
    EXPECT_EQ(view.stateText(), QStringLiteral("WAITING"));
    EXPECT_FALSE(view.frameShown());
}

}  // namespace
}  // namespace nw::panels
