/*
 * Runs external tools to completion for tests and tells whether they are installed. Everything
 * that starts a program goes through runProcess, which feeds the input and collects both outputs
 * in one poll loop. The missing... functions answer an empty string when the thing is there and a
 * readable reason otherwise, which the macros in the header turn into a skip or a failure. The
 * audio helpers read a level from the text sox prints and report trouble as test failures.
 */
#include "platform/testing/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace nw::testing {

// Blocks until the child has ended both outputs and exited; there is no time limit. execvp looks
// up a name without a slash on PATH.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input) {
    ProcessResult result;
    if (argv.empty()) return result;
    int inPipe[2], outPipe[2], errPipe[2];
    if (::pipe2(inPipe, O_CLOEXEC) || ::pipe2(outPipe, O_CLOEXEC) || ::pipe2(errPipe, O_CLOEXEC)) return result;

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) return result;
    if (pid == 0) {
        ::dup2(inPipe[0], 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::execvp(args[0], args.data());
        // Standard error is already the pipe here, so the reason for a failed exec arrives in
        // result.err, together with exit code 127.
        std::perror("exec");
        ::_exit(127);
    }
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ::signal(SIGPIPE, SIG_IGN);

    size_t written = 0;
    int inFd = inPipe[1];
    // With nothing to send, the input is closed at once, so a child that reads it sees the end
    // right away.
    if (input.empty()) { ::close(inFd); inFd = -1; }
    int outFd = outPipe[0], errFd = errPipe[0];
    char buf[65536];
    // Both outputs are drained in the same loop, so a child that fills one pipe is not left
    // waiting while the other is read to its end. A descriptor set to -1 is finished and no longer
    // polled.
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        if (::poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == inFd) {
                const ssize_t w = ::write(inFd, input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                // A failed write means the input can't be delivered, for example because the child
                // closed it. Feeding stops, but the output is still collected.
                if (w < 0 || written == input.size()) { ::close(inFd); inFd = -1; }
                continue;
            }
            // Any event leads to a read, a hang-up too: what is left in the pipe is read first,
            // then read returns 0 and the descriptor is closed.
            const ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
            if (r <= 0) {
                ::close(fds[i].fd);
                (fds[i].fd == outFd ? outFd : errFd) = -1;
            } else {
                (fds[i].fd == outFd ? result.out : result.err).append(buf, static_cast<size_t>(r));
            }
        }
    }
    // The child may end its outputs before it has taken all of the input.
    if (inFd >= 0) ::close(inFd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string systemPython() {
    const char* path = NW_PYTHON3_DEFAULT;
    return std::filesystem::exists(path) ? std::string(path) : std::string();
}

std::string missingPythonModules(const std::vector<std::string>& modules) {
    const std::string py = systemPython();
    if (py.empty()) return std::string("system python ") + NW_PYTHON3_DEFAULT + " is missing";
    for (const auto& m : modules) {
        // Each module gets an interpreter of its own, and the first that fails to import is the
        // one named. An empty list checks only that the interpreter exists.
        if (runProcess({py, "-c", "import " + m}).exitCode != 0)
            return "python module '" + m + "' is missing for " + py;
    }
    return {};
}

std::string missingProgram(const std::string& program, const std::string& package) {
    const std::string from = package.empty() ? "" : " (Debian package " + package + ")";
    // A name with a slash is taken as a path and PATH is not searched, as execvp does it.
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? std::string() : program + " is missing" + from;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // An empty entry stands for the current folder. "/a::/b" gives "/a" (0 to 2), "." (at 3) and
    // "/b" (4 to 6). The <= lets an empty entry at the very end count as well.
    for (std::size_t at = 0; at <= dirs.size();) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > at ? dirs.substr(at, end - at) : ".";
        if (::access((dir + "/" + program).c_str(), X_OK) == 0) return {};
        at = end + 1;
    }
    return "program '" + program + "' is not on PATH" + from;
}

std::string missingFile(const std::string& path, const std::string& package) {
    if (!path.empty() && std::filesystem::exists(path)) return {};
    return (path.empty() ? std::string("a data file") : path) + " is missing" +
           (package.empty() ? "" : " (Debian package " + package + ")");
}

bool underCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

ProcessResult runPython(const std::string& script, const std::vector<std::string>& args, const std::string& input) {
    // Arguments after the script text reach it as sys.argv[1] and up.
    std::vector<std::string> argv{systemPython(), "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, input);
}

double fluidsynthRenderedRms(const std::string& font, const std::string& mid, const std::string& wav) {
    const auto r = runProcess({"fluidsynth", "-ni", "-q", "-F", wav, "-r", "44100", font, mid});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string err = r.err;
    // Lower case makes "Error" and "ERROR" match as well.
    std::transform(err.begin(), err.end(), err.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(err.find("error"), std::string::npos) << r.err;
    if (r.exitCode != 0) return -1.0;
    return soxRmsAmplitude(wav);
}

double soxRmsAmplitude(const std::string& path, const std::vector<std::string>& effects) {
    // -n means no output file: sox only runs the effects, with stat last so that it measures their
    // result. {"remix", "1"} gives: sox path -n remix 1 stat.
    std::vector<std::string> argv{"sox", path, "-n"};
    argv.insert(argv.end(), effects.begin(), effects.end());
    argv.emplace_back("stat");
    const auto stat = runProcess(argv);
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
    // function returns a double.
    EXPECT_EQ(stat.exitCode, 0) << stat.err;
    // The stat effect reports on standard error.
    const std::string key = "RMS     amplitude:";
    const auto at = stat.err.find(key);
    EXPECT_NE(at, std::string::npos) << stat.err;
    if (at == std::string::npos) return -1.0;
    // stod skips the blanks before the figure and stops after it, so the rest of the report does
    // no harm.
    return std::stod(stat.err.substr(at + key.size()));
}

}  // namespace nw::testing
