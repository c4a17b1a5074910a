// The mirror over a real documents folder: what each pass lists and in
// which order, which reports it sends (and when it sends none), downloads
// through the folder sync agent, the rating database after synchronize, the
// marker file, one-shot and continuous monitoring on a manual clock, and a
// file written by another process seen in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "CloudManagerFixture.h"
#include "platform/clock/Clock.h"

namespace nw::content::testing {
namespace {

using namespace std::chrono_literals;

const std::string kNfdEtude = "E\xCC\x81tude 1.nwv1";  // "É" decomposed, as some file systems keep it
// The composed letter is one character of two bytes, the decomposed one an E followed by a
// combining accent (CC 81). Both read the same but are unequal as strings. Each escape ends at the
// t, which is no hex digit.
const std::string kNfcEtude = "\xC3\x89tude 1.nwv1";

// The manager runs on a manual clock here, so the delay before a restart passes only when a test
// advances the clock.
class CloudMirror : public CloudManagerTest {
protected:
    void SetUp() override {
        // The clock must be in place before the base class sets up the manager, so that no time is
        // taken from the real one. TearDown goes the other way round and takes the clock away
        // last.
        scoped_.emplace(clock_);
        CloudManagerTest::SetUp();
    }
    void TearDown() override {
        CloudManagerTest::TearDown();
        scoped_.reset();
    }
    void startAndGather() {
        // Read before the start: if it were read afterwards it might already include the first
        // pass, and the wait would then be for one pass too many.
        const auto passes = manager().passCount();
        manager().startMonitoring();
        ASSERT_TRUE(waitForPasses(passes + 1)) << "no first gathering";
    }
    // The restart after delayTime, then its gathering.
    void regather() {
        const auto passes = manager().passCount();
        // The extra 0.01 puts the clock just past the due time: a delay of 2.0 moves it by 2.01.
        // Monitoring must be running with its restart pending, otherwise no pass follows and the
        // wait fails.
        clock_.advance(manager().delayTime() + 0.01);
        ASSERT_TRUE(waitForPasses(passes + 1)) << "no gathering after the delay";
    }
    // Copies the tail, so the result stays as it is when more reports arrive. The argument must
    // not exceed the present number of reports, which holds for a count taken earlier as long as
    // the list was not cleared since.
    std::vector<Report> reportsSince(std::size_t first) const {
        return {delegate_.reports.begin() + static_cast<std::ptrdiff_t>(first), delegate_.reports.end()};
    }

