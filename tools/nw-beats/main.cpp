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
#include <exception>
#include <list>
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

// The file mixed to mono at its own rate; false with the reason otherwise.
bool readMono(const std::string& path, std::vector<float>& mono, int& rate, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file) {
        reason = sf_strerror(nullptr);
        return false;
    }
    const int channels = info.channels;
    rate = info.samplerate;
    std::vector<float> chunk(static_cast<std::size_t>(4096 * channels));
    sf_count_t got;
    while ((got = sf_readf_float(file, chunk.data(), 4096)) > 0) {
        for (sf_count_t i = 0; i < got; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) sum += chunk[static_cast<std::size_t>(i * channels + c)];
            mono.push_back(sum / static_cast<float>(channels));
        }
    }
    const int error = sf_error(file);
    if (error != SF_ERR_NO_ERROR) reason = sf_error_number(error);
    sf_close(file);
    return error == SF_ERR_NO_ERROR;
}

bool resample(std::vector<float>& mono, int rate, std::string& reason) {
    if (rate == kRate || mono.empty()) return true;
    const double ratio = static_cast<double>(kRate) / rate;
    std::vector<float> out(static_cast<std::size_t>(static_cast<double>(mono.size()) * ratio) + 16);
    SRC_DATA data{};
    data.data_in = mono.data();
    data.input_frames = static_cast<long>(mono.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    const int error = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1);
    if (error) {
        reason = src_strerror(error);
        return false;
    }
    out.resize(static_cast<std::size_t>(data.output_frames_gen));
    mono.swap(out);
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
    std::vector<float> mono;
    int rate = 0;
    std::string reason;
    if (!readMono(path, mono, rate, reason)) return fail(path, reason);
    if (!resample(mono, rate, reason)) return fail(path, reason);

    std::list<int> beats;
    try {
        Bexto::CBeatDetect detector(1024, kHop, 3, true, static_cast<float>(kRate), 100.0f, 200.0f);
        float hop[kHop];
        for (std::size_t at = 0; at < mono.size(); at += kHop) {
            const std::size_t n = std::min<std::size_t>(kHop, mono.size() - at);
            std::copy_n(mono.data() + at, n, hop);
            std::fill(hop + n, hop + kHop, 0.0f);  // the last hop is zero-padded
            detector.addData(hop, kHop);
        }
        detector.infer();
        detector.getBeats(beats, 1, 0);
    } catch (const std::exception& e) {
        return fail(path, e.what());
    }
    for (int frame : beats) std::printf("%.6f\n", static_cast<double>(frame) * kHop / kRate);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail("standard output", std::strerror(errno));
    return 0;
}
