// nw-tgrender IN.mid OUT.wav [--rate 44100|48000] [--table PATH] [--dry]:
// plays a MIDI file through the tone generator offline, with its reverb,
// chorus and variation effects unless --dry, and writes the sound as a float
// stereo WAV file. Not a MIDI file it plays (format 2, SMPTE time), or a table
// the tone generator refuses: exit 1 with a one-line reason and no WAV written.
#include "platform/foundation/AtomicFile.h"
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "tools/common/Tool.h"
#include "tools/nw-tgrender/MidiFileReader.h"
#include "tools/nw-tgrender/RenderLoop.h"
#include "tools/nw-tgrender/WavBytes.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr nw::tools::ToolSpec kSpec {"nw-tgrender", "nw-tgrender IN.mid OUT.wav [--rate 44100|48000] [--table PATH] [--dry]",
                                     "  renders a MIDI file through the tone generator into a float stereo WAV\n"
                                     "  --rate   output sample rate (default 44100)\n"
                                     "  --table  wave table (default the build's Noteweave.tbl)\n"
                                     "  --dry    effects off (reverb, chorus and variation at type 0/0)"};

}  // namespace

int main(int argc, char** argv) {
    return nw::tools::runTool(kSpec, argc, argv, [](const nw::tools::Args& a) {
        std::vector<std::string> files;
        int rate = 44100;
        std::string table = NW_DEFAULT_TABLE;
        nw::tgrender::RenderOptions options;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == "--dry") {
                options.dry = true;
            } else if (a[i] == "--rate" || a[i] == "--table") {
                if (i + 1 >= a.size()) return nw::tools::usageError(kSpec, a[i] + " needs a value");
                const std::string v = a[++i];
                if (a[i - 1] == "--table") {
                    table = v;
                    continue;
                }
                const auto r = nw::tools::parseInteger(v, 1, 1000000);
                if (!r || (*r != 44100 && *r != 48000)) return nw::tools::usageError(kSpec, "rate must be 44100 or 48000");
                rate = static_cast<int>(*r);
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
        auto image = nw::tools::readInputFile(table, &error);
        if (!image) return nw::tools::failure(kSpec, error);
        TgWaveConfig config;
        if (const uint32_t r = PrepareWaveTable(image->data(), image->size(), &config); r != 0)
            return nw::tools::failure(kSpec, table + ": refused: " + nw::tools::namedCode(WaveTableErrorText(r), r));
        std::unique_ptr<CKsynIF> core(CreateTgCore(&config));
        if (!core) return nw::tools::failure(kSpec, "cannot create the tone generator: out of memory");
        core->SetSampleRate(static_cast<float>(rate));
        nw::tgrender::SendStartupMessages(core.get());
        nw::tgrender::StereoBuffer sound;
        nw::tgrender::RenderMessages(core.get(), messages, rate, &sound, options);
        std::vector<uint8_t> wav;
        if (!nw::tgrender::FloatStereoWav(sound.left, sound.right, rate, &wav, &error))
            return nw::tools::failure(kSpec, files[1] + ": " + error);
        if (!nw::foundation::writeFileAtomically(files[1], wav, &error)) return nw::tools::failure(kSpec, error);
        return 0;
    });
}
