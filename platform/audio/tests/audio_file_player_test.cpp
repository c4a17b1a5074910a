// The file player against sox: what it renders on an offline driver is the
// file's audio (sample for sample at 44.1 kHz, by correlation after a rate
// change), its position is the frames rendered, and the end and decoder
// failures reach the main queue. Sounds are made by sox in the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioDriver.h"
#include "platform/audio/AudioFilePlayer.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/audio/tests/support/SoxSounds.h"
#include "platform/testing/Process.h"

namespace nw::platform::audio {
namespace {

namespace fs = std::filesystem;
namespace audio_test = nw::platform::audio::test;

// sox's own decoding of `file` as 44.1 kHz stereo 16-bit, per channel.
struct Pcm {
    // Index i is frame i in both vectors, with full scale at 1.0. The player's output is gathered
    // in the same form, so the two can be compared index by index.
    std::vector<double> left, right;
};
// The raw output has no header, so its encoding, width, channels and rate are all spelled out for
// sox. A mono source comes out with the same sound on both sides.
Pcm soxPcm(const fs::path& file) {
    const fs::path raw = file.string() + ".raw";
    const auto r = nw::testing::runProcess(
        {"sox", file.string(), "-t", "raw", "-e", "signed", "-b", "16", "-c", "2", "-r", "44100", raw.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto bytes = audio_test::readBytes(raw);
    Pcm pcm;
    // Four bytes make a frame, left sample first. Testing i + 3 against the size drops a partial
    // last frame and copes with an empty file, where a subtraction from the size would wrap round.
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        std::int16_t l, rr;
        std::memcpy(&l, &bytes[i], 2);
        std::memcpy(&rr, &bytes[i + 2], 2);
        // 32768 is a power of two, so this division is exact in a double, which the
        // sample-for-sample comparison relies on.
        pcm.left.push_back(l / 32768.0);
        pcm.right.push_back(rr / 32768.0);
    }
    return pcm;
}

class FilePlayer : public ::testing::Test {
protected:
    // The thread running the test is marked as the main one, because the tests drain the main
    // queue on it themselves.
    void SetUp() override {
        NW_REQUIRE_PROGRAM("sox", "sox");
        sounds_ = std::make_unique<audio_test::SoxSounds>();
        dispatch::markMainThread();
    }

    fs::path sox(const std::string& name, const std::vector<std::string>& args) { return sounds_->make(name, args); }

    // Renders `frames` frames in cycles of 256 into `got` (full scale 1.0).
    static void render(OfflineDriver& d, std::uint64_t frames, Pcm& got) {
        // Whole cycles only, so the count is rounded up: 45124 frames take 177 cycles and append
        // 45312. Earlier contents of got are kept. A failed assertion leaves this helper, not the
        // calling test.
        for (std::uint64_t done = 0; done < frames; done += 256) {
            ASSERT_TRUE(d.renderCycles(1, 256));
            for (std::uint32_t i = 0; i < 256; ++i) {
                // The driver's buffers are read after each single cycle, before the next one
                // renders.
                got.left.push_back(d.left()[i] / static_cast<double>(kFullScale824));
                got.right.push_back(d.right()[i] / static_cast<double>(kFullScale824));
            }
        }
    }

    std::unique_ptr<audio_test::SoxSounds> sounds_;
    ManualClock clock_{0.0};
    // Declared after clock_ because it is built from it: members are constructed in this order and
    // destroyed in reverse, so the scope ends while the clock still exists.
    ScopedClock scope_{clock_};
};

// Normalised, so 1 means the same shape whatever the level. If either side is silent the answer is
// 0, which fails a threshold instead of dividing by zero. Both vectors must hold n samples from
// their starting index.
double correlation(const std::vector<double>& a, std::size_t aFrom, const std::vector<double>& b, std::size_t bFrom,
                   std::size_t n) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += a[aFrom + i] * b[bFrom + i];
        aa += a[aFrom + i] * a[aFrom + i];
        bb += b[bFrom + i] * b[bFrom + i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

TEST_F(FilePlayer, RendersTheFilesAudio) {
    struct Case {
        const char* name;
        std::vector<std::string> make;
        bool exact;  // 44.1 kHz 16-bit stereo: the same samples; else by correlation
    } cases[] = {
        {"stereo.wav", {"-r", "44100", "-c", "2", "-b", "16", "synth", "1", "sine", "440", "sine", "1250", "vol", "0.7"}, true},
        {"mono22k.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "1", "sine", "523", "vol", "0.7"}, false},
        {"stereo48k.flac", {"-r", "48000", "-c", "2", "-b", "16", "synth", "1", "sine", "300", "sine", "2000"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = sox(c.name, c.make);
        const Pcm want = soxPcm(file);
        // Without this, an empty result from sox would let the exact comparison below pass with
        // nothing compared.
        ASSERT_GT(want.left.size(), 40000u);
        auto driver = std::make_shared<OfflineDriver>(44100, 256);
        std::string error;
        auto player = AudioFilePlayer::fromFile(file.string(), driver, &error);
        ASSERT_TRUE(player) << error;
        EXPECT_NEAR(player->duration(), 1.0, 2.0 / 44100);
        ASSERT_TRUE(player->play());
        Pcm got;
        // One second of sound and a tail of over 1024 frames, which the silence check at the
        // bottom of the loop needs.
        render(*driver, 44100 + 1024, got);
        if (c.exact) {
            std::size_t differ = 0;
            // Differing frames are counted, so a mismatch gives one failure with a total and not
            // thousands of messages.
            for (std::size_t i = 0; i < want.left.size(); ++i)
                differ += got.left[i] != want.left[i] || got.right[i] != want.right[i];
            EXPECT_EQ(differ, 0u);
        } else {
            // Two resamplers do not agree sample for sample, so only the shape is compared.
            // Stopping at 44000 leaves the last frames of the second out.
            EXPECT_GT(correlation(got.left, 0, want.left, 0, 44000), 0.99);
            EXPECT_GT(correlation(got.right, 0, want.right, 0, 44000), 0.99);
        }
        // After the end: silence.
        for (std::size_t i = 44100 + 64; i < got.left.size(); ++i) ASSERT_EQ(got.left[i], 0.0) << i;
    }
}

TEST_F(FilePlayer, PositionIsFramesRenderedAndSeekAndVolumeApply) {
    // A sweep, not a steady tone: its pitch keeps changing, so a seek that landed elsewhere would
    // not match the expected samples.
    const fs::path file = sox("ramp.wav", {"-r", "44100", "-c", "2", "-b", "16", "synth", "3", "sine", "100-3000"});
    const Pcm want = soxPcm(file);
    auto driver = std::make_shared<OfflineDriver>(44100, 256);
    auto player = AudioFilePlayer::fromFile(file.string(), driver);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->currentTime(), 0.0);
    ASSERT_TRUE(player->play());
    Pcm got;
    render(*driver, 256 * 10, got);
    EXPECT_DOUBLE_EQ(player->currentTime(), 2560 / 44100.0);

    player->setCurrentTime(2.0);
    EXPECT_DOUBLE_EQ(player->currentTime(), 2.0);  // before the next cycle takes it
    Pcm afterSeek;
    render(*driver, 256, afterSeek);
    // Two seconds at 44100 Hz is frame 88200. The match starts at the first sample of the cycle,
    // so nothing from before the seek is left over.
    for (std::size_t i = 0; i < 256; ++i) ASSERT_EQ(afterSeek.left[i], want.left[88200 + i]) << i;
    EXPECT_DOUBLE_EQ(player->currentTime(), (88200 + 256) / 44100.0);

    player->setVolume(0.5f);
    Pcm half;
    render(*driver, 256, half);
    // Frame 88456 is 88200 plus the 256 already rendered. The new volume holds from the first
    // sample of the cycle, with no ramp, and the tolerance leaves room for rounding.
    for (std::size_t i = 0; i < 256; ++i) ASSERT_NEAR(half.left[i], want.left[88456 + i] / 2, 1e-7) << i;

    player->pause();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(driver->renderCycles(1, 256));  // the graph stopped
    // Pausing keeps the position and play resumes from it, while stop below goes back to 0.
    const double pausedAt = player->currentTime();
    ASSERT_TRUE(player->play());
    EXPECT_DOUBLE_EQ(player->currentTime(), pausedAt);
    player->stop();
    EXPECT_EQ(player->currentTime(), 0.0);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(FilePlayer, TheEndIsReportedOnceOnTheMainQueue) {
    const fs::path file = sox("short.wav", {"-r", "44100", "-c", "1", "-b", "16", "synth", "0.2", "sine", "440"});
    auto driver = std::make_shared<OfflineDriver>(44100, 256);
    auto player = AudioFilePlayer::fromFile(file.string(), driver);
    ASSERT_TRUE(player);
    std::vector<bool> finished;
    player->setFinishedHandler([&](bool ok) { finished.push_back(ok); });
    ASSERT_TRUE(player->play());
    Pcm got;
    // The file is 0.2 s, 8820 frames. Asking for 8564 renders 34 whole cycles, 8704 frames, which
    // stops 116 short of the end.
    render(*driver, 8820 - 256, got);
    // Both the clock and the queue are moved on here, so the empty list shows that the handler
    // waits for the end and not merely for time to pass.
    clock_.advance(0.1);
    dispatch::drainMainQueue();
    EXPECT_TRUE(finished.empty());  // not at the end yet
    // Two more cycles reach frame 9216, past the end at 8820.
    render(*driver, 512, got);
    dispatch::drainMainQueue();
    EXPECT_TRUE(finished.empty());  // the render side posts nothing itself
    // The end is noticed only as the clock moves. Ten steps go on after the report is due, so a
    // second report would show up in the list.
    for (int i = 0; i < 10; ++i) {
        clock_.advance(0.02);
        dispatch::drainMainQueue();
    }
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_FALSE(player->isPlaying());
    // Played again at the end, it starts over.
    ASSERT_TRUE(player->play());
    EXPECT_EQ(player->currentTime(), 0.0);
}

// Both ways in, from memory and from a path, answer a null player and fill in the error text when
// the sound cannot be had.
TEST_F(FilePlayer, DecodesBytesInMemoryAndRefusesWhatIsNotSound) {
    NW_REQUIRE_AVAILABLE(audio_test::soxWritesMp3() ? "" : "sox writes no MP3 (libsox-fmt-mp3)");
    const fs::path mp3 = sox("tone.mp3", {"-r", "44100", "-c", "2", "synth", "3", "sine", "440"});
    const auto bytes = audio_test::readBytes(mp3);
    std::string error;
    auto player = AudioFilePlayer::fromData(bytes, std::make_shared<OfflineDriver>(), &error);
    ASSERT_TRUE(player) << error;
    EXPECT_NEAR(player->duration(), 3.0, 0.06);  // the encoder pads

    struct Bad {
        const char* name;
        std::vector<std::uint8_t> data;
    } bad[] = {{"empty", {}}, {"text", std::vector<std::uint8_t>(5000, 'x')}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // Cleared before each attempt, so a message left by the previous one cannot satisfy the
        // check.
        error.clear();
        EXPECT_FALSE(AudioFilePlayer::fromData(b.data, std::make_shared<OfflineDriver>(), &error));
        EXPECT_FALSE(error.empty());
    }
    error.clear();
    EXPECT_FALSE(AudioFilePlayer::fromFile((sounds_->dir() / "none.wav").string(), std::make_shared<OfflineDriver>(), &error));
    EXPECT_FALSE(error.empty());
}

// A FLAC stream damaged in its middle: the readable part plays, then the
// decoder's failure is reported, then the end (not successfully).
TEST_F(FilePlayer, ADecoderFailureEndsPlaybackWithTheError) {
    const fs::path good = sox("good.flac", {"-r", "44100", "-c", "2", "-b", "16", "synth", "3", "sine", "440"});
    auto bytes = audio_test::readBytes(good);
    // The start of the stream stays whole, so the player can still be made. The overwritten bytes
    // follow a fixed pattern, which makes the damage the same for the same file.
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 4000; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
    auto driver = std::make_shared<OfflineDriver>(44100, 256);
    auto player = AudioFilePlayer::fromData(bytes, driver);
    ASSERT_TRUE(player);
    // The failure is known before play is called, and the duration already counts only the
    // readable part: about half of the 3 s, with wide bounds.
    EXPECT_FALSE(player->decodeErrorText().empty());
    EXPECT_LT(player->duration(), 2.5);
    EXPECT_GT(player->duration(), 0.5);
    std::vector<std::string> events;
    // Both handlers write to one list, so the order of the two reports is checked as well as their
    // number.
    player->setDecodeErrorHandler([&](const std::string& e) { events.push_back("error:" + e); });
    player->setFinishedHandler([&](bool ok) { events.push_back(ok ? "finished" : "ended"); });
    ASSERT_TRUE(player->play());
    Pcm got;
    // The duration in frames plus one cycle, rounded up to whole cycles, carries the rendering
    // past the end.
    render(*driver, static_cast<std::uint64_t>(player->duration() * 44100) + 256, got);
    for (int i = 0; i < 5; ++i) {
        clock_.advance(0.02);
        dispatch::drainMainQueue();
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "error:" + player->decodeErrorText());
    EXPECT_EQ(events[1], "ended");
}

// The null driver on a manual clock renders as the clock moves, and the
// position follows what it rendered.
TEST_F(FilePlayer, OnTheNullDriverThePositionFollowsTheClock) {
    const fs::path file = sox("tone.wav", {"-r", "44100", "-c", "2", "-b", "16", "synth", "2", "sine", "440"});
    auto driver = std::make_shared<NullDriver>(44100, 256, &clock_);
    auto player = AudioFilePlayer::fromFile(file.string(), driver);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->play());
    clock_.advance(0.5);
    // Only whole cycles are due: 22050 / 256 gives 86 in integer division, so 22016 frames, and
    // the other 34 wait for more time.
    const std::uint64_t due = (22050 / 256) * 256;
    // The driver's thread catches up on its own (real time, bounded).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The clock is manual but the driver's thread is real, so this waits in real time. If the
    // limit runs out, the assertion after the loop reports it.
    while (driver->framesRendered() < due && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(driver->framesRendered(), due);
    // Exact equality holds because the manual clock stands still and no further cycle falls due.
    EXPECT_DOUBLE_EQ(player->currentTime(), due / 44100.0);
    player->stop();
    EXPECT_FALSE(driver->isRunning());
}

// No device is needed: the driver is marked as the running one and RtAudio's
// error callback is called as RtAudio would.
TEST_F(FilePlayer, ALostDeviceHandsTheGraphToTheNullDriver) {
    const fs::path file = sox("tone.wav", {"-r", "44100", "-c", "1", "-b", "16", "synth", "0.5", "sine", "440"});
    auto device = std::make_shared<RtAudioDriver>(RtAudioDriver::Backend::Jack);
    auto player = AudioFilePlayer::fromFile(file.string(), device);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->prepareToPlay());
    device->activateForTesting();
    // The call is static and names no driver, so the device has to be activated first for the
    // error to concern it.
    RtAudioDriver::reportStreamErrorForTesting(false, "device gone");
    EXPECT_EQ(player->driver(), device);  // reported on the main queue, not here
    dispatch::drainMainQueue();
    EXPECT_STREQ(player->driver()->name(), "null");
    // The same player goes on working after the swap, with no need to load the file again.
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->driver()->isRunning());
    player->stop();
}

}  // namespace
}  // namespace nw::platform::audio
