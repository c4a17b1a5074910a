/*
 * Runs one Viterbi search per start position, mode and key over a sliding window of lag_ beats.
 * Transitions are stored by key-relative state, scores and back pointers by absolute state, and
 * two index tables join them. Call prepare() once, after the last addTransition and before the
 * first processBeat. Each accepted beat then shifts the window, scores the new row and settles the
 * fields that getDecision reads.
 */
#include "analysis/decode/FixedLagHmm.h"

#include <algorithm>
#include <cmath>

namespace harva {

namespace {

constexpr double kNoScore = -1e30;

// The rotated feature all decoders share.
std::vector<double>& workVector() {
    static std::vector<double> g;
    return g;
}

}  // namespace

// Members initialise in declaration order, so states_ and hypotheses_ must stay declared ahead of
// the vectors sized from them. delta_ starts at 1.0 throughout, so the first beat finds no source
// state favoured.
FixedLagHmm::FixedLagHmm(int lag, int keys, int classCount)
    : lag_(lag),
      keys_(keys),
      classes_(classCount),
      states_(12 * classCount),
      hypotheses_(kPositions * kModes * keys),
      transitions_(static_cast<std::size_t>(kModes * kPositions * 12 * classCount)),
      outgoing_(static_cast<std::size_t>(kModes * 12 * classCount), 0.0),
      delta_(static_cast<std::size_t>(hypotheses_) * static_cast<std::size_t>(lag * states_), 1.0),
      back_(static_cast<std::size_t>(hypotheses_) * static_cast<std::size_t>(lag * states_), 0),
      emissions_(static_cast<std::size_t>(lag * states_), 1.0),
      densities_(static_cast<std::size_t>(classCount)),
      bass_(lag) {}

// Copies the lag out of data at once, so the int need only live through this call; null gives 8.
std::shared_ptr<IHarvaHmm> FixedLagHmm::create(int classCount, void* data) {
    const int lag = data ? *static_cast<const int*>(data) : 8;
    return std::make_shared<FixedLagHmm>(lag, 12, classCount);
}

int FixedLagHmm::setEmission(int chordClass, std::shared_ptr<JointHpcpPowPdf> density) {
    if (chordClass >= 0 && chordClass < classes_) densities_[static_cast<std::size_t>(chordClass)] = std::move(density);
    return 0;
}

int FixedLagHmm::addTransition(int mode, int position, int from, int to, double probability) {
    // NaN is skipped as success and must be tested first: the next test would reject it, since NaN
    // > 0.0 is false.
    if (std::isnan(probability)) return 0;
    if (!(probability > 0.0)) return -1;
    if (mode < 0 || mode >= kModes || position < 0 || from < 0 || from >= states_ || to < 0 || to >= states_)
        return -1;
    list(mode, position % kPositions, to).emplace_back(from, std::log(probability));
    outgoing_[static_cast<std::size_t>(mode * states_ + from)] += probability;
    return 0;
}

void FixedLagHmm::prepare() {
    beats_ = 0;
    // Turns the sums into logs in place, so a second prepare() would take logs of logs. A source
    // whose sum is 0 has no list entry, so its 0.001 goes unread.
    for (double& sum : outgoing_) sum = sum > 0.0 ? std::log(sum) : 0.001;
    for (int m = 0; m < kModes; ++m)
        for (int p = 0; p < kPositions; ++p)
            for (int to = 0; to < states_; ++to) {
                Incoming& in = list(m, p, to);
                // Subtracting logs divides by the source's total over all positions. If its
                // probabilities sum to 1 at each of the 4 positions, the total is 4 and 0.5
                // becomes 0.125.
                for (auto& [from, logp] : in) logp -= outgoing_[static_cast<std::size_t>(m * states_ + from)];
                // Rising source order makes the strict comparison in processBeat settle ties on
                // the lowest relative source, whatever order transitions were added in.
                std::sort(in.begin(), in.end());
            }
    toRelative_.assign(static_cast<std::size_t>(keys_ * states_), 0);
    toAbsolute_.assign(static_cast<std::size_t>(keys_ * states_), 0);
    for (int k = 0; k < keys_; ++k)
        for (int c = 0; c < classes_; ++c)
            for (int a = 0; a < 12; ++a) {
                // In key 2, class 1 with root 1 is absolute state 13 and relative state 12 + 11 =
                // 23. Adding 12 keeps the left side of % from going negative.
                const int rel = 12 * c + (a - k + 12) % 12;
                toRelative_[static_cast<std::size_t>(k * states_ + 12 * c + a)] = rel;
                toAbsolute_[static_cast<std::size_t>(k * states_ + rel)] = 12 * c + a;
            }
    bass_.setBeatPositions(kPositions);
}

void FixedLagHmm::processBeat(const float* f, int count) {
    const int s = states_, l = lag_;
    if (l < 2 || count < 26) return;
    const auto rowSize = static_cast<std::size_t>(s);
    // 1. emissions of the new beat
    std::copy(emissions_.begin() + static_cast<std::ptrdiff_t>(rowSize), emissions_.end(), emissions_.begin());
    double* newest = emissions_.data() + static_cast<std::size_t>(l - 1) * rowSize;
    std::vector<double>& g = workVector();
    if (g.empty()) g.resize(static_cast<std::size_t>(count));
    // At or below 0.2 every emission of the beat is 0.0, so transitions alone move the paths.
    const bool heard = f[25] > 0.2f;
    for (int r = 0; r < 12; ++r) {
        for (int i = 0; i < 12; ++i) {
            // Brings root r to index 0: with r = 7, f[7] goes to g[0] and f[0] to g[5].
            g[static_cast<std::size_t>((i - r + 12) % 12)] = f[i];
            g[static_cast<std::size_t>(12 + (i - r + 12) % 12)] = f[12 + i];
        }
        g[24] = f[24];
        g[25] = f[25];
        for (int c = 0; c < classes_; ++c) {
            const auto& density = densities_[static_cast<std::size_t>(c)];
            newest[12 * c + r] = heard && density ? density->logLikelihood(g.data()) : 0.0;
        }
    }
    // 2.-3. one step of every hypothesis
    const std::size_t window = static_cast<std::size_t>(l) * rowSize;
    for (int h = 0; h < hypotheses_; ++h) {
        double* d = delta_.data() + static_cast<std::size_t>(h) * window;
        int* b = back_.data() + static_cast<std::size_t>(h) * window;
        std::copy(d + rowSize, d + window, d);
        std::copy(b + rowSize, b + window, b);
    }
    for (int p = 0; p < kPositions; ++p)
        for (int m = 0; m < kModes; ++m)
            for (int k = 0; k < keys_; ++k) {
                const int h = p + kPositions * (m + kModes * k);
                double* d = delta_.data() + static_cast<std::size_t>(h) * window;
                int* b = back_.data() + static_cast<std::size_t>(h) * window;
                const double* previous = d + static_cast<std::size_t>(l - 2) * rowSize;
                double* current = d + static_cast<std::size_t>(l - 1) * rowSize;
                int* pointers = b + static_cast<std::size_t>(l - 1) * rowSize;
                // Selects the transition table for the newest row: with l = 8, p = 1 and beats_ =
                // 2 it is 10 % 4 = 2.
                const int q = (p + beats_ + l - 1) % kPositions;
                const int* rel = toRelative_.data() + static_cast<std::size_t>(k * s);
                const int* abs = toAbsolute_.data() + static_cast<std::size_t>(k * s);
                for (int dest = 0; dest < s; ++dest) {
                    const Incoming& in = list(m, q, rel[dest]);
                    // A state with no way in points at itself, which keeps the trace index in
                    // range.
                    if (in.empty()) {
                        current[dest] = kNoScore;
                        pointers[dest] = dest;
                        continue;
                    }
                    double best = kNoScore;
                    int source = dest;
                    for (const auto& [from, logp] : in) {
                        const int a = abs[from];
                        const double candidate = logp + previous[a];
                        // Adding a log probability of ordinary size to kNoScore rounds back to
                        // kNoScore, so a dead source does not pass this test.
                        if (candidate > best) {
                            best = candidate;
                            source = a;
                        }
                    }
                    current[dest] = best + newest[dest];
                    pointers[dest] = source;
                }
            }
    // 4. the best hypothesis (the last of equals)
    double bestValue = kNoScore;
    int bestHypothesis = 0, bestState = 0;
    for (int p = 0; p < kPositions; ++p)
        for (int m = 0; m < kModes; ++m)
            for (int k = 0; k < keys_; ++k) {
                const int h = p + kPositions * (m + kModes * k);
                const double* current = delta_.data() + static_cast<std::size_t>(h) * window +
                                        static_cast<std::size_t>(l - 1) * rowSize;
                int top = 0;
                for (int i = 1; i < s; ++i)
                    if (current[i] > current[top]) top = i;
                // Lets equals replace, so a tie goes to the higher position, then mode, then key;
                // within one hypothesis the lowest state wins.
                if (!(current[top] < bestValue)) {
                    bestValue = current[top];
                    bestHypothesis = h;
                    bestState = top;
                    bestPosition_ = p;
                    bestMode_ = m;
                    bestKey_ = k;
                }
            }
    // 5. trace back to the beat L - 1 beats ago
    const int* b = back_.data() + static_cast<std::size_t>(bestHypothesis) * window;
    int state = bestState;
    // Each pointer names the state one row earlier, so the walk ends at row 0. With l = 8 the
    // first six beats still meet a zeroed row 1 and decide class 0, root 0.
    for (int row = l - 1; row >= 1; --row) state = b[static_cast<std::size_t>(row) * rowSize + static_cast<std::size_t>(state)];
    decidedClass_ = state / 12;
    decidedRoot_ = state % 12;
    // 6. normalise
    for (int h = 0; h < hypotheses_; ++h) {
        // The same amount comes off every hypothesis, so their ranking holds while the best
        // returns to 0 and scores do not drift over a long stream. The next step reads no older
        // row, so those stay as they are.
        double* current = delta_.data() + static_cast<std::size_t>(h) * window + static_cast<std::size_t>(l - 1) * rowSize;
        for (int i = 0; i < s; ++i) current[i] -= bestValue;
    }
    // 7.-8.
    bass_.addBeat(f, count, (bestPosition_ + beats_) % kPositions);
    // Advances last: the bass tracker gets the phase of the old count, while getDecision uses the
    // new one.
    ++beats_;
}

double FixedLagHmm::getDecision(int* root, int* chordClass, int* position, int* mode, int* key) const {
    *root = decidedRoot_;
    *chordClass = decidedClass_;
    *position = (bestPosition_ + beats_) % kPositions;
    *mode = bestMode_;
    *key = bestKey_;
    return 1.0;
}

int FixedLagHmm::currentBass(int* bass) const {
    *bass = bass_.currentBass();
    return 0;
}

std::shared_ptr<HarvaHmm> createOnlineModel(const std::string& directory, int lag, int* status) {
    auto model = std::make_shared<HarvaHmm>(true);
    int featureType = 0;
    *status = model->init(&featureType, directory, "Mixture", &FixedLagHmm::create, &lag);
    if (*status != 0) return model;
    // prepare() needs the transitions in place, so it waits for a successful init. The cast holds
    // because create makes a FixedLagHmm.
    std::static_pointer_cast<FixedLagHmm>(model->decoder())->prepare();
    return model;
}

}  // namespace harva
