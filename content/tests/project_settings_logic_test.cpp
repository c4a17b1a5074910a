// The project settings rules on the live model: the tune texts, the song
// length in measures of 3/4 and 4/4 and across a change of signature, when a
// change of signature asks first, what applying one does to the sections,
// and how the tempo shows and takes taps while MIDI clock comes in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "content/ProjectSettingsLogic.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/SectionModel.h"

namespace nw::content {
namespace {

using Logic = ProjectSettingsLogic;

// The models are one process-wide shared instance, so the fixture clears them before and after
// each test. Without this, a phrase or signature set by one case would change what the next one
// sees.
class ProjectSettingsLogicTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Static, so it can't use the member reference below and fetches the shared manager itself.
    // The later cases rely on a cleared common model being in 4/4.
    static void reset() {
        auto& models = model::ModelManager::sharedManager();
        for (std::int32_t s = 0; s < 26; ++s) models.sectionModelAtIndex(s)->clear();
        for (std::int32_t p = 0; p < 208; ++p) models.phraseModelAtIndex(p)->clear();
        models.commonModel().clear();
    }
    model::ModelManager& models = model::ModelManager::sharedManager();
};

TEST_F(ProjectSettingsLogicTest, TuneTexts) {
    // 1024 is the centre and one unit is a tenth of a cent. 2047 lies 1023 units up, so 102.3
    // cents, and 440 * 2^(102.3 / 1200) gives 466.8 Hz. At 1025 the pitch is about 440.03 Hz,
    // which still prints as 440.0.
    struct Case {
        std::int64_t value;
        const char* cents;
        const char* hertz;
    } const cases[] = {
        {1024, "0.0cent", "(440.0Hz)"},
        {2047, "102.3cent", "(466.8Hz)"},
        {0, "-102.4cent", "(414.7Hz)"},
        {1025, "0.1cent", "(440.0Hz)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Logic::tuneText(c.value), c.cents) << c.value;
        EXPECT_EQ(Logic::tuneHertzText(c.value), c.hertz) << c.value;
    }
    // A semitone up is the equal-tempered step.
    EXPECT_NEAR(Logic::tuneHertz(1024 + 1000) / 440.0, 1.0594630943592953, 1e-12);
}

TEST_F(ProjectSettingsLogicTest, SongLengthRangesCountWholeMeasures) {
    // Both ranges come from the same beats, 16 to 2048 with a default of 1000. In 3/4 the minimum
    // and default round up (16 / 3 to 6, 1000 / 3 to 334), while the maximum rounds down (2048 / 3
    // to 682) so that it stays within 2048 beats.
    struct Case {
        std::int64_t sig;
        std::int64_t minimum, maximum, defaultValue;
    } const cases[] = {{Logic::kFourFour, 4, 512, 250}, {Logic::kThreeFour, 6, 682, 334}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sig);
        const auto range = Logic::songLengthRange(c.sig);
        EXPECT_EQ(range.minimum, c.minimum);
        EXPECT_EQ(range.maximum, c.maximum);
        EXPECT_EQ(range.defaultValue, c.defaultValue);
    }
    // A started measure counts as a whole one: 1001 beats in fours give 251. The count itself
    // isn't held to the range, so 2048 beats in threes give 683, one above that signature's
    // maximum.
    struct Length {
        double beats;
        std::int64_t sig, measures;
    } const lengths[] = {{1000, 17, 250}, {1000, 16, 334}, {1001, 17, 251}, {999, 16, 333}, {16, 16, 6}, {2048, 16, 683}};
    for (const auto& l : lengths) EXPECT_EQ(Logic::songLengthMeasures(l.beats, l.sig), l.measures) << l.beats;
}

TEST_F(ProjectSettingsLogicTest, ASignatureChangeAsksOnlyWhenAPhraseExists) {
    using Step = Logic::TimeSignatureStep;
    // The comparison with the current signature comes before the search for phrases: a phrase in
    // slot 5 doesn't lead to a question when 4/4 is already set.
    struct Case {
        const char* name;
        std::int32_t phraseSlot;  // -1: none
        std::int64_t to;
        Step step;
    } const cases[] = {
        {"empty project", -1, Logic::kThreeFour, Step::ApplyNow},
        {"one phrase in the first slot", 0, Logic::kThreeFour, Step::AskFirst},
        {"one phrase in the last slot", 207, Logic::kThreeFour, Step::AskFirst},
        {"the signature already set", 5, Logic::kFourFour, Step::Nothing},
        {"the signature already set, empty", -1, Logic::kFourFour, Step::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each pass, since a phrase made valid by an earlier case would turn the empty
        // cases into AskFirst.
        reset();
        if (c.phraseSlot >= 0) models.phraseModelAtIndex(c.phraseSlot)->setIsValid(true);
        EXPECT_EQ(Logic::timeSignatureStep(models, c.to), c.step);
        EXPECT_EQ(models.commonModel().commonTimeSig(), Logic::kFourFour);  // asking changes nothing
    }
}

TEST_F(ProjectSettingsLogicTest, ApplyingASignatureRefitsSectionsAndSongLength) {
    // The length becomes whole measures of the new signature, rounded up and then held to its
    // range. 1002 beats in 4/4 are 250.5 measures, so 251 and 1004 beats. 2048 beats in 3/4 would
    // be 683 measures, but the limit of 682 gives 2046. Each section ends at four measures, 12 or
    // 16 beats.
    struct Case {
        double songLength;
        std::int64_t to;
        double expectedLength, sectionLength;
    } const cases[] = {
        {1000, Logic::kThreeFour, 1002, 12},
        {1002, Logic::kFourFour, 1004, 16},
        {2048, Logic::kThreeFour, 2046, 12},
        {2046, Logic::kFourFour, 2048, 16},
        {16, Logic::kThreeFour, 18, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.songLength);
        reset();
        // Starts from the opposite signature, so that each case is a real change.
        models.commonModel().setCommonTimeSig(c.to == Logic::kThreeFour ? Logic::kFourFour : Logic::kThreeFour);
        models.commonModel().setSongLength(c.songLength);
        // The lengths run from 32 to 57, so none already equals the expected 12 or 16 and a
        // skipped section would show.
        for (std::int32_t s = 0; s < 26; ++s) models.sectionModelAtIndex(s)->setSectionLength(32.0 + s);
        Logic::applyTimeSignature(models, c.to);
        EXPECT_EQ(models.commonModel().commonTimeSig(), c.to);
        EXPECT_DOUBLE_EQ(models.commonModel().songLength(), c.expectedLength);
        for (std::int32_t s = 0; s < 26; ++s)
            EXPECT_DOUBLE_EQ(models.sectionModelAtIndex(s)->sectionLength(), c.sectionLength) << "section " << s;
    }
    // There and back from the default length.
    reset();
    // The round trip doesn't restore the length, because both steps round up: 1000 becomes 1002,
    // then 1004.
    Logic::applyTimeSignature(models, Logic::kThreeFour);
    Logic::applyTimeSignature(models, Logic::kFourFour);
    EXPECT_DOUBLE_EQ(models.commonModel().songLength(), 1004);
}

TEST_F(ProjectSettingsLogicTest, TempoUnderMidiClock) {
    // On its own clock the control is enabled and set even when the value is the same. Under MIDI
    // clock it is disabled, and it is set, with the tempo in brackets, only when the tempo differs
    // from the stepper's value.
    struct Case {
        const char* name;
        bool clock;
        std::int64_t tempo, stepper;
        bool enabled, setValue;
        std::optional<std::string> text;
    } const cases[] = {
        {"own clock", false, 130, 120, true, true, std::nullopt},
        {"own clock, same value", false, 120, 120, true, true, std::nullopt},
        {"MIDI clock, a new tempo", true, 130, 120, false, true, std::string("(130)")},
        {"MIDI clock, the same tempo", true, 120, 120, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = Logic::tempoShown(c.clock, c.tempo, c.stepper);
        EXPECT_EQ(shown.enabled, c.enabled);
        EXPECT_EQ(shown.setValue, c.setValue);
        // The value has a meaning only when it is to be set, so the last case leaves it unchecked.
        if (shown.setValue) {
            EXPECT_EQ(shown.value, c.tempo);
        }
        EXPECT_EQ(shown.text, c.text);
    }
    // Taps are held to 40 to 240, both ends included: 300 stores 240 and 20 stores 40. Under MIDI
    // clock a tap stores nothing.
    struct Tap {
        bool clock;
        std::uint16_t tapped;
        std::optional<std::int64_t> stored;
    } const taps[] = {{false, 300, 240}, {false, 20, 40}, {false, 130, 130}, {false, 40, 40}, {false, 240, 240},
                      {true, 130, std::nullopt}};
    for (const auto& t : taps) EXPECT_EQ(Logic::tappedTempo(t.clock, t.tapped), t.stored) << t.tapped;
}

}  // namespace
}  // namespace nw::content
