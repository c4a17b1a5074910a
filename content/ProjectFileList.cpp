/*
 * Holds the preset and user rows of the file page, one selected index for each tab, and a copy of
 * the user row last tapped. The user rows are refreshed in steps: those of one location are
 * removed, new ones appended, then the whole list sorted. These steps leave the indexes alone, so
 * keepSelection has to run on the finished list to find the tapped row again by location and name.
 */
#include "content/ProjectFileList.h"

#include <algorithm>

#include "model/ProjectFileInfo.h"
#include "model/store/FileNames.h"

namespace nw::content {

using model::fileNameOfInfo;
using model::locationOfInfo;

bool ProjectFileList::isSameFile(const Info& a, const std::optional<Info>& b) {
    if (!b) return false;
    const auto name = fileNameOfInfo(a);
    // A row without a name matches nothing, not even another nameless row at the same location.
    return name && locationOfInfo(a) == locationOfInfo(*b) && name == fileNameOfInfo(*b);
}

void ProjectFileList::removeDataFromUserFilesWithLocation(std::int64_t location) {
    userFiles_.erase(std::remove_if(userFiles_.begin(), userFiles_.end(),
                                    [location](const Info& i) { return locationOfInfo(i) == location; }),
                     userFiles_.end());
}

void ProjectFileList::appendUserFiles(const std::vector<Info>& files) {
    userFiles_.insert(userFiles_.end(), files.begin(), files.end());
}

void ProjectFileList::appendCloudFilesWithAddresses(const std::vector<std::string>& addresses) {
    for (const std::string& address : addresses)
        if (auto name = model::store::projectNameOfAddress(address))
            userFiles_.push_back(model::makeProjectFileInfo(*name, model::kLocationCloud));
}

void ProjectFileList::sortUserFiles() {
    // Stable, so rows with equal names keep the order they were appended in; a row without a name
    // sorts as an empty string.
    std::stable_sort(userFiles_.begin(), userFiles_.end(), [](const Info& a, const Info& b) {
        return model::store::compareNumericCaseInsensitive(fileNameOfInfo(a).value_or(""),
                                                           fileNameOfInfo(b).value_or("")) < 0;
    });
}

void ProjectFileList::setSelectedRowIndex(std::int64_t index) {
    (presetFilesVisible_ ? selectedPresetIndex_ : selectedUserIndex_) = index;
}

std::optional<ProjectFileList::Info> ProjectFileList::selectedInfo() const {
    const auto& files = projectFiles();
    const std::int64_t i = selectedRowIndex();
    // The index is stored unchecked and may be -1 or past a shortened list, so it is tested while
    // still signed.
    if (i < 0 || i >= static_cast<std::int64_t>(files.size())) return std::nullopt;
    return files[static_cast<std::size_t>(i)];
}

void ProjectFileList::selectRowAtIndex(std::int64_t index) {
    setSelectedRowIndex(index);
    if (presetFilesVisible_) return;
    // An index outside the list leaves the info kept earlier in place.
    if (index >= 0 && index < static_cast<std::int64_t>(userFiles_.size()))
        selectedUserInfo_ = userFiles_[static_cast<std::size_t>(index)];
}

void ProjectFileList::keepSelection() {
    if (presetFilesVisible_ || !selectedUserInfo_) return;
    for (std::size_t i = 0; i < userFiles_.size(); ++i)
        if (isSameFile(userFiles_[i], selectedUserInfo_)) {
            selectedUserIndex_ = static_cast<std::int64_t>(i);
            return;
        }
}

void ProjectFileList::userFileWillBeRemoved(const Info& deleted) {
    if (userFiles_.empty() || !isSameFile(userFiles_.back(), deleted)) return;
    // The deleted row still counts here: of five rows the last is 4, so the selection becomes 3.
    // Casting before subtracting lets a single row give -1 instead of wrapping.
    selectedUserIndex_ = static_cast<std::int64_t>(userFiles_.size()) - 2;
}

ProjectFileList::Commands ProjectFileList::enabledCommands() const {
    Commands c;
    c.load = !projectFiles().empty();
    c.save = !presetFilesVisible_;
    c.rename = c.remove = !presetFilesVisible_ && !userFiles_.empty();
    return c;
}

void ProjectFileList::fileWithInfoDidChangeWithInfo(const std::optional<Info>& old, const std::optional<Info>& now,
                                                    std::optional<Info>& activeFileInfo) {
    if (!old) return;
    // An empty `now` clears the record.
    if (activeFileInfo && isSameFile(*old, activeFileInfo)) activeFileInfo = now;
    if (selectedUserInfo_ && isSameFile(*old, selectedUserInfo_)) selectedUserInfo_ = now;
}

}  // namespace nw::content
