// The rules of the project settings panel, without widgets: the tempo's
// range and how the tempo stepper shows it while MIDI clock comes in, the
// tune's cent and hertz texts, the song length counted in whole measures of
// the project's time signature, and the change of that signature (when it
// needs asking, and what it does to the sections and the song length).
// Main thread only (it reads and writes the live model).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nw::model {
class ModelManager;
}

namespace nw::content {

class ProjectSettingsLogic {
public:
    static constexpr std::int64_t kMinTempo = 40, kMaxTempo = 240, kDefaultTempo = 120;
    static constexpr std::int64_t kMinTune = 0, kMaxTune = 2047, kDefaultTune = 1024;
    static constexpr double kMinSongBeats = 16, kMaxSongBeats = 2048, kDefaultSongBeats = 1000;
    static constexpr std::int64_t kThreeFour = 16, kFourFour = 17;
    static constexpr std::int32_t kPhraseSlots = 208, kSections = 26;
    static constexpr double kSectionMeasures = 4;

    static std::int64_t clampTempo(std::int64_t tempo);

    // What the tempo stepper shows after a tempo or clock change. `text`
    // none: the plain number.
    struct TempoShown {
        bool enabled = true;
        bool setValue = true;   // off: the stepper keeps its value and its text
        std::int64_t value = 0;
        std::optional<std::string> text;
    };
    static TempoShown tempoShown(bool receivingClock, std::int64_t tempo, std::int64_t stepperValue);

    // The tempo a tap result stores: none while clock is received.
    static std::optional<std::int64_t> tappedTempo(bool receivingClock, std::uint16_t tapped);

    // Tune v (0..2047): c = (v - 1024) / 10 cents; 440 * 2^(c / 1200) Hz.
    static double tuneCents(std::int64_t value);
    static double tuneHertz(std::int64_t value);
    static std::string tuneText(std::int64_t value);       // "%.1fcent"
    static std::string tuneHertzText(std::int64_t value);  // "(%.1fHz)"

    // One measure of time signature `index`, in beats (4 * n / d).
    static double measureBeats(std::int64_t timeSigIndex);
    struct MeasureRange {
        std::int64_t minimum = 0, maximum = 0, defaultValue = 0;
    };
    // 16 beats rounded up, 2048 rounded down, 1000 rounded up, in measures.
    static MeasureRange songLengthRange(std::int64_t timeSigIndex);
    // The song length in whole measures, rounded up.
    static std::int64_t songLengthMeasures(double songLengthBeats, std::int64_t timeSigIndex);
    // The song length a change of signature leaves: whole measures of the
    // new one, rounded up, one fewer when that passes 2048 beats.
    static double songLengthForTimeSignature(double songLengthBeats, std::int64_t timeSigIndex);

    enum class TimeSignatureStep { Nothing, ApplyNow, AskFirst };
    // Nothing for the signature already set; at once for a project without
    // a phrase; else ask first.
    static TimeSignatureStep timeSignatureStep(model::ModelManager& models, std::int64_t timeSigIndex);
    // Sets the signature, every section to 4 measures of it, the song length
    // to whole measures of it.
    static void applyTimeSignature(model::ModelManager& models, std::int64_t timeSigIndex);
};

}  // namespace nw::content
