// The device driver against a private JACK server on its dummy backend: the
// frames rendered match the time the callbacks spanned.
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

#include "platform/audio/AudioDriver.h"
#include "platform/testing/Process.h"

extern char** environ;

namespace nw::platform::audio {
namespace {

// A jackd of our own, under a name no other server uses; stopped on scope exit.
class PrivateJackServer {
public:
    explicit PrivateJackServer(const std::string& name) : name_(name) {
        const std::string program = "jackd";
        std::vector<std::string> args = {program, "-n", name_, "-r", "-d", "dummy", "-r", "44100", "-p", "256"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~PrivateJackServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    bool started() const { return pid_ > 0; }

private:
    std::string name_;
    pid_t pid_ = -1;
};

TEST(RtAudioDriver, JackDummyServerClocksTheGraphAtItsRate) {
    NW_REQUIRE_PROGRAM("jackd", "jackd2");
    const std::string name = "noteweave-test-" + std::to_string(::getpid());
    ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    PrivateJackServer server(name);
    ASSERT_TRUE(server.started());

    // A run in which the server reported lost cycles (a loaded machine) says
    // nothing about the driver's timing: such a run is tried again.
    bool measured = false;
    for (int attempt = 0; attempt < 6 && !measured; ++attempt) {
        AudioGraph graph;
        auto driver = std::make_shared<RtAudioDriver>(RtAudioDriver::Backend::Jack, 44100, 256);
        graph.setDriver(driver);
        bool running = false;
        for (int i = 0; i < 100 && !running; ++i) {  // the server takes a moment to come up
            running = graph.start();
            if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(running) << driver->lastError();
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
    ::unsetenv("JACK_DEFAULT_SERVER");
    ::unsetenv("JACK_NO_START_SERVER");
}

}  // namespace
}  // namespace nw::platform::audio
