// What the chord-assist screen's checks share: one temporary home for the
// process (the store's folder lives in it, so it is set before the store is
// first used), songs made by sox in its music folder, hand-made items, and
// the oracles' presence (under CI a missing one fails).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/media/MediaItem.h"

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

inline bool haveCommand(const std::string& test) { return std::system((test + " >/dev/null 2>&1").c_str()) == 0; }

// Skips, or under CI fails, when the oracle is missing; true when present.
#define NW_REQUIRE_ORACLE(present, name)                                     \
    do {                                                                     \
        if (!(present)) {                                                    \
            if (std::getenv("CI")) FAIL() << name << " is missing";          \
            GTEST_SKIP() << name << " is missing";                           \
        }                                                                    \
    } while (0)

// A mono 44100 Hz float WAV made by sox in the music folder.
inline std::filesystem::path soxFile(const std::string& name, const std::string& synth) {
    const std::filesystem::path path = tempRoot() / "music" / name;
    if (!std::filesystem::exists(path)) {
        const std::string cmd =
            "sox -n -r 44100 -c 1 -b 32 -e floating-point '" + path.string() + "' synth " + synth;
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    return path;
}

// A 16-bit mono 44100 Hz square wave of amplitude 0.5 (samples of exactly
// +-16384 / 32768), written by the system python's own wave module.
inline std::filesystem::path pythonSquareWave(const std::string& name, int seconds) {
    const std::filesystem::path path = tempRoot() / "music" / name;
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys, wave, struct\n"
        "w = wave.open(sys.argv[1], 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100)\n"
        "w.writeframes(b''.join(struct.pack('<h', 16384 if (i // 220) % 2 == 0 else -16384) for i in range(44100 * int(sys.argv[2]))))\n"
        "w.close()\" '" + path.string() + "' " + std::to_string(seconds);
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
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
