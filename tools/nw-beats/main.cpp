// nw-beats IN: decodes an audio file (libsndfile), mixes it to mono,
// resamples it to 44100 Hz (libsamplerate), runs it through the offline beat
// detector set up as the analysis engine sets it up (frame 1024, hop 180,
// decimation 3, period halving, 100-200 bpm), one hop at a time, and prints
// the time of every tracked beat in seconds, one per line.
#include "analysis/beat/CBeatDetect.h"

#include <samplerate.h>
#include <sndfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <exception>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kHop = 180;
constexpr int kRate = 44100;

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: nw-beats IN\n"
                 "Prints the beat times (seconds, one per line) that the offline beat detector\n"
                 "finds in the audio file IN (any format libsndfile reads).\n");
}

int fail(const std::string& what, const std::string& reason) {
    std::fprintf(stderr, "nw-beats: %s: %s\n", what.c_str(), reason.c_str());
    return 1;
}

// Hands the detector whole hops of 180 samples; the last one is zero-padded.
class HopFeeder {
public:
    explicit HopFeeder(Bexto::CBeatDetect& detector) : detector_(detector) {}
    void add(const float* samples, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            hop_[filled_++] = samples[i];
            if (filled_ == kHop) {
                detector_.addData(hop_, kHop);
                filled_ = 0;
            }
        }
    }
    void finish() {
        if (filled_ == 0) return;
        std::fill(hop_ + filled_, hop_ + kHop, 0.0f);
        detector_.addData(hop_, kHop);
        filled_ = 0;
    }

private:
    Bexto::CBeatDetect& detector_;
    float hop_[kHop] = {};
    std::size_t filled_ = 0;
};

struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
struct ResamplerDeleter {
    void operator()(SRC_STATE* s) const { src_delete(s); }
};

// Streams the file through the detector: mixed to mono, resampled to 44100 Hz
// when it has another rate. False with the reason when the file cannot be
// read; detector errors are thrown.
bool detect(const std::string& path, Bexto::CBeatDetect& detector, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));
    if (!file) {
        reason = sf_strerror(nullptr);
        return false;
    }
    std::unique_ptr<SRC_STATE, ResamplerDeleter> resampler;
    const double ratio = static_cast<double>(kRate) / info.samplerate;
    if (info.samplerate != kRate) {
        int error = 0;
        resampler.reset(src_new(SRC_SINC_MEDIUM_QUALITY, 1, &error));
        if (!resampler) {
            reason = src_strerror(error);
            return false;
        }
    }
    constexpr sf_count_t kChunk = 4096;
    const int channels = info.channels;
    std::vector<float> interleaved(static_cast<std::size_t>(kChunk * channels)), mono(kChunk);
    std::vector<float> resampled(static_cast<std::size_t>(kChunk * ratio) + 64);
    HopFeeder feeder(detector);
    bool end = false;
    while (!end) {
        const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), kChunk);
        if (const int error = sf_error(file.get()); error != SF_ERR_NO_ERROR) {
            reason = sf_error_number(error);
            return false;
        }
        end = got <= 0;
        const auto n = static_cast<std::size_t>(std::max<sf_count_t>(got, 0));
        for (std::size_t i = 0; i < n; ++i) {
            float sum = 0.0f;
            const float* frame = interleaved.data() + i * static_cast<std::size_t>(channels);
            for (int c = 0; c < channels; ++c) sum += frame[c];
            mono[i] = sum / static_cast<float>(channels);
        }
        if (!resampler) {
            feeder.add(mono.data(), n);
            continue;
        }
        // At the end of the input the resampler is drained until it has
        // nothing left.
        SRC_DATA data{};
        data.data_in = mono.data();
        data.input_frames = static_cast<long>(n);
        data.src_ratio = ratio;
        data.end_of_input = end ? 1 : 0;
        do {
            data.data_out = resampled.data();
            data.output_frames = static_cast<long>(resampled.size());
            if (const int error = src_process(resampler.get(), &data); error != 0) {
                reason = src_strerror(error);
                return false;
            }
            feeder.add(resampled.data(), static_cast<std::size_t>(data.output_frames_gen));
            if (data.input_frames > 0 && data.input_frames_used == 0 && data.output_frames_gen == 0) {
                reason = "the resampler took no input";  // never expected; refuse rather than loop
                return false;
            }
            data.data_in += data.input_frames_used;
            data.input_frames -= data.input_frames_used;
        } while (data.input_frames > 0 || (end && data.output_frames_gen > 0));
    }
    feeder.finish();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (argc != 2 || argv[1][0] == '\0' || (argv[1][0] == '-' && argv[1][1] != '\0')) {
        usage(stderr);
        return 2;
    }
    const std::string path = argv[1];
    std::list<int> beats;
    try {
        Bexto::CBeatDetect detector(1024, kHop, 3, true, static_cast<float>(kRate), 100.0f, 200.0f);
        std::string reason;
        if (!detect(path, detector, reason)) return fail(path, reason);
        detector.infer();
        detector.getBeats(beats, 1, 0);
    } catch (const std::exception& e) {
        return fail(path, e.what());
    }
    for (int frame : beats) std::printf("%.6f\n", static_cast<double>(frame) * kHop / kRate);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail("standard output", std::strerror(errno));
    return 0;
}
