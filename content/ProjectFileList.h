// The project file page's lists, without widgets: the preset rows and the
// user rows (Documents and cloud mixed, sorted by name with letters compared
// without case and digit runs by value), which tab is visible, the selected
// row of each tab, the row the user last tapped on the user tab, which
// commands can be used, and how the records that name a file follow it when
// it is renamed, moved or deleted. A row is a project file info
// (model/ProjectFileInfo.h). Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace nw::content {

class ProjectFileList {
public:
    using Info = plist::Dictionary;

    // Same location and an equal name.
    static bool isSameFile(const Info& a, const std::optional<Info>& b);

    bool presetFilesVisible() const { return presetFilesVisible_; }
    void setPresetFilesVisible(bool visible) { presetFilesVisible_ = visible; }

    const std::vector<Info>& presetFiles() const { return presetFiles_; }
    const std::vector<Info>& userFiles() const { return userFiles_; }
    // The visible tab's list.
    const std::vector<Info>& projectFiles() const { return presetFilesVisible_ ? presetFiles_ : userFiles_; }

    void setPresetFiles(std::vector<Info> files) { presetFiles_ = std::move(files); }
    void removeDataFromUserFilesWithLocation(std::int64_t location);
    void appendUserFiles(const std::vector<Info>& files);
    // One cloud row per address: its project name (percent-decoded,
    // precomposed, last component without extension); addresses that give
    // no name are left out.
    void appendCloudFilesWithAddresses(const std::vector<std::string>& addresses);
    void sortUserFiles();

    // The visible tab's selected index.
    std::int64_t selectedRowIndex() const { return presetFilesVisible_ ? selectedPresetIndex_ : selectedUserIndex_; }
    void setSelectedRowIndex(std::int64_t index);
    std::int64_t selectedPresetFileIndex() const { return selectedPresetIndex_; }
    std::int64_t selectedUserFileIndex() const { return selectedUserIndex_; }
    const std::optional<Info>& selectedUserFileInfo() const { return selectedUserInfo_; }
    // The selected row's info of the visible tab, none when the index is outside it.
    std::optional<Info> selectedInfo() const;
    // A tapped row: the visible tab's index; on the user tab its info is kept.
    void selectRowAtIndex(std::int64_t index);
    // Before a reload: on the user tab the row naming the kept info becomes
    // the selected index (unchanged when there is none).
    void keepSelection();
    // After `deleted` (a row of the user list) went away, before the list is
    // rebuilt: when it was the last row the selection moves to the row
    // before it (-1 for a list of one).
    void userFileWillBeRemoved(const Info& deleted);

    // The commands' enabled state: Load when the visible list holds rows,
    // Save on the user tab, Rename and Delete on a user tab with rows.
    struct Commands {
        bool load = false, save = false, rename = false, remove = false;
    };
    Commands enabledCommands() const;

    // A file named by `old` is now `now` (none: it is gone). The open
    // project (`activeFileInfo`) and the kept user row follow it.
    void fileWithInfoDidChangeWithInfo(const std::optional<Info>& old, const std::optional<Info>& now,
                                       std::optional<Info>& activeFileInfo);

private:
    bool presetFilesVisible_ = false;
    std::vector<Info> presetFiles_;
    std::vector<Info> userFiles_;
    std::int64_t selectedPresetIndex_ = 0;
    std::int64_t selectedUserIndex_ = 0;
    std::optional<Info> selectedUserInfo_;
};

}  // namespace nw::content
