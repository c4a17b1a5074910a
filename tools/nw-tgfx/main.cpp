// nw-tgfx BLOCK TYPE IN.wav OUT.wav [--param N=V]... [--mode 0|1] [--frames N]
// [--tail S]: runs one effect block (reverb, chorus or variation) from its
// factory over a WAV file at the file's own rate, in calls of N frames, after
// 0.1 s of silence that is not written (the block fades in over it), with S
// seconds of silence appended; writes a float stereo WAV as it goes, through
// a temporary renamed over OUT.wav at the end, so a long tail is never held.
// Input samples that are not finite (NaN, infinities) are read as silence.
#include "SoundMemory.h"

#include "platform/foundation/AtomicFile.h"
#include "sources_softsynth/effects/EffectIF.h"
#include "tools/common/Tool.h"
#include "tools/nw-tgrender/StreamedWav.h"

#include <cmath>
#include <memory>
#include <utility>

namespace {

const nw::tools::ToolSpec kSpec {
    "nw-tgfx",
    "nw-tgfx reverb|chorus|variation MSB/LSB IN.wav OUT.wav [--param N=V]... [--mode 0|1] [--frames N] "
    "[--tail S]",
    "Runs one effect block of the tone generator over IN.wav (mono or stereo) at its sample rate\n"
    "(11025, 22050, 44100, 48000 or 96000 Hz) and writes a 32-bit float stereo WAV.\n"
    "  --param N=V  parameter N (1-16) of the type set to V (0-16383), in the order given\n"
    "  --mode M     the block's mode word (variation: 1 is full wet, no-effect silent)\n"
    "  --frames N   frames per processing call (default 64)\n"
    "  --tail S     seconds of silence appended to the input (default 0)"};

struct Options {
    std::string block, in, out;
    int msb = 0, lsb = 0;
    std::vector<std::pair<int, int>> params;
    int mode = -1;
    long frames = 64;
    double tail = 0.0;
};

std::optional<std::pair<long, long>> SplitPair(const std::string& s, char sep, long hiA, long hiB, long loA = 0) {
    const auto p = s.find(sep);
    if (p == std::string::npos) return std::nullopt;
    auto a = nw::tools::parseInteger(s.substr(0, p), loA, hiA);
    auto b = nw::tools::parseInteger(s.substr(p + 1), 0, hiB);
    if (!a || !b) return std::nullopt;
    return std::make_pair(*a, *b);
}

int Run(const nw::tools::Args& args) {
    Options o;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == "--param") {
            auto v = value();
            auto p = v ? SplitPair(*v, '=', 16, 16383, 1) : std::nullopt;
            if (!p) return nw::tools::usageError(kSpec, "--param wants N=V with N 1-16 and V 0-16383");
            o.params.emplace_back(static_cast<int>(p->first), static_cast<int>(p->second));
        } else if (a == "--mode") {
            auto v = value();
            auto m = v ? nw::tools::parseInteger(*v, 0, 1) : std::nullopt;
            if (!m) return nw::tools::usageError(kSpec, "--mode wants 0 or 1");
            o.mode = static_cast<int>(*m);
        } else if (a == "--frames") {
            auto v = value();
            auto n = v ? nw::tools::parseInteger(*v, 1, 1 << 20) : std::nullopt;
            if (!n) return nw::tools::usageError(kSpec, "--frames wants a count from 1 to 1048576");
            o.frames = *n;
        } else if (a == "--tail") {
            auto v = value();
            auto n = v ? nw::tools::parseInteger(*v, 0, 3600) : std::nullopt;
            if (!n) return nw::tools::usageError(kSpec, "--tail wants whole seconds from 0 to 3600");
            o.tail = static_cast<double>(*n);
        } else if (a.size() > 1 && a[0] == '-') {
            return nw::tools::usageError(kSpec, "unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 4) return nw::tools::usageError(kSpec, "wants BLOCK TYPE IN.wav OUT.wav");
    o.block = positional[0];
    o.in = positional[2];
    o.out = positional[3];
    auto type = SplitPair(positional[1], '/', 127, 127);
    if (!type) return nw::tools::usageError(kSpec, "TYPE wants MSB/LSB, each 0-127");
    o.msb = static_cast<int>(type->first);
    o.lsb = static_cast<int>(type->second);

    std::unique_ptr<keff::CKeffIF> block;
    if (o.block == "reverb") block.reset(keff::CreateReverbBlock());
    else if (o.block == "chorus") block.reset(keff::CreateChorusBlock());
    else if (o.block == "variation") block.reset(keff::CreateVariationBlock());
    else return nw::tools::usageError(kSpec, "BLOCK is reverb, chorus or variation");
    if (!block) return nw::tools::failure(kSpec, "cannot create the " + o.block + " block: out of memory");

    std::string error;
    auto bytes = nw::foundation::readRegularFile(o.in, &error);
    if (!bytes) return nw::tools::failure(kSpec, error);
    nw::tgfx::StereoSound sound;
    if (!nw::tgfx::DecodeSound(*bytes, &sound, &error)) return nw::tools::failure(kSpec, o.in + ": " + error);
    if (block->SetSampleRate(static_cast<float>(sound.rate)) != keff::kEffOk)
        return nw::tools::failure(kSpec, o.in + ": the effect blocks do not run at " + std::to_string(sound.rate) +
                                             " Hz");

    if (o.mode >= 0) block->SetParameter(0, 0, static_cast<int16_t>(o.mode));
    block->SetParameter(1, 0, static_cast<int16_t>(o.msb));
    block->SetParameter(2, 0, static_cast<int16_t>(o.lsb));
    for (const auto& [n, v] : o.params) block->SetParameter(3, static_cast<unsigned>(n - 1), static_cast<int16_t>(v));

    // The lead, the input and the tail as one timeline, processed in calls of
    // `frames` from its start; only the frames past the lead are written.
    const size_t lead = static_cast<size_t>(sound.rate) / 10;
    const size_t input = sound.left.size();
    const size_t total = lead + input + static_cast<size_t>(std::lround(o.tail * sound.rate));
    nw::tgrender::StreamedWav wav;
    if (!wav.open(o.out, sound.rate, &error)) return nw::tools::failure(kSpec, error);
    const auto step = static_cast<size_t>(o.frames);
    std::vector<float> l(step), r(step);
    for (size_t pos = 0; pos < total; pos += step) {
        const size_t n = std::min(step, total - pos);
        for (size_t i = 0; i < n; ++i) {
            const size_t at = pos + i;
            const bool in = at >= lead && at - lead < input;
            l[i] = in ? sound.left[at - lead] : 0.0f;
            r[i] = in ? sound.right[at - lead] : 0.0f;
        }
        keff::KeffBufferPair p {l.data(), r.data()};
        block->Process(p, p, static_cast<int>(n));
        const size_t skip = pos < lead ? std::min(n, lead - pos) : 0;
        if (n > skip && !wav.write(l.data() + skip, r.data() + skip, n - skip)) break;  // commit names the reason
    }
    if (!wav.commit(&error)) return nw::tools::failure(kSpec, error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return nw::tools::runTool(kSpec, argc, argv, Run); }
