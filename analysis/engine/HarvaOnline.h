// The online engine: follows the beat while the audio arrives, computes a
// pitch-class feature from the audio between analysis beats and lets the
// fixed-lag decoder settle chord, key and bar position lag - 1 beats later.
// Chords pass the triad/seventh hysteresis and a four-entry window that
// drops an entry flanked by neighbours sharing its root and bass; bar lines
// are reported as the decoder places them (the bridge votes on them).
// The clock reports beats and half beats; with the bridge's hypothesis -1
// the tempo type picks the analysis beats among them: the beats (0), every
// second beat (-1) or beats and half beats (1).
// Every operation answers 5 until init has succeeded.
//
// Threads: the thread that feeds it; callbacks run on it, from inside
// addData and endOfData.
#pragma once

#include "analysis/Harva.h"
#include "analysis/engine/BarlineProcessor.h"
#include "analysis/engine/BlockCutter.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Bexto {
class CBeatTrack;
}
namespace Hpcp {
class CHpcp;
}

namespace harva {

class HarvaHmm;

class HarvaOnline : public IHarva {
public:
    static constexpr int kBlock = 180;
    static constexpr int kTrackerFrame = 1024;  // the beat tracker's frame length
    static constexpr int kBufferLength = 70740;
    static constexpr int kMinimumBeatSamples = 7169;  // shorter spans reuse the previous feature
    static constexpr int kFrameSize = 8192;
    static constexpr int kFrameStep = 1024;
    static constexpr int kFeatureSize = 26;

    HarvaOnline();
    ~HarvaOnline() override;

    // 0, or the model's status (1 a model file failed, 4 too many classes,
    // 3 memory ran out); the hop is not used (blocks are 180 samples).
    int init(int lag, const std::string& modelDirectory, int hop) override;
    int setTempoType(int tempoType, int forcedHypothesis) override;
    // Reports the beats still held back by the lag, then done(0).
    int endOfData() override;
    int addData(const float* samples, int count) override;

    float bpmMin() const { return bpmMin_; }
    float bpmMax() const { return bpmMax_; }
    const Bexto::CBeatTrack& beatTracker() const { return *beatTracker_; }
    int trackedBeatCount() const { return trackedBeatCount_; }
    const std::vector<float>& feature() const { return feature_; }

private:
    void processBlock(const float* block);
    // The half-beat step of a tracked beat (true) or half beat (false).
    int halfBeatStep(bool onBeat);
    bool isAnalysisBeat(int step) const;
    void beatStep();
    void computeFeature(int n);
    void decodingStep();

    float bpmMin_ = 75.0f;
    float bpmMax_ = 190.0f;
    float sampleRate_ = 44100.0f;
    bool ready_ = false;
    InputFilter filter_;
    std::shared_ptr<Bexto::CBeatTrack> beatTracker_;
    std::shared_ptr<HarvaHmm> model_;
    std::shared_ptr<Hpcp::CHpcp> pitchProfile_;
    std::vector<float> beatBuffer_;
    int beatBufferFill_ = 0;
    std::vector<float> filtered_;
    std::int64_t samplePosition_ = 0;
    BlockCutter<kBlock> blocks_;
    std::vector<std::int64_t> beatHistory_;  // newest first
    std::vector<float> feature_;
    std::vector<float> combined_, scratch_;
    int tempoType_ = 0;
    int forcedHypothesis_ = 0;
    int trackedBeatCount_ = 0;  // beats and half beats the clock reported
    int beatsSeen_ = 0;         // of which beats
    int nextBeatIndex_ = 0;
    int barCounter_ = 0;
    int previousType_ = -1, previousRoot_ = -1, previousBass_ = -1, previousMode_ = -1, previousKey_ = -1;
    std::deque<t_chord> chordWindow_;
};

}  // namespace harva