    // Declared before scoped_ and therefore destroyed after it, so the clock outlives its scope
    // even when TearDown did not empty the optional.
    platform::ManualClock clock_{100.0};
    std::optional<platform::ScopedClock> scoped_;
};

TEST_F(CloudMirror, KindTestsDecodeAndCompareExtensionsExactly) {
    struct Case {
        std::string lastComponent;  // as it stands in the address
        // At most one of these is true for a name. Extensions are compared with their case, so
        // Song.NWV1 is no project, while the rating database is known by its whole name, so
        // Other.nwv4 is none.
        bool project, phrase, phraseSet, ratings;
    } cases[] = {
        {"Song.nwv1", true, false, false, false},
        {".editing.nwv1", false, false, false, false},
        {"%2Eediting.nwv1", false, false, false, false},  // the working copy, encoded
        {"Song.NWV1", false, false, false, false},
        {"E%CC%81tude%201.nwv1", true, false, false, false},
        {"Song.nwv2", false, true, false, false},
        {"Set%20One.nwv3", false, false, true, false},
        {"RatingDatabase.nwv4", false, false, false, true},
        {"Other.nwv4", false, false, false, false},
        {"Noteweave.dat", false, false, false, false},
    };
    const std::string folder = cloud::fileUrlForPath(documents()) + "/";
    for (const auto& c : cases) {
        const std::string address = folder + c.lastComponent;
        EXPECT_EQ(manager().isUserProject(address), c.project) << c.lastComponent;
        EXPECT_EQ(manager().isUserPhrase(address), c.phrase) << c.lastComponent;
        EXPECT_EQ(manager().isPhraseSet(address), c.phraseSet) << c.lastComponent;
        EXPECT_EQ(manager().isRatingDatabase(address), c.ratings) << c.lastComponent;
    }
}

TEST_F(CloudMirror, TheFirstPassListsEachKindInDescendingLiteralOrderAndDatesNfcNames) {
    // Besides one phrase, one set and two projects, the folder holds four files that belong in
    // none of the three lists: the working copy, the upper-case extension, the rating database and
    // the marker. The c_str() gives the braced list a single element type.
    for (const std::string name : {"Song.nwv1", ".editing.nwv1", "Song.NWV1", "A.nwv2", "B.nwv3",
                                   "RatingDatabase.nwv4", "Noteweave.dat", kNfdEtude.c_str()})
        writeFile(documents() / name, "x");
    const auto knownTime = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    fs::last_write_time(documents() / "Song.nwv1", std::chrono::file_clock::from_sys(knownTime));

    startAndGather();

    // Descending order puts S before E, the plain letter with which the decomposed name begins.
    const std::vector<std::string> projects{addressOf("Song.nwv1"), addressOf(kNfdEtude)};
    EXPECT_EQ(manager().metafileProjects(), projects);
    EXPECT_EQ(manager().metafilePhrases(), std::vector<std::string>{addressOf("A.nwv2")});
    EXPECT_EQ(manager().metafilePhraseSets(), std::vector<std::string>{addressOf("B.nwv3")});
    // The phrase and the set are in their lists but bring no report of their own; the first pass
    // announces the projects only.
    ASSERT_EQ(delegate_.methods(), std::vector<std::string>{"projects"});
    EXPECT_EQ(delegate_.reports[0].addresses, projects);
    EXPECT_TRUE(delegate_.reports[0].onMainThread);

    // Dates are kept under the precomposed name, exactly as given.
    EXPECT_TRUE(manager().contentChangeDate(kNfcEtude));
    // The lookup does not compose its argument, so a caller holding a name as the folder gives it
    // must compose it first.
    EXPECT_FALSE(manager().contentChangeDate(kNfdEtude));
    EXPECT_FALSE(manager().contentChangeDate("Never Seen.nwv1"));
    ASSERT_TRUE(manager().contentChangeDate("Song.nwv1"));
    // Cut to whole seconds, so that a finer part in the stored date cannot upset the comparison.
    EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(*manager().contentChangeDate("Song.nwv1")), knownTime);
}

TEST_F(CloudMirror, AnEmptyContainerStillGetsAFirstProjectReportAndAnIdenticalPassNone) {
    startAndGather();
    ASSERT_EQ(delegate_.methods(), std::vector<std::string>{"projects"});
    // The first pass reports even an empty list; later passes report the projects only when they
    // have changed.
    EXPECT_TRUE(delegate_.reports[0].addresses.empty());
    regather();
    EXPECT_EQ(delegate_.reports.size(), 1u);

    // A new project is reported with the whole list.
    writeFile(documents() / "New.nwv1", "x");
    regather();
    ASSERT_EQ(delegate_.methods(), (std::vector<std::string>{"projects", "projects"}));
    EXPECT_EQ(delegate_.reports[1].addresses, std::vector<std::string>{addressOf("New.nwv1")});
}

TEST_F(CloudMirror, ADeletedPhraseOrSetIsReportedOnceAndANewOneNever) {
    // Phrases and phrase sets follow the same rule and differ here only in the extension and in
    // the method that is called.
    struct Case {
        const char* extension;
        const char* removedMethod;
    } cases[] = {{".nwv2", "removedPhrases"}, {".nwv3", "removedPhraseSets"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        // The rounds share one manager, so it has to forget the lists of the last round. The
        // delegate is set again after the reset, and the reports and the folder are emptied too.
        manager().resetForTesting();
        manager().setDelegate(&delegate_);
        delegate_.reports.clear();
        fs::remove_all(documents());
        fs::create_directories(documents());
        writeFile(documents() / (std::string("A") + c.extension), "x");
        writeFile(documents() / (std::string("B") + c.extension), "x");
        startAndGather();
        // Counted after the first pass, so its projects report stays out of what is compared
        // below.
        const std::size_t before = delegate_.reports.size();

        // One file goes and one comes between the same two passes, so a single pass sees both
        // changes. Exactly one report then shows that the removal was told and the new file was
        // not.
        fs::remove(documents() / (std::string("A") + c.extension));
        writeFile(documents() / (std::string("C") + c.extension), "x");
        regather();
        auto after = reportsSince(before);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].method, c.removedMethod);
        // Only the removed address is given, unlike the projects report, which carries the whole
        // list; B and C do not appear.
        EXPECT_EQ(after[0].addresses, std::vector<std::string>{addressOf(std::string("A") + c.extension)});

        regather();
        EXPECT_EQ(reportsSince(before).size(), 1u) << "reported twice";
    }
}

