// An interactive child process for tests: lines to its standard input, lines
// from its standard output, and a time limit after which it is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nw::testing {

class ChildProcess {
public:
    // Starts argv[0] (no shell) with its standard error kept apart. The child is
    // killed when `limit` has passed or the object goes.
    explicit ChildProcess(const std::vector<std::string>& argv,
                          std::chrono::milliseconds limit = std::chrono::milliseconds(30000));
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool writeLine(const std::string& line);
    void closeInput();
    // The next output line within `timeout`, or nothing (time out or end of output).
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads lines until one satisfies `match` (returned) within `timeout`; every
    // line read is kept in lines().
    std::optional<std::string> waitFor(const std::function<bool(const std::string&)>& match,
                                       std::chrono::milliseconds timeout);
    std::optional<std::string> waitForLine(const std::string& exact, std::chrono::milliseconds timeout);
    const std::vector<std::string>& lines() const { return lines_; }
    // Waits for the exit (killing the child after `timeout`); the exit code, or -1.
    int wait(std::chrono::milliseconds timeout);
    std::string standardError();
    // True while the child has not exited (it is reaped when it has).
    bool running();
    // Sends `signal` to the child; false when it has gone or was never started.
    bool signal(int signal);

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string buffer_;
    std::vector<std::string> lines_;
    std::chrono::steady_clock::time_point deadline_;
    bool eof_ = false;
    int status_ = -1;
    bool reaped_ = false;
};

}  // namespace nw::testing
