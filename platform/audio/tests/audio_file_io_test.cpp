// The file layer's types and formats: each writable pair is created, filled
// and read back, with soxi reading those sox knows; the byte count of a
// WAV is its data chunk; unwritable pairs and an MPEG-4 file are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/audio/AudioFile.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::platform::audio {
namespace {
namespace fs = std::filesystem;

// The flag picks one header field, "-r" for the rate or "-c" for the channels. Empty output leaves
// v at -1, which matches no expected value, and a failed run is recorded without ending the test.
int soxiField(const fs::path& file, const char* flag) {
    const auto r = nw::testing::runProcess({"soxi", flag, file.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    int v = -1;
    std::istringstream(r.out) >> v;
    return v;
}

// The 16-bit PCM description is only a starting point. The format ID has to be replaced before
// fillOutStreamFormat runs, since that call sees just what the struct holds at that moment.
AudioStreamFormat formatFor(AudioFormatID id, double rate, std::uint32_t channels) {
    AudioStreamFormat f = linearPcm16Format(rate, channels);
    f.formatID = id;
    fillOutStreamFormat(f);
    return f;
}

TEST(AudioFileIo, EachWritableTypeAndFormatReadsBackWithItsRateAndChannels) {
    NW_REQUIRE_PROGRAM("soxi", "sox");
    nw::testing::TestHome home;
    struct Case {
        const char* name;
        AudioFileType type;
        AudioFormatID id;
        double rate;
        std::uint32_t channels;
        // False leaves out the soxi check, so the Opus and CAF rows are judged by AudioFile's own
        // reading alone.
        bool soxReads;
    } cases[] = {
        {"a.wav", AudioFileType::Wave, AudioFormatID::LinearPCM, 44100, 2, true},
        {"a.aiff", AudioFileType::Aiff, AudioFormatID::LinearPCM, 22050, 1, true},
        {"a.flac", AudioFileType::Flac, AudioFormatID::Flac, 48000, 2, true},
        {"a.ogg", AudioFileType::Ogg, AudioFormatID::Vorbis, 44100, 2, true},
        {"o.opus", AudioFileType::Ogg, AudioFormatID::Opus, 48000, 1, false},
        {"a.mp3", AudioFileType::Mp3, AudioFormatID::MpegLayer3, 44100, 2, true},
        {"a.caf", AudioFileType::Caf, AudioFormatID::AppleLossless, 44100, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = home.root() / c.name;
        std::unique_ptr<AudioFile> out;
        ASSERT_EQ(AudioFile::create(path, c.type, formatFor(c.id, c.rate, c.channels), out), kAudioStatusOK);
        // Half a second of sound: 22050 frames at 44100 Hz, 11025 at 22050 Hz.
        const std::uint32_t frames = static_cast<std::uint32_t>(c.rate / 2);
        std::vector<float> tone(frames * c.channels);
        // The integer division i / channels gives both samples of a stereo frame the same time:
        // samples 6 and 7 both belong to frame 3.
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(i / c.channels) / c.rate));
        ASSERT_EQ(out->writePackets(0, frames, tone.data()), kAudioStatusOK);
        // Closed before soxi and the second AudioFile open the path, so both see the finished
        // file.
        ASSERT_EQ(out->close(), kAudioStatusOK);
        if (c.soxReads) {
            EXPECT_EQ(soxiField(path, "-r"), static_cast<int>(c.rate));
            EXPECT_EQ(soxiField(path, "-c"), static_cast<int>(c.channels));
        }
        std::unique_ptr<AudioFile> in;
        ASSERT_EQ(AudioFile::open(path, in), kAudioStatusOK);
        EXPECT_EQ(in->dataFormat().formatID, c.id);
        EXPECT_EQ(in->dataFormat().channelsPerFrame, c.channels);
        EXPECT_EQ(in->dataFormat().sampleRate, c.rate);
        EXPECT_EQ(in->dataFormat().isVariable(), c.id != AudioFormatID::LinearPCM);
        std::vector<float> back(1024 * c.channels);
        std::uint64_t total = 0;
        double energy = 0;
        for (;;) {
            // n goes in as the room in the buffer and comes back as the frames read, so it is set
            // afresh on each pass. The end is an OK status with n at 0, not an error.
            std::uint32_t n = 1024;
            ASSERT_EQ(in->readPackets(static_cast<std::int64_t>(total), n, back.data()), kAudioStatusOK);
            if (n == 0) break;
            for (std::size_t i = 0; i < n * c.channels; ++i) energy += double(back[i]) * double(back[i]);
            total += n;
        }
        // At least, not exactly: a lossy codec may hand back padding beyond the frames written.
        EXPECT_GE(total, frames) << "every frame comes back";
        // A sine of amplitude 0.5 has an RMS of 0.354, lossy codecs included.
        EXPECT_NEAR(std::sqrt(energy / double(total * c.channels)), 0.354, 0.04);
    }
}

TEST(AudioFileIo, TheByteCountIsTheDataChunkAndRawReadsComeFromIt) {
    nw::testing::TestHome home;
    const fs::path path = home.root() / "x.wav";
    std::unique_ptr<AudioFile> out;
    ASSERT_EQ(AudioFile::create(path, AudioFileType::Wave, linearPcm16Format(44100, 2), out), kAudioStatusOK);
    const std::vector<float> frames{0.25f, -0.5f, 0.0f, 1.0f};
    ASSERT_EQ(out->writePackets(0, 2, frames.data()), kAudioStatusOK);
    // Only frames 0 and 1 exist, so a write at 5 would leave a gap. The count of 8 bytes below
    // also shows that the refused write added nothing.
    EXPECT_EQ(out->writePackets(5, 1, frames.data()), kAudioStatusBadArgument) << "front to back only";
    ASSERT_EQ(out->close(), kAudioStatusOK);
    std::unique_ptr<AudioFile> in;
    ASSERT_EQ(AudioFile::open(path, in), kAudioStatusOK);
    std::uint64_t bytes = 0;
    ASSERT_EQ(in->audioDataByteCount(bytes), kAudioStatusOK);
    // Two frames of two channels at two bytes a sample.
    EXPECT_EQ(bytes, 8u);
    EXPECT_EQ(bytes, fs::file_size(path) - 44) << "a plain 44-byte header";
    std::int16_t raw[4] = {};
    // A request of 100 bytes comes back as the 8 that the data chunk holds.
    std::uint32_t size = 100;
    ASSERT_EQ(in->readAudioBytes(0, size, raw), kAudioStatusOK);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(raw[0], 8192);  // a quarter of full scale, little-endian
    // Full scale 1.0 lands on the largest 16-bit value, as 32768 does not fit.
    EXPECT_EQ(raw[3], 32767);
}

TEST(AudioFileIo, UnwritablePairsAndMpeg4AreRefused) {
    nw::testing::TestHome home;
    std::unique_ptr<AudioFile> f;
    EXPECT_EQ(AudioFile::create(home.root() / "a.wav", AudioFileType::Wave,
                                formatFor(AudioFormatID::AppleLossless, 44100, 2), f),
              kAudioStatusUnsupportedDataFormat);
    EXPECT_EQ(AudioFile::create(home.root() / "a.mp3", AudioFileType::Mp3, linearPcm16Format(44100, 2), f),
              kAudioStatusUnsupportedDataFormat);
    // A refused create leaves no file behind.
    EXPECT_FALSE(fs::exists(home.root() / "a.wav"));
    const fs::path m4a = home.root() / "a.m4a";
    // The explicit length of 24 keeps the zero bytes; without it the string would end at the first
    // one. The literal is split after \x18 because the f of "ftyp" is a hex digit and would be
    // read as part of the escape.
    std::ofstream(m4a, std::ios::binary) << std::string("\0\0\0\x18" "ftypM4A \0\0\0\0" "M4A mp42", 24);
    EXPECT_EQ(AudioFile::open(m4a, f), kAudioStatusUnsupportedFileType);
    // A missing file has a status of its own, apart from a type that is refused.
    EXPECT_EQ(AudioFile::open(home.root() / "missing.wav", f), kAudioStatusOpenFailed);
}

}  // namespace
}  // namespace nw::platform::audio
