// The mirror's file operations over a real documents folder: the first copy
// of a name is a move and later ones overwrite, list copies stop at the
// first failure while list moves go on, removal and rename (onto an
// existing name refused), the account and container-address rules, and the
// conflict lookup and resolution over real file versions, the rating
// databases unarchived from their own bytes.
#include <gtest/gtest.h>

#include <chrono>

#include "CloudManagerFixture.h"
#include "platform/cloud/FileVersions.h"
#include "platform/foundation/KeyedArchiver.h"

namespace nw::content::testing {
namespace {

using namespace std::chrono_literals;

// Each test plays between two folders: local() names files on the user's side and documents() the
// mirrored folder. Operations run to their end in the background, so a test waits for the report
// before it looks at either folder.
class CloudFiles : public CloudManagerTest {
protected:
    // Only builds the path and creates nothing, so a test can also name a file that does not
    // exist.
    fs::path local(const std::string& name) const { return home_.root() / "local" / name; }
    // Calls back(), so at least one report must have come in; the tests assert waitForReports
    // before they use it. The reference points into the list the delegate adds to, so take it anew
    // after each wait.
    const Report& lastReport() const { return delegate_.reports.back(); }
    // List operations put a vector of names in the report's object and single-file operations a
    // plain string. std::get throws when the other alternative is held, so a report of the wrong
    // shape fails the test.
    static std::vector<std::string> names(const Report& r) { return std::get<std::vector<std::string>>(r.object); }
};

TEST_F(CloudFiles, TheFirstCopyOfANameMovesItAndALaterOneOverwritesAndKeepsTheLocalFile) {
    writeFile(local("A.nwv2"), "first");
    ASSERT_TRUE(manager().copyFileToiCloudWithFilePaths({local("A.nwv2")}));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(lastReport().kind, CloudProcessKind::CopyToCloud);
    EXPECT_EQ(names(lastReport()), std::vector<std::string>{"A.nwv2"});
    EXPECT_FALSE(lastReport().error);
    EXPECT_TRUE(lastReport().onMainThread);
    EXPECT_FALSE(fs::exists(local("A.nwv2"))) << "a first copy is a move";
    EXPECT_EQ(readFile(documents() / "A.nwv2"), "first");

    // The move took the local file away, so it has to be written again. The name now exists in
    // documents, and the other bytes show that the second call replaced it.
    writeFile(local("A.nwv2"), "second");
    ASSERT_TRUE(manager().copyFileToiCloudWithFilePaths({local("A.nwv2")}));
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(names(lastReport()), std::vector<std::string>{"A.nwv2"});
    EXPECT_FALSE(lastReport().error);
    // The overwriting call copies instead of moving: the source is still here with the same bytes
    // as the cloud file.
    EXPECT_EQ(readFile(local("A.nwv2")), "second");
    EXPECT_EQ(readFile(documents() / "A.nwv2"), "second");
}

TEST_F(CloudFiles, AListCopyStopsAtTheFirstFailureAndAListMoveGoesOn) {
    // The second file cannot be read (it does not exist).
    writeFile(local("One.nwv2"), "1");
    writeFile(local("Three.nwv2"), "3");
    // Two is named but never written, so the failure falls in the middle. One shows what was
    // finished before it, Three whether the operation went on after it.
    const std::vector<fs::path> paths{local("One.nwv2"), local("Two.nwv2"), local("Three.nwv2")};

    // The answer is true although the copy will fail: it only says that the work was taken on. The
    // failure itself comes later, in the report's error.
    ASSERT_TRUE(manager().copyFileToiCloudWithFilePaths(paths));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(lastReport().kind, CloudProcessKind::CopyToCloud);
    // The names are those finished before the failure: One was copied, Two failed and Three was
    // not reached, which gives {One} beside an error.
    EXPECT_EQ(names(lastReport()), std::vector<std::string>{"One.nwv2"});
    EXPECT_TRUE(lastReport().error);
    EXPECT_FALSE(fs::exists(documents() / "Three.nwv2")) << "the third was tried";
    EXPECT_TRUE(fs::exists(local("Three.nwv2")));

    // The same list moved back out: the missing cloud Two is skipped.
    writeFile(documents() / "Three.nwv2", "3");
    // The stopped copy left Three in the local folder. With it removed, the later read of the
    // local file proves that the move brought it out of documents. One needs no such step, since
    // its first copy was a move.
    fs::remove(local("Three.nwv2"));
    // The paths are the local destinations; the file taken from documents is the one with the same
    // last component.
    manager().moveFileToLocalWithFilePaths(paths);
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(lastReport().kind, CloudProcessKind::MoveToLocal);
    EXPECT_EQ(names(lastReport()), (std::vector<std::string>{"One.nwv2", "Three.nwv2"}));
    // A file missing from a list move is no error: the report leaves its name out and its error
    // stays empty.
    EXPECT_FALSE(lastReport().error);
    EXPECT_EQ(readFile(local("One.nwv2")), "1");
    EXPECT_EQ(readFile(local("Three.nwv2")), "3");
    EXPECT_FALSE(fs::exists(documents() / "One.nwv2"));

    // And in again, the second missing locally.
    manager().moveFileToiCloudWithFilePaths(paths);
    ASSERT_TRUE(waitForReports(3));
    EXPECT_EQ(lastReport().kind, CloudProcessKind::MoveToCloud);
    // This move needs One and Three back in the local folder, where the move out has just put
    // them, so the three parts of the test only work in this order.
    EXPECT_EQ(names(lastReport()), (std::vector<std::string>{"One.nwv2", "Three.nwv2"}));
    EXPECT_FALSE(lastReport().error);
}

TEST_F(CloudFiles, AListCopyToLocalStopsAtTheFirstMissingCloudFile) {
    writeFile(documents() / "One.nwv2", "1");
    writeFile(documents() / "Three.nwv2", "3");
    ASSERT_TRUE(manager().copyFileToLocalWithFilePaths({local("One.nwv2"), local("Two.nwv2"), local("Three.nwv2")}));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(lastReport().kind, CloudProcessKind::CopyToLocal);
    EXPECT_EQ(names(lastReport()), std::vector<std::string>{"One.nwv2"});
    EXPECT_TRUE(lastReport().error);
    EXPECT_EQ(readFile(local("One.nwv2")), "1");
    EXPECT_TRUE(fs::exists(documents() / "One.nwv2")) << "a copy keeps the cloud file";
    // Three does exist in documents, so its absence here shows that the copy stopped at Two and
    // did not merely skip it.
    EXPECT_FALSE(fs::exists(local("Three.nwv2")));
}

TEST_F(CloudFiles, SingleFileOperationsReportTheirKindAndName) {
    writeFile(documents() / "Song.nwv1", "song");
    writeFile(local("Mine.nwv2"), "mine");
    // One call and what its report must hold. The steps share their files and depend on their
    // order: Renamed.nwv1 exists only after the rename step, and the step after that removes it.
    struct Step {
        std::function<void()> run;
        CloudProcessKind kind;
        std::string name;
        // Says only whether the report carries an error; what the error holds is not compared.
        bool error;
    } steps[] = {
        {[&] { manager().copyiCloudFileName("Song.nwv1", local(".icloud")); }, CloudProcessKind::CopyToLocal,
         "Song.nwv1", false},
        {[&] { manager().copyLocalFilePathToiCloudFileName(local("Mine.nwv2"), "Cloud Name.nwv2"); },
         CloudProcessKind::CopyToCloud, "Cloud Name.nwv2", false},
        {[&] { manager().renameFileName("Song.nwv1", "Renamed.nwv1"); }, CloudProcessKind::Rename, "Renamed.nwv1",
         false},
        {[&] { manager().removeFileName("Renamed.nwv1"); }, CloudProcessKind::Remove, "Renamed.nwv1", false},
        {[&] { manager().removeFileName("Missing.nwv1"); }, CloudProcessKind::Remove, "Missing.nwv1", true},
        {[&] { manager().copyiCloudFileName("Missing.nwv1", local("x")); }, CloudProcessKind::CopyToLocal,
         "Missing.nwv1", true},
    };
    std::size_t n = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        // The count runs from the start of the test, so the first step waits for one report and
        // the sixth for six. Waiting here ends each operation before the next begins, which the
        // rename and the removal after it rely on.
        ASSERT_TRUE(waitForReports(++n));
        EXPECT_EQ(lastReport().kind, step.kind);
        // The reported name is the one in the cloud, not the local one: the first step writes to
        // .icloud but reports Song.nwv1, the second reads Mine.nwv2 but reports Cloud Name.nwv2,
        // and the rename reports the new name.
        EXPECT_EQ(std::get<std::string>(lastReport().object), step.name);
        EXPECT_EQ(lastReport().error.has_value(), step.error);
    }
    // The loaded copy is independent of the cloud file: it keeps its bytes although Song.nwv1 was
    // renamed and then removed by later steps.
    EXPECT_EQ(readFile(local(".icloud")), "song");
    EXPECT_EQ(readFile(documents() / "Cloud Name.nwv2"), "mine");
    EXPECT_FALSE(fs::exists(documents() / "Song.nwv1"));
    EXPECT_FALSE(fs::exists(documents() / "Renamed.nwv1"));
}

TEST_F(CloudFiles, ARenameOntoAnExistingNameFailsAndChangesNothing) {
    // The two contents differ, so an overwrite or an exchange of the files would show in the reads
    // at the end.
    writeFile(documents() / "A.nwv1", "aaa");
    writeFile(documents() / "B.nwv1", "bbbb");
    manager().renameFileName("A.nwv1", "B.nwv1");
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(lastReport().kind, CloudProcessKind::Rename);
    // A failed rename still names the target in its report, not the file that kept its old name.
    EXPECT_EQ(std::get<std::string>(lastReport().object), "B.nwv1");
    EXPECT_TRUE(lastReport().error);
    EXPECT_EQ(readFile(documents() / "A.nwv1"), "aaa");
    EXPECT_EQ(readFile(documents() / "B.nwv1"), "bbbb");
}

TEST_F(CloudFiles, WithoutAnAccountCopiesAnswerNoAndNothingReports) {
    // Replaces the fixture's container with one that gives no account. The documents folder stays
    // on disk, so both files written next could be copied and only the account stands in the way.
    CloudManager::setContainerForTesting(std::make_shared<cloud::CloudContainer>([] { return std::string(); }));
    writeFile(local("A.nwv2"), "a");
    writeFile(documents() / "B.nwv2", "b");
    EXPECT_FALSE(manager().copyFileToiCloudWithFilePaths({local("A.nwv2")}));
    EXPECT_FALSE(manager().copyFileToLocalWithFilePaths({local("B.nwv2")}));
    EXPECT_FALSE(manager().copyLocalFilePathToiCloudFileName(local("A.nwv2"), "A.nwv2"));
    EXPECT_FALSE(manager().copyiCloudFileName("B.nwv2", local("B.nwv2")));
    // These two return nothing, so that they did nothing shows only in the empty report list and
    // in B.nwv2 still being there.
    manager().removeFileName("B.nwv2");
    manager().renameFileName("B.nwv2", "C.nwv2");
    // The condition never holds, so the main queue runs for the whole 0.3 seconds. A report
    // delivered late would arrive in that time, before the list is checked.
    dispatch::runMainQueueUntil([] { return false; }, 0.3);
    EXPECT_TRUE(delegate_.reports.empty());
    EXPECT_TRUE(fs::exists(local("A.nwv2")));
    EXPECT_TRUE(fs::exists(documents() / "B.nwv2"));
}

TEST_F(CloudFiles, WithoutAContainerAddressACloudLoadStillEndsWithAnError) {
    // The account stays and only the address is missing, so calls are still accepted but have no
    // place to work on.
    container_->setContainerAddressForTesting(std::nullopt);
    EXPECT_FALSE(manager().ubiquitousDocumentsURL());
    EXPECT_FALSE(manager().ubiquitousURLWithFileName("Song.nwv1"));
    writeFile(local("A.nwv2"), "a");
    // Accepted and then reported as failed, whereas the copy into the cloud below is accepted too
    // and sends nothing. A true answer alone therefore does not promise a report.
    EXPECT_TRUE(manager().copyiCloudFileName("Song.nwv1", local(".icloud")));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(lastReport().kind, CloudProcessKind::CopyToLocal);
    EXPECT_EQ(std::get<std::string>(lastReport().object), "Song.nwv1");
    EXPECT_TRUE(lastReport().error);

    // The other single-file operations do nothing and send nothing; the list move reports an empty list.
    EXPECT_TRUE(manager().copyLocalFilePathToiCloudFileName(local("A.nwv2"), "A.nwv2"));
    manager().removeFileName("A.nwv2");
    manager().moveFileToiCloudWithFilePaths({local("A.nwv2")});
    // The two are the load's error and the list move's report. The queue then runs on for 0.3
    // seconds, so that a third report from the copy or the removal would show in the exact count.
    ASSERT_TRUE(waitForReports(2));
    dispatch::runMainQueueUntil([] { return false; }, 0.3);
    ASSERT_EQ(delegate_.reports.size(), 2u);
    EXPECT_EQ(lastReport().kind, CloudProcessKind::MoveToCloud);
    EXPECT_TRUE(names(lastReport()).empty());
    EXPECT_TRUE(fs::exists(local("A.nwv2")));
    // Without an address the conflict calls answer in their empty forms: false, no value and an
    // empty collection.
    EXPECT_FALSE(manager().resolveConflictRatingDatabases());
    EXPECT_FALSE(manager().conflictRatingDatabases());
    EXPECT_TRUE(manager().conflictFileVersionWithFileName("A.nwv2").empty());
}

TEST_F(CloudFiles, AddressesFollowTheContainer) {
    // The container's address ends in a slash, and the documents and file addresses continue
    // directly after it.
    const std::string container = cloud::fileUrlForPath(root_) + "/";
    EXPECT_EQ(manager().ubiquitousContainerURL(), container);
    EXPECT_EQ(manager().ubiquitousDocumentsURL(), container + "Documents/");
    // Callers pass the plain name and get an encoded address: the space in "A b.nwv1" becomes %20.
    EXPECT_EQ(manager().ubiquitousURLWithFileName("A b.nwv1"), container + "Documents/A%20b.nwv1");
    manager().enterBackground();
    EXPECT_FALSE(manager().ubiquitousContainerURL());
    manager().enterForeground();
    // Going to the background drops the address at once, but coming back may restore it only after
    // the main queue has run, hence a wait of up to 5 seconds in place of a direct check.
    EXPECT_TRUE(dispatch::runMainQueueUntil([] { return manager().ubiquitousContainerURL().has_value(); }, 5.0));
    EXPECT_EQ(manager().ubiquitousContainerURL(), container);
}

// ---- Conflicts ----

class CloudConflicts : public CloudFiles {
protected:
    // The cloud file with a current version saved here at a whole second.
    fs::path cloudFile(const std::string& name, const std::string& bytes) {
        const fs::path item = documents() / name;
        writeFile(item, bytes);
        // The lookup's entries carry a date and a device, so both are set here to known values.
        // File times use their own clock, which is why the system time is converted, and a whole
        // second leaves nothing to round.
        fs::last_write_time(item, std::chrono::file_clock::from_sys(currentTime_));
        cloud::setDeviceName(item, "This Computer");
        return item;
    }
    // This helper and the next dereference without a check: the value must be a dictionary, and
    // for deviceOf it must also hold a device string.
    static plist::Dictionary entryOf(const plist::Value& v) { return *v.asDictionary(); }
    static std::string deviceOf(const plist::Value& v) { return *v.find(kCloudConflictDeviceKey)->asString(); }

