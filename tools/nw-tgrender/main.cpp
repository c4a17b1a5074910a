// nw-tgrender IN.mid OUT.wav [--rate 44100|48000] [--table PATH] [--dry]
// [--gain DB] [--max-seconds S]: plays a MIDI file through the tone
// generator offline, with its reverb, chorus and variation effects unless
// --dry, and writes the sound as a float stereo WAV file as it renders (a
// temporary renamed over OUT.wav at the end). Not a MIDI file it plays
// (format 2, SMPTE time), a file whose music lasts past the maximum, or a
// table the tone generator refuses: exit 1 with a one-line reason before any
// sample, and no WAV written. Samples the core clipped are counted on one
// line of standard error (exit 0).
#include "sources_softsynth/Core.h"
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "tools/common/Tool.h"
#include "tools/nw-tgrender/MidiFileReader.h"
#include "tools/nw-tgrender/RenderLoop.h"
#include "tools/nw-tgrender/StreamedWav.h"
#include "tools/nw-tgrender/TableImage.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr nw::tools::ToolSpec kSpec {
    "nw-tgrender",
    "nw-tgrender IN.mid OUT.wav [--rate 44100|48000] [--table PATH] [--dry] [--gain DB] [--max-seconds S]",
    "  renders a MIDI file through the tone generator into a float stereo WAV\n"
    "  --rate         output sample rate (default 44100)\n"
    "  --table        wave table (default the build's Noteweave.tbl)\n"
    "  --dry          effects off (reverb, chorus and variation at type 0/0)\n"
    "  --gain DB      output gain in dB before the final clip, -60 to 20 (default 0); when samples\n"
    "                 were clipped, their count is printed on standard error\n"
    "  --max-seconds  the longest music rendered, 1 to 10000 s (default 3600); a longer file is refused"};

constexpr double kDefaultMaxSeconds = 3600;
// A float stereo WAV file's 32-bit sizes hold about 11 000 s at 48 kHz.
constexpr double kMaxMaxSeconds = 10000;

// A decimal number from lo to hi, the whole text (a sign allowed).
std::optional<double> parseNumber(const std::string& text, double lo, double hi) {
    if (text.empty() || text.find_first_not_of("+-0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v < lo || v > hi) return std::nullopt;
    return v;
}

// A sample the core's final clip reached.
inline bool clipped(float v) { return v >= ksyn::spcm::kClipHigh || v <= -1.0f; }

}  // namespace

int main(int argc, char** argv) {
    return nw::tools::runTool(kSpec, argc, argv, [](const nw::tools::Args& a) {
        std::vector<std::string> files;
        int rate = 44100;
        double gainDb = 0, maxSeconds = kDefaultMaxSeconds;
        std::string table = NW_DEFAULT_TABLE;
        nw::tgrender::RenderOptions options;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == "--dry") {
                options.dry = true;
            } else if (a[i] == "--rate" || a[i] == "--table" || a[i] == "--gain" || a[i] == "--max-seconds") {
                if (i + 1 >= a.size()) return nw::tools::usageError(kSpec, a[i] + " needs a value");
                const std::string& option = a[i];
                const std::string v = a[++i];
                if (option == "--table") {
                    table = v;
                } else if (option == "--gain") {
                    const auto g = parseNumber(v, -60, 20);
                    if (!g) return nw::tools::usageError(kSpec, "--gain must be -60 to 20 dB");
                    gainDb = *g;
                } else if (option == "--max-seconds") {
                    const auto s = parseNumber(v, 1, kMaxMaxSeconds);
                    if (!s || v[0] == '-' || v[0] == '+') return nw::tools::usageError(kSpec, "--max-seconds must be 1 to 10000");
                    maxSeconds = *s;
                } else {
                    const auto r = nw::tools::parseInteger(v, 1, 1000000);
                    if (!r || (*r != 44100 && *r != 48000)) return nw::tools::usageError(kSpec, "rate must be 44100 or 48000");
                    rate = static_cast<int>(*r);
                }
            } else if (a[i].size() > 1 && a[i][0] == '-') {
                return nw::tools::usageError(kSpec, "unknown option " + a[i]);
            } else {
                files.push_back(a[i]);
            }
        }
        if (files.size() != 2) return nw::tools::usageError(kSpec, files.size() < 2 ? "needs IN.mid and OUT.wav" : "too many files");
        std::string error;
        auto midi = nw::tools::readInputFile(files[0], &error);
        if (!midi) return nw::tools::failure(kSpec, error);
        std::vector<nw::tgrender::TimedMessage> messages;
        if (!nw::tgrender::ReadMidiFile(*midi, &messages, &error)) return nw::tools::failure(kSpec, files[0] + ": " + error);
        midi.reset();
        // Refused before the table loads or a sample renders: one huge delta
        // time must not become gigabytes of silence.
        if (const double last = messages.empty() ? 0.0 : messages.back().seconds; last > maxSeconds) {
            char line[160];
            std::snprintf(line, sizeof line, "its music lasts %.0f s, past the maximum of %.0f s (--max-seconds raises it)",
                          last, maxSeconds);
            return nw::tools::failure(kSpec, files[0] + ": " + line);
        }
        nw::tgrender::TableImage image;
        if (!image.load(table, &error)) return nw::tools::failure(kSpec, error);
        TgWaveConfig config;
        if (const uint32_t r = image.prepare(&config); r != 0)
            return nw::tools::failure(kSpec, table + ": refused: " + nw::tools::namedCode(WaveTableErrorText(r), r));
        std::unique_ptr<CKsynIF> core(CreateTgCore(&config));
        if (!core) return nw::tools::failure(kSpec, "cannot create the tone generator: out of memory");
        core->SetSampleRate(static_cast<float>(rate));
        if (gainDb != 0) {
            float gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
            core->SetAdditionalData(3, &gain, sizeof gain);
        }
        nw::tgrender::SendStartupMessages(core.get());
        nw::tgrender::StreamedWav wav;
        if (!wav.open(files[1], rate, &error)) return nw::tools::failure(kSpec, error);
        long clips = 0;
        nw::tgrender::RenderMessagesTo(
            core.get(), messages, rate,
            [&](const float* left, const float* right, int n) {
                for (int i = 0; i < n; ++i) clips += clipped(left[i]) + clipped(right[i]);
                return wav.write(left, right, static_cast<size_t>(n));  // a failed write: commit names it
            },
            options);
        if (!wav.commit(&error)) return nw::tools::failure(kSpec, error);
        if (clips > 0)
            std::fprintf(stderr, "nw-tgrender: %s: %ld samples clipped (--gain lowers the level)\n", files[1].c_str(), clips);
        return 0;
    });
}
