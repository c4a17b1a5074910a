// nw-clickgen OUTDIR: the metronome's two click sounds as 16-bit mono AIFF at
// 44 100 Hz. Each is a short sine burst with a fast attack and an exponential
// decay; the accent is higher and louder. Files are written under a temporary
// name and renamed, so a failure leaves no partial file.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "platform/audio/AudioFile.h"
#include "tools/common/Tool.h"

namespace {

constexpr nw::tools::ToolSpec kSpec = {
    "nw-clickgen", "nw-clickgen OUTDIR",
    "Writes click1.aiff (plain click) and click2.aiff (accent) into OUTDIR."};

std::vector<float> burst(double frequency, double amplitude, double seconds) {
    constexpr int kRate = 44100;
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.001);
        const double decay = std::exp(-t / (seconds / 5));
        s[i] = static_cast<float>(amplitude * attack * decay * std::sin(2 * M_PI * frequency * t));
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    return nw::tools::runTool(kSpec, argc, argv, [](const nw::tools::Args& args) {
        if (args.size() != 1) return nw::tools::usageError(kSpec, "one output folder expected");
        const std::filesystem::path dir = args[0];
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec)) {
            return nw::tools::failure(kSpec, "cannot write " + dir.string() + ": " +
                                                 (ec ? ec.message() : std::strerror(ENOTDIR)));
        }
        struct Sound {
            const char* name;
            double frequency, amplitude, seconds;
        };
        for (const Sound& s : {Sound{"click1.aiff", 1760.0, 0.5, 0.03}, Sound{"click2.aiff", 2637.0, 0.8, 0.04}}) {
            const auto final = dir / s.name;
            const auto temp = dir / ("." + std::string(s.name) + ".tmp" + std::to_string(::getpid()));
            std::string error;
            if (!nw::platform::audio::writeMonoAiff(temp, 44100, burst(s.frequency, s.amplitude, s.seconds), &error)) {
                std::filesystem::remove(temp, ec);
                return nw::tools::failure(kSpec, "cannot write " + error);
            }
            std::filesystem::rename(temp, final, ec);
            if (ec) {
                std::filesystem::remove(temp, ec);
                return nw::tools::failure(kSpec, "cannot write " + final.string() + ": " + ec.message());
            }
        }
        return 0;
    });
}
