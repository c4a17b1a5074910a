/*
 * Decodes a whole beat sequence by trying each allowed mode, start position and key on one shared
 * emission table. addTransition fills the incoming lists, which decode() flattens when they have
 * changed, before any viterbi() call reads them. viterbi() scores by key-relative state, so one
 * table serves all keys, and hands back a path in absolute states. decode() keeps the best path
 * and packs the winning setting into its entries. Set up the model, constraints and observations
 * first; path() and the decoded setting change only when decode() runs.
 */
#include "analysis/decode/OfflineHmm.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace harva {

namespace {

constexpr double kSelfFactor[OfflineHmm::kPositions] = {1.0, 1000.0, 10.0, 1000.0};
// Must lie below kFloor: a source held at the floor can then still win a destination, while a
// missing transition at -inf cannot.
constexpr double kNoScore = -1e60;
constexpr double kFloor = -1e30;
// The vector initialisers below spell out four lanes and must grow with this. Lanes left out would
// start at 0, and negative scores would never beat that.
constexpr int kLanes = 4;

// For the V * kLanes destinations from d on, the first source of the largest
// table[i * stride + d] + previous[i] over sources i < count, and that score;
// kNoScore and -1 when none beats it. Sources are taken in rising order and
// only a larger sum replaces the best, so the answer is the plain loop's.
// The bests and sources stay in registers.
template <int V>
__attribute__((always_inline)) inline void bestSourcesFrom(int d, const double* table, const double* previous,
                                                           int count, int stride, double* best, int* source) {
    typedef double Lanes __attribute__((vector_size(8 * kLanes)));
    typedef long long Indexes __attribute__((vector_size(8 * kLanes)));
    Lanes top[V];
    Indexes arg[V];
    for (int v = 0; v < V; ++v) {
        top[v] = Lanes{kNoScore, kNoScore, kNoScore, kNoScore};
        arg[v] = Indexes{-1, -1, -1, -1};
    }
    // Counts sources in 64-bit lanes, the width of the comparison masks that select between them.
    Indexes at = {0, 0, 0, 0};
    const Indexes one = {1, 1, 1, 1};
    // The table has one row per source and one column per destination, so stepping by stride moves
    // to the next source for the same destinations.
    const double* row = table + d;
    for (int i = 0; i < count; ++i, row += stride) {
        const double p = previous[i];
        for (int v = 0; v < V; ++v) {
            Lanes l;
            // Rows need not start on a 32-byte boundary; memcpy loads them without assuming that
            // alignment.
            std::memcpy(&l, row + v * kLanes, sizeof l);
            const Lanes candidate = l + p;
            // Gives a mask per lane, so each destination chooses on its own. Being strict, it
            // keeps source 0 when sources 0 and 1 both reach -4.
            const Indexes better = candidate > top[v];
            top[v] = better ? candidate : top[v];
            arg[v] = better ? at : arg[v];
        }
        at += one;
    }
    for (int v = 0; v < V; ++v)
        for (int lane = 0; lane < kLanes; ++lane) {
            best[d + v * kLanes + lane] = top[v][lane];
            source[d + v * kLanes + lane] = static_cast<int>(arg[v][lane]);
        }
}

// The same for every destination d < stride (a multiple of kLanes), sixteen
// at a time.
__attribute__((target_clones("avx2", "default")))
void bestSources(const double* table, const double* previous, int count, int stride, double* best, int* source) {
    // With 60 states, three groups cover 48 destinations and three single passes the other 12. The
    // helper is forced inline so that its body is compiled for the target of each clone.
    constexpr int kGroup = 4;
    int d = 0;
    for (; d + kGroup * kLanes <= stride; d += kGroup * kLanes)
        bestSourcesFrom<kGroup>(d, table, previous, count, stride, best, source);
    for (; d < stride; d += kLanes) bestSourcesFrom<1>(d, table, previous, count, stride, best, source);
}

}  // namespace

OfflineHmm::OfflineHmm(int classCount)
    : classes_(classCount),
      states_(12 * classCount),
      densities_(static_cast<std::size_t>(classCount)),
      transitions_(static_cast<std::size_t>(kModes * kPositions * 12 * classCount)) {}

std::shared_ptr<IHarvaHmm> OfflineHmm::create(int classCount, void*) {
    return std::make_shared<OfflineHmm>(classCount);
}