    const std::chrono::system_clock::time_point currentTime_{std::chrono::seconds(1700000000)};
    // Ten minutes after currentTime_ (1700000600 - 1700000000 = 600 seconds), so the other version
    // differs in its date as well as its device.
    const std::chrono::system_clock::time_point otherTime_{std::chrono::seconds(1700000600)};
};

TEST_F(CloudConflicts, AVersionFromAnotherDeviceGivesTwoEntriesAndOneLikeTheCurrentNone) {
    const fs::path item = cloudFile("Riff One.nwv2", "mine");
    cloud::addConflictVersion(item, "theirs", otherTime_, "Other Computer");
    const auto& found = manager().conflictFileVersionWithFileName("Riff One.nwv2");
    ASSERT_EQ(found.size(), 1u);
    // The key is the percent-encoded name, not the plain one that was asked for.
    ASSERT_EQ(found.begin()->first, "Riff%20One.nwv2");
    const plist::Array& entries = found.begin()->second;
    ASSERT_EQ(entries.size(), 2u);
    // The other device's version stands first and the file's current version second.
    EXPECT_EQ(deviceOf(entries[0]), "Other Computer");
    // Property list dates count from the start of 2001, which is 978307200 seconds after the Unix
    // epoch: 1700000600 becomes 721693400 here, and the current version's 1700000000 becomes
    // 721692800.
    EXPECT_EQ(*entries[0].find(kCloudConflictDateKey)->asDate(), (plist::Date{1700000600.0 - 978307200.0}));
    EXPECT_EQ(deviceOf(entries[1]), "This Computer");
    EXPECT_EQ(*entries[1].find(kCloudConflictDateKey)->asDate(), (plist::Date{1700000000.0 - 978307200.0}));

    const fs::path same = cloudFile("Same.nwv2", "mine");
    // Date and device equal those of the current version while the bytes differ, and still no
    // conflict is found, so the contents do not decide it.
    cloud::addConflictVersion(same, "mine too", currentTime_, "This Computer");
    EXPECT_TRUE(manager().conflictFileVersionWithFileName("Same.nwv2").empty());
    EXPECT_TRUE(manager().conflictFileVersionWithFileName("No Versions.nwv2").empty());
}

TEST_F(CloudConflicts, ResolvingWithAnEntryKeepsItsBytesAndClearsTheVersions) {
    // Resolving works both ways: the other device's entry replaces the file's bytes, this
    // computer's entry keeps them.
    struct Case {
        const char* chosenDevice;
        const char* expectedBytes;
    } cases[] = {{"Other Computer", "theirs"}, {"This Computer", "mine"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosenDevice);
        const fs::path item = cloudFile("Riff.nwv2", "mine");
        cloud::addConflictVersion(item, "theirs", otherTime_, "Other Computer");
        const auto found = manager().conflictFileVersionWithFileName("Riff.nwv2");
        ASSERT_EQ(found.size(), 1u);
        // Stays empty when no entry has the wanted device; the assertion after the loop then ends
        // the test before the value is dereferenced.
        std::optional<plist::Dictionary> chosen;
        for (const auto& entry : found.begin()->second)
            if (deviceOf(entry) == c.chosenDevice) chosen = entryOf(entry);
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(manager().resolveConflictFileName("Riff.nwv2", *chosen));
        EXPECT_EQ(readFile(item), c.expectedBytes);
        // The version store is asked as well as the manager, whose lookup would also be empty if a
        // version that looks like the current one were left behind.
        EXPECT_TRUE(cloud::unresolvedConflictVersions(item).empty());
        EXPECT_TRUE(manager().conflictFileVersionWithFileName("Riff.nwv2").empty());
        fs::remove(item);
    }
    // A file that cannot be locked is not resolved, and says so.
    const fs::path item = cloudFile("Locked.nwv2", "mine");
    cloud::addConflictVersion(item, "theirs", otherTime_, "Other Computer");
    const auto found = manager().conflictFileVersionWithFileName("Locked.nwv2");
    ASSERT_EQ(found.size(), 1u);
    // A directory under the lock file's name cannot be opened as a file, so the lock cannot be
    // taken. An existing lock file has to go first, because create_directories cannot replace it;
    // removing one that is absent does no harm.
    fs::remove(item.parent_path() / ".coord" / "Locked.nwv2.lock");
    fs::create_directories(item.parent_path() / ".coord" / "Locked.nwv2.lock");
    EXPECT_FALSE(manager().resolveConflictFileName("Locked.nwv2", entryOf(found.begin()->second.front())));
    // The version must outlast the failed attempt, or the other device's bytes could no longer be
    // chosen.
    EXPECT_EQ(cloud::unresolvedConflictVersions(item).size(), 1u);
}

TEST_F(CloudConflicts, TwoConflictingRatingDatabasesGiveTwoUnarchivedObjectsThenNone) {
    // Rating and owner both differ between the two, so a wrong order, or one database given twice,
    // would fail the comparison below.
    const plist::Value mine = plist::Dictionary{{"ratings", plist::Array{plist::Value(3)}}, {"owner", "me"}};
    const plist::Value theirs = plist::Dictionary{{"ratings", plist::Array{plist::Value(5)}}, {"owner", "them"}};
    auto mineBytes = foundation::KeyedArchiver::archivedDataWithValue(mine);
    auto theirBytes = foundation::KeyedArchiver::archivedDataWithValue(theirs);
    ASSERT_TRUE(mineBytes && theirBytes);
    const fs::path item = cloudFile("RatingDatabase.nwv4", std::string(mineBytes->begin(), mineBytes->end()));
    // A database without a conflicting version gives no value, not a list holding only itself.
    EXPECT_FALSE(manager().conflictRatingDatabases()) << "no conflict yet";
    cloud::addConflictVersion(item, std::string(theirBytes->begin(), theirBytes->end()), otherTime_, "Other Computer");

    auto databases = manager().conflictRatingDatabases();
    ASSERT_TRUE(databases);
    // Here the current database comes first and the other device's second, the reverse of the
    // order in which conflictFileVersionWithFileName lists its entries.
    EXPECT_EQ(*databases, (std::vector<plist::Value>{mine, theirs}));
    // Takes no chosen entry, unlike resolveConflictFileName. A caller that needs the databases has
    // to fetch them before this call, since the lookup has no value afterwards.
    EXPECT_TRUE(manager().resolveConflictRatingDatabases());
    EXPECT_FALSE(manager().conflictRatingDatabases());
    EXPECT_TRUE(cloud::unresolvedConflictVersions(item).empty());
}

}  // namespace
}  // namespace nw::content::testing
