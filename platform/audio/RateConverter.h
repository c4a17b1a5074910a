// Converts the graph's 8.24 stereo at its rate into float stereo at a device's
// rate (libsamplerate). Whoever owns it builds it on the control thread; every
// buffer and the converter state exist from then on, so render() allocates,
// frees, locks and waits for nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioGraph.h"

struct SRC_STATE_tag;

namespace nw::platform::audio {

class RateConverter {
public:
    // Fills `frames` frames (at most the cycle given at construction) of the
    // source at its own rate.
    using Pull = void (*)(void* context, std::uint32_t frames, Sample824* left, Sample824* right);

    // `sourceCycle`: the frames asked of `pull` at a time; `maxOutputFrames`:
    // the most render() is asked for at once.
    RateConverter(double sourceRate, double targetRate, std::uint32_t sourceCycle, std::uint32_t maxOutputFrames,
                  Pull pull, void* context);
    ~RateConverter();
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    // False when libsamplerate refused the conversion.
    bool isValid() const { return state_ != nullptr; }
    double ratio() const { return ratio_; }

    // Render thread: `frames` frames at the target rate into two float
    // buffers (full scale 1.0); frames beyond maxOutputFrames stay silent.
    void render(float* left, float* right, std::uint32_t frames);

    // Frames pulled from the source so far.
    std::uint64_t sourceFramesPulled() const { return pulled_; }

private:
    SRC_STATE_tag* state_ = nullptr;
    double ratio_;
    std::uint32_t cycle_, maxOut_;
    Pull pull_;
    void* context_;
    std::vector<Sample824> pullL_, pullR_;
    std::vector<float> input_;   // interleaved, cycle_ frames
    std::vector<float> output_;  // interleaved, maxOut_ frames
    std::uint32_t inputFrames_ = 0, inputUsed_ = 0;
    std::uint64_t pulled_ = 0;
};

}  // namespace nw::platform::audio
