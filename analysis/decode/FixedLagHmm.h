// The fixed-lag decoder: after every beat it advances one Viterbi step for
// each of the 96 hypotheses of start position, mode and key at once, picks
// the best one and traces back to decide the chord of the beat L - 1 beats
// back; a bass tracker runs beside it over the same beats.
//
// Threads: the analysis thread of the online engine; the emission work
// vector is shared by all decoders, so one decoder processes a beat at a
// time.
#pragma once

#include "analysis/decode/BassTracker.h"
#include "analysis/model/HarvaHmm.h"
#include "analysis/model/IHarvaHmm.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace harva {

class FixedLagHmm : public IHarvaHmm {
public:
    static constexpr int kPositions = 4;
    static constexpr int kModes = 2;

    FixedLagHmm(int lag, int keys, int classCount);

    int setEmission(int chordClass, std::shared_ptr<JointHpcpPowPdf> density) override;
    int addTransition(int mode, int position, int from, int to, double probability) override;
    int reset() override { return 0; }

    void prepare();
    void processBeat(const float* feature, int count);
    double getDecision(int* root, int* chordClass, int* position, int* mode, int* key) const;
    int currentBass(int* bass) const;

    // The model's factory; data points to the lag.
    static std::shared_ptr<IHarvaHmm> create(int classCount, void* data);

    int beatCount() const { return beats_; }
    const std::vector<double>& emissionRow() const { return emissions_; }

private:
    using Incoming = std::vector<std::pair<int, double>>;
    Incoming& list(int mode, int position, int to) {
        return transitions_[static_cast<std::size_t>((mode * kPositions + position) * states_ + to)];
    }

    int lag_, keys_, classes_, states_;
    int hypotheses_;
    std::vector<Incoming> transitions_;
    std::vector<double> outgoing_;      // [mode * S + from]
    std::vector<double> delta_;         // [h][row][s]
    std::vector<int> back_;             // [h][row][s]
    std::vector<double> emissions_;     // [row][s]
    std::vector<std::shared_ptr<JointHpcpPowPdf>> densities_;
    std::vector<int> toRelative_, toAbsolute_;  // [key * S + s]
    int beats_ = 0;
    int bestPosition_ = 0, bestMode_ = 0, bestKey_ = 0;
    int decidedRoot_ = 0, decidedClass_ = 0;
    BassTracker bass_;
};

// Builds the full model with the fixed-lag decoder for `lag`, and prepares
// the decoder. `status` gets the model's status; on failure nothing is
// prepared and the model has no usable decoder.
std::shared_ptr<HarvaHmm> createOnlineModel(const std::string& directory, int lag, int* status);

}  // namespace harva
