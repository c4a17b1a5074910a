/*
 * Resamples fixed-point stereo from a pull function into float stereo at another rate. render()
 * pulls a source cycle when its input is used up, interleaves it as libsamplerate expects,
 * converts until the request is met and splits the result into two channels. Unused input and the
 * filter state carry over between calls, so consecutive calls form one continuous stream.
 */
#include "platform/audio/RateConverter.h"

#include <samplerate.h>

#include <algorithm>
#include <cstring>

namespace nw::platform::audio {

// The ratio is output over input: 44100 to 48000 gives about 1.088. cycle_ and maxOut_ are at
// least 1 and are declared before the buffers sized from them.
RateConverter::RateConverter(double sourceRate, double targetRate, std::uint32_t sourceCycle,
                             std::uint32_t maxOutputFrames, Pull pull, void* context)
    : ratio_(targetRate / sourceRate),
      cycle_(std::max<std::uint32_t>(1, std::min(sourceCycle, kMaxCycleFrames))),
      maxOut_(std::max<std::uint32_t>(1, maxOutputFrames)),
      pull_(pull),
      context_(context),
      pullL_(cycle_),
      pullR_(cycle_),
      input_(2 * static_cast<std::size_t>(cycle_)),
      output_(2 * static_cast<std::size_t>(maxOut_)) {
    int error = 0;
    // state_ stays null here, so isValid() is false and render() gives silence without pulling.
    if (pull_ == nullptr || src_is_valid_ratio(ratio_) == 0) return;
    state_ = src_new(SRC_SINC_FASTEST, 2, &error);
}

RateConverter::~RateConverter() {
    if (state_ != nullptr) src_delete(state_);
}

void RateConverter::render(float* left, float* right, std::uint32_t frames) {
    const std::uint32_t n = std::min(frames, maxOut_);
    std::uint32_t made = 0;
    if (state_ != nullptr) {
        constexpr float kScale = 1.0f / static_cast<float>(kFullScale824);
        // A converter that makes no progress twice in a row has nothing more
        // to give this time; the rest stays silent rather than loop.
        int stalls = 0;
        while (made < n && stalls < 2) {
            // Pulling earlier would overwrite frames the converter has not taken yet.
            if (inputUsed_ == inputFrames_) {
                pull_(context_, cycle_, pullL_.data(), pullR_.data());
                for (std::uint32_t i = 0; i < cycle_; ++i) {
                    input_[2 * i] = static_cast<float>(pullL_[i]) * kScale;
                    input_[2 * i + 1] = static_cast<float>(pullR_[i]) * kScale;
                }
                pulled_ += cycle_;
                inputFrames_ = cycle_;
                inputUsed_ = 0;
            }
            SRC_DATA data{};
            data.data_in = input_.data() + 2 * static_cast<std::size_t>(inputUsed_);
            data.input_frames = static_cast<long>(inputFrames_ - inputUsed_);
            data.data_out = output_.data() + 2 * static_cast<std::size_t>(made);
            data.output_frames = static_cast<long>(n - made);
            data.src_ratio = ratio_;
            data.end_of_input = 0;
            // On an error the frames made so far are still delivered, and the rest is filled with
            // silence.
            if (src_process(state_, &data) != 0) break;
            inputUsed_ += static_cast<std::uint32_t>(data.input_frames_used);
            made += static_cast<std::uint32_t>(data.output_frames_gen);
            // Taking input without giving output counts as progress, since the filter may need
            // more input first.
            stalls = (data.input_frames_used == 0 && data.output_frames_gen == 0) ? stalls + 1 : 0;
        }
    }
    for (std::uint32_t i = 0; i < made; ++i) {
        left[i] = output_[2 * i];
        right[i] = output_[2 * i + 1];
    }
    // Filling up to frames rather than n also covers the part of a request above maxOut_.
    std::fill(left + made, left + frames, 0.0f);
    std::fill(right + made, right + frames, 0.0f);
}

}  // namespace nw::platform::audio
