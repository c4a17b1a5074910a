// Fakes of the store's cloud and sequencer: they record what reaches them.
#pragma once

#include "model/store/StoreServices.h"

#include <cstdio>
#include <string>
#include <vector>

namespace nw::model::store::testing {

// The operations leave a line in calls and touch no file, so a test must not expect a copied or
// renamed file to turn up on disk.
struct FakeCloud : CloudStore {
    // False makes canAccessCloud() fail, which turns isCloudUsable() off even with the settings'
    // switch on.
    bool account = true;
    std::vector<std::string> projects;  // metafileProjects
    bool copyAnswer = true;
    // The two const queries add nothing, so the last line is the latest operation asked of the
    // cloud.
    mutable std::vector<std::string> calls;
    bool canAccessCloud() const override { return account; }
    std::vector<std::string> metafileProjects() const override { return projects; }
    bool copyiCloudFileName(const std::string& name, const std::filesystem::path& to) override {
        // The target's folder is dropped, which keeps the expected text free of the machine's
        // temporary path.
        calls.push_back("copy " + name + " " + to.filename().string());
        return copyAnswer;
    }
    void removeFileName(const std::string& name) override { calls.push_back("remove " + name); }
    void renameFileName(const std::string& a, const std::string& b) override { calls.push_back("rename " + a + " " + b); }
    void moveFileToiCloudWithFilePaths(const std::vector<std::filesystem::path>& p) override { log("toCloud", p); }
    void moveFileToLocalWithFilePaths(const std::vector<std::filesystem::path>& p) override { log("toLocal", p); }
    bool copyFileToLocalWithFilePaths(const std::vector<std::filesystem::path>& p) override {
        log("copyToLocal", p);
        return true;
    }
    void log(const std::string& what, const std::vector<std::filesystem::path>& paths) {
        std::string line = what;
        for (const auto& p : paths) line += " " + p.filename().string();
        calls.push_back(line);
    }
};

// Each call as a line; MIDI messages in hex, "ext" when external only.
struct FakeSequencer : StoreSequencer {
    std::vector<std::string> calls;
    void stop() override { calls.push_back("stop"); }
    void top() override { calls.push_back("top"); }
    void outMidiMessageFromMainThread(const std::uint8_t* bytes, std::uint16_t length, bool externalOnly) override {
        std::string line;
        // Room for a space, two hex digits and the terminator. The first byte gets no space, so
        // 0xB0, 0, 0x7F become "B0 00 7F".
        char hex[4];
        for (std::uint16_t i = 0; i < length; ++i) {
            std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", bytes[i]);
            line += hex;
        }
        calls.push_back(externalOnly ? line + " ext" : line);
    }
    void clearAllPhrases() override { calls.push_back("clearAllPhrases"); }
    void clearSeqUndo() override { calls.push_back("clearSeqUndo"); }
    void updateAndEnableSongTracks(const std::vector<std::int32_t>& t) override {
        // Keeps the count and drops the track numbers: eight tracks give "songTracks 8".
        calls.push_back("songTracks " + std::to_string(t.size()));
    }
    void renewSoftToneGenerator() override { calls.push_back("renew"); }
};

}  // namespace nw::model::store::testing
