// Semitone power spectrum of one frame: a Hann-windowed FFT of every fourth
// sample, log-scaled, oversampled by Catmull-Rom interpolation, freed of its
// local background and reduced to one peak value per semitone (up to 2640 Hz).
//
// Threads: the analysis thread of its engine only. Setters rebuild the
// transform and tables; `process` allocates nothing.
#pragma once

#include "analysis/spectrum/CFft.h"

#include <memory>
#include <vector>

namespace Hpcp {

class CHpcp;

struct ProfileParameters {
    int binsPerOctave = 12;
    int octaves = 6;
    float samplingRate = 44100.0f;
    int lowestNote = 24;
    int frameSize = 0;
    int oversamplingRatio = 1;
    float referenceFrequency = 440.0f;
};

class ISemitonePower {
public:
    virtual ~ISemitonePower() = default;
    virtual void process(const float* signal, int length) = 0;
    // The default sets only the note range.
    virtual void setParameters(const ProfileParameters& parameters);
    virtual void setNoteRange(int lowest, int highest) = 0;
};

class ISpectralMethod {
public:
    virtual ~ISpectralMethod() = default;
    virtual void processSpectrum(const float* magnitudes) = 0;
};

class FFTSemitone : public ISemitonePower, public ISpectralMethod {
public:
    explicit FFTSemitone(CHpcp* owner);
    ~FFTSemitone() override;

    void process(const float* signal, int length) override;
    void setParameters(const ProfileParameters& parameters) override;
    void processSpectrum(const float* magnitudes) override;

    // Each throws std::invalid_argument and leaves the object unchanged when refused.
    void setNoteRange(int lowest, int highest) override;
    void setSampleRate(float rate);                 // 0 .. 192000 Hz
    void setFrameSize(int frameSize);               // 1 .. 65535 samples
    void setOversampleRatio(int ratio);             // 1 .. 64

    int count() const { return count_; }
    const float* power() const { return power_.data(); }
    const std::vector<int>& binMap() const { return binMap_; }
    const std::vector<float>& centreFrequencies() const { return centres_; }

private:
    void rebuild();

    int lowest_ = 0;
    int highest_ = 0;
    int count_ = 0;
    std::vector<float> power_;
    std::unique_ptr<CFft> transform_;
    int ratio_ = 1;       // R
    int frameSize_ = 0;   // L
    float quarterRate_ = 0.0f;  // F = sampling rate / 4
    float halfSemitone_ = 1.0293022f;
    float reference_ = 440.0f;
    std::vector<float> centres_;
    std::vector<int> binMap_;
    // The positions whose semitone a peak may land on: [searchBegin_, searchEnd_).
    int searchBegin_ = 0;
    int searchEnd_ = 0;
    std::vector<float> logSpectrum_;
    std::vector<float> oversampled_;
    std::vector<float> background_;
    std::vector<float> padded_;  // the background's input with 32 zeros either side
    std::vector<unsigned char> peakMask_;  // 1 where a position is a local peak
    std::vector<float> kernel_;
    std::vector<float> magnitudes_;
    std::vector<float> t1_, t2_, t3_;  // interpolation positions k / R and their powers
    bool subtractBackground_ = true;
    CHpcp* owner_;
};

}  // namespace Hpcp
