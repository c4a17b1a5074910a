// The mixdown recorder on an offline engine: the file name from the start's
// time of day in the system time zone, the kept file (read by soxi), the
// three stop reasons with the limit on the manual clock while the time of day
// jumps, the refusals, and the cancels with the flags they clear.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "platform/clock/Clock.h"
#include "platform/clock/WallClock.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "support/OfflineEngine.h"

namespace nw::sequencer {
namespace {

namespace fs = std::filesystem;
using platform::audio::OfflineDriver;

constexpr double kFeb3rd2024 = 1706969109.0;  // 14:05:09 UTC

// What the delegate heard, one line per call, as nw-mixdown prints them.
struct Log final : AudioMixdownRecorderDelegate {
    std::vector<std::string> lines;
    void audioMixdownRecorderDidStartRecording(AudioMixdownRecorder&) override {
        lines.push_back(dispatch::isMainThread() ? "start" : "start off the main thread");
    }
    void audioMixdownRecorder(AudioMixdownRecorder&, std::int32_t reason, const std::string& name) override {
        lines.push_back("stop " + std::to_string(reason) + " " + name);
    }
    void audioMixdownRecorderDidCancelRecording(AudioMixdownRecorder&) override {
        lines.push_back(dispatch::isMainThread() ? "cancel" : "cancel off the main thread");
    }
};

// Restores TZ as it was.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
        ::setenv("TZ", zone, 1);
    }
    ~ScopedTimeZone() {
        if (had_) ::setenv("TZ", old_.c_str(), 1);
        else ::unsetenv("TZ");
    }

private:
    std::string old_;
    bool had_ = false;
};

struct Rig : test::OfflineEngine {
    platform::ManualClock clock{100.0};
    platform::ScopedClock scopedClock{clock};  // the recorder's timer fires on it
    platform::ManualWallClock wall{kFeb3rd2024};
    foundation::NotificationCenter center;
    model::AppModel app;
    Log log;
    std::unique_ptr<AudioMixdownRecorder> recorder;
    fs::path dir = home.root() / "audio";

    Rig() {
        play(dependencies());
        fs::create_directories(dir);
        recorder = std::make_unique<AudioMixdownRecorder>(
            AudioMixdownRecorder::Dependencies{engine.get(), &clock, &wall, &center, &app});
        recorder->setDelegate(&log);
        recorder->setAudioDirectoryPath(dir);
        dispatch::drainMainQueue();  // this thread is the main thread
    }
    fs::path temporary() const { return dir / AudioMixdownRecorder::kTemporaryFileName; }
    // Moves the manual clock in steps of at most 1 s, so that no firing of
    // the 1 s check is skipped, and runs what came due.
    void advance(double seconds) {
        while (seconds > 0) {
            const double step = seconds < 1.0 ? seconds : 1.0;
            clock.advance(step);
            seconds -= step;
            dispatch::drainMainQueue();
        }
    }
    void armFlags() {
        app.setMixdownSyncMode(true);
        model::setMixdownStartArmed(true);
    }
    void expectFlagsCleared() {
        EXPECT_FALSE(app.mixdownSyncMode());
        EXPECT_FALSE(model::isMixdownStartArmed());
    }
};

TEST(MixdownRecorder, NamesTheFileAfterTheStartInTheSystemTimeZone) {
    NW_REQUIRE_FILE("/usr/share/zoneinfo/Asia/Tokyo", "tzdata");
    struct Case {
        const char* zone;
        double start;
        const char* name;
    };
    const Case cases[] = {
        {"UTC", kFeb3rd2024, "2024_02_03-14_05_09"},
        {"Asia/Tokyo", kFeb3rd2024, "2024_02_03-23_05_09"},       // +9 h: the same day
        {"America/New_York", kFeb3rd2024, "2024_02_03-09_05_09"}, // -5 h in winter
        {"Asia/Tokyo", kFeb3rd2024 + 3 * 3600 + 0.9, "2024_02_04-02_05_09"},  // next day; fractions cut
        {"UTC", 951782400.0, "2000_02_29-00_00_00"},  // a leap day at midnight
    };
    Rig r;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.name);
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(AudioMixdownRecorder::fileNameForDate(c.start), c.name);
        r.wall.set(c.start);
        r.log.lines.clear();
        ASSERT_TRUE(r.recorder->startRecording());
        r.wall.advance(61);  // the name is the start's, not the stop's
        ASSERT_TRUE(r.recorder->stopRecordingForReason(kMixdownStopByUser));
        dispatch::drainMainQueue();
        EXPECT_EQ(r.log.lines, (std::vector<std::string>{std::string("stop 0 ") + c.name, "start"}));
    }
    EXPECT_EQ(AudioMixdownRecorder::fileNameForDate(1e300), "");
}

