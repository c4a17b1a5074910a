/*
 * Treats a beat as a countdown: each tempo's states form one contiguous block indexed by phase,
 * and a new beat enters a block at its top phase from phase 0 of a nearby tempo. The constructor
 * builds the blocks and the log-domain transition weights that both decoders read. decode walks
 * the stored observations and traces the best path back, while step keeps its own scores and sums
 * over the source tempos instead of taking the best one. Both finish each observation in advance.
 */
#include "analysis/beat/BeatTempoHmm.h"

#include "analysis/Numeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace Bexto {

BeatPattern::BeatPattern(int beats) {
    if (beats < 1) throw std::domain_error("nBeat should be greater than 0");
    weights_.assign(static_cast<std::size_t>(beats), 1.0f);
    // Four beats give 2, 1, 1, 1 with sum 5, so the weights become 0.4, 0.2, 0.2, 0.2.
    weights_[0] = 2.0f;
    const float sum = std::accumulate(weights_.begin(), weights_.end(), 0.0f);
    for (float& w : weights_) w /= sum;
}

BeatTempoHmm::BeatTempoHmm(int w, int combDimension, int d, int fpbMin, int fpbMax, float mean, float deviation)
    : lutHalfWidth_(w), decimation_(d), fpbMin_(fpbMin), fpbMax_(fpbMax), fpbMean_(mean), fpbStdDev_(deviation) {
    // The comparison is negated so that a NaN deviation is refused as well.
    if (!(deviation > 0.0f)) throw std::domain_error("fpbStdDev should be positive.");
    if (w < 1 || w > 8191) throw std::domain_error("normalPdfLutSize should be positive.");
    if (combDimension < 1 || combDimension > 8191) throw std::domain_error("Comb Filter Dimension should be positive");
    if (d <= 0) throw std::domain_error("hmmDecimation should be positive");
    if (!(fpbMin < fpbMax)) throw std::domain_error("FPB_MIN < FPB_MAX failed");
    if (!(fpbMin > 0)) throw std::domain_error("FPB_MIN > 0 failed");
    if (!(2 * w < 512)) throw std::domain_error("WINLEN too high (must be <256");
    // Every tempo needs at least one phase per beat, and the backtrace keeps
    // periods in 16 bits.
    if (fpbMin < d) throw std::domain_error("FPB_MIN >= hmmDecimation failed");
    if (fpbMax > std::numeric_limits<std::uint16_t>::max()) throw std::domain_error("FPB_MAX < 65536 failed");

    tempoCount_ = fpbMax - fpbMin + 1;
    const auto t = static_cast<std::size_t>(tempoCount_);
    logPeriod_.resize(t);
    blockLength_.resize(t);
    blockStart_.resize(t);
    int start = 0;
    for (std::size_t tau = 0; tau < t; ++tau) {
        const int period = fpbMin + static_cast<int>(tau);
        // Dividing by ln 2 gives a base-2 logarithm, so a doubled period lies 1 away whatever the
        // tempo.
        logPeriod_[tau] = std::log(static_cast<float>(period)) / 0.6931472f;
        // Whole division: with d = 4, periods 20 to 23 all get five phases. fpbMin >= d keeps each
        // block at one state or more, which the index of a block's last state relies on.
        blockLength_[tau] = period / d;
        blockStart_[tau] = start;
        start += blockLength_[tau];
    }
    stateCount_ = start;
    lastScores_.assign(t, 0.0f);

    lut_.resize(static_cast<std::size_t>(2 * w + 1));
    for (int k = 0; k <= 2 * w; ++k)
        lut_[static_cast<std::size_t>(k)] = Numeric::log_normal(static_cast<float>(k), 0.0f, static_cast<float>(w) / 5.0f);

    from_.resize(t);
    to_.resize(t);
    const std::size_t columns = static_cast<std::size_t>(2 * w + 2);
    weights_.assign(t * columns, 0.0f);
    for (int tau = 0; tau < tempoCount_; ++tau) {
        // Distance grows as s moves away from tau, so the admitted sources are one unbroken range
        // and the search can stop at the first miss. With w = 10 the limit is 20: from period 50,
        // period 51 is at distance 14 and comes in, 52 is at 28 and stays out.
        int from = tau;
        for (int s = tau - 1; s >= std::max(0, tau - w) && distance(tau, s) <= 2 * w; --s) from = s;
        int to = tau + 1;
        for (int s = tau + 1; s <= std::min(tempoCount_ - 1, tau + w) && distance(tau, s) <= 2 * w; ++s) to = s + 1;
        from_[static_cast<std::size_t>(tau)] = from;
        to_[static_cast<std::size_t>(tau)] = to;
        for (int s = from; s < to; ++s)
            weights_[static_cast<std::size_t>(tau) * columns + static_cast<std::size_t>(s - from)] =
                lut_[static_cast<std::size_t>(distance(tau, s))];
    }
}

