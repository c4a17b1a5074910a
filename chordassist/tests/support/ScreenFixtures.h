// What the chord-assist screen's checks share: one temporary home for the
// process (the store's folder lives in it, so it is set before the store is
// first used), songs made by sox or the system python in its music folder and
// hand-made items. The tests that make songs require their tool through
// platform/testing/Process.h (under CI a missing one fails).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/media/MediaItem.h"
#include "platform/testing/Process.h"

namespace nw::chordassist::testing {

inline std::filesystem::path tempRoot() {
    static const std::filesystem::path root = [] {
        std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("nw-aca-screen-" + std::to_string(::getpid()));
        for (const char* sub : {"music", "Documents", "Library/Caches"}) std::filesystem::create_directories(p / sub);
        ::setenv("NOTEWEAVE_HOME", p.c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("nw-aca-screen-" + std::to_string(::getpid())), ec);
        });
        return p;
    }();
    return root;
}

// A mono 44100 Hz float WAV made by sox in the music folder; `synth` is sox's
// synth effect with its arguments, separated by spaces. The caller requires
// sox (NW_REQUIRE_PROGRAM).
inline std::filesystem::path soxFile(const std::string& name, const std::string& synth) {
    const std::filesystem::path path = tempRoot() / "music" / name;
    if (!std::filesystem::exists(path)) {
        std::vector<std::string> argv = {"sox", "-n", "-r", "44100", "-c", "1", "-b", "32", "-e", "floating-point",
                                         path.string(), "synth"};
        std::istringstream words(synth);
        for (std::string word; words >> word;) argv.push_back(word);
        const nw::testing::ProcessResult made = nw::testing::runProcess(argv);
        EXPECT_EQ(made.exitCode, 0) << "sox " << synth << ": " << made.err;
    }
    return path;
}

// A 16-bit mono 44100 Hz square wave of amplitude 0.5 (samples of exactly
// +-16384 / 32768), written by the system python's own wave module. The
// caller requires it (NW_REQUIRE_PYTHON("wave")).
inline std::filesystem::path pythonSquareWave(const std::string& name, int seconds) {
    const std::filesystem::path path = tempRoot() / "music" / name;
    const nw::testing::ProcessResult made = nw::testing::runPython(
        "import sys, wave, struct\n"
        "w = wave.open(sys.argv[1], 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100)\n"
        "w.writeframes(b''.join(struct.pack('<h', 16384 if (i // 220) % 2 == 0 else -16384)"
        " for i in range(44100 * int(sys.argv[2]))))\n"
        "w.close()\n",
        {path.string(), std::to_string(seconds)});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
}

inline platform::media::MediaItem itemFor(const std::filesystem::path& path, std::uint64_t id,
                                          std::int64_t durationMs) {
    platform::media::MediaItem item;
    item.persistentID = id;
    item.assetPath = path;
    item.relativePath = path.filename().string();
    item.title = "Song " + std::to_string(id);
    item.artist = "Artist";
    item.albumTitle = "Album";
    item.playbackDurationMs = durationMs;
    item.mediaType = platform::media::kMediaTypeMusic;
    return item;
}

}  // namespace nw::chordassist::testing
