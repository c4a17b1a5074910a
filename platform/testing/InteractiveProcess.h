// A child process a test talks to while it runs: bytes to its standard input,
// its standard output handed over in chunks as they come (on a reader thread
// of its own) or read as lines, its standard error kept as lines. Killed at a
// time limit, and at destruction.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nw::testing {

class InteractiveProcess {
public:
    using Chunk = std::function<void(const std::uint8_t* bytes, std::size_t length)>;

    // Starts argv[0] (no shell). With `onOutput`, standard output goes to it
    // on the reader thread; without, it is kept for readLine.
    InteractiveProcess(const std::vector<std::string>& argv, double timeLimitSeconds, Chunk onOutput = {});
    ~InteractiveProcess();
    InteractiveProcess(const InteractiveProcess&) = delete;
    InteractiveProcess& operator=(const InteractiveProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Any thread. False once the child's input is closed or it has gone.
    bool write(const std::uint8_t* bytes, std::size_t length);
    bool writeLine(const std::string& line);
    void closeInput();
    // The next line of standard output (without its newline), waiting up to
    // `timeoutSeconds`; false on time-out or end.
    bool readLine(std::string* line, double timeoutSeconds);
    // Standard error lines so far.
    std::vector<std::string> errorLines() const;
    // Waits up to `timeoutSeconds` for a standard error line that `match` accepts.
    bool waitForErrorLine(const std::function<bool(const std::string&)>& match, double timeoutSeconds);
    // Closes input and waits for the exit (killing at the time limit); the exit code, -1 when killed.
    int wait();

private:
    void readOutput();
    void readErrors();
    void watch();

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    Chunk onOutput_;
    std::chrono::steady_clock::time_point deadline_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string outText_;
    bool outEnded_ = false;
    std::vector<std::string> errLines_;
    std::string errPartial_;
    bool exited_ = false;
    int exitCode_ = -1;
    std::mutex writeMutex_;
    std::thread outThread_, errThread_, watchThread_;
};

}  // namespace nw::testing
