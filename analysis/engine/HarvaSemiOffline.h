// The semi-offline engine: cuts the incoming samples into 180-sample blocks
// for one offline engine and, once the samples fed since the last cut pass a
// bound derived from a memory budget, makes it report what it has and start
// a new segment. Every operation answers 5 until init has succeeded.
//
// Threads: the thread that feeds it; callbacks run on it, from inside
// addData (segment cuts) and endOfData.
#pragma once

#include "analysis/Harva.h"
#include "analysis/engine/BlockCutter.h"

#include <array>
#include <cstdint>
#include <memory>

namespace harva {

class HarvaOffline;

class HarvaSemiOffline : public IHarva {
public:
    static constexpr int kBlock = 180;
    static constexpr int kDefaultBlockLimit = 22050;
    static constexpr int kMinimumBlockLimit = 3000;

    HarvaSemiOffline();
    ~HarvaSemiOffline() override;

    int init(int lag, const std::string& modelDirectory, int hop) override;
    int setTempoType(int tempoType, int forcedHypothesis) override;
    int endOfData() override;
    int addData(const float* samples, int count) override;

    // Segment bound in blocks: trunc((megabytes - 1.09) / 0.4923 * 1000),
    // at least 3000.
    int setMemoryLimit(int megabytes);
    int blockLimit() const { return blockLimit_; }
    int blockCount() const { return blockCount_; }

private:
    void feedBlock(const float* block);

    std::int64_t samplesSinceSegment_ = 0;
    int blockLimit_ = kDefaultBlockLimit;
    bool initialised_ = false;
    int blockCount_ = 0;
    BlockCutter<kBlock> blocks_;
    std::shared_ptr<HarvaOffline> offline_;
};

}  // namespace harva
