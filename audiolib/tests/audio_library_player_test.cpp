// The preview player on the platform file player, on an offline driver the
// test pulls (and the null driver on a manual clock): the caller's duration
// ends playback at the tick after the position passes it, the paused state,
// the delegate's reports, and a fetched MP3 played from memory and sought,
// checked against sox's own decoding. Sounds are made by sox in the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audiolib/AudioLibraryPlayer.h"
#include "platform/audio/AudioDriver.h"
#include "platform/audio/AudioFilePlayer.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/audio/tests/support/SoxSounds.h"
#include "platform/testing/Process.h"

namespace nw::audiolib {
namespace {

namespace fs = std::filesystem;
namespace audio_test = nw::platform::audio::test;
namespace audio = platform::audio;

struct Recorder final : AudioLibraryPlayerDelegate {
    explicit Recorder(const std::int64_t& lastPosition) : lastPosition(lastPosition) {}
    void stateDidChangeInAudioLibraryPlayer(AudioLibraryPlayer& p) override {
        if (p.isStopped()) {
            events.push_back("stopped");
            stoppedAt = lastPosition;
        } else {
            events.push_back(p.isPaused() ? "paused" : p.isPlaying() ? "playing" : "held");
        }
    }
    void onTimerInAudioLibraryPlayer(AudioLibraryPlayer&) override { ++ticks; }
    void audioLibraryPlayerErrorDidOccur(AudioLibraryPlayer&, const std::string& e) override {
        events.push_back("error");
        EXPECT_FALSE(e.empty());
    }
    const std::int64_t& lastPosition;
    std::vector<std::string> events;
    int ticks = 0;
    std::int64_t stoppedAt = -1;
};

class PreviewPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        NW_REQUIRE_PROGRAM("sox", "sox");
        sounds_ = std::make_unique<audio_test::SoxSounds>();
        dispatch::markMainThread();
        player_ = std::make_unique<AudioLibraryPlayer>(offline_);
        player_->setDelegate(&recorder_);
    }

    fs::path sox(const std::string& name, const std::vector<std::string>& args) { return sounds_->make(name, args); }

    // Moves the clock on in 10 ms steps; at each the driver has rendered what
    // is due since the track started (whole cycles of 256), the position is
    // noted, then the main queue runs (the ticks).
    void run(double seconds) {
        const int steps = static_cast<int>(std::lround(seconds / 0.01));
        for (int s = 0; s < steps; ++s) {
            clock_.set(clock_.now() + 0.01);
            renderDue();
            lastPosition_ = player_->playbackPosition();
            dispatch::drainMainQueue();
        }
    }
    void renderDue() {
        const auto due = static_cast<std::uint64_t>(std::floor((clock_.now() - trackStart_) * 44100 / 256)) * 256;
        if (offline_) {
            while (rendered_ + 256 <= due && offline_->renderCycles(1, 256)) {
                collect();
                rendered_ += 256;
            }
        } else if (null_ && null_->isRunning()) {
    // The driver's thread catches up on its own (real time, bounded).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (null_->framesRendered() < due && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(null_->framesRendered(), due);
        }
    }
    void collect() {
        for (std::uint32_t i = 0; i < 256; ++i) output_.push_back(offline_->left()[i] / double(audio::kFullScale824));
    }
    void useNullDriver() {
        null_ = std::make_shared<audio::NullDriver>(44100, 256, &clock_);
        offline_.reset();
        player_ = std::make_unique<AudioLibraryPlayer>(null_);
        player_->setDelegate(&recorder_);
    }
    void started() {
        trackStart_ = clock_.now();
        rendered_ = 0;
        output_.clear();
    }

    std::unique_ptr<audio_test::SoxSounds> sounds_;
    platform::ManualClock clock_{100.0};
    platform::ScopedClock scope_{clock_};
    std::shared_ptr<audio::OfflineDriver> offline_ = std::make_shared<audio::OfflineDriver>(44100, 256);
    std::shared_ptr<audio::NullDriver> null_;
    std::unique_ptr<AudioLibraryPlayer> player_;
    std::int64_t lastPosition_ = 0;
    Recorder recorder_{lastPosition_};
    double trackStart_ = 0;
    std::uint64_t rendered_ = 0;
    std::vector<double> output_;
};

