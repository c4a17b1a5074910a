/*
 * Runs a child over three pipes and serves it with three threads: one reads its output, one its
 * errors, and one reaps it and kills it at the deadline. The threads put what they learn into
 * fields guarded by mutex_ and signal changed_, on which readLine, waitForErrorLine and wait
 * sleep. Writing and closing the input use writeMutex_ instead, so a write that blocks on a full
 * pipe does not hold up the readers. The destructor joins all threads before it closes the
 * descriptors they read.
 */
#include "platform/testing/InteractiveProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace nw::testing {

InteractiveProcess::InteractiveProcess(const std::vector<std::string>& argv, double limit, Chunk onOutput)
    : onOutput_(std::move(onOutput)),
      deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(limit * 1000))) {
    int inPipe[2], outPipe[2], errPipe[2];
    // O_CLOEXEC closes the pipe descriptors at exec, while the copies that dup2 puts on 0, 1 and 2
    // stay open. Without it the child would hold the write end of its own input and never see the
    // end of it.
    if (argv.empty() || pipe2(inPipe, O_CLOEXEC) != 0) return;
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // execv does not search PATH, so argv[0] must be a path. A failed exec shows up as exit
        // code 127.
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent must drop the child's ends: a reader sees end of file only when no write end is
    // left open.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    in_ = inPipe[1];
    out_ = outPipe[0];
    err_ = errPipe[0];
    if (pid_ < 0) return;
    signal(SIGPIPE, SIG_IGN);  // a child that went away fails the write instead
    outThread_ = std::thread([this] { readOutput(); });
    errThread_ = std::thread([this] { readErrors(); });
    watchThread_ = std::thread([this] { watch(); });
}

// Closing the input lets a child that reads to the end leave by itself; it gets two seconds before
// it is killed. The joins then wait for the readers to reach end of file and for watch to reap the
// child.
InteractiveProcess::~InteractiveProcess() {
    if (pid_ > 0) {
        closeInput();
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait_for(lock, std::chrono::seconds(2), [&] { return exited_; })) kill(pid_, SIGKILL);
        }
    }
    for (auto* t : {&outThread_, &errThread_, &watchThread_}) {
        if (t->joinable()) t->join();
    }
    for (int fd : {in_, out_, err_}) {
        if (fd >= 0) close(fd);
    }
}

// The one place that calls waitpid, so the exit status is collected once and shared through
// exited_ and exitCode_. Polling every 5 ms lets one loop look at both the exit and the deadline.
void InteractiveProcess::watch() {
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || (r < 0 && errno != EINTR)) break;
        // The loop goes on after the kill, because the child still has to be reaped before exited_
        // may be set.
        if (std::chrono::steady_clock::now() > deadline_) kill(pid_, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard lock(mutex_);
    exited_ = true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    changed_.notify_all();
}

void InteractiveProcess::readOutput() {
    std::uint8_t buf[4096];
    for (;;) {
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // The callback runs without mutex_, so it may call methods that take it, such as
        // errorLines. With a callback outText_ stays empty, and readLine can only wait for the end
        // and answer false.
        if (onOutput_) {
            onOutput_(buf, static_cast<std::size_t>(n));
        } else {
            std::lock_guard lock(mutex_);
            outText_.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
            changed_.notify_all();
        }
    }
    std::lock_guard lock(mutex_);
    outEnded_ = true;
    changed_.notify_all();
}

void InteractiveProcess::readErrors() {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(err_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        errPartial_.append(buf, static_cast<std::size_t>(n));
        // A read can end in the middle of a line: after "a\nb" the line "a" is stored and "b"
        // stays in errPartial_ until its newline comes.
        for (std::size_t nl; (nl = errPartial_.find('\n')) != std::string::npos;) {
            errLines_.push_back(errPartial_.substr(0, nl));
            errPartial_.erase(0, nl + 1);
        }
        changed_.notify_all();
    }
    std::lock_guard lock(mutex_);
    // A last line without a newline still counts once the stream has ended.
    if (!errPartial_.empty()) errLines_.push_back(errPartial_);
    errPartial_.clear();
    changed_.notify_all();
}

bool InteractiveProcess::write(const std::uint8_t* bytes, std::size_t length) {
    std::lock_guard lock(writeMutex_);
    if (in_ < 0) return false;
    // A pipe may take only part of the bytes, so the loop moves on by what was written until
    // nothing is left.
    while (length > 0) {
        const ssize_t n = ::write(in_, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool InteractiveProcess::writeLine(const std::string& line) {
    const std::string text = line + "\n";
    return write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void InteractiveProcess::closeInput() {
    std::lock_guard lock(writeMutex_);
    if (in_ >= 0) close(in_);
    in_ = -1;
}

// Lines already buffered can still be read after the output has ended. Text after the last newline
// is never returned, and *line is left alone when the answer is false.
bool InteractiveProcess::readLine(std::string* line, double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    const bool ok = changed_.wait_for(lock, std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000)),
                                      [&] { return outText_.find('\n') != std::string::npos || outEnded_; });
    const std::size_t nl = outText_.find('\n');
    if (!ok || nl == std::string::npos) return false;
    *line = outText_.substr(0, nl);
    outText_.erase(0, nl + 1);
    return true;
}

std::vector<std::string> InteractiveProcess::errorLines() const {
    std::lock_guard lock(mutex_);
    return errLines_;
}

// Each wake-up scans all lines from the first, so a line that came before the call matches too.
// `match` runs with mutex_ held and must not call back into methods that lock it.
bool InteractiveProcess::waitForErrorLine(const std::function<bool(const std::string&)>& match, double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000)), [&] {
        for (const auto& l : errLines_) {
            if (match(l)) return true;
        }
        return false;
    });
}

int InteractiveProcess::wait() {
    closeInput();
    std::unique_lock lock(mutex_);
    // No time-out is needed here: watch kills the child at the deadline and then sets exited_.
    changed_.wait(lock, [&] { return exited_; });
    return exitCode_;
}

}  // namespace nw::testing
