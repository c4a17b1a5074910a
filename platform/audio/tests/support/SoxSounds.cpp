/*
 * Runs sox to synthesize sounds into a folder the constructor creates empty and the destructor
 * deletes, so paths from make() die with the object.
 */
#include "platform/audio/tests/support/SoxSounds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/testing/Process.h"

namespace nw::platform::audio::test {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool soxWritesMp3() { return nw::testing::runProcess({"sox", "-h"}).out.find(" mp3 ") != std::string::npos; }

SoxSounds::SoxSounds() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("nw-sounds-" + std::to_string(::getpid()) + "-" + (info ? info->name() : std::string("suite")));
    // Two instances alive in one test share this path, and the second would wipe the first's
    // files.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

SoxSounds::~SoxSounds() {
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

fs::path SoxSounds::make(const std::string& name, const std::vector<std::string>& args) const {
    const fs::path out = dir_ / name;
    std::vector<std::string> argv{"sox", "-n"};
    std::size_t i = 0;
    // sox reads options before the file name as the output's: {"-r", "8000", "synth", "1"} becomes
    // sox -n -r 8000 out synth 1.
    for (; i < args.size() && args[i] != "synth"; ++i) argv.push_back(args[i]);
    argv.push_back(out.string());
    for (; i < args.size(); ++i) argv.push_back(args[i]);
    const auto r = nw::testing::runProcess(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return out;
}

}  // namespace nw::platform::audio::test
