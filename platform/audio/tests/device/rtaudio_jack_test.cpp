// The device driver against a private JACK server on its dummy backend: the
// frames rendered match the time the callbacks spanned, at the graph's rate
// and, through the driver's converter, at another; a stream error while
// running moves the graph to the null driver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "JackLeftovers.h"
#include "platform/audio/AudioDriver.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Process.h"

extern char** environ;

namespace nw::platform::audio {
namespace {

// A jackd of our own, under a name no other server uses; stopped on scope
// exit, and what it left in JACK's machine-wide registry and /dev/shm
// cleared then (a test that leaves any of it fails).
class PrivateJackServer {
public:
    PrivateJackServer(const std::string& name, int rate) : name_(name) {
        const std::string program = "jackd";
        std::vector<std::string> args = {program, "-n", name_, "-r", "-d", "dummy", "-r", std::to_string(rate),
                                         "-p", "256"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ended_ = pid_;
    }
    ~PrivateJackServer() {
        kill();
        if (ended_ > 0) {
            EXPECT_TRUE(testing::removeJackLeftovers(name_, ended_)) << "JACK still holds leftovers of " << name_;
        }
    }
    bool started() const { return pid_ > 0; }
    // Ends the server mid-run, as an unplugged device ends. SIGTERM, not
    // SIGKILL, so that it may unregister itself; what it leaves all the same
    // goes with the server at scope exit.
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

private:
    std::string name_;
    pid_t pid_ = -1;
    pid_t ended_ = -1;  // the server's process, for the clearing once it is reaped
};

// A JACK server of our own at `rate` for one test, found through the
// environment; both are undone at the end.
class JackAt {
public:
    explicit JackAt(int rate)
        : name_("noteweave-test-" + std::to_string(::getpid()) + "-" + std::to_string(rate)),
          env_(setEnv(name_)),
          server_(name_, rate) {}
    ~JackAt() {
        ::unsetenv("JACK_DEFAULT_SERVER");
        ::unsetenv("JACK_NO_START_SERVER");
    }
    bool started() const { return server_.started(); }
    void kill() { server_.kill(); }

private:
    static bool setEnv(const std::string& name) {
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        return true;
    }
    std::string name_;
    bool env_;
    PrivateJackServer server_;
};

bool startWithin(AudioGraph& graph) {
    for (int i = 0; i < 100; ++i) {  // the server takes a moment to come up
        if (graph.start()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(RtAudioDriver, JackDummyServerClocksTheGraphAtItsRate) {
    NW_REQUIRE_PROGRAM("jackd", "jackd2");
    JackAt server(44100);
    ASSERT_TRUE(server.started());

    // A run in which the server reported lost cycles (a loaded machine) says
    // nothing about the driver's timing: such a run is tried again.
    bool measured = false;
    for (int attempt = 0; attempt < 6 && !measured; ++attempt) {
        AudioGraph graph;
        auto driver = std::make_shared<RtAudioDriver>(RtAudioDriver::Backend::Jack, 44100, 256);
        graph.setDriver(driver);
        ASSERT_TRUE(startWithin(graph)) << driver->lastError();
        EXPECT_FALSE(driver->isResampling());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_TRUE(graph.stop());
        EXPECT_FALSE(graph.isRunning());
        ASSERT_GT(driver->callbacks(), 10u);
        if (driver->underflows() > 0) continue;
        measured = true;
        // Every callback but the last renders within the span from the first
        // callback to the last one.
        const double span = driver->lastCallbackTime() - driver->firstCallbackTime();
        const double inSpan = static_cast<double>(driver->framesRendered()) - 256.0;
        EXPECT_NEAR(inSpan, span * 44100.0, 2 * 256.0) << "callbacks " << driver->callbacks();
        EXPECT_EQ(graph.framesRendered(), driver->framesRendered());
    }
    EXPECT_TRUE(measured) << "every run lost cycles";
}

// The server refuses 44 100 Hz: the stream runs at 48 000 Hz and the graph is
// still pulled, in whole 256-frame cycles, at 44 100 frames a second.
TEST(RtAudioDriver, JackDummyServerAt48000IsFedThroughTheConverter) {
    NW_REQUIRE_PROGRAM("jackd", "jackd2");
    JackAt server(48000);
    ASSERT_TRUE(server.started());
    bool measured = false;
    for (int attempt = 0; attempt < 6 && !measured; ++attempt) {
        AudioGraph graph;
        auto driver = std::make_shared<RtAudioDriver>(RtAudioDriver::Backend::Jack, 44100, 256);
        graph.setDriver(driver);
        ASSERT_TRUE(startWithin(graph)) << driver->lastError();
        EXPECT_EQ(driver->deviceSampleRate(), 48000.0);
        EXPECT_TRUE(driver->isResampling());
        EXPECT_EQ(driver->sampleRate(), 44100.0);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_TRUE(graph.stop());
        ASSERT_GT(driver->callbacks(), 10u);
        if (driver->underflows() > 0) continue;
        measured = true;
        const double span = driver->lastCallbackTime() - driver->firstCallbackTime();
        const double deviceInSpan = static_cast<double>(driver->deviceFramesRendered()) - 256.0;
        EXPECT_NEAR(deviceInSpan, span * 48000.0, 2 * 256.0) << "callbacks " << driver->callbacks();
        // The graph runs ahead of the device by the converter's look-ahead and
        // one held-back pull.
        const double graphFrames = static_cast<double>(driver->framesRendered());
        const double expected = static_cast<double>(driver->deviceFramesRendered()) * 44100.0 / 48000.0;
        EXPECT_GE(graphFrames, expected);
        EXPECT_LE(graphFrames, expected + 3 * 256.0);
        EXPECT_EQ(driver->framesRendered() % 256, 0u);
        EXPECT_EQ(graph.framesRendered(), driver->framesRendered());
    }
    EXPECT_TRUE(measured) << "every run lost cycles";
}

// A graph on the JACK device whose lost-device handler does what the engine
// does: the null driver takes over and the graph runs again.
struct LossRig {
    bool marked = (dispatch::markMainThread(), true);
    AudioGraph graph;
    int losses = 0;
    std::shared_ptr<RtAudioDriver> driver = std::make_shared<RtAudioDriver>(RtAudioDriver::Backend::Jack, 44100, 256);
    LossRig() {
        graph.setDeviceLostHandler([this] {
            ++losses;
            graph.setDriver(std::make_shared<NullDriver>(44100, 256));
            graph.start();
        });
        graph.setDriver(driver);
    }
    // The loss is reported once, on the main queue, and the graph runs on the null driver.
    void expectMovedToNull(double seconds) {
        EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return losses > 0; }, seconds)) << driver->lastError();
        EXPECT_EQ(losses, 1);
        EXPECT_STREQ(graph.driver()->name(), "null");
        EXPECT_TRUE(graph.isRunning());
        EXPECT_FALSE(driver->isRunning());
    }
};

// A stream error while the device runs (RtAudio's own callback, reached
// through the test seam) moves the running graph to the null driver, on the
// main queue.
TEST(RtAudioDriver, AStreamErrorWhileRunningMovesTheGraphToTheNullDriver) {
    NW_REQUIRE_PROGRAM("jackd", "jackd2");
    JackAt server(44100);
    ASSERT_TRUE(server.started());
    LossRig rig;
    ASSERT_TRUE(startWithin(rig.graph)) << rig.driver->lastError();
    RtAudioDriver::reportStreamErrorForTesting(false, "device gone");
    rig.expectMovedToNull(10.0);
    const std::uint64_t stopped = rig.driver->callbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.driver->callbacks(), stopped);
    ASSERT_TRUE(rig.graph.stop());
}

// The server goes away mid-run. RtAudio's JACK backend closes the stream
// without calling the error callback; the driver's watchdog finds the
// callbacks stopped and reports the loss, and the graph runs on.
TEST(RtAudioDriver, AServerKilledMidRunIsReportedAsALostDevice) {
    NW_REQUIRE_PROGRAM("jackd", "jackd2");
    JackAt server(44100);
    ASSERT_TRUE(server.started());
    LossRig rig;
    ASSERT_TRUE(startWithin(rig.graph)) << rig.driver->lastError();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GT(rig.driver->callbacks(), 0u);
    server.kill();
    rig.expectMovedToNull(20.0);
    ASSERT_TRUE(rig.graph.stop());
}

}  // namespace
}  // namespace nw::platform::audio
