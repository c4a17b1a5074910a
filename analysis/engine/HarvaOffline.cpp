/*
 * Collects audio until a segment ends, then decodes it once or several times and reports one
 * result. addData only feeds the generator; endOfData lets chooseHypothesis call decodeHypothesis,
 * which leaves beats, score and setting in slots indexed by hypothesis, so the winner is reported
 * without decoding it again. cutSegment builds on endOfData and then prepares generator and
 * decoder for the next segment, while reporter_ is left as it is and keeps counting.
 */
#include "analysis/engine/HarvaOffline.h"

#include "analysis/decode/OfflineHmm.h"
#include "analysis/features/BeatSliceFeatureGenerator.h"

#include <new>
#include <stdexcept>

namespace harva {

int periodOfTempoType(int tempoType) { return tempoType > 0 ? 1 : tempoType == 0 ? 2 : 4; }

int chooseHypothesis(int tempoType, int forcedHypothesis, const std::function<double(int, int)>& decode) {
    const int period = periodOfTempoType(tempoType);
    // The returned score is not needed here, but the call is: it fills the beats and setting that
    // endOfData reads for this index. A value outside 0 to 3 means a search.
    if (forcedHypothesis >= 0 && forcedHypothesis < 4) {
        decode(forcedHypothesis, period);
        return forcedHypothesis;
    }
    std::array<double, 4> scores{-1e10, -1e10, -1e10, -1e10};
    if (tempoType < 0) {
        scores[0] = decode(0, 2);
        scores[1] = decode(1, 2);
        // Period 2 picks the better half, then period 4 splits it. With scores 0.8 and 1.1, w is
        // 1, so hypotheses 1 and 3 are decoded at period 4 and the loser drops out at -1e10. A tie
        // goes to 1.
        const int w = scores[0] <= scores[1] ? 1 : 0;
        scores[static_cast<std::size_t>(1 - w)] = -1e10;
        scores[static_cast<std::size_t>(w)] = decode(w, 4);
        scores[static_cast<std::size_t>(w + 2)] = decode(w + 2, 4);
    } else {
        for (int h = 0; h < period; ++h) scores[static_cast<std::size_t>(h)] = decode(h, period);
    }
    int chosen = 0;
    for (int h = 1; h < period; ++h)
        if (scores[static_cast<std::size_t>(h)] > scores[static_cast<std::size_t>(chosen)]) chosen = h;
    return chosen;
}

HarvaOffline::HarvaOffline() = default;
HarvaOffline::~HarvaOffline() = default;

int HarvaOffline::init(int /*lag*/, const std::string& modelDirectory, int hop) {
    // Cleared first, so that after any failed init addData and endOfData answer kNotInitialised.
    ready_ = false;
    try {
        hop_ = hop;
        generator_ = std::make_shared<BeatSliceFeatureGenerator>(kFrameLength, hop);
        model_ = std::make_shared<HarvaHmm>(true);
        const int status = model_->init(&featureType_, modelDirectory, "Mixture", &OfflineHmm::create, nullptr);
        if (status != 0) return status;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    reporter_.restart();
    segmentStart_ = 0;
    segmentBeats_ = 0;
    ready_ = true;
    return kSuccess;
}

int HarvaOffline::setTempoType(int tempoType, int forcedHypothesis) {
    tempoType_ = tempoType;
    forcedHypothesis_ = forcedHypothesis;
    return kSuccess;
}

int HarvaOffline::addData(const float* samples, int count) {
    if (!ready_) return kNotInitialised;
    generator_->push(samples, count);
    samplesPushed_ += count;
    return kSuccess;
}

double HarvaOffline::decodeHypothesis(int h, int period) {
    if (period < 1) throw std::domain_error("hop<1");
    auto decoder = std::static_pointer_cast<OfflineHmm>(model_->decoder());
    observations_.clear();
    generator_->generateFeatures(observations_, featureType_, h, period);
    decoder->reset();
    for (const auto& f : observations_) decoder->addObservation(f);
    const int n = decoder->observationCount();
    const double score = decoder->decode();
    const auto hi = static_cast<std::size_t>(h);
    // Hypotheses with different periods or offsets can yield different beat counts, so totals
    // would not compare; the score is taken per beat.
    scores_[hi] = score / static_cast<double>(static_cast<float>(n));
    const std::vector<int>& path = decoder->path();
    std::vector<BeatChordState> states(static_cast<std::size_t>(n));
    std::vector<DecodedBeat>& beats = beats_[hi];
    beats.assign(static_cast<std::size_t>(n), DecodedBeat{});
    for (int i = 0; i < n; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        DecodedBeat& beat = beats[ii];
        int chordClass = 0;
        model_->splitState(static_cast<unsigned>(path[ii]), &beat.root, &chordClass, &beat.mode, &beat.position,
                           &beat.key);
        beat.type = static_cast<int>(model_->chordTypeOfClass(static_cast<unsigned>(chordClass)));
        beat.time = generator_->beatTime(i);
        beat.level = static_cast<float>(observations_[ii][25]);
        // Keeps the class rather than the type code, because trackBass tests whether the decoded
        // class and root continue.
        states[ii] = BeatChordState{beat.root, chordClass, beat.position};
    }
    // observations_ still holds this hypothesis's features; the next decodeHypothesis call clears
    // them, so the bass has to be tracked now.
    const std::vector<int> bass = trackBass(observations_, states, model_->beatPositionCount());
    for (int i = 0; i < n; ++i) beats[static_cast<std::size_t>(i)].bass = bass[static_cast<std::size_t>(i)];
    auto& setting = settings_[hi];
    decoder->getDecodedSetting(&setting[0], &setting[1], &setting[2]);
    return scores_[hi];
}

ReportSinks HarvaOffline::sinks() const {
    ReportSinks s;
    s.chord = [this](const t_chord& c) { reportChord(c); };
    s.barline = [this](t_barline b) { reportBarline(b); };
    s.tatum = [this](t_tatum t) { reportTatum(t); };
    s.beat = [this](t_beat b) { reportBeat(b); };
    s.keyChange = [this](t_key k, int mode) { reportKeyChange(k, mode); };
    return s;
}

void HarvaOffline::reportDecodedBeats(const std::vector<DecodedBeat>& beats, int segmentStart) {
    reporter_.reportSegment(beats, segmentStart, sinks());
}

int HarvaOffline::endOfData() {
    if (!ready_) return kNotInitialised;
    generator_->finish();
    chosenHypothesis_ =
        chooseHypothesis(tempoType_, forcedHypothesis_, [this](int h, int period) { return decodeHypothesis(h, period); });
    const auto chosen = static_cast<std::size_t>(chosenHypothesis_);
    segmentBeats_ = static_cast<int>(beats_[chosen].size());
    chosenSetting_ = settings_[chosen];
    reportDecodedBeats(beats_[chosen], segmentStart_);
    reportDone(kSuccess);
    // Moved only after reporting, which still needs the old start. If 441000 samples have been
    // pushed by now, a beat 0.5 s into the next segment is placed at 441000 + 22050 = 463050.
    segmentStart_ = samplesPushed_;
    return kSuccess;
}

void HarvaOffline::cutSegment() {
    if (!ready_) return;
    endOfData();
    int period = 0, phase = 0;
    // The carry-over is read before generator_ is reset and handed back afterwards. endOfData has
    // to come first, as it sets the setting, beat count and hypothesis used below.
    generator_->getCarryOver(&period, &phase);
    // Continues the bar grid: an offset of 3 and 18 beats with 4 positions give 21 % 4 = 1 for the
    // next segment.
    const int next = (chosenSetting_[1] + segmentBeats_) % model_->beatPositionCount();
    observations_.clear();
    generator_->reset();
    model_->resetDecoder();
    generator_->setCarryOver(period, phase);
    // Forces the hypothesis just chosen, so the next segment is decoded once instead of searched.
    setTempoType(tempoType_, chosenHypothesis_);
    std::static_pointer_cast<OfflineHmm>(model_->decoder())->setConstraints(-1, next, -1);
}

}  // namespace harva