int BeatTempoHmm::distance(int tau, int sigma) const {
    const float diff = std::fabs(logPeriod_[static_cast<std::size_t>(tau)] - logPeriod_[static_cast<std::size_t>(sigma)]);
    return static_cast<int>(std::round(500.0f * diff));
}

float BeatTempoHmm::transitionWeight(int tempo, int source) const {
    const auto columns = static_cast<std::size_t>(2 * lutHalfWidth_ + 2);
    // The source has to lie in the tempo's admitted range, since columns count from its first
    // source and nothing is checked here.
    return weights_[static_cast<std::size_t>(tempo) * columns + static_cast<std::size_t>(source - transitionFrom(tempo))];
}

void BeatTempoHmm::addObservation(Observation observation) {
    if (distributionCounter_.next() != 0) observation.tempoDistribution.reset();
    observations_.push_back(std::move(observation));
}

void BeatTempoHmm::setStartState(int period, int phase) {
    startPeriod_ = std::clamp(period, fpbMin_, fpbMax_);
    // The clamp comes first because the block length used for wrapping belongs to the clamped
    // period.
    startPhase_ = wrapIndex(phase, blockLength(startPeriod_ - fpbMin_));
    hasStart_ = true;
}

void BeatTempoHmm::tempoAndPhase(int state, int* tempo, int* phase) const {
    // Searches down from the longest period for the last block that starts at or below the state.
    // With blocks starting at 0, 4 and 9, state 6 gives tau 1 and phase 2.
    int tau = tempoCount_ - 1;
    while (tau > 0 && blockStart(tau) > state) --tau;
    *tempo = tau;
    *phase = state - blockStart(tau);
}

void BeatTempoHmm::observationScores(float x, std::vector<float>& out) const {
    // Log density of a normal distribution with deviation 1 around m; 0.9189385 is half of ln(2
    // pi). An onset of 3 scores about -0.92 on the beat, -2.04 halfway and -5.42 elsewhere.
    auto g = [x](float m) { return -0.5f * (m - x) * (m - x) - 0.9189385f; };
    std::fill(out.begin(), out.end(), g(0.0f));
    const float beat = g(3.0f), halfBeat = g(1.5f);
    for (int tau = 0; tau < tempoCount_; ++tau) {
        out[static_cast<std::size_t>(blockStart(tau))] = beat;
        out[static_cast<std::size_t>(blockStart(tau) + blockLength(tau) / 2)] = halfBeat;
    }
}

void BeatTempoHmm::initialScores(std::vector<float>& out) const {
    out.assign(static_cast<std::size_t>(stateCount_), 0.0f);
    if (hasStart_) {
        // Very low but finite: with minus infinity, step would subtract infinity from infinity for
        // a tempo with no reachable source and get NaN.
        std::fill(out.begin(), out.end(), -1.0e30f);
        out[static_cast<std::size_t>(blockStart(startPeriod_ - fpbMin_) + startPhase_)] = 0.0f;
        return;
    }
    for (int tau = 0; tau < tempoCount_; ++tau) {
        const float prior =
            Numeric::log_normal(static_cast<float>(fpbMin_ + tau) / fpbMean_, 1.0f, fpbStdDev_);
        std::fill_n(out.begin() + blockStart(tau), blockLength(tau), prior);
    }
}

namespace {

// The numeric part of `advance` over n scores and `tempos` blocks, with
// eight lanes where the processor has AVX2 (the maximum keeps its four
// lanes, so that a tie between zeros of either sign settles as it always has).
__attribute__((target_clones("avx2", "default")))
void advanceScores(float* __restrict c, const float* __restrict p, std::size_t n, const int* blockStart,
                   const int* blockLength, int tempos, const float* entry, float* kept) {
    // The next loop runs across block borders and adds the following block's beat score to a
    // block's last state, so that state's observation score has to be saved before it.
    for (int tau = 0; tau < tempos; ++tau) kept[tau] = c[static_cast<std::size_t>(blockStart[tau] + blockLength[tau] - 1)];
    for (std::size_t i = 0; i + 1 < n; ++i) c[i] += p[i + 1];
    for (int tau = 0; tau < tempos; ++tau)
        c[static_cast<std::size_t>(blockStart[tau] + blockLength[tau] - 1)] = kept[tau] + entry[tau];
    // The largest score, four lanes at a time.
    typedef float Lanes __attribute__((vector_size(16)));
    float top = c[0];
    std::size_t i = 0;
    if (n >= 4) {
        Lanes best;
        std::memcpy(&best, c, sizeof best);
        for (i = 4; i + 4 <= n; i += 4) {
            Lanes x;
            std::memcpy(&x, c + i, sizeof x);
            best = x > best ? x : best;
        }
        for (int lane = 0; lane < 4; ++lane) top = std::max(top, best[lane]);
    }
    for (; i < n; ++i) top = std::max(top, c[i]);
    // Only differences between scores matter, so the shift leaves the ranking alone and keeps long
    // runs from drifting to large negative values where float loses detail.
    for (std::size_t j = 0; j < n; ++j) c[j] -= top;
}

}  // namespace