// A null density is accepted and makes decode() score the class 0.0. Flattened tables hold
// transitions only, so they stay valid here.
int OfflineHmm::setEmission(int chordClass, std::shared_ptr<JointHpcpPowPdf> density) {
    if (chordClass < 0 || chordClass >= classes_) return -1;
    densities_[static_cast<std::size_t>(chordClass)] = std::move(density);
    return 0;
}

// The index is not checked. With 60 states, mode 1, position 2 and destination 5 give (4 + 2) * 60
// + 5 = 365.
OfflineHmm::Incoming& OfflineHmm::list(int mode, int position, int to) {
    return transitions_[static_cast<std::size_t>((mode * kPositions + position) * states_ + to)];
}

const std::vector<std::pair<int, double>>& OfflineHmm::incoming(int mode, int position, int to) const {
    return transitions_[static_cast<std::size_t>((mode * kPositions + position) * states_ + to)];
}

int OfflineHmm::addTransition(int mode, int position, int from, int to, double probability) {
    if (!(probability > 0.0)) return -1;
    if (mode < 0 || mode >= kModes || position < 0 || from < 0 || from >= states_ || to < 0 || to >= states_)
        return -1;
    const int p = position % kPositions;
    // The product is not capped at 1: 0.5 at position 1 becomes 500, whose log is about 6.2, so
    // path scores can rise above 0.
    if (from == to) probability *= kSelfFactor[p];
    list(mode, p, to).emplace_back(from, std::log(probability));
    flatStale_ = true;
    return 0;
}

// Rebuilds all tables from the incoming lists, keeping insertion order, and adds the dense form
// where it gives the same answers as the lists.
void OfflineHmm::flatten() {
    flat_.assign(static_cast<std::size_t>(kModes * kPositions), Flat{});
    for (int m = 0; m < kModes; ++m)
        for (int p = 0; p < kPositions; ++p) {
            Flat& f = flat_[static_cast<std::size_t>(m * kPositions + p)];
            f.first.reserve(static_cast<std::size_t>(states_) + 1);
            for (int to = 0; to < states_; ++to) {
                f.first.push_back(static_cast<int>(f.from.size()));
                for (const auto& [from, logp] : incoming(m, p, to)) {
                    f.from.push_back(from);
                    f.logp.push_back(logp);
                }
            }
            // A closing entry, so that first[to + 1] also exists for the last destination.
            f.first.push_back(static_cast<int>(f.from.size()));
        }
    // 12 states a class is already a multiple of 4, so nothing is added at this lane count; with 8
    // lanes, 60 would become 64.
    stride_ = (states_ + kLanes - 1) / kLanes * kLanes;
    for (Flat& f : flat_) {
        // The dense scan takes sources in rising order and has one cell per pair. A list out of
        // order could settle ties differently, and a duplicate source would overwrite its earlier
        // entry, so either one leaves dense empty and viterbi() walks the lists.
        bool rising = true;
        for (int to = 0; to < states_ && rising; ++to)
            for (int i = f.first[static_cast<std::size_t>(to)] + 1; i < f.first[static_cast<std::size_t>(to) + 1]; ++i)
                if (f.from[static_cast<std::size_t>(i)] <= f.from[static_cast<std::size_t>(i) - 1]) rising = false;
        if (!rising) continue;
        f.dense.assign(static_cast<std::size_t>(states_) * static_cast<std::size_t>(stride_),
                       -std::numeric_limits<double>::infinity());
        for (int to = 0; to < states_; ++to)
            for (int i = f.first[static_cast<std::size_t>(to)]; i < f.first[static_cast<std::size_t>(to) + 1]; ++i)
                f.dense[static_cast<std::size_t>(f.from[static_cast<std::size_t>(i)]) * static_cast<std::size_t>(stride_) +
                        static_cast<std::size_t>(to)] = f.logp[static_cast<std::size_t>(i)];
    }
    flatStale_ = false;
}

// Drops the observations only; transitions, densities, constraints and the last result stay.
int OfflineHmm::reset() {
    observations_.clear();
    return 0;
}

// -1 leaves a setting open. Other values are used as table indexes unchecked, so they must be in
// range.
void OfflineHmm::setConstraints(int mode, int position, int key) {
    modeConstraint_ = mode;
    positionConstraint_ = position;
    keyConstraint_ = key;
}