TEST(MixdownRecorder, AStopKeepsASixteenBitStereoFileThatSoxiReads) {
    NW_REQUIRE_PROGRAM("soxi", "sox");
    ScopedTimeZone zone("UTC");
    Rig r;
    std::ofstream(r.temporary()) << "an old take";  // replaced, not appended to
    r.armFlags();
    r.cores.last->signal = test::TestCore::Signal::Sine;
    r.cores.last->value = 0.25f;
    ASSERT_TRUE(r.recorder->startRecording());
    EXPECT_EQ(r.recorder->recStartDate(), kFeb3rd2024);
    EXPECT_TRUE(r.log.lines.empty());  // the start is told on the main queue
    dispatch::drainMainQueue();
    EXPECT_EQ(r.log.lines, (std::vector<std::string>{"start"}));
    ASSERT_TRUE(r.driver->renderCycles(44100 / 256));
    ASSERT_TRUE(r.recorder->stopRecordingForReason(kMixdownStopByUser));
    EXPECT_FALSE(r.recorder->isRecording());
    EXPECT_EQ(r.log.lines, (std::vector<std::string>{"start", "stop 0 2024_02_03-14_05_09"}));
    r.expectFlagsCleared();

    ASSERT_TRUE(fs::exists(r.temporary()));
    const auto info = testing::runProcess({"soxi", r.temporary().string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Channels       : 2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Sample Rate    : 44100"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Precision      : 16-bit"), std::string::npos) << info.out;
    const auto samples = testing::runProcess({"soxi", "-s", r.temporary().string()});
    EXPECT_EQ(samples.out, std::to_string(44100 / 256 * 256) + "\n");
}

