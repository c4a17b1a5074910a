// The sound-file reader the tools share, seen from the tools: files that
// only look like audio end in one line naming the file, with no output
// file, while a real MPEG stream still reads.
#include "platform/testing/Process.h"
#include "support/Oracles.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace nw::analysis::testing;
using nw::testing::runProcess;

namespace {

void put(std::string& bytes, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A 16-bit PCM WAV whose format chunk says `channels`, `blockAlign` and
// `byteRate` as given, over `dataBytes` bytes of a ramp.
std::string wavBytes(int channels, int blockAlign, std::uint32_t byteRate, std::size_t dataBytes) {
    std::string b = "RIFF";
    put(b, static_cast<std::uint32_t>(36 + dataBytes), 4);
    b += "WAVEfmt ";
    put(b, 16, 4);
    put(b, 1, 2);
    put(b, static_cast<std::uint32_t>(channels), 2);
    put(b, 44100, 4);
    put(b, byteRate, 4);
    put(b, static_cast<std::uint32_t>(blockAlign), 2);
    put(b, 16, 2);
    b += "data";
    put(b, static_cast<std::uint32_t>(dataBytes), 4);
    for (std::size_t i = 0; i < dataBytes; ++i) b.push_back(static_cast<char>(i * 7));
    return b;
}

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

TEST(SoundReader, LookalikesEndInOneLineFromEveryTool) {
    TempDir dir;
    // An MPEG frame sync and header, then bytes no decoder can follow.
    std::string mpeg = "\xff\xfb\x90\x64";
    for (int i = 0; i < 2000; ++i) mpeg.push_back(static_cast<char>((i * 37) & 0x7f));
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
        bool tgfxOwnReason;  // nw-tgfx takes mono and stereo only, and says so
    } cases[] = {
        {"mpeg.wav", mpeg, "not readable audio\n", false},
        {"mpeg.mp3", mpeg, "not readable audio\n", false},
        // 1000 channels with a matching frame layout but not one whole frame,
        // and a mono file whose channel field alone says 1000.
        {"channels.wav", wavBytes(1000, 2000, 88200000, 400), "not readable audio (the header claims 1000 channels", true},
        {"damaged.wav", wavBytes(1000, 2, 88200, 176400), "not readable audio (the header claims 1000 channels", true},
        {"text.wav", "not a sound file at all\n", "not readable audio (", false},
    };
    for (const auto& c : cases) {
        const std::string in = dir.path(c.name), out = dir.path(std::string("out-") + c.name);
        write(in, c.bytes);
        const struct {
            const char* tool;
            std::vector<std::string> args;
        } runs[] = {{"nw-beats", {NW_BEATS_BIN, in}},
                    {"nw-chords", {NW_CHORDS_BIN, "--beats", in}},
                    {"nw-tgfx", {NW_TGFX_BIN, "reverb", "1/0", in, out}}};
        for (const auto& run : runs) {
            SCOPED_TRACE(std::string(run.tool) + " " + c.name);
            const auto r = runProcess(run.args);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(lineCount(r.err), 1) << r.err;
            const bool own = c.tgfxOwnReason && std::string(run.tool) == "nw-tgfx";
            EXPECT_EQ(r.err.rfind(std::string(run.tool) + ": " + in + ": " + (own ? "" : c.reason), 0), 0u) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

TEST(SoundReader, ARealMpegStreamStillReads) {
    // Written by libsndfile's own MPEG encoder: four clicks a second, which
    // nw-beats reads as beats.
    TempDir dir;
    const std::string mp3 = dir.path("clicks.mp3");
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* f = sf_open(mp3.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << "this libsndfile writes no MPEG: " << sf_strerror(nullptr);
    std::vector<float> x(44100 * 12, 0.0f);
    for (std::size_t beat = 0; beat * 22050 < x.size(); ++beat)
        for (std::size_t i = 0; i < 441 && beat * 22050 + i < x.size(); ++i)
            x[beat * 22050 + i] = static_cast<float>(0.8 * std::exp(-double(i) / 80.0) * std::sin(0.1425 * double(i)));
    ASSERT_EQ(sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size())), static_cast<sf_count_t>(x.size()));
    ASSERT_EQ(sf_close(f), 0);
    const auto r = runProcess({NW_BEATS_BIN, mp3});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_GE(lineCount(r.out), 15) << r.out;
}
