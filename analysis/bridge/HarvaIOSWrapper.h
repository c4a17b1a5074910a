// The one door to the analysis engine: sets up an engine for a 44100 Hz mono
// float stream (type 1 offline, 2 and above semi-offline), feeds it, relays
// its beats, bar lines and chords to four result closures, keeps the sample
// position of every beat, and computes the song's tempo when the engine is
// done. No exception leaves it: an engine error makes the call answer false
// and the analysis is dead (later addData/endOfData answer false and call no
// closure) until the next set-up.
//
// Threads: every operation and every closure call on the analysing thread;
// the closure properties alone may be set and read from any thread (under a
// lock; a closure is called from a copy).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace harva {
class IHarva;
struct BarlineProcessor;
}

class HarvaIOSWrapper {
public:
    using BarlineBlock = std::function<void(int beatIndex, int barNumber, double weight, HarvaIOSWrapper& bridge)>;
    using BeatBlock = std::function<void(int beatIndex, int tatumNumber, double weight, HarvaIOSWrapper& bridge)>;
    using ChordBlock = std::function<void(int beatIndex, int root, int type, int bass, int reserved, double weight,
                                          HarvaIOSWrapper& bridge)>;
    using FinishBlock = std::function<void(double tempo, int status, HarvaIOSWrapper& bridge)>;

    static constexpr int kSampleRate = 44100;
    static constexpr int kLag = 8;
    static constexpr int kHop = 180;

    HarvaIOSWrapper();
    ~HarvaIOSWrapper();
    HarvaIOSWrapper(const HarvaIOSWrapper&) = delete;
    HarvaIOSWrapper& operator=(const HarvaIOSWrapper&) = delete;

    bool setUpAnalysisWithSampleFreq(std::uint16_t rate, int analysisType, int tempoType, int beatOffset,
                                     std::uint16_t maximumAllowedMemory);
    // Non-finite samples are fed as 0. Asserts when there is no engine.
    bool addData(const float* data, unsigned size);
    bool endOfData();
    bool clearAnalysis();

    // Assert for an index past the table or negative.
    int sampleFromTatum(int n) const;
    double timeFromTatum(int n) const;
    int beatFromTatum(int n) const { return n; }
    double samplingFrequency() const { return samplingFrequency_; }
    const std::vector<int>& tatumArray() const { return tatumArray_; }

    // Seconds of a sample position, 0 where that is not positive.
    static double timeOfSample(int sample, double samplingFrequency);
    // Tempo in beats per minute of a tatum table at a sample rate.
    static double tempoOfTatums(const std::vector<int>& tatums, double samplingFrequency);

    BarlineBlock barlineUpdate() const;
    void setBarlineUpdate(BarlineBlock block);
    BeatBlock beatUpdate() const;
    void setBeatUpdate(BeatBlock block);
    ChordBlock chordUpdate() const;
    void setChordUpdate(ChordBlock block);
    FinishBlock didFinishAnalysis() const;
    void setDidFinishAnalysis(FinishBlock block);

private:
    friend struct BridgeRelays;

    std::unique_ptr<harva::IHarva> harvaObj_;
    std::unique_ptr<harva::BarlineProcessor> barlineProcessor_;  // with the online engine only
    bool failed_ = false;
    double samplingFrequency_ = 0.0;
    std::vector<int> tatumArray_;
    std::vector<float> cleaned_;
    mutable std::mutex blocksMutex_;
    BarlineBlock barlineUpdate_;
    BeatBlock beatUpdate_;
    ChordBlock chordUpdate_;
    FinishBlock didFinishAnalysis_;
};
