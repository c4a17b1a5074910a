/*
 * Gathers samples into whole hops, feeds each hop to both extractors and turns a finished segment
 * into beat features. Data runs from push through feedHop into spectra_ and the detector; finish
 * decodes beats_, and generateFeatures reads both lists, so it needs finish first and can then run
 * for several phases. reset adds the size of beats_ to beatBase_, so it must run once per finished
 * segment or beats count twice. A partial hop in block_ survives reset and opens the next segment.
 */
#include "analysis/features/BeatSliceFeatureGenerator.h"

#include "analysis/ChordVocabulary.h"

#include <algorithm>
#include <list>
#include <string>

namespace harva {

BeatSliceFeatureGenerator::BeatSliceFeatureGenerator(int frameLength, int hop)
    : frameLength_(frameLength),
      hop_(hop),
      detector_(new Bexto::CBeatDetect(1024, hop, 3, true, 44100.0f, 100.0f, 200.0f)),
      profile_(new Hpcp::CHpcp(12, 6, std::string(lowestNoteName), frameLength, 0, 10, 0, 44100.0f, 48, 3, 0, true)),
      semitoneExtractor_(new SemitoneFrameFeatureExtractor(hop, frameLength, kSpectrumPeriod, profile_, &spectra_)),
      beatExtractor_(new BeatFrameFeatureExtractor(hop, hop, detector_)),
      block_(new float[static_cast<std::size_t>(hop)]()) {}

void BeatSliceFeatureGenerator::feedHop(const float* hopSamples) {
    semitoneExtractor_->push(hopSamples, hop_);
    beatExtractor_->push(hopSamples, hop_);
}

// With a hop of 512, 100 samples buffered and 1000 arriving, 412 complete the block, 512 go
// straight from the input and 76 stay buffered.
void BeatSliceFeatureGenerator::push(const float* samples, int count) {
    if (!samples || count <= 0) return;
    int used = 0;
    if (buffered_ > 0) {
        if (count < hop_ - buffered_) {
            std::copy_n(samples, count, block_.get() + buffered_);
            buffered_ += count;
            return;
        }
        used = hop_ - buffered_;
        std::copy_n(samples, used, block_.get() + buffered_);
        buffered_ = 0;
        feedHop(block_.get());
    }
    for (; count - used >= hop_; used += hop_) feedHop(samples + used);
    buffered_ = count - used;
    std::copy_n(samples + used, buffered_, block_.get());
}

void BeatSliceFeatureGenerator::finish() {
    detector_->infer();
    beats_.clear();
    std::list<int> found;
    detector_->getBeats(found, 1, 0);
    const int nb = static_cast<int>(found.size());
    const int have = static_cast<int>(spectra_.size());
    const auto bins = static_cast<std::size_t>(profile_->featureSize(Hpcp::CHpcp::kSemitonePower));
    // With no spectra there is always at least one added, since (0 + 4) / 4 is 1, so slicing never
    // meets an empty list.
    for (int added = 0; kSpectrumPeriod * have + added < (nb + 4) / 4; ++added)
        spectra_.emplace_back(bins, 1e-20);
    beats_.assign(found.begin(), found.end());
}

// Replaces slices_, so beatTime and selectedBeats answer for the latest phase and period only.
void BeatSliceFeatureGenerator::generateFeatures(std::vector<std::vector<double>>& out, int type, int phase,
                                                 int period) {
    slices_ = selectBeats(beats_, beatBase_, phase, period, kSpectrumPeriod, static_cast<int>(spectra_.size()), hop_);
    sliceFeatures(spectra_, slices_, type, *profile_, out);
}

void BeatSliceFeatureGenerator::reset() {
    semitoneExtractor_->reset();
    beatExtractor_->reset();
    beatBase_ += static_cast<int>(beats_.size());
}

void BeatSliceFeatureGenerator::getCarryOver(int* period, int* phase) const {
    detector_->getInfoAtFrame(detector_->frameCount() - 1, period, phase);
}

void BeatSliceFeatureGenerator::setCarryOver(int period, int phase) { detector_->setStartState(period, phase); }

}  // namespace harva