TEST_F(PreviewPlayer, TheCallersDurationEndsPlaybackAtTheTickAfterThePositionPassesIt) {
    const fs::path wav = sox("three.wav", {"-r", "44100", "-c", "2", "-b", "16", "synth", "3", "sine", "440"});
    for (bool nullDriver : {false, true}) {
        SCOPED_TRACE(nullDriver ? "null driver on a manual clock" : "offline driver");
        if (nullDriver) useNullDriver();
        recorder_.events.clear();
        started();
        ASSERT_TRUE(player_->playLocalTrackAtPath(wav.string(), 1000));
        EXPECT_EQ(player_->duration(), 1000);
        EXPECT_FALSE(player_->streaming());
        run(1.5);
        EXPECT_EQ(recorder_.events, (std::vector<std::string>{"playing", "stopped"}));
        EXPECT_GE(recorder_.stoppedAt, 1000);
        EXPECT_LE(recorder_.stoppedAt, 1100);
        EXPECT_GE(recorder_.ticks, 9);
        EXPECT_TRUE(player_->isStopped());
        EXPECT_EQ(player_->duration(), 0);
        EXPECT_EQ(player_->playbackPosition(), 0);
        if (null_) {
            EXPECT_FALSE(null_->isRunning());
        }
    }
}

// Duration 0: a first tick with nothing rendered yet (position 0) lets it
// play; the first tick whose position is above 0 stops it.
TEST_F(PreviewPlayer, DurationZeroStopsAtTheFirstTickAboveZero) {
    const fs::path wav = sox("one.wav", {"-r", "44100", "-c", "1", "-b", "16", "synth", "1", "sine", "440"});
    started();
    ASSERT_TRUE(player_->playLocalTrackAtPath(wav.string(), 0));
    clock_.set(clock_.now() + 0.105);
    dispatch::drainMainQueue();  // nothing rendered: position 0
    EXPECT_EQ(recorder_.ticks, 1);
    EXPECT_TRUE(player_->isPlaying());
    ASSERT_TRUE(offline_->renderCycles(1, 256));
    clock_.set(clock_.now() + 0.1);
    dispatch::drainMainQueue();
    EXPECT_EQ(recorder_.events, (std::vector<std::string>{"playing", "stopped"}));
    EXPECT_EQ(recorder_.ticks, 1);  // the stopping tick tells the delegate nothing
}

TEST_F(PreviewPlayer, PauseResumeAndStopReportOnlyRealChanges) {
    const fs::path wav = sox("two.wav", {"-r", "44100", "-c", "2", "-b", "16", "synth", "2", "sine", "440"});
    // Stopped: nothing to pause, resume, seek or stop.
    EXPECT_FALSE(player_->pause());
    EXPECT_FALSE(player_->resumePlayback());
    EXPECT_FALSE(player_->setPlaybackPosition(500));
    player_->stop();
    EXPECT_TRUE(recorder_.events.empty());
    EXPECT_EQ(player_->playbackPosition(), 0);

    started();
    ASSERT_TRUE(player_->playLocalTrackAtPath(wav.string(), 2000));
    run(0.3);
    EXPECT_TRUE(player_->pause());
    EXPECT_TRUE(player_->isPaused());
    EXPECT_FALSE(player_->isPlaying());
    const std::int64_t pausedAt = player_->playbackPosition();
    EXPECT_GT(pausedAt, 250);
    EXPECT_FALSE(offline_->renderCycles(1, 256));  // the graph is stopped while paused
    EXPECT_EQ(player_->playbackPosition(), pausedAt);
    EXPECT_TRUE(player_->resumePlayback());
    EXPECT_FALSE(player_->isPaused());
    EXPECT_TRUE(player_->isPlaying());
    EXPECT_EQ(player_->playbackPosition(), pausedAt);

    // Another track while one plays: its stop is heard before the new start.
    ASSERT_TRUE(player_->playLocalTrackAtPath(wav.string(), 2000));
    EXPECT_EQ(player_->playbackPosition(), 0);
    player_->stop();
    player_->stop();
    EXPECT_EQ(recorder_.events,
              (std::vector<std::string>{"playing", "paused", "playing", "stopped", "playing", "stopped"}));
    EXPECT_FALSE(player_->pause());  // the old value: stop cleared it
    EXPECT_EQ(player_->playbackPosition(), 0);
    EXPECT_TRUE(player_->isStopped());
}

