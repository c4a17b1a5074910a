// The offline engine: hands samples to the beat-slice feature generator and,
// at the end of a segment, decodes one feature per analysis beat with the
// whole-sequence decoder for each beat-grouping hypothesis the tempo type
// allows, keeps the best per-beat score, tracks the bass and reports the
// segment. cutSegment reports and starts a new segment whose bar grid and
// numbering go on.
//
// Threads: the thread that feeds it; callbacks run on it. Errors of the
// components (standard exceptions, std::bad_alloc) propagate to the caller,
// which is inside the analysis engine.
#pragma once

#include "analysis/Harva.h"
#include "analysis/engine/ChordReporter.h"
#include "analysis/model/HarvaHmm.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace harva {

class BeatSliceFeatureGenerator;
class OfflineHmm;

// Which hypotheses a segment end decodes, and the chosen index. `decode`
// (h, period) returns the per-beat score of hypothesis h.
int chooseHypothesis(int tempoType, int forcedHypothesis, const std::function<double(int, int)>& decode);
// The analysis-beat period of a tempo type: 1, 2 or 4.
int periodOfTempoType(int tempoType);

class HarvaOffline : public IHarva {
public:
    static constexpr int kFrameLength = 16384;

    HarvaOffline();
    ~HarvaOffline() override;

    int init(int lag, const std::string& modelDirectory, int hop) override;
    int setTempoType(int tempoType, int forcedHypothesis) override;
    // 5 before a successful init.
    int endOfData() override;
    int addData(const float* samples, int count) override;
    void cutSegment();

    int samplesPushed() const { return samplesPushed_; }
    int chosenHypothesis() const { return chosenHypothesis_; }

    // The reporting stage on already decoded beats.
    void reportDecodedBeats(const std::vector<DecodedBeat>& beats, int segmentStart);

private:
    double decodeHypothesis(int h, int period);
    ReportSinks sinks() const;

    bool ready_ = false;
    int samplesPushed_ = 0;
    int tempoType_ = 0;
    int forcedHypothesis_ = -1;
    int featureType_ = 4;
    int hop_ = 0;
    int segmentStart_ = 0;
    int segmentBeats_ = 0;
    int chosenHypothesis_ = 0;
    std::array<double, 4> scores_{};
    std::array<std::vector<DecodedBeat>, 4> beats_;
    std::array<std::array<int, 3>, 4> settings_{};
    std::array<int, 3> chosenSetting_{};
    std::vector<std::vector<double>> observations_;
    std::shared_ptr<BeatSliceFeatureGenerator> generator_;
    std::shared_ptr<HarvaHmm> model_;
    ChordReporter reporter_;
};

}  // namespace harva
