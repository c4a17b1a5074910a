#include "analysis/engine/HarvaOnline.h"

#include "analysis/Numeric.h"
#include "analysis/beat/CBeatTrack.h"
#include "analysis/decode/FixedLagHmm.h"
#include "analysis/engine/ChordReporter.h"
#include "analysis/model/HarvaHmm.h"
#include "analysis/spectrum/CHpcp.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>

namespace harva {

namespace {
constexpr int kMeanBins = 36;  // semitone bins combined by their mean; higher ones by their median
constexpr int kMaxSemitones = 128;
constexpr int kMaxFrames = (HarvaOnline::kBufferLength - HarvaOnline::kFrameSize) / HarvaOnline::kFrameStep + 1;
}  // namespace

HarvaOnline::HarvaOnline() = default;
HarvaOnline::~HarvaOnline() = default;

int HarvaOnline::init(int lag, const std::string& modelDirectory, int /*hop*/) {
    ready_ = false;
    // Every analysis beat needs a front entry in the beat history.
    lag = std::max(lag, 1);
    try {
        filtered_.assign(kBufferLength, 0.0f);
        int status = kSuccess;
        model_ = createOnlineModel(modelDirectory, lag, &status);
        if (status != kSuccess) {
            model_.reset();
            return status;
        }
        beatTracker_ = std::make_shared<Bexto::CBeatTrack>(kTrackerFrame, kBlock, 3, sampleRate_, bpmMin_, bpmMax_);
        pitchProfile_ = std::make_shared<Hpcp::CHpcp>(12, 6, std::string("C0"), kFrameSize, 0, 10, 0, sampleRate_,
                                                      48, 3, 0, true);
        samplePosition_ = 0;
        beatBuffer_.assign(kBufferLength, 0.0f);
        beatBufferFill_ = 0;
        blocks_.clear();
        beatHistory_.assign(static_cast<std::size_t>(lag), -1);
        feature_.assign(kFeatureSize, 0.0f);
        const auto bins = static_cast<std::size_t>(pitchProfile_->featureSize(Hpcp::CHpcp::kSemitonePower));
        combined_.assign(bins * kMaxFrames, 0.0f);
        scratch_.assign(kMaxFrames, 0.0f);
    } catch (const std::bad_alloc&) {
        model_.reset();
        return kOutOfMemory;
    }
    filter_ = InputFilter{};
    previousType_ = previousRoot_ = previousBass_ = previousMode_ = previousKey_ = -1;
    nextBeatIndex_ = trackedBeatCount_ = beatsSeen_ = barCounter_ = 0;
    chordWindow_.clear();
    ready_ = true;
    setTempoType(0, 0);
    return kSuccess;
}

int HarvaOnline::setTempoType(int tempoType, int forcedHypothesis) {
    if (!ready_) return kNotInitialised;
    tempoType_ = tempoType;
    forcedHypothesis_ = forcedHypothesis;
    return kSuccess;
}

int HarvaOnline::addData(const float* samples, int count) {
    if (!ready_) return kNotInitialised;
    blocks_.cut(samples, count, [this](const float* block, bool) { processBlock(block); });
    return kSuccess;
}

bool HarvaOnline::isAnalysisBeat(int step) const {
    if (tempoType_ > 0) return true;
    const int mask = tempoType_ < 0 ? 3 : 1;
    return (step & mask) == (forcedHypothesis_ & mask);
}

int HarvaOnline::halfBeatStep(bool onBeat) {
    // The clock's beats (tick 0) take the odd steps 1, 3, 5, ... and each
    // half beat (tick 12) the even step between them. Numbering by the kind
    // of tick rather than by counting events keeps a beat on an odd step even
    // when the clock skips a half beat or touches tick 12 twice: so the
    // bridge's hypothesis -1 takes the beats at normal tempo and every second
    // beat at half tempo, never the half beats.
    if (!onBeat) return 2 * beatsSeen_;
    return 2 * beatsSeen_++ + 1;
}

void HarvaOnline::processBlock(const float* block) {
    beatTracker_->addData(block, kBlock);
    if (beatBufferFill_ + kBlock < kBufferLength) {
        std::copy(block, block + kBlock, beatBuffer_.begin() + beatBufferFill_);
        beatBufferFill_ += kBlock;
    }
    if (beatTracker_->beatNow(true)) {
        const bool analysis = isAnalysisBeat(halfBeatStep(beatTracker_->clock().tick() == 0));
        ++trackedBeatCount_;
        if (analysis) {
            beatStep();
            beatBufferFill_ = 0;
        }
    }
    samplePosition_ += kBlock;
}

void HarvaOnline::computeFeature(int n) {
    filter_.process(beatBuffer_.data(), filtered_.data(), n);
    const int frames = n <= 9215 ? 1 : (n - kFrameSize) / kFrameStep;
    const int bins = pitchProfile_->featureSize(Hpcp::CHpcp::kSemitonePower);
    const float* power = pitchProfile_->featureData(Hpcp::CHpcp::kSemitonePower);
    for (int i = 0; i < frames; ++i) {
        pitchProfile_->process(filtered_.data() + kFrameStep * i, kFrameSize);
        std::copy_n(power, bins, combined_.begin() + static_cast<std::ptrdiff_t>(i) * bins);
    }
    std::vector<float>& spectrum = scratch_;
    std::array<float, kMaxSemitones> semitones{};
    const int count = std::min(bins, kMaxSemitones);
    for (int j = 0; j < count; ++j) {
        for (int i = 0; i < frames; ++i) spectrum[static_cast<std::size_t>(i)] = combined_[static_cast<std::size_t>(i * bins + j)];
        if (j < kMeanBins) {
            float sum = 0.0f;
            for (int i = 0; i < frames; ++i) sum += spectrum[static_cast<std::size_t>(i)];
            semitones[j] = sum / static_cast<float>(frames);
        } else {
            semitones[j] = Numeric::median(spectrum.data(), frames);
        }
    }
    Hpcp::CHpcp::convertToHpcpfeature<float>(feature_.data(), feature_[25], feature_[24], semitones.data(), 6, 12, count,
                                             true);
}

void HarvaOnline::beatStep() {
    if (beatBufferFill_ >= kMinimumBeatSamples) computeFeature(beatBufferFill_);
    decodingStep();
    std::rotate(beatHistory_.rbegin(), beatHistory_.rbegin() + 1, beatHistory_.rend());
    // The clock reaches tick 0 about one tracker frame after the onset it
    // follows (the onset rises only as the event moves into the frame's
    // window, and three frames make one observation): the beat is placed at
    // the first sample of the frame that ended with this block, which puts it
    // within a few milliseconds of the onset instead of some 20 ms after it.
    beatHistory_.front() = std::max<std::int64_t>(0, samplePosition_ + kBlock - kTrackerFrame);
}

void HarvaOnline::decodingStep() {
    auto decoder = std::static_pointer_cast<FixedLagHmm>(model_->decoder());
    const std::size_t held = beatHistory_.size();
    if (held >= 2 && beatHistory_[held - 2] == -1) {
        decoder->processBeat(feature_.data(), kFeatureSize);
        return;
    }
    const int index = nextBeatIndex_;
    reportTatum(t_tatum{static_cast<std::int32_t>(beatHistory_.back()), index});
    reportBeat(t_beat{index, index});
    decoder->processBeat(feature_.data(), kFeatureSize);
    int bass = 0, root = 0, chordClass = 0, position = 0, mode = 0, key = 0;
    decoder->currentBass(&bass);
    decoder->getDecision(&root, &chordClass, &position, &mode, &key);
    int type = static_cast<int>(model_->chordTypeOfClass(static_cast<unsigned>(chordClass)));
    if (mode != previousMode_ || key != previousKey_) {
        reportKeyChange(t_key{index, key}, mode);
        previousMode_ = mode;
        previousKey_ = key;
    }
    if (position == 1) {
        reportBarline(t_barline{index, barCounter_});
        ++barCounter_;
    }
    bass = correctedBass(root, bass);
    if (root == previousRoot_) {
        type = keepTriadOrSeventh(type, previousType_);
        if (type == previousType_ && (position == 0 || bass == previousBass_)) {
            ++nextBeatIndex_;
            return;
        }
    }
    chordWindow_.push_back(t_chord{index, root, type, bass, 0});
    if (chordWindow_.size() == 4) {
        const t_chord& a = chordWindow_[0];
        const t_chord& b = chordWindow_[1];
        const t_chord& c = chordWindow_[2];
        const bool flanked = (b.root == c.root && b.bass == a.bass) || (b.root == a.root && b.bass == c.bass);
        if (!flanked) reportChord(b);
        chordWindow_.pop_front();
    }
    previousBass_ = bass;
    previousType_ = type;
    previousRoot_ = root;
    ++nextBeatIndex_;
}

int HarvaOnline::endOfData() {
    if (!ready_) return kNotInitialised;
    std::fill(feature_.begin(), feature_.end(), 0.0f);
    // A stream without one analysis beat (silence) has no beat to report;
    // the flush would make one up at the history's placeholder.
    if (beatHistory_.empty() || beatHistory_.front() < 0) beatHistory_.clear();
    while (!beatHistory_.empty()) {
        decodingStep();
        beatHistory_.pop_back();
    }
    // The stream is finished: further data needs a new init.
    ready_ = false;
    reportDone(kSuccess);
    return kSuccess;
}

}  // namespace harva
