/*
 * Converts between the stored settings (tempo, tune value, song length in beats) and what the
 * panel shows, and carries out a change of time signature. The song length functions all divide by
 * measureBeats, so they need a signature whose measure is longer than zero. A change takes two
 * calls: timeSignatureStep only reads the model and tells whether to ask, and applyTimeSignature
 * writes without asking or checking again.
 */
#include "content/ProjectSettingsLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/AppModel.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/SectionModel.h"

namespace nw::content {

namespace {

// Whole counts of a length: a quotient off a whole number by rounding noise
// only still counts as that whole number.
constexpr double kWholeTolerance = 1e-9;
// For example, 4.0000000000001 measures count as 4, where a plain ceil would give 5.
std::int64_t roundedUp(double x) { return static_cast<std::int64_t>(std::ceil(x - kWholeTolerance)); }
std::int64_t roundedDown(double x) { return static_cast<std::int64_t>(std::floor(x + kWholeTolerance)); }

std::string formatted(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::int64_t ProjectSettingsLogic::clampTempo(std::int64_t tempo) { return std::clamp(tempo, kMinTempo, kMaxTempo); }

ProjectSettingsLogic::TempoShown ProjectSettingsLogic::tempoShown(bool receivingClock, std::int64_t tempo,
                                                                  std::int64_t stepperValue) {
    TempoShown shown;
    shown.value = tempo;
    if (!receivingClock) return shown;
    shown.enabled = false;
    // While clock comes in, the stepper is written only when the tempo differs from its value: 128
    // over a stepper at 120 shows "(128)", and a second 128 leaves that text standing.
    shown.setValue = tempo != stepperValue;
    if (shown.setValue) shown.text = "(" + std::to_string(tempo) + ")";
    return shown;
}

std::optional<std::int64_t> ProjectSettingsLogic::tappedTempo(bool receivingClock, std::uint16_t tapped) {
    if (receivingClock) return std::nullopt;
    // A tap result may lie outside the project's range: 300 is stored as 240.
    return clampTempo(tapped);
}

// The middle value 1024 is 0 cents, and the ends 0 and 2047 are -102.4 and +102.3. A value of 2024
// gives 100 cents, one semitone, which tuneHertz turns into about 466.2 Hz.
double ProjectSettingsLogic::tuneCents(std::int64_t value) { return static_cast<double>(value - 1024) / 10.0; }

double ProjectSettingsLogic::tuneHertz(std::int64_t value) { return 440.0 * std::pow(2.0, tuneCents(value) / 1200.0); }

std::string ProjectSettingsLogic::tuneText(std::int64_t value) { return formatted("%.1fcent", tuneCents(value)); }

std::string ProjectSettingsLogic::tuneHertzText(std::int64_t value) { return formatted("(%.1fHz)", tuneHertz(value)); }

double ProjectSettingsLogic::measureBeats(std::int64_t timeSigIndex) {
    return model::ModelManager::measureLengthOfTimeSignatureIndex(timeSigIndex);
}

ProjectSettingsLogic::MeasureRange ProjectSettingsLogic::songLengthRange(std::int64_t timeSigIndex) {
    const double measure = measureBeats(timeSigIndex);
    // The limits round inwards so that both stay within 16 to 2048 beats: in 3/4, with 3 beats a
    // measure, 6 to 682 measures, and a default of 334.
    return {roundedUp(kMinSongBeats / measure), roundedDown(kMaxSongBeats / measure),
            roundedUp(kDefaultSongBeats / measure)};
}

std::int64_t ProjectSettingsLogic::songLengthMeasures(double songLengthBeats, std::int64_t timeSigIndex) {
    return roundedUp(songLengthBeats / measureBeats(timeSigIndex));
}

double ProjectSettingsLogic::songLengthForTimeSignature(double songLengthBeats, std::int64_t timeSigIndex) {
    const double measure = measureBeats(timeSigIndex);
    const std::int64_t m = songLengthMeasures(songLengthBeats, timeSigIndex);
    double beats = static_cast<double>(m) * measure;
    // Rounding up adds less than one measure, so for a length within the limit one step back is
    // enough: 2048 beats in 3/4 become 683 measures or 2049 beats, then 682 measures or 2046
    // beats.
    if (beats > kMaxSongBeats) beats = static_cast<double>(m - 1) * measure;
    return beats;
}

ProjectSettingsLogic::TimeSignatureStep ProjectSettingsLogic::timeSignatureStep(model::ModelManager& models,
                                                                                std::int64_t timeSigIndex) {
    // Tested before the phrases, so choosing the current signature again never asks.
    if (timeSigIndex == models.commonModel().commonTimeSig()) return TimeSignatureStep::Nothing;
    for (std::int32_t slot = 0; slot < kPhraseSlots; ++slot) {
        const model::PhraseModel* phrase = models.phraseModelAtIndex(slot);
        // Empty slots and invalid phrases don't count; the first valid one settles the answer.
        if (phrase && phrase->isValid()) return TimeSignatureStep::AskFirst;
    }
    return TimeSignatureStep::ApplyNow;
}

void ProjectSettingsLogic::applyTimeSignature(model::ModelManager& models, std::int64_t timeSigIndex) {
    model::CommonModel& common = models.commonModel();
    common.setCommonTimeSig(timeSigIndex);
    const double sectionBeats = kSectionMeasures * measureBeats(timeSigIndex);
    // In 3/4 each section becomes 12 beats long; an index without a section model is skipped.
    for (std::int32_t section = 0; section < kSections; ++section)
        if (model::SectionModel* s = models.sectionModelAtIndex(section)) s->setSectionLength(sectionBeats);
    common.setSongLength(songLengthForTimeSignature(common.songLength(), timeSigIndex));
}

}  // namespace nw::content
