// Frame feature extractors of the beat-slice feature generator: a sliding
// frame of fixed length that advances by one hop per pushed block. The
// semitone extractor computes a semitone spectrum every `period` pushes into
// the generator's list; the beat extractor hands each frame to the beat
// detector.
//
// Threads: the analysis thread of the engine only.
#pragma once

#include "analysis/beat/CBeatDetect.h"
#include "analysis/spectrum/CHpcp.h"

#include <boost/shared_array.hpp>
#include <boost/shared_ptr.hpp>

#include <vector>

namespace harva {

using SpectrumList = std::vector<std::vector<double>>;

class FrameFeatureExtractor {
public:
    // std::invalid_argument unless 0 < hop <= frame length.
    FrameFeatureExtractor(int hop, int frameLength);
    // Shifts the frame by one hop and appends the block's first `hop` samples
    // (zero-filled when the block is shorter).
    virtual void push(const float* samples, int count);
    virtual ~FrameFeatureExtractor() = default;
    virtual void reset() {}

    const float* frame() const { return frame_.get() + start_; }
    int frameLength() const { return frameLength_; }

protected:
    int hop_;
    int frameLength_;
    int capacity_ = 0;
    int start_ = 0;  // where the current frame begins in the buffer
    boost::shared_array<float> frame_;
};

class SemitoneFrameFeatureExtractor : public FrameFeatureExtractor {
public:
    SemitoneFrameFeatureExtractor(int hop, int frameLength, int period, boost::shared_ptr<Hpcp::CHpcp> profile,
                                  SpectrumList* output);
    void push(const float* samples, int count) override;
    // Empties the output list and restarts the warm-up count; the frame keeps its samples.
    void reset() override;

private:
    int warmUp() const;

    int period_;
    int counter_;
    boost::shared_ptr<Hpcp::CHpcp> profile_;
    std::vector<double> semitones_;
    SpectrumList* output_;
};

class BeatFrameFeatureExtractor : public FrameFeatureExtractor {
public:
    BeatFrameFeatureExtractor(int hop, int frameLength, boost::shared_ptr<Bexto::CBeatDetect> detector);
    void push(const float* samples, int count) override;
    void reset() override;

private:
    boost::shared_ptr<Bexto::CBeatDetect> detector_;
};

}  // namespace harva