// The current vector comes in holding the observation scores and leaves as the new state scores.
// lastScores_ is written although the method is const, so two calls on one object must not
// overlap.
void BeatTempoHmm::advance(std::vector<float>& current, const std::vector<float>& previous,
                           const std::vector<float>& entry) const {
    // Every state takes its successor's score in one pass over all blocks;
    // then each block's last state gets its entry score added to the value
    // it had, which is kept aside first.
    advanceScores(current.data(), previous.data(), static_cast<std::size_t>(stateCount_), blockStart_.data(),
                  blockLength_.data(), tempoCount_, entry.data(), lastScores_.data());
}

void BeatTempoHmm::decode() {
    const std::size_t count = observations_.size();
    path_.clear();
    if (count == 0) return;
    const auto t = static_cast<std::size_t>(tempoCount_);
    // One entry per tempo and observation is enough, because a state below the top phase has a
    // single possible predecessor.
    std::vector<std::uint16_t> backpointer(t * count);
    std::vector<float> current, previous, best(t), heads(t);
    initialScores(current);
    previous = current;
    const auto columns = static_cast<std::size_t>(2 * lutHalfWidth_ + 2);
    for (std::size_t obs = 0; obs < count; ++obs) {
        std::swap(current, previous);
        observationScores(observations_[obs].onset, current);
        // Each tempo's beat state, where a tempo change enters, side by side.
        for (std::size_t s = 0; s < t; ++s) heads[s] = previous[static_cast<std::size_t>(blockStart_[s])];
        for (int tau = 0; tau < tempoCount_; ++tau) {
            const int from = transitionFrom(tau), to = transitionTo(tau);
            const float* weight = weights_.data() + static_cast<std::size_t>(tau) * columns - from;
            int arg = from;
            float top = -std::numeric_limits<float>::infinity();
            for (int s = from; s < to; ++s) {
                const float v = heads[static_cast<std::size_t>(s)] + weight[s];
                // Strictly greater, so on a tie the shortest source period wins.
                if (v > top) {
                    top = v;
                    arg = s;
                }
            }
            best[static_cast<std::size_t>(tau)] = top;
            backpointer[static_cast<std::size_t>(tau) * count + obs] = static_cast<std::uint16_t>(fpbMin_ + arg);
        }
        advance(current, previous, best);
    }
    path_.resize(count);
    int state = static_cast<int>(std::max_element(current.begin(), current.end()) - current.begin());
    path_[count - 1] = state;
    // Time runs backwards here, so the countdown runs up: phase 2 was phase 3 one observation
    // earlier. A state at the top phase has just begun its beat and came from phase 0 of the tempo
    // stored for it.
    for (std::size_t obs = count - 1; obs > 0; --obs) {
        int tau, k;
        tempoAndPhase(state, &tau, &k);
        if (k == blockLength(tau) - 1)
            state = blockStart(backpointer[static_cast<std::size_t>(tau) * count + obs] - fpbMin_);
        else
            state = blockStart(tau) + k + 1;
        path_[obs - 1] = state;
    }
}

void BeatTempoHmm::step(float onset) {
    // The start state or prior is read once, on the first call; a setStartState after that no
    // longer affects step.
    if (onlineCurrent_.empty()) {
        initialScores(onlineCurrent_);
        onlinePrevious_ = onlineCurrent_;
        onlineEntry_.assign(static_cast<std::size_t>(tempoCount_), 0.0f);
        onlineTerms_.assign(static_cast<std::size_t>(2 * lutHalfWidth_ + 2), 0.0f);
    }
    std::swap(onlineCurrent_, onlinePrevious_);
    observationScores(onset, onlineCurrent_);
    for (int tau = 0; tau < tempoCount_; ++tau) {
        const int from = transitionFrom(tau), to = transitionTo(tau);
        float c = -std::numeric_limits<float>::infinity();
        for (int s = from; s < to; ++s) {
            const float v = onlinePrevious_[static_cast<std::size_t>(blockStart(s))] + transitionWeight(tau, s);
            onlineTerms_[static_cast<std::size_t>(s - from)] = v;
            c = std::max(c, v);
        }
        // Log of a sum of exponentials, with the largest term taken out first so that it becomes
        // exp(0) = 1. Terms of -200 and -201 would both underflow in float; here they sum to 1.368
        // and give about -199.69.
        float sum = 0.0f;
        for (int s = from; s < to; ++s) sum += std::exp(onlineTerms_[static_cast<std::size_t>(s - from)] - c);
        onlineEntry_[static_cast<std::size_t>(tau)] = c + std::log(sum);
    }
    advance(onlineCurrent_, onlinePrevious_, onlineEntry_);
    bestState_ = static_cast<int>(std::max_element(onlineCurrent_.begin(), onlineCurrent_.end()) - onlineCurrent_.begin());
}

}  // namespace Bexto