TEST_F(CloudMirror, AServedStubIsReportedDownloadedOnceAndACurrentFileNever) {
    // The stub stands for a file whose bytes are still only on the remote side; the current file
    // is complete from the start and must not be reported as downloaded.
    struct Case {
        const char* stub;
        const char* current;
        const char* method;
    } cases[] = {{"P.nwv2", "Q.nwv2", "downloadedPhrases"}, {"S.nwv3", "T.nwv3", "downloadedPhraseSets"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stub);
        manager().resetForTesting();
        manager().setDelegate(&delegate_);
        delegate_.reports.clear();
        writeFile(remote_ / c.stub, "remote bytes");
        writeFile(documents() / c.current, "here");
        // Deferred downloads stay pending until completePendingDownloads, which lets the test look
        // at the time between the request and the arrival of the bytes.
        agent_->setDeferDownloads(true);
        ASSERT_TRUE(agent_->serveStub(c.stub));

        startAndGather();
        // Nothing in the test asks the manager for this download: the pass finds the stub,
        // requests it and keeps its address here until a later pass finds the file complete.
        EXPECT_EQ(manager().downloadingFiles(), std::vector<std::string>{addressOf(c.stub)});
        EXPECT_FALSE(agent_->requested().empty());
        for (const auto& r : delegate_.reports) EXPECT_NE(r.method, c.method);

        agent_->completePendingDownloads();
        EXPECT_EQ(readFile(documents() / c.stub), "remote bytes");
        // The bytes are in the folder already, but the manager learns of them only in its next
        // pass, so the count taken here excludes the download report.
        const std::size_t before = delegate_.reports.size();
        regather();
        auto after = reportsSince(before);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].method, c.method);
        EXPECT_EQ(after[0].addresses, std::vector<std::string>{addressOf(c.stub)});
        // The address leaves the list in the same pass that reports it, so the pass after that has
        // nothing left to tell.
        EXPECT_TRUE(manager().downloadingFiles().empty());

        regather();
        EXPECT_EQ(reportsSince(before).size(), 1u) << "reported twice";
        // The next round starts in the same folder and would otherwise find this round's files in
        // its first pass.
        fs::remove_all(documents());
        fs::create_directories(documents());
    }
}

TEST_F(CloudMirror, AFailedDownloadRequestStaysOutOfTheListAndIsTriedAgain) {
    writeFile(remote_ / "P.nwv2", "remote bytes");
    agent_->setFailDownloads(true);
    ASSERT_TRUE(agent_->serveStub("P.nwv2"));
    startAndGather();
    // A refused request is not noted as under way, and the next pass asks for the same stub again.
    EXPECT_TRUE(manager().downloadingFiles().empty());
    const auto firstRequests = agent_->requested().size();
    // No exact number is asked for: at least one request in the first pass, and more in total
    // after the second.
    EXPECT_GE(firstRequests, 1u);
    regather();
    EXPECT_GT(agent_->requested().size(), firstRequests);
}

