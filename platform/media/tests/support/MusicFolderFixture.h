// Test fixture: a temporary music folder made by make_music_library.py (sox
// makes the files, mutagen tags them and reads their durations back), with
// what the script says it made. Header-only, shared with the browser's tests.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::testing {

struct FixtureSong {
    std::string path, title, artist, album, genre;
    int track = 0;
    long durationMs = 0;
};

class MusicFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        NW_REQUIRE_AVAILABLE(missingProgram("sox", "sox"));
        NW_REQUIRE_AVAILABLE(missingPythonModules({"mutagen"}));
        // sox writes MP3 only with its mp3 format handler.
        ProcessResult formats = runProcess({"sox", "-h"});
        NW_REQUIRE_AVAILABLE(formats.out.find("mp3") == std::string::npos ? "sox cannot write mp3 (install libsox-fmt-mp3)"
                                                                           : "");
        folder = home.root() / "Music";
        std::filesystem::create_directories(folder);
        ProcessResult made = runProcess({systemPython(), NW_MUSIC_FIXTURE_SCRIPT, folder.string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        for (const auto& s : nlohmann::json::parse(made.out))
            songs.push_back({s["path"], s["title"], s["artist"], s["album"], s["genre"], s["track"], s["duration_ms"]});
    }

    const FixtureSong& song(const std::string& path) const {
        for (const auto& s : songs)
            if (s.path == path) return s;
        throw std::runtime_error("no fixture song " + path);
    }

    TestHome home;
    std::filesystem::path folder;
    std::vector<FixtureSong> songs;
};

}  // namespace nw::testing
