// What the project file store asks of the cloud container and of the
// sequencer, each behind a small interface: the app wires the real ones
// (FileManager::setCloud, FileManager::setSequencer), tests wire fakes.
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nw::model::store {

// The cloud document container's operations the store starts. The ones that
// finish later report to the cloud manager's delegate, not here.
class CloudStore {
public:
    virtual ~CloudStore() = default;
    virtual bool canAccessCloud() const = 0;
    // The addresses (absolute URL strings) of the cloud project files the
    // last metadata query found.
    virtual std::vector<std::string> metafileProjects() const = 0;
    virtual bool copyiCloudFileName(const std::string& fileName, const std::filesystem::path& localPath) = 0;
    virtual void removeFileName(const std::string& fileName) = 0;
    virtual void renameFileName(const std::string& from, const std::string& to) = 0;
    virtual void moveFileToiCloudWithFilePaths(const std::vector<std::filesystem::path>& paths) = 0;
    virtual void moveFileToLocalWithFilePaths(const std::vector<std::filesystem::path>& paths) = 0;
    virtual bool copyFileToLocalWithFilePaths(const std::vector<std::filesystem::path>& paths) = 0;
};

// The store's default until the app wires the cloud manager: a machine
// without a cloud account. Every cloud path of the store then answers 9 or NO.
class NoCloudAccount : public CloudStore {
public:
    bool canAccessCloud() const override { return false; }
    std::vector<std::string> metafileProjects() const override { return {}; }
    bool copyiCloudFileName(const std::string&, const std::filesystem::path&) override { return false; }
    void removeFileName(const std::string&) override {}
    void renameFileName(const std::string&, const std::string&) override {}
    void moveFileToiCloudWithFilePaths(const std::vector<std::filesystem::path>&) override {}
    void moveFileToLocalWithFilePaths(const std::vector<std::filesystem::path>&) override {}
    bool copyFileToLocalWithFilePaths(const std::vector<std::filesystem::path>&) override { return false; }
};

// The sequencer calls the two load hooks make.
class StoreSequencer {
public:
    virtual ~StoreSequencer() = default;
    virtual void stop() = 0;
    virtual void top() = 0;
    virtual void outMidiMessageFromMainThread(const std::uint8_t* bytes, std::uint16_t length, bool externalOnly) = 0;
    // Removes every pattern phrase and song block from the sequencer.
    virtual void clearAllPhrases() = 0;
    // The command undo of the pattern and the song sequence.
    virtual void clearSeqUndo() = 0;
    // Refreshes and enables the song blocks of the parts.
    virtual void updateAndEnableSongTracks(const std::vector<std::int32_t>& tracks) = 0;
    // A new tone generator, so that new wave data is used.
    virtual void renewSoftToneGenerator() = 0;
};

}  // namespace nw::model::store