TEST_F(CloudMirror, TheRatingDatabaseIsReportedOnlyAfterSynchronizeAndANewDate) {
    const fs::path ratings = documents() / "RatingDatabase.nwv4";
    writeFile(ratings, "ratings");
    startAndGather();
    regather();
    // Two passes have seen the database by now, and neither mentions it, because nothing has asked
    // for it yet.
    EXPECT_EQ(delegate_.methods(), std::vector<std::string>{"projects"});

    manager().synchronize();
    // The marker file: written to the temporary folder, copied in (a first copy moves it).
    ASSERT_TRUE(waitForReports(2));
    // Report 0 is the first pass's projects, report 1 the end of the marker's copy. The copy is
    // reported like any other single file, with its name as a string.
    EXPECT_EQ(delegate_.reports[1].kind, CloudProcessKind::CopyToCloud);
    EXPECT_EQ(std::get<std::string>(delegate_.reports[1].object), "Noteweave.dat");
    EXPECT_FALSE(delegate_.reports[1].error);
    EXPECT_EQ(readFile(documents() / "Noteweave.dat"), "Noteweave");
    // The database goes on the same list as pending downloads although its file is already here;
    // the next pass reports it from there.
    EXPECT_EQ(manager().downloadingFiles(), std::vector<std::string>{addressOf("RatingDatabase.nwv4")});

    regather();
    ASSERT_EQ(delegate_.reports.size(), 3u);
    EXPECT_EQ(delegate_.reports[2].method, "ratingDatabase");
    EXPECT_EQ(delegate_.reports[2].addresses, std::vector<std::string>{addressOf("RatingDatabase.nwv4")});

    // Asked again with the same date: nothing new to report.
    manager().synchronize();
    ASSERT_TRUE(waitForReports(4));  // the marker's copy
    regather();
    // The four are projects, marker, database and marker again; a second report of the unchanged
    // database would be the fifth.
    EXPECT_EQ(delegate_.reports.size(), 4u);

    // A new date after the next synchronize is reported.
    fs::last_write_time(ratings, fs::last_write_time(ratings) + 5s);
    manager().synchronize();
    ASSERT_TRUE(waitForReports(5));
    regather();
    // The bytes are the same as before and only the date has moved by five seconds, so the date
    // alone brings the report: the marker's copy is the fifth and the database the sixth.
    ASSERT_EQ(delegate_.reports.size(), 6u);
    EXPECT_EQ(delegate_.reports[5].method, "ratingDatabase");
}

TEST_F(CloudMirror, SynchronizeWithoutAnAddressStillWritesTheMarkerAndWatchesNothing) {
    container_->setContainerAddressForTesting(std::nullopt);
    manager().synchronize();
    // The marker is written to the temporary folder even though there is no documents folder to
    // copy it into. With no address for the rating database either, the watch list stays empty.
    EXPECT_EQ(readFile(foundation::temporaryDirectory() / "Noteweave.dat"), "Noteweave");
    EXPECT_TRUE(manager().downloadingFiles().empty());
}