TEST(MixdownRecorder, StopsForEachReasonOnceAndOnlyWhileRecording) {
    ScopedTimeZone zone("UTC");
    struct Case {
        std::string what;
        bool recording;
        std::function<void(Rig&)> act;
        std::vector<std::string> heard;  // after the start, if any
        bool stillRecording;
    };
    const std::string name = "2024_02_03-14_05_09";
    const std::vector<Case> cases = {
        {"the user", true, [](Rig& r) { EXPECT_TRUE(r.recorder->stopRecordingForReason(0)); }, {"stop 0 " + name},
         false},
        {"leaving the foreground", true,
         [](Rig& r) { r.center.post(AudioMixdownRecorder::kWillResignActiveNotification); }, {"stop 1 " + name}, false},
        {"leaving the foreground, idle", false,
         [](Rig& r) { r.center.post(AudioMixdownRecorder::kWillResignActiveNotification); }, {}, false},
        {"just short of the limit", true, [](Rig& r) { r.advance(1799.5); }, {}, true},
        {"past the limit", true, [](Rig& r) { r.advance(1800.5); }, {"stop 2 " + name}, false},
        {"the time of day set back an hour", true,
         [](Rig& r) {
             r.wall.advance(-3600);
             r.advance(2);
         },
         {}, true},
        {"the time of day set forward an hour", true,
         [](Rig& r) {
             r.wall.advance(3600);
             r.advance(2);
         },
         {}, true},
        {"the limit after the time of day moved", true,
         [](Rig& r) {
             r.wall.advance(-3600);
             r.advance(1800.5);
         },
         {"stop 2 " + name}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        if (c.recording) {
            ASSERT_TRUE(r.recorder->startRecording());
            dispatch::drainMainQueue();
        }
        r.log.lines.clear();
        c.act(r);
        dispatch::drainMainQueue();
        EXPECT_EQ(r.log.lines, c.heard);
        EXPECT_EQ(r.recorder->isRecording(), c.stillRecording);
        if (c.stillRecording) continue;
        // Nothing more comes later: the timer went with the stop.
        r.advance(3);
        EXPECT_EQ(r.log.lines, c.heard);
        if (c.recording) {
            EXPECT_TRUE(fs::exists(r.temporary()));
        }
    }
}

TEST(MixdownRecorder, RefusesWhatItCannotDoAndChangesNothing) {
    Rig r;
    EXPECT_FALSE(r.recorder->stopRecordingForReason(0));  // none running
    ASSERT_TRUE(r.recorder->startRecording());
    dispatch::drainMainQueue();
    r.wall.advance(5);
    EXPECT_FALSE(r.recorder->startRecording());  // one running
    dispatch::drainMainQueue();
    EXPECT_EQ(r.recorder->recStartDate(), kFeb3rd2024);
    EXPECT_EQ(r.engine->audioRecState(), 1);
    EXPECT_EQ(r.log.lines, (std::vector<std::string>{"start"}));
    ASSERT_TRUE(r.recorder->stopRecordingForReason(0));

    // A folder that cannot hold the file: one cancel, nothing left behind.
    std::ofstream(r.home.root() / "a-file") << "not a folder";
    struct Case {
        const char* what;
        fs::path dir;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"under a regular file", r.home.root() / "a-file" / "audio", {"cancel"}},
        {"missing", r.home.root() / "missing", {"cancel"}},
        {"no folder at all", fs::path(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.log.lines.clear();
        r.armFlags();
        r.recorder->setAudioDirectoryPath(c.dir);
        EXPECT_FALSE(r.recorder->startRecording());
        dispatch::drainMainQueue();
        EXPECT_EQ(r.log.lines, c.heard);
        EXPECT_FALSE(r.recorder->isRecording());
        EXPECT_EQ(r.engine->audioRecState(), 0);
        if (!c.heard.empty()) {
            r.expectFlagsCleared();
        }
    }
    EXPECT_FALSE(fs::exists(r.home.root() / "missing"));
}

TEST(MixdownRecorder, AFailedWriteCancelsAndDeletesButSparesAFinishedTake) {
    Rig r;
    ASSERT_TRUE(r.recorder->startRecording());
    ASSERT_TRUE(r.driver->renderCycles(4));
    r.armFlags();
    r.center.post(AudioMixdownRecorder::kWriteFailedNotification, &r);  // from any sender
    EXPECT_FALSE(r.recorder->isRecording());
    EXPECT_EQ(r.engine->audioRecState(), 0);
    EXPECT_FALSE(fs::exists(r.temporary()));
    r.expectFlagsCleared();
    dispatch::drainMainQueue();
    EXPECT_EQ(r.log.lines, (std::vector<std::string>{"start", "cancel"}));
    r.advance(2);  // the timer went with the cancel
    EXPECT_EQ(r.log.lines, (std::vector<std::string>{"start", "cancel"}));

    // A late report after a stop leaves the client's file alone.
    ASSERT_TRUE(r.recorder->startRecording());
    ASSERT_TRUE(r.recorder->stopRecordingForReason(0));
    r.center.post(AudioMixdownRecorder::kWriteFailedNotification);
    dispatch::drainMainQueue();
    EXPECT_TRUE(fs::exists(r.temporary()));
    EXPECT_EQ(r.log.lines.back(), "start");
    EXPECT_EQ(r.log.lines.size(), 4u);

    // An explicit cancel runs, and is told, even with none running.
    r.log.lines.clear();
    r.recorder->cancelRecording();
    dispatch::drainMainQueue();
    EXPECT_EQ(r.log.lines, (std::vector<std::string>{"cancel"}));
    EXPECT_FALSE(fs::exists(r.temporary()));
}

}  // namespace
}  // namespace nw::sequencer
