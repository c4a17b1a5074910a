/*
 * Runs sox and soxi as child processes and turns their exit codes and output into values a test
 * can compare.
 */
#include "audiolib/tests/support/SoxFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/testing/Process.h"

namespace nw::audiolib::testing {

std::string missingSoxTools() {
    for (const char* tool : {"sox", "soxi"})
        if (std::string m = nw::testing::missingProgram(tool, "sox"); !m.empty()) return m;
    const auto formats = nw::testing::runProcess({"sox", "--help-format", "mp3"});
    // The program can be installed without MP3 support, so its help on the format is searched as
    // well.
    if (formats.out.find("mp3") == std::string::npos || formats.out.find("Cannot find") != std::string::npos)
        return "sox writes no MP3 (install libsox-fmt-mp3)";
    return {};
}

bool sox(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"sox"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = nw::testing::runProcess(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.exitCode == 0;
}

SoxInfo soxi(const std::filesystem::path& file) {
    SoxInfo info;
    auto field = [&](const char* flag, auto& out) {
        const auto r = nw::testing::runProcess({"soxi", flag, file.string()});
        if (r.exitCode != 0) return false;
        std::istringstream(r.out) >> out;
        return true;
    };
    // The first field that fails ends the chain, and the later ones keep their defaults, such as
    // -1 samples.
    info.ok = field("-c", info.channels) && field("-r", info.rate) && field("-b", info.bits) &&
              field("-s", info.samples);
    return info;
}

// Binary mode keeps line ends as they are; a file that cannot be opened gives an empty string.
std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace nw::audiolib::testing
