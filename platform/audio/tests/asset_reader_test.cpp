// The analysis song reader over sox-made files: 4096-frame buffers of 44100
// Hz mono float whatever the file's rate, format and channels (channels
// averaged), the duration against soxi, the status, and the undecodable
// files that give analysis type 3.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/AssetReader.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace {

namespace fs = std::filesystem;
using nw::platform::audio::AudioAssetReader;

struct Read {
    std::vector<float> samples;
    std::vector<std::size_t> bufferSizes;
};

Read readAll(AudioAssetReader& reader) {
    Read r;
    std::vector<float> buffer;
    while (reader.copyNextBuffer(buffer)) {
        r.bufferSizes.push_back(buffer.size());
        r.samples.insert(r.samples.end(), buffer.begin(), buffer.end());
        EXPECT_EQ(reader.status(), AudioAssetReader::Status::Reading);
    }
    EXPECT_TRUE(buffer.empty());
    return r;
}

// RMS of the middle half (clear of the converter's edges).
double middleRms(const std::vector<float>& s) {
    double sum = 0;
    const std::size_t a = s.size() / 4, b = 3 * s.size() / 4;
    for (std::size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(b - a));
}

TEST(AudioAssetReader, StreamsMonoAt44100InFullBuffers) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    NW_REQUIRE_PROGRAM("soxi", "sox");
    nw::testing::TestHome home;
    struct Case {
        const char* name;
        std::vector<std::string> soxArgs;  // after "-n"; the output file is put in
        double expectedRms;                // of the mono stream
    } cases[] = {
        // Both channels the same 0.5 sine: the average is that sine.
        {"same.wav", {"-r", "44100", "-c", "2"}, 0.5 / std::sqrt(2.0)},
        // The right channel inverted: the average is silence.
        {"opposed.wav", {"-r", "44100", "-c", "2"}, 0.0},
        {"low.flac", {"-r", "22050", "-c", "1"}, 0.5 / std::sqrt(2.0)},
        {"high.aiff", {"-r", "48000", "-c", "1"}, 0.5 / std::sqrt(2.0)},
        {"three.ogg", {"-r", "32000", "-c", "3"}, 0.5 / std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        const fs::path file = home.root() / c.name;
        std::vector<std::string> argv{"sox", "-n"};
        argv.insert(argv.end(), c.soxArgs.begin(), c.soxArgs.end());
        argv.push_back(file.string());
        for (const char* a : {"synth", "1.3", "sine", "440", "vol", "0.5"}) argv.push_back(a);
        if (std::string(c.name) == "opposed.wav") for (const char* a : {"remix", "1", "1v-1"}) argv.push_back(a);
        auto made = nw::testing::runProcess(argv);
        ASSERT_EQ(made.exitCode, 0) << c.name << made.err;
        const double soxSeconds = std::stod(nw::testing::runProcess({"soxi", "-D", file.string()}).out);

        std::unique_ptr<AudioAssetReader> reader;
        ASSERT_EQ(AudioAssetReader::open(file, reader), nw::platform::audio::kAudioStatusOK) << c.name;
        EXPECT_NEAR(reader->duration(), soxSeconds, 0.03) << c.name;
        EXPECT_EQ(reader->status(), AudioAssetReader::Status::Reading);
        Read r = readAll(*reader);
        EXPECT_EQ(reader->status(), AudioAssetReader::Status::Completed) << c.name;
        ASSERT_FALSE(r.bufferSizes.empty());
        for (std::size_t i = 0; i + 1 < r.bufferSizes.size(); ++i) ASSERT_EQ(r.bufferSizes[i], 4096u) << c.name;
        EXPECT_LE(r.bufferSizes.back(), 4096u);
        // 44100 frames per second of the song.
        EXPECT_NEAR(double(r.samples.size()), soxSeconds * 44100.0, 44100.0 * 0.03) << c.name;
        EXPECT_NEAR(middleRms(r.samples), c.expectedRms, 0.01) << c.name;
        std::vector<float> again;
        EXPECT_FALSE(reader->copyNextBuffer(again));
        EXPECT_EQ(AudioAssetReader::analysisTypeOfFile(file), 0);
    }
}

TEST(AudioAssetReader, UndecodableFilesGiveAnalysisType3) {
    nw::testing::TestHome home;
    const fs::path m4a = home.root() / "song.m4a";
    std::ofstream(m4a, std::ios::binary) << std::string("\0\0\0\x18" "ftypM4A \0\0\0\0" "M4A mp42", 24)
                                         << std::string(4000, '\x11');
    const fs::path text = home.root() / "notes.mp3";
    std::ofstream(text) << "not a song\n";
    for (const fs::path& f : {m4a, text, home.root() / "missing.wav"}) {
        std::unique_ptr<AudioAssetReader> reader;
        EXPECT_NE(AudioAssetReader::open(f, reader), nw::platform::audio::kAudioStatusOK) << f;
        EXPECT_FALSE(reader) << f;
        EXPECT_EQ(AudioAssetReader::analysisTypeOfFile(f), 3) << f;
    }
}

// A song cut in half (a copy broken off mid-stream) ends failed, not
// completed, after the buffers that could be read. (A cut PCM WAV has no
// count beyond its bytes and reads as a shorter song.)
TEST(AudioAssetReader, ASongCutMidStreamEndsFailed) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    nw::testing::TestHome home;
    for (const char* name : {"cut.flac", "cut.ogg"}) {
        const fs::path whole = home.root() / (std::string("whole-") + name), cut = home.root() / name;
        auto made = nw::testing::runProcess({"sox", "-n", "-r", "44100", "-c", "1", whole.string(), "synth", "3", "sine", "440"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        fs::copy_file(whole, cut);
        fs::resize_file(cut, fs::file_size(whole) / 2);

        std::unique_ptr<AudioAssetReader> reader;
        ASSERT_EQ(AudioAssetReader::open(whole, reader), nw::platform::audio::kAudioStatusOK);
        readAll(*reader);
        EXPECT_EQ(reader->status(), AudioAssetReader::Status::Completed) << name;
        if (AudioAssetReader::open(cut, reader) != nw::platform::audio::kAudioStatusOK) {
            EXPECT_EQ(AudioAssetReader::analysisTypeOfFile(cut), 3) << name;
            continue;
        }
        Read r = readAll(*reader);
        EXPECT_EQ(reader->status(), AudioAssetReader::Status::Failed) << name;
        EXPECT_LT(r.samples.size(), std::size_t(3 * 44100)) << name;
    }
}

}  // namespace
