// The format converter: channel mapping, then libsamplerate's streaming
// conversion when the rates differ.
#include <samplerate.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/AudioFile.h"

namespace nw::platform::audio {

AudioFormatConverter::~AudioFormatConverter() {
    if (src_ != nullptr) src_delete(static_cast<SRC_STATE*>(src_));
}

AudioStatus AudioFormatConverter::make(const AudioStreamFormat& from, const AudioStreamFormat& to,
                                       std::uint32_t maxInputPackets, std::unique_ptr<AudioFormatConverter>& out) {
    out.reset();
    if (from.channelsPerFrame < 1 || to.channelsPerFrame < 1 || from.sampleRate < 1 || to.sampleRate < 1 ||
        maxInputPackets < 1)
        return kAudioStatusNoConverter;
    const double ratio = to.sampleRate / from.sampleRate;
    // libsamplerate accepts ratios from 1/256 to 256. The rates were checked above, so the
    // division has no zero divisor.
    if (!src_is_valid_ratio(ratio)) return kAudioStatusNoConverter;
    std::unique_ptr<AudioFormatConverter> c(new AudioFormatConverter);
    c->fromChannels_ = from.channelsPerFrame;
    c->toChannels_ = to.channelsPerFrame;
    c->maxInput_ = maxInputPackets;
    c->ratio_ = ratio;
    // Equal rates leave src_ null, and fill() takes that as the sign to copy instead of convert.
    if (from.sampleRate != to.sampleRate) {
        int error = 0;
        // Uses the target's channel count, because fill() maps the channels before it converts the
        // rate.
        c->src_ = src_new(SRC_SINC_MEDIUM_QUALITY, static_cast<int>(c->toChannels_), &error);
        if (c->src_ == nullptr) return kAudioStatusNoConverter;
    }
    c->mapped_.resize(static_cast<std::size_t>(maxInputPackets) * c->toChannels_);
    out = std::move(c);
    return kAudioStatusOK;
}

// Produces up to `ioPackets` frames, pulling input as needed. Fewer come back with an OK status
// only when the input has ended, and once drained_ is set further calls yield 0.
AudioStatus AudioFormatConverter::fill(const InputProc& input, float* out, std::uint32_t& ioPackets) {
    const std::uint32_t wanted = ioPackets;
    ioPackets = 0;
    std::uint32_t made = 0;
    const std::size_t to = toChannels_, from = fromChannels_;
    while (made < wanted && !drained_) {
        // Asks for input only when the last block is used up; leftovers wait in the members for
        // the next call. At equal rates, with a block of 1024 and 500 wanted, 524 frames remain.
        if (mappedUsed_ == mappedFrames_ && !inputEnded_) {
            // `n` goes in as the most the callback may supply and comes back as what it did. A
            // larger answer is refused because mapped_ holds only maxInput_ frames; 0 means the
            // end, and the callback is not asked again.
            std::uint32_t n = maxInput_;
            const float* data = nullptr;
            if (const AudioStatus s = input(n, data); s != kAudioStatusOK) return s;
            if (n > maxInput_) return kAudioStatusBadArgument;
            if (n == 0) inputEnded_ = true;
            for (std::size_t i = 0; i < n; ++i) {
                const float* in = data + i * from;
                float* o = mapped_.data() + i * to;
                // Mono is copied to every output channel, and a mix to mono is the average: 0.2
                // and 0.6 give 0.4. Otherwise channels keep their index, so 6 to 2 keeps the first
                // two and 2 to 4 leaves the last two silent.
                if (from == to) {
                    std::memcpy(o, in, to * sizeof(float));
                } else if (from == 1) {
                    std::fill(o, o + to, in[0]);
                } else if (to == 1) {
                    float sum = 0;
                    for (std::size_t c = 0; c < from; ++c) sum += in[c];
                    o[0] = sum / static_cast<float>(from);
                } else {
                    for (std::size_t c = 0; c < to; ++c) o[c] = c < from ? in[c] : 0.0f;
                }
            }
            mappedFrames_ = n;
            mappedUsed_ = 0;
        }
        if (src_ == nullptr) {
            const std::size_t n = std::min<std::size_t>(wanted - made, mappedFrames_ - mappedUsed_);
            std::memcpy(out + made * to, mapped_.data() + mappedUsed_ * to, n * to * sizeof(float));
            made += static_cast<std::uint32_t>(n);
            mappedUsed_ += n;
            if (inputEnded_ && mappedUsed_ == mappedFrames_) drained_ = true;
            continue;
        }
        SRC_DATA d{};
        d.data_in = mapped_.data() + mappedUsed_ * to;
        d.input_frames = static_cast<long>(mappedFrames_ - mappedUsed_);
        d.data_out = out + made * to;
        d.output_frames = static_cast<long>(wanted - made);
        d.src_ratio = ratio_;
        d.end_of_input = inputEnded_ ? 1 : 0;
        if (src_process(static_cast<SRC_STATE*>(src_), &d) != 0) return kAudioStatusNoConverter;
        // The converter may take only part of the block, so the rest is offered again on the next
        // pass.
        mappedUsed_ += static_cast<std::size_t>(d.input_frames_used);
        made += static_cast<std::uint32_t>(d.output_frames_gen);
        // The filter still holds frames after the last input, so the end of input alone is not
        // enough: it is drained only once a pass yields nothing.
        if (inputEnded_ && d.output_frames_gen == 0 && mappedUsed_ == mappedFrames_) drained_ = true;
    }
    ioPackets = made;
    return kAudioStatusOK;
}

}  // namespace nw::platform::audio
