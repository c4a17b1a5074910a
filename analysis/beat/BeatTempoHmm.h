// The tempo-and-phase hidden Markov model behind the beat trackers. A state
// is a beat period (tempo tau, period FPB_MIN + tau frames) and the number of
// observations left until the next beat (phase 0 is the beat). Observations
// are one normalised onset value per D frames. Offline use stores every
// observation and decodes the best path (Viterbi with backtrace); online use
// runs the forward recursion one observation at a time.
//
// Threads: the analysis thread of the owning tracker only.
#pragma once

#include "analysis/QzUtils.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <vector>

namespace Bexto {

struct Observation {
    float onset = 0.0f;
    boost::optional<std::vector<float>> tempoDistribution;  // carried, not read by the decoders
};

// Accent weights of a bar's beats (the first counts double), normalised to
// sum 1. Not consulted by the decoders.
class BeatPattern {
public:
    explicit BeatPattern(int beats);  // std::domain_error below 1
    const std::vector<float>& weights() const { return weights_; }

private:
    std::vector<float> weights_;
};

class BeatTempoHmm {
public:
    // Throws std::domain_error when a parameter is out of range.
    BeatTempoHmm(int normalPdfLutSize, int combDimension, int hmmDecimation, int fpbMin, int fpbMax, float fpbMean,
                 float fpbStdDev);

    void addObservation(Observation observation);
    // Seeds every later decoding: period clamped to [FPB_MIN, FPB_MAX] frames,
    // phase (in observations) wrapped into that tempo's block.
    void setStartState(int period, int phase);
    void decode();
    void step(float onset);
    int bestState() const { return bestState_; }
    // Tempo tau and phase k of a state index.
    void tempoAndPhase(int state, int* tempo, int* phase) const;
    const std::vector<int>& path() const { return path_; }

    int fpbMin() const { return fpbMin_; }
    int fpbMax() const { return fpbMax_; }
    int decimation() const { return decimation_; }
    int tempoCount() const { return tempoCount_; }
    int stateCount() const { return stateCount_; }
    int blockLength(int tempo) const { return blockLength_[static_cast<std::size_t>(tempo)]; }
    int blockStart(int tempo) const { return blockStart_[static_cast<std::size_t>(tempo)]; }
    // Source tempos [from, to) admitted into a destination tempo.
    int transitionFrom(int tempo) const { return from_[static_cast<std::size_t>(tempo)]; }
    int transitionTo(int tempo) const { return to_[static_cast<std::size_t>(tempo)]; }
    float transitionWeight(int tempo, int source) const;
    const std::vector<Observation>& observations() const { return observations_; }
    bool hasStartState() const { return hasStart_; }
    int startPeriod() const { return startPeriod_; }
    int startPhase() const { return startPhase_; }

private:
    int distance(int tau, int sigma) const;
    void observationScores(float x, std::vector<float>& out) const;
    void initialScores(std::vector<float>& out) const;
    // Phase count-down within each beat plus the entry into each tempo's top
    // phase; then the scores are shifted so their maximum is 0.
    void advance(std::vector<float>& current, const std::vector<float>& previous, const std::vector<float>& entry) const;

    int lutHalfWidth_;
    int decimation_;
    int fpbMin_;
    int fpbMax_;
    float fpbMean_;
    float fpbStdDev_;
    int tempoCount_ = 0;
    int stateCount_ = 0;
    std::vector<float> logPeriod_;
    std::vector<int> blockLength_;
    std::vector<int> blockStart_;
    std::vector<float> lut_;
    std::vector<int> from_;
    std::vector<int> to_;
    std::vector<float> weights_;  // tempoCount x (2W + 2)

    std::vector<Observation> observations_;
    RingCounter distributionCounter_{80};

    bool hasStart_ = false;
    int startPeriod_ = 0;
    int startPhase_ = 0;

    std::vector<int> path_;

    std::vector<float> onlineCurrent_;
    std::vector<float> onlinePrevious_;
    std::vector<float> onlineEntry_;
    std::vector<float> onlineTerms_;
    mutable std::vector<float> lastScores_;  // advance's scratch: one score per tempo
    int bestState_ = 0;

    BeatPattern pattern_{4};
};

}  // namespace Bexto
