/*
 * Checks that the outside tools a test depends on are present, provides a self-removing work
 * folder, and turns tool output into numbers that can be scored. Sound files become mono samples
 * and printed beat times become a list, which is then compared with the known times.
 */
#include "Oracles.h"

#include "platform/testing/Process.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace nw::analysis::testing {

namespace {

// Without PATH the two standard folders are searched. Empty entries in PATH are skipped.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace

// Gathers every absence into one text instead of stopping at the first, joined with "; ". Python
// is asked only when modules are named.
std::string missingOracles(const std::vector<std::string>& programs, const std::vector<std::string>& pythonModules,
                           const std::vector<std::string>& files) {
    std::string missing;
    for (const auto& p : programs)
        if (!onPath(p)) missing += (missing.empty() ? "" : "; ") + p + " not found (Debian package in deps/debian-packages.txt)";
    for (const auto& f : files)
        if (!std::filesystem::exists(f)) missing += (missing.empty() ? "" : "; ") + f + " not found";
    if (!pythonModules.empty()) {
        const std::string m = nw::testing::missingPythonModules(pythonModules);
        if (!m.empty()) missing += (missing.empty() ? "" : "; ") + m;
    }
    return missing;
}

// mkdtemp replaces the X characters inside templ, so the real name is known only after the call.
// On failure dir_ stays empty and the destructor removes nothing.
TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "nw-analysis-XXXXXX").string();
    if (::mkdtemp(templ.data())) dir_ = templ;
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

// A file that cannot be opened gives an empty result and leaves *rate untouched.
std::vector<float> readMono(const std::string& path, int* rate) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(f, frames.data(), info.frames);
    sf_close(f);
    // Sized by the frames really read, which may be fewer than the header announced.
    std::vector<float> mono(static_cast<std::size_t>(got));
    for (sf_count_t i = 0; i < got; ++i) {
        float s = 0;
        // Samples are interleaved: in stereo, frame 3 lies at indices 6 and 7.
        for (int c = 0; c < info.channels; ++c) s += frames[static_cast<std::size_t>(i * info.channels + c)];
        mono[static_cast<std::size_t>(i)] = s / static_cast<float>(info.channels);
    }
    *rate = info.samplerate;
    return mono;
}

// Detections 1.0, 2.0, 3.0 against references 1.02, 2.5 with tolerance 0.07 give one hit:
// precision 1/3, recall 1/2, result 0.4. The first unused detection in range is taken, not the
// nearest.
double fMeasure(const std::vector<double>& detected, const std::vector<double>& reference, double tolerance) {
    if (detected.empty() || reference.empty()) return 0.0;
    std::vector<bool> used(detected.size(), false);
    int hits = 0;
    for (double r : reference) {
        for (std::size_t i = 0; i < detected.size(); ++i) {
            if (!used[i] && std::fabs(detected[i] - r) <= tolerance) {
                used[i] = true;
                ++hits;
                break;
            }
        }
    }
    const double precision = double(hits) / double(detected.size());
    const double recall = double(hits) / double(reference.size());
    // With no hits both rates are zero and the formula would divide by zero.
    return hits ? 2 * precision * recall / (precision + recall) : 0.0;
}

// Reading ends at the first token that is not a number; the times before it are kept.
std::vector<double> parseTimes(const std::string& text) {
    std::vector<double> times;
    std::istringstream in(text);
    double t;
    while (in >> t) times.push_back(t);
    return times;
}

}  // namespace nw::analysis::testing
