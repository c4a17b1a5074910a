// The cloud mirror's reports on the screen: the error message by kind and
// file, what a finished copy does to lists, databases and the active project,
// the first listing's merge and upload, changed cloud lists, and names that
// would leave the temporary folder.
#include "mainscreen/cloud/CloudReports.h"
#include "mainscreen/cloud/CloudPlaces.h"

#include <gtest/gtest.h>

#include "platform/testing/TestHome.h"
#include "support/CloudFakes.h"

namespace nw::mainscreen {
namespace {

using content::CloudError;
using content::CloudProcessKind;
using content::CloudReportObject;
using testing::CloudBench;
using Lines = std::vector<std::string>;

// The tests depend only on an error being present; its code and text appear in none of the
// expected lines.
const CloudError kFailed{4, "failed"};

// Feeds reports straight into the object under test and reads what reached the fake screen,
// databases and mirror from their call logs. Each test gets a fresh fixture.
class CloudReportsTest : public ::testing::Test {
protected:
    // The order of these members matters: the bench is built in the home folder and the reports on
    // the bench, and they are destroyed in reverse.
    nw::testing::TestHome home;
    CloudBench bench{home.root()};
    CloudReports reports{bench.screen, bench.jobs()};

    // The manager is null in every report of these tests, so the handlers must work from their
    // other arguments alone.
    void finished(CloudProcessKind kind, const CloudReportObject& object, std::optional<CloudError> error) {
        reports.cloudManagerDidFinishProcessingObjError(nullptr, kind, object, error);
    }
    // Taking the calls also empties the log, so each check sees only what happened since the
    // previous one.
    Lines screenCalls() { return bench.screen->calls.taken(); }
};

// The order is part of the expectation: both phrase lists first, then both section lists, select
// before save.
const Lines kAllListsReload = {"phraseSelect updateList", "phraseSave updateList", "sectionSelect updateList",
                               "sectionSave updateList"};

TEST_F(CloudReportsTest, AFailedOperationShowsTheMessageOfItsKindForItsFile) {
    struct Case {
        CloudProcessKind kind;
        const char* project;
        const char* userContent;
    };
    // Only the two copy operations tell a project from user content; the other kinds show the same
    // message for both.
    const Case table[] = {
        {CloudProcessKind::MoveToCloud, "FileUploadError", "FileUploadError"},
        {CloudProcessKind::MoveToLocal, "FileMoveError", "FileMoveError"},
        {CloudProcessKind::CopyToCloud, "FileSaveErrorInCloud", "UserPhraseCopyError"},
        {CloudProcessKind::CopyToLocal, "FileLoadError", "UserPhraseCopyError"},
        {CloudProcessKind::Remove, "FileDeleteError", "FileDeleteError"},
        {CloudProcessKind::Rename, "FileRenameError", "FileRenameError"},
    };
    // The file page is not loading, so a copied project does nothing but its message.
    for (const Case& c : table) {
        const auto kind = static_cast<int>(c.kind);
        finished(c.kind, std::string("Song.nwv1"), kFailed);
        EXPECT_EQ(screenCalls(), Lines{std::string("error ") + c.project}) << "project, kind " << kind;
        // A single name, a list and a file of no known kind all count as user content here, so
        // "Notes.txt" gets the phrase message when a copy fails.
        for (CloudReportObject userFile : {CloudReportObject(std::string("Riff.nwv2")),
                                           CloudReportObject(Lines{"Set.nwv3", "Riff.nwv2"}),
                                           CloudReportObject(std::string("Notes.txt"))}) {
            finished(c.kind, userFile, kFailed);
            // The message is the only line, so a failed copy neither reloads the lists nor
            // registers anything.
            EXPECT_EQ(screenCalls(), Lines{std::string("error ") + c.userContent}) << "user content, kind " << kind;
        }
        // No name at all: the user content message, error or not.
        for (CloudReportObject nameless : {CloudReportObject(), CloudReportObject(Lines{})}) {
            // No error is passed here and the message still appears: a report without a name
            // counts as failed.
            finished(c.kind, nameless, std::nullopt);
            EXPECT_EQ(screenCalls(), Lines{std::string("error ") + c.userContent}) << "no name, kind " << kind;
        }
    }
    EXPECT_TRUE(bench.databases->calls.taken().empty());
}

// The two copy kinds are left out because their success does reach the screen; the tests below
// cover them.
TEST_F(CloudReportsTest, AnOperationThatWorkedShowsNoMessage) {
    for (CloudProcessKind kind : {CloudProcessKind::MoveToCloud, CloudProcessKind::Remove, CloudProcessKind::Rename}) {
        finished(kind, std::string("Song.nwv1"), std::nullopt);
        finished(kind, std::string("Riff.nwv2"), std::nullopt);
        finished(kind, std::string("Notes.txt"), std::nullopt);
    }
    EXPECT_EQ(screenCalls(), Lines{});
}

TEST_F(CloudReportsTest, CopiesToTheCloudRefreshTheListsOrMarkTheProjectSaved) {
    finished(CloudProcessKind::CopyToCloud, std::string("Riff.nwv2"), std::nullopt);
    EXPECT_EQ(screenCalls(), kAllListsReload);
    finished(CloudProcessKind::CopyToCloud, Lines{"Song.nwv1"}, std::nullopt);
    // A list holding one project is treated like the single name. The active file becomes "Song"
    // without extension at location 3, the cloud, and the unsaved-edits flag is cleared.
    EXPECT_EQ(screenCalls(), (Lines{"activeFile Song 3", "editing NO"}));
}

TEST_F(CloudReportsTest, ACopiedProjectLoadsOnlyWhileTheFilePageWaitsForIt) {
    struct Case {
        const char* name;
        bool pageShown, loading, loads;
        std::optional<CloudError> error;
        Lines expected;
    };
    // The page loads the copy as ".icloud" from location 2, the documents folder, but the active
    // file is then named "Song" at location 3, the cloud. Only a successful load changes the
    // active file, while the overlay and the loading flag are cleared in every case where the page
    // was waiting. A page that is not loading, or not shown, is left alone.
    const Case cases[] = {
        {"loaded", true, true, true, std::nullopt,
         {"page load .icloud 2", "activeFile Song 3", "overlay hide", "page loading NO"}},
        {"load refused", true, true, false, std::nullopt, {"page load .icloud 2", "overlay hide", "page loading NO"}},
        {"copy failed", true, true, true, kFailed, {"overlay hide", "page loading NO", "error FileLoadError"}},
        {"page not loading", true, false, true, std::nullopt, {}},
        {"page not shown", false, true, true, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        // Place 34 is the file page of the app settings; with an empty set the report finds no
        // page.
        bench.screen->shownPlaces = c.pageShown ? std::set<std::int64_t>{34} : std::set<std::int64_t>{};
        bench.screen->page.loading = c.loading;
        bench.screen->page.loads = c.loads;
        finished(CloudProcessKind::CopyToLocal, std::string("Song.nwv1"), c.error);
        EXPECT_EQ(screenCalls(), c.expected) << c.name;
    }
}

TEST_F(CloudReportsTest, ACopiedPhraseGoesToTheListWaitingForIt) {
    struct Case {
        const char* name;
        const char* file;
        std::string resolving, copying, saveCopying;
        Lines screen, databases;
    };
    const std::string temporary = bench.temporary.string();
    // Resolving a conflict both tells the select list and enters the temporary copy in the
    // database, saved at once. Loading only tells the select list, and saving makes the save list
    // rename the row being copied, here row 7; neither touches the databases.
    const Case cases[] = {
        {"resolving a phrase", "Riff.nwv2", "Riff.nwv2", "", "",
         {"phraseSelect copied Riff.nwv2"},
         {"addPhrase " + temporary + "/Riff.nwv2 saving"}},
        {"resolving a phrase set", "Set.nwv3", "Set.nwv3", "", "",
         {"sectionSelect copied Set.nwv3"},
         {"addSection " + temporary + "/Set.nwv3 saving"}},
        {"loading a phrase", "Riff.nwv2", "Other.nwv2", "Riff.nwv2", "", {"phraseSelect copied Riff.nwv2"}, {}},
        {"saving a phrase", "Riff.nwv2", "", "", "Riff.nwv2", {"phraseSave rename 7"}, {}},
        {"saving a phrase set", "Set.nwv3", "", "", "Set.nwv3", {"sectionSave rename 7"}, {}},
        {"nobody waits", "Riff.nwv2", "", "", "", {}, {}},
    };
    for (const Case& c : cases) {
        // Both select lists wait for the same name, so the expected line also proves that the
        // file's kind picks the list.
        for (testing::FakeList* list : {&bench.screen->phraseSelect, &bench.screen->sectionSelect}) {
            list->resolving = c.resolving;
            list->copying = c.copying;
        }
        for (testing::FakeList* list : {&bench.screen->phraseSave, &bench.screen->sectionSave}) {
            list->copying = c.saveCopying;
            list->copyingIndex = 7;
        }
        finished(CloudProcessKind::CopyToLocal, std::string(c.file), std::nullopt);
        // The call to the waiting list comes first and the reload of all lists follows, even when
        // nobody waits.
        Lines expected = c.screen;
        expected.insert(expected.end(), kAllListsReload.begin(), kAllListsReload.end());
        EXPECT_EQ(screenCalls(), expected) << c.name;
        EXPECT_EQ(bench.databases->calls.taken(), c.databases) << c.name;
    }
}

TEST_F(CloudReportsTest, ACopiedListIsRegisteredFromTheTemporaryFolder) {
    // A list, unlike a single name, goes through the registration job on the user-content queue.
    // The bench must settle before the log is read, and the entries carry no "saving" because the
    // job saves both databases once at the end.
    finished(CloudProcessKind::CopyToLocal, Lines{"Riff.nwv2", "Set.nwv3"}, std::nullopt);
    bench.settle();
    const std::string temporary = bench.temporary.string();
    EXPECT_EQ(bench.databases->calls.taken(), (Lines{"addPhrase " + temporary + "/Riff.nwv2",
                                                     "addSection " + temporary + "/Set.nwv3", "savePhrases",
                                                     "saveSections"}));
}

TEST_F(CloudReportsTest, TheFirstListingMergesUploadsAndRestartsMonitoringAsAsked) {
    struct Case {
        const char* name;
        bool atLaunch, canUpload, needed, usable;
        Lines databases, mirror;
    };
    // The launch flag brings the two database merges, the upload flag the ratings upload and the
    // upload job's two saves. Monitoring starts again only where a place needs it and the cloud is
    // usable: "upload only" needs it but has no usable cloud, and "launch with upload" has a
    // usable cloud but no place that needs it.
    const Case cases[] = {
        {"launch with upload", true, true, false, true,
         {"syncPhrasesForCloud", "syncSectionsForCloud", "uploadRatings", "savePhrases", "saveSections"}, {}},
        {"launch only", true, false, true, true, {"syncPhrasesForCloud", "syncSectionsForCloud"}, {"startMonitoring"}},
        {"upload only", false, true, true, false, {"uploadRatings", "savePhrases", "saveSections"}, {}},
        {"nothing asked", false, false, false, true, {}, {}},
    };
    for (const Case& c : cases) {
        reports.setCloudMonitoringAtLaunch(c.atLaunch);
        bench.screen->canUpload = c.canUpload;
        bench.screen->cloudUsable = c.usable;
        // Place 22 is one of the content lists, and showing it is enough to need monitoring.
        bench.screen->shownPlaces = c.needed ? std::set<std::int64_t>{22} : std::set<std::int64_t>{};
        finished(CloudProcessKind::FirstGatheringDone, {}, std::nullopt);
        bench.settle();
        // The upload's saves come from the user-content queue, in no fixed
        // order with the main thread's calls.
        Lines databases = bench.databases->calls.taken(), expected = c.databases;
        std::sort(databases.begin(), databases.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(databases, expected) << c.name;
        // The upload found no local files, as the missing add lines show, so no copy request
        // reaches the mirror either.
        EXPECT_EQ(bench.mirror->calls.taken(), c.mirror) << c.name;
        // Both flags are used up by the first listing, so a later one neither merges nor uploads
        // again.
        EXPECT_FALSE(reports.cloudMonitoringAtLaunch()) << c.name;
        EXPECT_FALSE(bench.screen->canUpload) << c.name;
        // Empties the screen log between cases; what the screen was told is not checked here.
        screenCalls();
    }
}

TEST_F(CloudReportsTest, AMovedProjectRefreshesTheLocalFilesWithTheNextProjectList) {
    bench.screen->shownPlaces = {34};
    reports.cloudManagerDidUpdateProjectFileList(nullptr, {"file:///c/Documents/A.nwv1"});
    // Without a moved project, a list refreshes only the cloud side of the page.
    EXPECT_EQ(screenCalls(), Lines{"page updateCloudFiles file:///c/Documents/A.nwv1"});
    finished(CloudProcessKind::MoveToLocal, std::string("A.nwv1"), std::nullopt);
    // Not shown: the list is not taken, the refresh waits.
    bench.screen->shownPlaces = {};
    reports.cloudManagerDidUpdateProjectFileList(nullptr, {});
    EXPECT_TRUE(reports.needsUpdatingLocalFiles());
    bench.screen->shownPlaces = {34};
    // The first list taken after the move refreshes the local files before the cloud files. The
    // second refreshes only the cloud files, which shows the flag was cleared.
    reports.cloudManagerDidUpdateProjectFileList(nullptr, {});
    reports.cloudManagerDidUpdateProjectFileList(nullptr, {});
    EXPECT_EQ(screenCalls(), (Lines{"page updateLocalFiles", "page updateCloudFiles", "page updateCloudFiles"}));
}

TEST_F(CloudReportsTest, FilesGoneFromTheCloudLeaveTheDatabases) {
    // "My%20Riff.nwv2" is decoded and cut to "My Riff", whose ID is then removed. "Unknown" has no
    // ID, so nothing is removed for it.
    bench.databases->knownPhrases = {"My Riff"};
    reports.cloudManagerDidRemovePhraseFileList(nullptr,
                                                {"file:///c/Documents/My%20Riff.nwv2", "file:///c/Documents/Unknown.nwv2"});
    EXPECT_EQ(bench.databases->calls.taken(), Lines{"removePhrase id-My Riff"});
    // Only the lists of the removed kind reload.
    EXPECT_EQ(screenCalls(), (Lines{"phraseSelect updateList", "phraseSave updateList"}));
    reports.cloudManagerDidRemovePhraseSetFileList(nullptr, {"file:///c/Documents/Set.nwv3"});
    // Sections are removed by name; unlike phrases, they need no ID looked up first.
    EXPECT_EQ(bench.databases->calls.taken(), Lines{"removeSection Set"});
    EXPECT_EQ(screenCalls(), (Lines{"sectionSelect updateList", "sectionSave updateList"}));
}

TEST_F(CloudReportsTest, FinishedDownloadsAreCopiedIntoTheTemporaryFolder) {
    testing::writeFile(bench.container / "Riff.nwv2", "riff");
    testing::writeFile(bench.container / "Set.nwv3", "set");
    reports.cloudManagerDidFinishDownloadingPhrase(nullptr, {"file:///c/Documents/Riff.nwv2"});
    reports.cloudManagerDidFinishDownloadingPhraseSet(nullptr, {"file:///c/Documents/Set.nwv3"});
    // The addresses point to /c/Documents while the files lie in the bench's container, so the
    // copies are matched by file name and not by the folder in the address.
    EXPECT_EQ(testing::tree(bench.temporary), (Lines{"Riff.nwv2", "Set.nwv3"}));
    reports.cloudManagerDidFinishDownloadingRatingDatabaseOfURL(nullptr, "file:///c/Documents/RatingDatabase.nwv4");
    // The ratings are merged directly from the path in the address, without a copy in the
    // temporary folder.
    EXPECT_EQ(bench.databases->calls.taken(), Lines{"mergeRatings /c/Documents/RatingDatabase.nwv4"});
    EXPECT_EQ(screenCalls(), kAllListsReload);
}

// A cloud name that is empty, "." or "..", or holds "/" would name the
// temporary folder itself or a file outside it: it creates and deletes nothing.
TEST_F(CloudReportsTest, NamesThatLeaveTheirFolderCreateAndDeleteNothing) {
    // The databases claim to know these very names, so a removal that slipped through would show
    // up in the log instead of ending as an unknown name.
    bench.databases->knownPhrases = {"", ".", "..", "a/b", "../Evil"};
    bench.databases->knownSections = bench.databases->knownPhrases;
    // The list leads with a phrase name, so the registration job runs.
    const Lines names = {"../Evil.nwv2", "a/b.nwv2", "..", "", "a/b"};
    // What the cloud holds under those names, as far as a folder can.
    testing::writeFile(bench.container / "b", "b");
    // These are the last components of the refused names. If a name were shortened to its last
    // part instead of refused, a copy would succeed and change the tree.
    testing::writeFile(bench.container / "b.nwv2", "b");
    testing::writeFile(bench.container / "Evil.nwv2", "evil");
    // The snapshot covers the whole home folder, so a file written or deleted beside the temporary
    // folder is noticed too.
    const Lines before = testing::tree(home.root());
    Lines addresses;
    for (const char* name : {"..", "", "a%2Fb", "..%2FEvil.nwv2", "a%2Fb.nwv2", "%2E%2E"})
        addresses.push_back(std::string("file:///c/Documents/") + name);
    reports.cloudManagerDidFinishDownloadingPhrase(nullptr, addresses);
    reports.cloudManagerDidFinishDownloadingPhraseSet(nullptr, addresses);
    reports.cloudManagerDidRemovePhraseFileList(nullptr, addresses);
    reports.cloudManagerDidRemovePhraseSetFileList(nullptr, addresses);
    for (const std::string& name : names) {
        // Each list waits for the bad name itself, which leads the report into the branch that
        // would register the file.
        bench.screen->phraseSelect.resolving = name;
        bench.screen->sectionSelect.resolving = name;
        finished(CloudProcessKind::CopyToLocal, name, std::nullopt);
    }
    finished(CloudProcessKind::CopyToLocal, names, std::nullopt);
    bench.settle();
    EXPECT_EQ(testing::tree(home.root()), before);
    EXPECT_EQ(bench.mirror->calls.taken(), Lines{});
    // The two saves come from the registration job, which ran over the whole list and added none
    // of its names.
    EXPECT_EQ(bench.databases->calls.taken(), (Lines{"savePhrases", "saveSections"}));
}

TEST_F(CloudReportsTest, TheCloudIsWatchedWhileTheFilePageOrAContentListIsOnScreen) {
    struct Case {
        std::set<std::int64_t> shown;
        bool pageHidden, needed;
    };
    // Hiding counts only for the file page at place 34: the content lists at 14, 19, 22 and 25
    // need the cloud even with the page marked hidden. Places 13 and 20 hold neither a list nor
    // the page.
    const Case cases[] = {
        {{34}, false, true}, {{34}, true, false}, {{14}, true, true}, {{19}, true, true},
        {{22}, true, true},  {{25}, true, true},  {{}, false, false}, {{13, 20}, false, false},
    };
    for (const Case& c : cases) {
        bench.screen->shownPlaces = c.shown;
        bench.screen->page.hidden = c.pageHidden;
        // The message prints -1 for an empty set, because there is no first element to read.
        EXPECT_EQ(isNeededToMonitorCloud(*bench.screen), c.needed)
                << (c.shown.empty() ? -1 : *c.shown.begin()) << " page hidden " << c.pageHidden;
    }
}

}  // namespace
}  // namespace nw::mainscreen
