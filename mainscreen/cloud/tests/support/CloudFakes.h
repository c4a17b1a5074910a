// Fakes around the cloud bookkeeping: a cloud mirror whose "container" is a
// real folder (a copy to local copies its files by name into the given
// destinations), user databases that record what they are told, and a
// screen with recording content lists and a project file page. Each records
// its calls as lines, in order. The mirror's date table and the databases
// are locked: the jobs call them from the user-content queue.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "mainscreen/cloud/CloudServices.h"
#include "mainscreen/cloud/UserContentJobs.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::mainscreen::testing {

namespace fs = std::filesystem;

// The mutex lets a job on the cloud queue add lines while the test thread takes them. Read the log
// through taken(); touching lines directly skips the lock.
struct Calls {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
    void add(std::string line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(std::move(line));
    }
    // Swaps the log out under the lock, so a call returns just what was added since the previous
    // one and leaves the log empty. Tests check step by step this way, and may drop the result
    // simply to clear earlier lines.
    std::vector<std::string> taken() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
};

// The space goes in front of a path once text is non-empty, so two paths a and b give "a b" with
// no trailing space. An empty list gives an empty string.
inline std::string joined(const std::vector<fs::path>& paths) {
    std::string text;
    for (const fs::path& path : paths) text += (text.empty() ? "" : " ") + path.string();
    return text;
}

class FakeMirror : public CloudMirror {
public:
    explicit FakeMirror(fs::path container) : container_(std::move(container)) {}

    // Replaces an earlier date for the same name. A name never set here counts as absent from the
    // cloud, whatever lies in the container folder.
    void setDate(const std::string& name, CloudDate date) {
        std::lock_guard<std::mutex> lock(datesMutex_);
        dates_[name] = date;
    }
    // These lists and the flag below have no lock, unlike the dates, so set them before a job is
    // queued.
    std::vector<std::string> phrases, phraseSets;
    bool acceptsCopyToCloud = true;
    Calls calls;