// The feature needs at least 24 values, which decode() reads unchecked; values 24 and 25 may be
// absent and then count as 0.
void OfflineHmm::addObservation(const std::vector<double>& feature) { observations_.push_back(feature); }

void OfflineHmm::getDecodedSetting(int* mode, int* position, int* key) const {
    *mode = bestMode_;
    *position = bestPosition_;
    *key = bestKey_;
}

// Scores one setting and fills path with absolute states. back is scratch space of steps * states_
// bytes, owned by the caller and reused between settings. flat_ must be current. No observations
// give an empty path and 0.0.
double OfflineHmm::viterbi(int mode, int start, int key, const std::vector<double>& emissions,
                           std::vector<int>& path, std::vector<unsigned char>& back) const {
    const int steps = observationCount();
    path.assign(static_cast<std::size_t>(steps), 0);
    if (steps == 0) return 0.0;
    const int s = states_;
    // Relative (key-rotated) in-block state of an absolute one and back.
    std::vector<int> toRelative(static_cast<std::size_t>(s)), toAbsolute(static_cast<std::size_t>(s));
    for (int c = 0; c < classes_; ++c)
        for (int a = 0; a < 12; ++a) {
            const int rel = 12 * c + (a - key + 12) % 12;
            toRelative[static_cast<std::size_t>(12 * c + a)] = rel;
            toAbsolute[static_cast<std::size_t>(rel)] = 12 * c + a;
        }
    // Scores are kept by relative state, so the key-free tables index them
    // directly; emissions and back pointers stay absolute.
    // Padded to whole lanes; the padding meets -inf transitions only.
    std::vector<double> previous(static_cast<std::size_t>(stride_), 0.0), current(static_cast<std::size_t>(stride_), 0.0);
    std::vector<double> bests(static_cast<std::size_t>(stride_));
    std::vector<int> sources(static_cast<std::size_t>(stride_));
    for (int rel = 0; rel < s; ++rel)
        previous[static_cast<std::size_t>(rel)] = emissions[static_cast<std::size_t>(toAbsolute[static_cast<std::size_t>(rel)])];
    for (int t = 1; t < steps; ++t) {
        // start is the position of the step into beat 1, not of beat 0: with start = 2, beats 1, 2
        // and 3 use tables 2, 3 and 0.
        const int p = (start + t - 1) % kPositions;
        const Flat& table = flat_[static_cast<std::size_t>(mode * kPositions + p)];
        const int* first = table.first.data();
        const int* from = table.from.data();
        const double* logp = table.logp.data();
        const double* prev = previous.data();
        const double* e = emissions.data() + static_cast<std::size_t>(t) * static_cast<std::size_t>(s);
        unsigned char* b = back.data() + static_cast<std::size_t>(t) * static_cast<std::size_t>(s);
        const bool dense = !table.dense.empty();
        if (dense) bestSources(table.dense.data(), prev, s, stride_, bests.data(), sources.data());
        for (int rel = 0; rel < s; ++rel) {
            const int dest = toAbsolute[static_cast<std::size_t>(rel)];
            double best = kNoScore;
            int source = -1;
            if (dense) {
                best = bests[static_cast<std::size_t>(rel)];
                source = sources[static_cast<std::size_t>(rel)];
            } else {
                for (int i = first[rel], end = first[rel + 1]; i < end; ++i) {
                    const double candidate = logp[i] + prev[from[i]];
                    if (candidate > best) {
                        best = candidate;
                        source = from[i];
                    }
                }
            }
            // Back pointers are single bytes, so absolute states must stay below 256, which allows
            // up to 21 classes. With no source, 0 keeps the trace in range.
            b[dest] = static_cast<unsigned char>(source < 0 ? 0 : toAbsolute[static_cast<std::size_t>(source)]);
            double score = best + e[dest];
            // Written as a negated test so that NaN also lands on the floor.
            if (!(score > kFloor)) score = kFloor;
            current[static_cast<std::size_t>(rel)] = score;
        }
        previous.swap(current);
    }
    // The first best in absolute order, as ties are settled.
    int last = 0;
    // Scanning relative states would make ties depend on the key: in key 2, absolute 1 is relative
    // 11 and absolute 2 is relative 0, so a tie between them would go to 2 instead of 1.
    auto at = [&](int abs) { return previous[static_cast<std::size_t>(toRelative[static_cast<std::size_t>(abs)])]; };
    for (int i = 1; i < s; ++i)
        if (at(i) > at(last)) last = i;
    const double score = at(last);
    path[static_cast<std::size_t>(steps - 1)] = last;
    for (int t = steps - 1; t >= 1; --t)
        path[static_cast<std::size_t>(t - 1)] =
            back[static_cast<std::size_t>(t) * static_cast<std::size_t>(s) + static_cast<std::size_t>(path[static_cast<std::size_t>(t)])];
    return score;
}

