// nw-beats IN: decodes an audio file (libsndfile), mixes it to mono,
// resamples it to 44100 Hz (libsamplerate), runs it through the offline beat
// detector set up as the analysis engine sets it up (frame 1024, hop 180,
// decimation 3, period halving, 100-200 bpm), one hop at a time, and prints
// every tracked beat, one per line: "beat SECONDS" for a beat and
// "half SECONDS" for the half beat the halving adds between two beats, so
// that the beats alone give the tempo.
#include "analysis/beat/CBeatDetect.h"

#include "tools/common/Tool.h"
#include "tools/nw-beats/AudioReader.h"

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

constexpr nw::tools::ToolSpec kSpec{
    "nw-beats", "nw-beats IN",
    "Prints the beats that the offline beat detector finds in the audio file IN\n"
    "(any format libsndfile reads), one per line: \"beat SECONDS\" for a beat,\n"
    "\"half SECONDS\" for the half beat between two beats."};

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

}  // namespace

int main(int argc, char** argv) {
    return nw::tools::runTool(kSpec, argc, argv, [](const nw::tools::Args& a) {
        if (a.size() != 1) return nw::tools::usageError(kSpec, a.empty() ? "no input file" : "one input file only");
        if (a[0].empty() || (a[0][0] == '-' && a[0].size() > 1)) return nw::tools::usageError(kSpec, "unknown option " + a[0]);
        const std::string& path = a[0];
        std::list<int> beats;
        std::vector<bool> whole;
        try {
            Bexto::CBeatDetect detector(1024, kHop, 3, true, static_cast<float>(kRate), 100.0f, 200.0f);
            std::string reason;
            HopFeeder feeder(detector);
            if (!nwtools::streamMono(path, [&](const float* s, std::size_t n) { feeder.add(s, n); }, reason))
                return nw::tools::failure(kSpec, path + ": " + reason);
            feeder.finish();
            detector.infer();
            detector.getBeats(beats, 1, 0);
            for (int frame : beats) whole.push_back(detector.onWholeBeat(frame));
        } catch (const std::exception& e) {
            return nw::tools::failure(kSpec, path + ": " + e.what());
        }
        std::size_t i = 0;
        for (int frame : beats)
            std::printf("%s %.6f\n", whole[i++] ? "beat" : "half", static_cast<double>(frame) * kHop / kRate);
        return 0;
    });
}