TEST_F(CloudMirror, OneShotReportsKindSixOnceAndGoesBackToContinuous) {
    manager().setIsOneShot(true);
    startAndGather();
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(delegate_.methods(), (std::vector<std::string>{"projects", "finished"}));
    EXPECT_EQ(delegate_.reports[1].kind, CloudProcessKind::FirstGatheringDone);
    // The finishing report is about no file, so its object holds the empty alternative and neither
    // a name nor a list.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(delegate_.reports[1].object));
    EXPECT_FALSE(delegate_.reports[1].error);
    // The flag clears itself when the one pass is over, so a caller who wants another single pass
    // has to set it again.
    EXPECT_FALSE(manager().isOneShot());
    EXPECT_FALSE(manager().isMonitoring());

    // No restart follows.
    const auto passes = manager().passCount();
    // A pending restart would need both the clock to move on and the main queue to run, so the
    // test does both before it compares the pass count.
    clock_.advance(10.0);
    dispatch::runMainQueueUntil([] { return false; }, 0.3);
    EXPECT_EQ(manager().passCount(), passes);

    // The next start monitors continuously.
    startAndGather();
    regather();
    EXPECT_TRUE(manager().isMonitoring());
    // Still the two from the one-shot run: the project list has not changed, so the new start does
    // not report it again, and no second finishing report comes.
    EXPECT_EQ(delegate_.reports.size(), 2u);
}

TEST_F(CloudMirror, StopMonitoringBeforeTheDelayedRestartPreventsIt) {
    manager().setDelayTime(2.0);
    startAndGather();
    const auto passes = manager().passCount();
    // Not yet due: no restart.
    clock_.advance(1.0);
    // Only 1.0 of the 2.0 seconds has passed, so running the queue must not bring a pass.
    dispatch::runMainQueueUntil([] { return false; }, 0.2);
    EXPECT_EQ(manager().passCount(), passes);

    manager().stopMonitoring();
    writeFile(documents() / "Later.nwv1", "x");
    // The clock now stands 6.0 seconds after the pass, well beyond the delay of 2.0. A restart
    // that outlived the stop would run now and list Later.nwv1.
    clock_.advance(5.0);
    dispatch::runMainQueueUntil([] { return false; }, 0.5);
    EXPECT_EQ(manager().passCount(), passes);
    EXPECT_EQ(delegate_.reports.size(), 1u);
    EXPECT_TRUE(manager().metafileProjects().empty()) << "the lists keep the last pass's result";
}

TEST_F(CloudMirror, NoAccountMeansNoMonitoring) {
    CloudManager::setContainerForTesting(std::make_shared<cloud::CloudContainer>([] { return std::string(); }));
    EXPECT_FALSE(manager().canAccessCloud());
    manager().startMonitoring();
    EXPECT_FALSE(manager().isMonitoring());
    dispatch::runMainQueueUntil([] { return false; }, 0.2);
    // The count is still zero, so not even a first pass took place: without an account
    // startMonitoring returns and leaves the manager idle.
    EXPECT_EQ(manager().passCount(), 0u);
}

// Real time: the query's own change notices, no manual clock.
class CloudMirrorLive : public CloudManagerTest {};

TEST_F(CloudMirrorLive, AFileWrittenByAnotherProcessIsReportedWithinTwoSeconds) {
    manager().startMonitoring();
    // The first report is that of the empty folder. Waiting for it makes the file written next a
    // change that has to be noticed, not part of the first gathering.
    ASSERT_TRUE(waitForReports(1));
    // The shell started by std::system does the writing, so the change comes from outside this
    // process. The quotes hold the path together, as the file name contains a space.
    const std::string command = "printf song > '" + (documents() / "Other Process.nwv1").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Taken after the command has ended, so the time in the failure message counts from the
    // finished file.
    const auto written = std::chrono::steady_clock::now();
    const std::string expected = addressOf("Other Process.nwv1");
    const bool seen = dispatch::runMainQueueUntil(
        [&] {
            // All reports are searched, since the first one holds the empty list and does not
            // match. The folder has no other project, so the expected list is this one address.
            for (const auto& r : delegate_.reports)
                if (r.method == "projects" && r.addresses == std::vector<std::string>{expected}) return true;
            return false;
        },
        2.0);
    EXPECT_TRUE(seen) << "not reported after "
                      << std::chrono::duration<double>(std::chrono::steady_clock::now() - written).count() << " s";
}

}  // namespace
}  // namespace nw::content::testing