double OfflineHmm::decode() {
    if (flatStale_) flatten();
    const int steps = observationCount();
    const int s = states_;
    // Emissions by absolute in-block state: rotation r tests root r.
    std::vector<double> emissions(static_cast<std::size_t>(steps) * static_cast<std::size_t>(s));
    std::vector<double> rotated(26);
    for (int t = 0; t < steps; ++t) {
        const std::vector<double>& f = observations_[static_cast<std::size_t>(t)];
        for (int r = 0; r < 12; ++r) {
            for (int k = 0; k < 12; ++k) {
                // Brings root r to index 0 in both halves: with r = 7, rotated[0] is f[7] and
                // rotated[5] is f[0].
                rotated[static_cast<std::size_t>(k)] = f[static_cast<std::size_t>((k + r) % 12)];
                rotated[static_cast<std::size_t>(12 + k)] = f[static_cast<std::size_t>(12 + (k + r) % 12)];
            }
            rotated[24] = f.size() > 24 ? f[24] : 0.0;
            rotated[25] = f.size() > 25 ? f[25] : 0.0;
            for (int c = 0; c < classes_; ++c) {
                const auto& density = densities_[static_cast<std::size_t>(c)];
                emissions[static_cast<std::size_t>(t) * static_cast<std::size_t>(s) + static_cast<std::size_t>(12 * c + r)] =
                    density ? density->logLikelihood(rotated) : 0.0;
            }
        }
    }
    // An open setting spans its full range, a fixed one a single value; with all three open there
    // are 2 * 4 * 12 = 96 passes.
    auto range = [](int constraint, int count) {
        return constraint == -1 ? std::pair<int, int>{0, count} : std::pair<int, int>{constraint, constraint + 1};
    };
    const auto [m0, m1] = range(modeConstraint_, kModes);
    const auto [j0, j1] = range(positionConstraint_, kPositions);
    const auto [k0, k1] = range(keyConstraint_, kKeys);
    bestMode_ = modeConstraint_ == -1 ? 0 : modeConstraint_;
    bestPosition_ = positionConstraint_ == -1 ? 0 : positionConstraint_;
    bestKey_ = keyConstraint_ == -1 ? 0 : keyConstraint_;
    // Lies below kFloor, so with two or more beats the first setting tried is always taken; later
    // ones must be strictly better.
    double bestScore = -1e100;
    std::vector<int> bestPath(static_cast<std::size_t>(steps), 0), candidate;
    std::vector<unsigned char> back(static_cast<std::size_t>(steps) * static_cast<std::size_t>(s));
    for (int m = m0; m < m1; ++m)
        for (int j = j0; j < j1; ++j)
            for (int k = k0; k < k1; ++k) {
                const double score = viterbi(m, j, k, emissions, candidate, back);
                if (score > bestScore) {
                    bestScore = score;
                    bestMode_ = m;
                    bestPosition_ = j;
                    bestKey_ = k;
                    // The swap avoids a copy; the older path left in candidate is overwritten by
                    // the next viterbi() call.
                    bestPath.swap(candidate);
                }
            }
    path_.assign(static_cast<std::size_t>(steps), 0);
    for (int t = 0; t < steps; ++t) {
        // Beat 0 lies one position before the start position; adding kPositions - 1 steps back
        // without going negative.
        const int position = (bestPosition_ + t + kPositions - 1) % kPositions;
        // With 60 states, state 13, position 1, mode 1 and key 3 give 13 + 60 * (1 + 4 * 7) =
        // 1753. Remainder and quotient by 60 recover 13 and 29.
        path_[static_cast<std::size_t>(t)] =
            bestPath[static_cast<std::size_t>(t)] + s * (position + kPositions * (bestMode_ + 2 * bestKey_));
    }
    return steps == 0 ? 0.0 : bestScore;
}

}  // namespace harva