TEST_F(PreviewPlayer, RefusedStartsReportNothing) {
    const fs::path wav = sox("a.wav", {"-r", "44100", "-c", "2", "-b", "16", "synth", "0.5", "sine", "440"});
    std::ofstream(sounds_->dir() / "text.wav") << "not a sound";
    struct Case {
        const char* name;
        std::string path;
        std::int64_t duration;
    } cases[] = {
        {"no path", "", 1000},
        {"negative duration", wav.string(), -1},
        {"missing file", (sounds_->dir() / "gone.wav").string(), 1000},
        {"not a sound", (sounds_->dir() / "text.wav").string(), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(player_->playLocalTrackAtPath(c.path, c.duration));
        EXPECT_TRUE(player_->isStopped());
    }
    EXPECT_FALSE(player_->playNetworkTrackWithData({}, 1000));
    EXPECT_FALSE(player_->playTrackWithDuration(1000, false));
    EXPECT_TRUE(recorder_.events.empty());
}

// A driver that will not start: the track is held, neither playing nor
// stopped, and reported only when the next stop lets it go.
TEST_F(PreviewPlayer, ATrackThatDoesNotStartIsHeldUntilTheNextStop) {
    struct RefusingDriver final : audio::AudioDriver {
        const char* name() const override { return "refusing"; }
        bool start(audio::AudioGraph&) override { return false; }
        bool stop() override { return true; }
        bool isRunning() const override { return false; }
        double sampleRate() const override { return 44100; }
        std::uint32_t framesPerCycle() const override { return 256; }
    };
    const fs::path wav = sox("a.wav", {"-r", "44100", "-c", "2", "-b", "16", "synth", "0.5", "sine", "440"});
    player_ = std::make_unique<AudioLibraryPlayer>(std::make_shared<RefusingDriver>());
    player_->setDelegate(&recorder_);
    EXPECT_FALSE(player_->playLocalTrackAtPath(wav.string(), 500));
    EXPECT_FALSE(player_->isStopped());
    EXPECT_FALSE(player_->isPlaying());
    EXPECT_EQ(player_->duration(), 0);
    run(0.3);
    EXPECT_EQ(recorder_.ticks, 0);  // no timer runs
    EXPECT_TRUE(recorder_.events.empty());
    player_->stop();
    EXPECT_EQ(recorder_.events, std::vector<std::string>{"stopped"});
    EXPECT_TRUE(player_->isStopped());
}

// A lost device leaves the next track on the null driver the graph moved to.
TEST_F(PreviewPlayer, AfterALostDeviceTheNextTrackPlaysOnTheNullDriver) {
    const fs::path wav = sox("a.wav", {"-r", "44100", "-c", "2", "-b", "16", "synth", "0.5", "sine", "440"});
    auto device = std::make_shared<audio::RtAudioDriver>(audio::RtAudioDriver::Backend::Jack);
    player_ = std::make_unique<AudioLibraryPlayer>(device);
    player_->setDelegate(&recorder_);
    player_->playLocalTrackAtPath(wav.string(), 500);  // plays if a JACK server runs, else is held
    ASSERT_FALSE(player_->isStopped());
    device->activateForTesting();
    audio::RtAudioDriver::reportStreamErrorForTesting(false, "device gone");
    dispatch::drainMainQueue();
    player_->stop();
    ASSERT_TRUE(player_->playLocalTrackAtPath(wav.string(), 500));
    EXPECT_STREQ(player_->audioFilePlayerForTesting()->driver()->name(), "null");
    EXPECT_TRUE(player_->isPlaying());
    player_->stop();
}

// The audio running out before the caller's duration stops the player too.
TEST_F(PreviewPlayer, TheEndOfTheAudioStopsThePlayer) {
    const fs::path wav = sox("short.wav", {"-r", "44100", "-c", "2", "-b", "16", "synth", "0.3", "sine", "440"});
    started();
    ASSERT_TRUE(player_->playLocalTrackAtPath(wav.string(), 5000));
    run(0.6);
    EXPECT_EQ(recorder_.events, (std::vector<std::string>{"playing", "stopped"}));
    EXPECT_GE(recorder_.stoppedAt, 290);
    EXPECT_LE(recorder_.stoppedAt, 310);
}

TEST_F(PreviewPlayer, ADecodeErrorIsReportedThenThePlayerStops) {
    const fs::path flac = sox("good.flac", {"-r", "44100", "-c", "2", "-b", "16", "synth", "3", "sine", "440"});
    auto bytes = audio_test::readBytes(flac);
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 4000; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
    started();
    ASSERT_TRUE(player_->playNetworkTrackWithData(bytes, 3000));
    run(3.0);
    EXPECT_EQ(recorder_.events, (std::vector<std::string>{"playing", "error", "stopped"}));
    EXPECT_LT(recorder_.stoppedAt, 2500);
}

// The MP3 from memory plays from memory; after a seek to 2000 ms the position
// reads 2000 and what renders is the MP3's audio from there, by sox's own
// decoding (a lag search covers the decoders' differing delays).
TEST_F(PreviewPlayer, InMemoryMp3PlaysAndSeeks) {
    NW_REQUIRE_AVAILABLE(audio_test::soxWritesMp3() ? "" : "sox writes no MP3 (libsox-fmt-mp3)");
    const fs::path mp3 = sox("chirp.mp3", {"-r", "44100", "-c", "2", "synth", "3", "sine", "200-3000", "vol", "0.6"});
    const fs::path raw = sounds_->dir() / "chirp.raw";
    ASSERT_EQ(nw::testing::runProcess({"sox", mp3.string(), "-t", "raw", "-e", "floating-point", "-b", "32", "-c",
                                       "1", "-r", "44100", raw.string(), "remix", "1"})
                  .exitCode,
              0);
    const auto rawBytes = audio_test::readBytes(raw);
    std::vector<float> want(rawBytes.size() / 4);
    std::memcpy(want.data(), rawBytes.data(), want.size() * 4);

    started();
    ASSERT_TRUE(player_->playNetworkTrackWithData(audio_test::readBytes(mp3), 3000));
    EXPECT_TRUE(player_->streaming());
    run(0.3);
    ASSERT_TRUE(player_->setPlaybackPosition(2000));
    EXPECT_NEAR(static_cast<double>(player_->playbackPosition()), 2000, 50);
    output_.clear();
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(offline_->renderCycles(1, 256));
        collect();
    }
    EXPECT_NEAR(static_cast<double>(player_->playbackPosition()), 2000 + 16 * 256 * 1000 / 44100.0, 50);
    double rms = 0;
    for (double v : output_) rms += v * v;
    EXPECT_GT(std::sqrt(rms / output_.size()), 0.1);
    // Where in sox's decoding the rendered block fits best.
    const std::size_t n = output_.size();
    double best = 0;
    long bestLag = 0;
    for (long lag = -2205; lag <= 2205; ++lag) {
        const long from = 88200 + lag;
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < n; ++i) {
            ab += output_[i] * want[from + i];
            aa += output_[i] * output_[i];
            bb += double(want[from + i]) * want[from + i];
        }
        const double c = ab / std::sqrt(aa * bb);
        if (c > best) best = c, bestLag = lag;
    }
    EXPECT_GT(best, 0.95);
    EXPECT_LT(std::abs(bestLag), 2200) << "the block is not the audio at 2 s";
}

}  // namespace
}  // namespace nw::audiolib
