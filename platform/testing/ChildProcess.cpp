/*
 * Runs a command with its standard streams on pipes, so that a test can talk to it line by line.
 * Output gathers in buffer_, where readLine cuts off whole lines, and waitFor and waitForLine sift
 * those. The deadline set at the start caps readLine and wait, whatever timeout they are given. A
 * child can be collected only once, so wait, running and the destructor share pid_, reaped_ and
 * status_.
 */
#include "platform/testing/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace nw::testing {

// The command is looked up on PATH and inherits the environment. If it cannot be started, pid_ is
// -1, which the other methods check before using it.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, std::chrono::milliseconds limit)
    : deadline_(std::chrono::steady_clock::now() + limit) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps the parent's pipe ends out of the child; with a copy of in[1] it would
    // never see its own input end. The copies dup2 makes on 0, 1 and 2 stay open.
    if (argv.empty() || pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), environ) != 0) pid_ = -1;
    // The parent then closes its copies of the child's ends; an open out[1] here would keep
    // readLine from seeing end of file.
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    ::signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
    closeInput();
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
    }
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
}

bool ChildProcess::writeLine(const std::string& line) {
    if (in_ < 0) return false;
    const std::string text = line + "\n";
    // The constructor ignores SIGPIPE for the whole process, so writing to a child that has gone
    // returns -1 here instead of ending the test. A partial write counts as failure.
    return ::write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void ChildProcess::closeInput() {
    if (in_ >= 0) ::close(in_);
    // Marks the descriptor as closed, so the destructor's second call cannot close a number reused
    // since.
    in_ = -1;
}

// Returns the next line without its newline. Buffered lines are handed out before time or end of
// file is looked at; a last piece without a newline stays in buffer_ and is not returned.
std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    if (until > deadline_) until = deadline_;
    for (;;) {
        const auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            lines_.push_back(line);
            return line;
        }
        if (eof_ || out_ < 0) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        // Covers both a timeout and an interrupted poll; the next pass works out the remaining
        // time again.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0) {
            eof_ = true;
        } else {
            buffer_.append(buf, static_cast<std::size_t>(n));
        }
    }
}

// All lines share one time budget: if the first takes 300 of 1000 ms, 700 remain. Lines that do
// not match are used up and not offered to a later call.
std::optional<std::string> ChildProcess::waitFor(const std::function<bool(const std::string&)>& match,
                                                 std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        auto line = readLine(left);
        if (!line) return std::nullopt;
        if (match(*line)) return line;
    }
}

std::optional<std::string> ChildProcess::waitForLine(const std::string& exact, std::chrono::milliseconds timeout) {
    return waitFor([&](const std::string& l) { return l == exact; }, timeout);
}

// Gives the exit code, or -1 if the child never started, died from a signal or had to be killed
// when time ran out. A child already collected by running() still reports its code, as status_ is
// kept.
int ChildProcess::wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!reaped_) {
        const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= until || std::chrono::steady_clock::now() >= deadline_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
            reaped_ = true;
            return -1;
        }
        ::usleep(5000);
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

bool ChildProcess::running() {
    if (pid_ <= 0 || reaped_) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

// Non-blocking reads stop as soon as the pipe is empty, so this returns what has arrived since the
// last call and does not wait for the child to finish.
std::string ChildProcess::standardError() {
    std::string s;
    if (err_ < 0) return s;
    const int flags = fcntl(err_, F_GETFL);
    fcntl(err_, F_SETFL, flags | O_NONBLOCK);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(err_, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    return s;
}

// Once the child is collected its pid may belong to another process, so no signal is sent then.
bool ChildProcess::signal(int signal) { return pid_ > 0 && !reaped_ && ::kill(pid_, signal) == 0; }

}  // namespace nw::testing