    void startMonitoring() override { calls.add("startMonitoring"); }
    // The key is the exact file name with its extension, so "Riff.nwv2" and "Riff.NWV2" are
    // different entries. Lookups leave no line in the log.
    std::optional<CloudDate> contentChangeDate(const std::string& name) const override {
        std::lock_guard<std::mutex> lock(datesMutex_);
        auto it = dates_.find(name);
        if (it == dates_.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> metafilePhrases() const override { return phrases; }
    std::vector<std::string> metafilePhraseSets() const override { return phraseSets; }
    // Records the request and answers with the flag; neither the container nor the date table
    // changes. A second upload therefore still finds the file lacking until the test calls
    // setDate.
    bool copyFileToiCloudWithFilePaths(const std::vector<fs::path>& paths) override {
        calls.add("copyToCloud " + joined(paths));
        return acceptsCopyToCloud;
    }
    // The source is found by the last path component alone: a destination tmp/downloads/A.nwv2 is
    // filled from A.nwv2 directly under the container.
    bool copyFileToLocalWithFilePaths(const std::vector<fs::path>& destinations) override {
        calls.add("copyToLocal " + joined(destinations));
        for (const fs::path& destination : destinations) {
            // The error code keeps copy_file from throwing when the container has no such file.
            // That destination is then not written, the loop goes on, and the call still returns
            // true.
            std::error_code ignored;
            fs::copy_file(container_ / destination.filename(), destination, fs::copy_options::overwrite_existing,
                          ignored);
        }
        return true;
    }

private:
    fs::path container_;
    mutable std::mutex datesMutex_;
    std::map<std::string, CloudDate> dates_;
};

class FakeDatabases : public UserContentDatabases {
public:
    // Only stores the two paths; CloudBench creates the folders.
    FakeDatabases(fs::path phrases, fs::path sections) : phrases_(std::move(phrases)), sections_(std::move(sections)) {}

    // Names (without extension) the databases already know; phrase ids are "id-" + name.
    std::set<std::string> knownPhrases, knownSections;
    Calls calls;

    fs::path phraseDataDirectoryPath() const override { return phrases_; }
    fs::path sectionDataDirectoryPath() const override { return sections_; }
    // The log is the sole effect: the name does not enter knownPhrases, so a later job sees the
    // phrase as unknown unless the test adds it. The suffix " saving" shows that the flag was
    // true.
    void addUserPhraseInfoWithFilePath(const fs::path& path, bool saving) override {
        calls.add("addPhrase " + path.string() + (saving ? " saving" : ""));
    }
    void addUserSectionInfoWithFilePath(const fs::path& path, bool saving) override {
        calls.add("addSection " + path.string() + (saving ? " saving" : ""));
    }
    // Expects the name without extension: with "Known" in the set, "Known" gives "id-Known" while
    // "Known.nwv2" gives nothing.
    std::optional<std::string> userPhraseIDForPhraseName(const std::string& name) const override {
        if (!knownPhrases.count(name)) return std::nullopt;
        return "id-" + name;
    }
    bool hasUserSectionForSectionName(const std::string& name) const override { return knownSections.count(name) > 0; }
    void removeUserPhraseInfoWithID(const std::string& id) override { calls.add("removePhrase " + id); }
    void removeUserSectionInfoWithName(const std::string& name) override { calls.add("removeSection " + name); }
    void synchronizeUserPhraseDatabaseForCloud() override { calls.add("syncPhrasesForCloud"); }
    void synchronizeUserSectionDatabaseForCloud() override { calls.add("syncSectionsForCloud"); }
    void saveUserPhraseManager() override { calls.add("savePhrases"); }
    void saveUserSectionDatabase() override { calls.add("saveSections"); }
    void uploadRatingDatabase() override { calls.add("uploadRatings"); }
    void mergeRatingDatabaseFromFile(const fs::path& file) override { calls.add("mergeRatings " + file.string()); }

private:
    fs::path phrases_, sections_;
};

class FakeList : public ContentListPlace {
public:
    // Writes into the log of its owner, so lines from the lists, the page and the screen stand in
    // one true order; the tag tells which list spoke. The log must outlive the list.
    FakeList(std::string tag, Calls& calls) : tag_(std::move(tag)), calls_(calls) {}
    std::string resolving, copying;
    std::int64_t copyingIndex = -1;

    void updateList() override { calls_.add(tag_ + " updateList"); }
    std::string resolvingFileName() const override { return resolving; }
    std::string copyingFileName() const override { return copying; }
    std::int64_t copyingPhraseIndex() const override { return copyingIndex; }
    void setCopiedContentWithFileName(const std::string& name) override { calls_.add(tag_ + " copied " + name); }
    void renameContentAtIndex(std::int64_t index) override { calls_.add(tag_ + " rename " + std::to_string(index)); }

private:
    std::string tag_;
    Calls& calls_;
};

class FakePage : public ProjectFilePage {
public:
    explicit FakePage(Calls& calls) : calls_(calls) {}
    bool hidden = false, loading = false, loads = true;

    bool isHidden() const override { return hidden; }
    void updateLocalFiles() override { calls_.add("page updateLocalFiles"); }
    void updateCloudFilesWithFilePathURL(const std::vector<std::string>& addresses) override {
        std::string text = "page updateCloudFiles";
        for (const std::string& address : addresses) text += " " + address;
        calls_.add(text);
    }
    bool loadingCloudProject() const override { return loading; }
    // Changes the flag as well as recording, so a later loadingCloudProject() answers with the new
    // state.
    void setLoadingCloudProject(bool on) override {
        loading = on;
        calls_.add(std::string("page loading ") + (on ? "YES" : "NO"));
    }
    // The attempt is recorded even when loads is false, which lets a test tell a failed load from
    // one never tried.
    bool loadFileWithInfo(const std::string& name, std::int64_t location) override {
        calls_.add("page load " + name + " " + std::to_string(location));
        return loads;
    }

private:
    Calls& calls_;
};

// The screen: the lists of places 14 ("phraseSelect"), 19 ("phraseSave"),
// 22 ("sectionSelect") and 25 ("sectionSave") and the file page exist; each
// counts as shown when its flag says so.
class FakeScreen : public CloudScreen {
public:
    // Declared ahead of the lists and the page, which keep a reference to it. Members are
    // destroyed in reverse order, so the log outlives them.
    Calls calls;
    FakeList phraseSelect{"phraseSelect", calls}, phraseSave{"phraseSave", calls},
            sectionSelect{"sectionSelect", calls}, sectionSave{"sectionSave", calls};
    FakePage page{calls};
    // Place 34, the file page, is not in the default set: a test must insert it before
    // shownProjectFilePage() returns the page.
    std::set<std::int64_t> shownPlaces{14, 19, 22, 25};
    bool cloudUsable = true, canUpload = false, overlayShown = false;

    // Being in the set is not enough: 34 passes the first check but has no list, so it falls to
    // the default and gives null.
    ContentListPlace* shownContentList(std::int64_t place) override {
        if (!shownPlaces.count(place)) return nullptr;
        switch (place) {
        case 14: return &phraseSelect;
        case 19: return &phraseSave;
        case 22: return &sectionSelect;
        case 25: return &sectionSave;
        default: return nullptr;
        }
    }
    ProjectFilePage* shownProjectFilePage() override { return shownPlaces.count(34) ? &page : nullptr; }
    bool isCloudUsable() const override { return cloudUsable; }
    bool canUploadContent() const override { return canUpload; }
    // Leaves no line in the log; a test reads canUpload instead.
    void setCanUploadContent(bool can) override { canUpload = can; }
    void showErrorMessage(const std::string& key) override { calls.add("error " + key); }
    void showBusyOverlay() override {
        overlayShown = true;
        calls.add("overlay show");
    }
    bool isBusyOverlayShown() const override { return overlayShown; }
    // Cuts to two decimals rather than rounding: 2/3 prints as "0.666667" and is logged as "0.66",
    // while 1 becomes "1.00".
    void setBusyProgress(double fraction) override { calls.add("progress " + std::to_string(fraction).substr(0, 4)); }
    void hideBusyOverlay() override {
        overlayShown = false;
        calls.add("overlay hide");
    }
    void setActiveFileInfo(const std::string& name, std::int64_t location) override {
        calls.add("activeFile " + name + " " + std::to_string(location));
    }
    void setIsEditing(bool editing) override { calls.add(std::string("editing ") + (editing ? "YES" : "NO")); }
};

// The fakes wired together over temporary folders: the user phrase and
// section folders, the temporary folder and the cloud container, all under `root`.
struct CloudBench {
    explicit CloudBench(const fs::path& root)
        : phrases(root / "Phrases"),
          sections(root / "Sections"),
          temporary(root / "tmp" / "downloads"),
          container(root / "Cloud"),
          mirror(std::make_shared<FakeMirror>(container)),
          databases(std::make_shared<FakeDatabases>(phrases, sections)),
          screen(std::make_shared<FakeScreen>()),
          cloudQueue(dispatch::makeSerialQueue("test.usercontent")) {
        // Creates missing parents too, which temporary needs because it lies two levels below
        // root.
        for (const fs::path& folder : {phrases, sections, temporary, container}) fs::create_directories(folder);
        dispatch::markMainThread();
    }

    // Each call builds a new object over the same fakes, queue and screen, so state carries over
    // between calls through the fakes. A test that resets screen must take its jobs first, or they
    // are built with a null screen.
    UserContentJobs jobs() const { return UserContentJobs({mirror, databases, temporary}, cloudQueue, screen); }

    // Lets the queued job finish and runs what it handed to the main queue.
    void settle() const {
        // The queue is serial, so this empty task runs after the jobs queued before it. Draining
        // the main queue first would miss the blocks those jobs hand over while they run.
        cloudQueue->sync([] {});
        dispatch::drainMainQueue();
    }

    // The paths must stay declared before mirror and databases, whose initialisers read them;
    // members are built in declaration order, not in the order of the initialiser list.
    fs::path phrases, sections, temporary, container;
    std::shared_ptr<FakeMirror> mirror;
    std::shared_ptr<FakeDatabases> databases;
    std::shared_ptr<FakeScreen> screen;
    std::shared_ptr<dispatch::Queue> cloudQueue;
};

inline void writeFile(const fs::path& path, const std::string& text = "data") {
    // fopen creates no folders, so the parent has to exist first. Mode "wb" empties an existing
    // file, so a second write replaces the content.
    fs::create_directories(path.parent_path());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// Every path under `root`, relative, sorted: what a step created or deleted shows as a difference.
inline std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> paths;
    // Folders are listed as well as files: a single file a/b.txt yields "a" and "a/b.txt".
    for (const auto& entry : fs::recursive_directory_iterator(root))
        paths.push_back(fs::relative(entry.path(), root).string());
    // Directory iteration has no specified order, so without the sort a comparison with a fixed
    // list could fail at random.
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace nw::mainscreen::testing
