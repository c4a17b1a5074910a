// The whole-sequence decoder: collects one feature vector per beat and finds
// the best path of chord states (class * 12 + root) for every allowed mode,
// starting beat position and key by one Viterbi pass each, keeping the
// setting whose path scores highest (the earliest on ties).
//
// Threads: the analysis thread of its engine. Allocation failure throws
// std::bad_alloc, which stays inside the engine.
#pragma once

#include "analysis/model/IHarvaHmm.h"

#include <memory>
#include <utility>
#include <vector>

namespace harva {

class OfflineHmm : public IHarvaHmm {
public:
    static constexpr int kPositions = 4;
    static constexpr int kModes = 2;
    static constexpr int kKeys = 12;

    explicit OfflineHmm(int classCount);

    int setEmission(int chordClass, std::shared_ptr<JointHpcpPowPdf> density) override;
    // A chord that stays has its probability scaled by the position's
    // self-transition factor (1, 1000, 10, 1000) before the log is taken.
    int addTransition(int mode, int position, int from, int to, double probability) override;
    int reset() override;

    void setConstraints(int mode, int position, int key);
    void addObservation(const std::vector<double>& feature);
    int observationCount() const { return static_cast<int>(observations_.size()); }

    // The best score; fills path() and the decoded setting.
    double decode();
    const std::vector<int>& path() const { return path_; }
    void getDecodedSetting(int* mode, int* position, int* key) const;

    // The incoming list of an in-block destination, in insertion order.
    const std::vector<std::pair<int, double>>& incoming(int mode, int position, int to) const;

    // The factory the model calls (no factory data).
    static std::shared_ptr<IHarvaHmm> create(int classCount, void* data);

private:
    using Incoming = std::vector<std::pair<int, double>>;
    Incoming& list(int mode, int position, int to);
    double viterbi(int mode, int start, int key, const std::vector<double>& emissions, std::vector<int>& path,
                   std::vector<unsigned char>& back) const;
    void flatten();

    // The incoming lists of one mode and position laid end to end, by
    // destination: entries first[to] .. first[to + 1] - 1.
    struct Flat {
        std::vector<int> first;
        std::vector<int> from;
        std::vector<double> logp;
        // When every list runs by strictly rising source, the same table as
        // rows of `stride` log probabilities per source, one a destination
        // (-inf where there is no transition), so that the best sources of
        // many destinations are found lanes at a time.
        std::vector<double> dense;
    };
    int stride_ = 0;  // states rounded up to whole lanes

    int classes_;
    int states_;
    std::vector<std::shared_ptr<JointHpcpPowPdf>> densities_;
    std::vector<std::vector<double>> observations_;
    std::vector<Incoming> transitions_;  // [(mode * B + position) * S + to]
    std::vector<Flat> flat_;             // [mode * B + position], rebuilt by decode after a change
    bool flatStale_ = true;
    int modeConstraint_ = -1;
    int positionConstraint_ = -1;
    int keyConstraint_ = -1;
    int bestMode_ = 0;
    int bestPosition_ = 0;
    int bestKey_ = 0;
    std::vector<int> path_;
};

}  // namespace harva
