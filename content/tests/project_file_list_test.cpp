// The file page's lists without widgets: the order of the user rows, the
// cloud rows an address list gives, the enabled commands of each tab, the
// selection kept across a rebuild and moved after a deletion, and the open
// project following a rename, move or deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ProjectFileList.h"
#include "model/ProjectFileInfo.h"

namespace nw::content {
namespace {

using model::makeProjectFileInfo;
using Info = ProjectFileList::Info;

std::vector<std::string> rows(const ProjectFileList& list) {
    std::vector<std::string> out;
    for (const Info& i : list.userFiles())
        out.push_back(model::fileNameOfInfo(i).value_or("?") + "@" + std::to_string(model::locationOfInfo(i)));
    return out;
}

TEST(ProjectFileList, UserRowsSortWithoutCaseAndByDigitValueKeepingBothLocations) {
    ProjectFileList list;
    list.appendUserFiles({makeProjectFileInfo("Song 10", 2), makeProjectFileInfo("song 2", 2),
                          makeProjectFileInfo("beta", 2), makeProjectFileInfo("Alpha 9", 2)});
    // "%C3%89" is É; a decomposed E + U+0301 precomposes to the same name.
    list.appendCloudFilesWithAddresses({"file:///c/Documents/Song%2010.nwv1", "file:///c/Documents/E%CC%81tude.nwv1",
                                        "file:///c/Documents/Alpha%2010.nwv1"});
    list.sortUserFiles();
    EXPECT_EQ(rows(list), (std::vector<std::string>{"Alpha 9@2", "Alpha 10@3", "beta@2", "song 2@2", "Song 10@2",
                                                    "Song 10@3", "\xC3\x89tude@3"}));
    list.removeDataFromUserFilesWithLocation(3);
    EXPECT_EQ(rows(list), (std::vector<std::string>{"Alpha 9@2", "beta@2", "song 2@2", "Song 10@2"}));
}

TEST(ProjectFileList, EnabledCommandsFollowTheTabAndItsRows) {
    struct Case {
        bool preset;
        int presets, users;
        bool load, save, rename;
    };
    const Case cases[] = {
        {true, 3, 2, true, false, false},   // presets never save, rename or delete
        {true, 0, 2, false, false, false},
        {false, 3, 0, false, true, false},  // an empty user list: only Save
        {false, 0, 1, true, true, true},
    };
    for (const Case& c : cases) {
        ProjectFileList list;
        std::vector<Info> presets(c.presets, makeProjectFileInfo("P", 1)), users(c.users, makeProjectFileInfo("U", 2));
        list.setPresetFiles(presets);
        list.appendUserFiles(users);
        list.setPresetFilesVisible(c.preset);
        const auto cmd = list.enabledCommands();
        SCOPED_TRACE(testing::Message() << "preset " << c.preset << " presets " << c.presets << " users " << c.users);
        EXPECT_EQ(cmd.load, c.load);
        EXPECT_EQ(cmd.save, c.save);
        EXPECT_EQ(cmd.rename, c.rename);
        EXPECT_EQ(cmd.remove, c.rename);
    }
}

TEST(ProjectFileList, TheTappedRowStaysSelectedAcrossARebuildAndADeletionMovesIt) {
    ProjectFileList list;
    list.appendUserFiles({makeProjectFileInfo("B", 2), makeProjectFileInfo("C", 2)});
    list.appendCloudFilesWithAddresses({"file:///c/Documents/B.nwv1"});
    list.sortUserFiles();  // B@2 B@3 C@2
    list.selectRowAtIndex(1);
    ASSERT_TRUE(list.selectedInfo());
    EXPECT_EQ(model::locationOfInfo(*list.selectedInfo()), 3);

    // A new row sorts in front: the kept cloud B is found again.
    list.appendUserFiles({makeProjectFileInfo("A", 2)});
    list.sortUserFiles();
    list.keepSelection();
    EXPECT_EQ(list.selectedUserFileIndex(), 2);

    // The preset tab has its own index.
    list.setPresetFilesVisible(true);
    list.setSelectedRowIndex(5);
    EXPECT_FALSE(list.selectedInfo());
    list.setPresetFilesVisible(false);
    EXPECT_EQ(list.selectedUserFileIndex(), 2);

    // Deleting a row that is not the last leaves the index; the last moves it back.
    list.userFileWillBeRemoved(list.userFiles()[1]);
    EXPECT_EQ(list.selectedUserFileIndex(), 2);
    list.userFileWillBeRemoved(list.userFiles().back());  // of 4 rows
    EXPECT_EQ(list.selectedUserFileIndex(), 2);

    ProjectFileList single;
    single.appendUserFiles({makeProjectFileInfo("Only", 2)});
    single.userFileWillBeRemoved(single.userFiles().back());
    EXPECT_EQ(single.selectedUserFileIndex(), -1);
    EXPECT_FALSE(single.selectedInfo());
}

TEST(ProjectFileList, TheOpenProjectAndTheKeptRowFollowAFileOfTheSameLocation) {
    ProjectFileList list;
    list.appendUserFiles({makeProjectFileInfo("Song", 2)});
    list.selectRowAtIndex(0);
    std::optional<Info> active = makeProjectFileInfo("Song", 3);  // the cloud one is open

    list.fileWithInfoDidChangeWithInfo(makeProjectFileInfo("Song", 2), makeProjectFileInfo("Song 2", 2), active);
    EXPECT_EQ(model::fileNameOfInfo(*active), "Song");  // another location: unchanged
    EXPECT_EQ(model::fileNameOfInfo(*list.selectedUserFileInfo()), "Song 2");

    list.fileWithInfoDidChangeWithInfo(makeProjectFileInfo("Song", 3), makeProjectFileInfo("Song", 2), active);
    EXPECT_EQ(model::locationOfInfo(*active), 2);
    list.fileWithInfoDidChangeWithInfo(makeProjectFileInfo("song", 2), std::nullopt, active);
    EXPECT_TRUE(active);  // names compare exactly
    list.fileWithInfoDidChangeWithInfo(makeProjectFileInfo("Song", 2), std::nullopt, active);
    EXPECT_FALSE(active);
    list.fileWithInfoDidChangeWithInfo(std::nullopt, makeProjectFileInfo("X", 2), active);
    EXPECT_FALSE(active);
}

}  // namespace
}  // namespace nw::content
