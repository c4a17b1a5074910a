// The user-content jobs over real folders: the upload sends what the cloud
// lacks or holds older, the registration of downloads picks its folder by
// the cloud's state, the local registration follows the overlay, and the
// temporary folder keeps only what the cloud still lists.
#include "mainscreen/cloud/UserContentJobs.h"

#include <gtest/gtest.h>

#include "platform/clock/Clock.h"
#include "platform/testing/TestHome.h"
#include "support/CloudFakes.h"

namespace nw::mainscreen {
namespace {

using testing::CloudBench;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// A file written with a given modification time, and that time as a cloud date.
CloudDate writeDated(const fs::path& path, std::chrono::seconds sinceEpoch) {
    testing::writeFile(path);
    const CloudDate date{sinceEpoch};
    fs::last_write_time(path, std::chrono::file_clock::from_sys(date));
    return date;
}

class UserContentJobsTest : public ::testing::Test {
protected:
    nw::testing::TestHome home;
    CloudBench bench{home.root()};
};

TEST_F(UserContentJobsTest, TheUploadSendsWhatTheCloudLacksOrHoldsOlder) {
    platform::ManualClock clock(100);
    platform::ScopedClock scoped(clock);
    using std::chrono::seconds;
    const seconds day{1'800'000'000};
    // Same date as the cloud copy: neither sent nor registered again once known.
    bench.mirror->setDate("Same.nwv2", writeDated(bench.phrases / "Same.nwv2", day));
    bench.mirror->setDate("Known.nwv2", writeDated(bench.phrases / "Known.nwv2", day));
    bench.databases->knownPhrases = {"Known"};
    // The local file is a second newer, or older, than the cloud's.
    bench.mirror->setDate("Newer.nwv2", writeDated(bench.phrases / "Newer.nwv2", day + seconds(1)) - seconds(1));
    bench.mirror->setDate("Older.nwv3", writeDated(bench.sections / "Older.nwv3", day) + seconds(1));
    writeDated(bench.phrases / "Fresh.nwv2", day);
    writeDated(bench.sections / "Fresh.NWV3", day);
    writeDated(bench.sections / "Notes.txt", day);

    bench.jobs().uploadAllUserContentToCloud();
    bench.settle();
    const std::string p = bench.phrases.string(), s = bench.sections.string();
    EXPECT_EQ(bench.databases->calls.taken(),
              (Lines{"addPhrase " + p + "/Fresh.nwv2", "addPhrase " + p + "/Newer.nwv2", "addPhrase " + p + "/Same.nwv2",
                     "addSection " + s + "/Fresh.NWV3", "addSection " + s + "/Older.nwv3", "savePhrases",
                     "saveSections"}));
    EXPECT_EQ(bench.mirror->calls.taken(),
              Lines{"copyToCloud " + p + "/Fresh.nwv2 " + p + "/Newer.nwv2 " + s + "/Fresh.NWV3"});
    // Seven entries, phrases first; the text file (the sixth) takes no step.
    // The overlay stays a while.
    EXPECT_EQ(bench.screen->calls.taken(), (Lines{"progress 0.14", "progress 0.28", "progress 0.42", "progress 0.57",
                                                  "progress 0.71", "progress 1.00"}));
    clock.advance(kUserContentOverlayHideDelay);
    dispatch::drainMainQueue();
    EXPECT_EQ(bench.screen->calls.taken(), Lines{"overlay hide"});
}

TEST_F(UserContentJobsTest, TheUploadTakesEachFileFromTheFolderItLiesIn) {
    // A phrase set among the phrases and a phrase among the sections, as a sync tool may leave them.
    testing::writeFile(bench.phrases / "Stray.nwv3");
    testing::writeFile(bench.sections / "Lost.nwv2");
    bench.jobs().uploadAllUserContentToCloud();
    bench.settle();
    const std::string p = bench.phrases.string(), s = bench.sections.string();
    EXPECT_EQ(bench.mirror->calls.taken(), Lines{"copyToCloud " + p + "/Stray.nwv3 " + s + "/Lost.nwv2"});
    EXPECT_EQ(bench.databases->calls.taken(), (Lines{"addSection " + p + "/Stray.nwv3", "addPhrase " + s + "/Lost.nwv2",
                                                     "savePhrases", "saveSections"}));
}

TEST_F(UserContentJobsTest, ARefusedUploadIsReportedAndNothingIsAskedWhenAllIsInTheCloud) {
    testing::writeFile(bench.phrases / "Fresh.nwv2");
    bench.mirror->acceptsCopyToCloud = false;
    bench.jobs().uploadAllUserContentToCloud();
    bench.settle();
    EXPECT_EQ(bench.screen->calls.taken(), (Lines{"progress 1.00", "error UserPhraseUploadError"}));
    // The file stays registered locally.
    EXPECT_EQ(bench.databases->calls.taken(),
              (Lines{"addPhrase " + (bench.phrases / "Fresh.nwv2").string(), "savePhrases", "saveSections"}));

    bench.mirror->calls.taken();
    bench.mirror->setDate("Fresh.nwv2", std::chrono::system_clock::now() + std::chrono::hours(1));
    bench.jobs().uploadAllUserContentToCloud();
    bench.settle();
    EXPECT_EQ(bench.mirror->calls.taken(), Lines{});
    EXPECT_EQ(bench.screen->calls.taken(), Lines{"progress 1.00"});
}

TEST_F(UserContentJobsTest, TheCleanUpKeepsListedPhrasesAndOtherKindsOnly) {
    for (const char* name : {"Listed.nwv2", "Unlisted.nwv2", "Gone.nwv3", "Kept.nwv3", "Caf\xC3\xA9.nwv2", "Other.txt",
                             "RatingDatabase.nwv4"})
        testing::writeFile(bench.temporary / name);
    bench.mirror->phrases = {"file:///c/Documents/Listed.nwv2", "file:///c/Documents/Caf%65%CC%81.nwv2",
                             "file:///c/Documents/Kept.nwv3"};
    bench.mirror->phraseSets = {"file:///c/Documents/Kept.nwv3", "file:///c/Documents/Listed.nwv2"};
    bench.jobs().refreshTemporaryDirectory();
    // Each kind is matched against its own list only.
    EXPECT_EQ(testing::tree(bench.temporary),
              (Lines{"Caf\xC3\xA9.nwv2", "Kept.nwv3", "Listed.nwv2", "Other.txt", "RatingDatabase.nwv4"}));
}

TEST_F(UserContentJobsTest, DownloadsAreRegisteredWhereTheCloudStateSaysTheyAre) {
    struct Case {
        bool cloudUsable;
        fs::path phraseFolder, sectionFolder;
    };
    const Case cases[] = {{true, bench.temporary, bench.temporary}, {false, bench.phrases, bench.sections}};
    for (const Case& c : cases) {
        bench.screen->cloudUsable = c.cloudUsable;
        bench.jobs().addDownloadedContentToDatabaseWithFileNames({"Riff.nwv2", "Notes.txt", "Set.NWV3", ".."});
        EXPECT_EQ(bench.screen->calls.taken(), (Lines{"overlay show", "progress 0.00"}));
        bench.settle();
        EXPECT_EQ(bench.databases->calls.taken(),
                  (Lines{"addPhrase " + (c.phraseFolder / "Riff.nwv2").string(),
                         "addSection " + (c.sectionFolder / "Set.NWV3").string(), "savePhrases", "saveSections"}))
                << c.cloudUsable;
        // Every name counts; then the lists reload and, later, the overlay goes.
        EXPECT_EQ(bench.screen->calls.taken(),
                  (Lines{"progress 0.25", "progress 0.50", "progress 0.75", "progress 1.00", "phraseSelect updateList",
                         "phraseSave updateList", "sectionSelect updateList", "sectionSave updateList"}))
                << c.cloudUsable;
    }
}

TEST_F(UserContentJobsTest, TheLocalRegistrationTakesEveryFileWhereItLiesAndFollowsAShownOverlay) {
    testing::writeFile(bench.phrases / "Riff.nwv2");
    testing::writeFile(bench.phrases / "Notes.txt");
    testing::writeFile(bench.sections / "Set.nwv3");
    // From another thread, as the life cycle calls it.
    std::thread([jobs = bench.jobs()] { jobs.addLocalUserContentInfo(); }).join();
    EXPECT_EQ(bench.databases->calls.taken(),
              (Lines{"addPhrase " + (bench.phrases / "Riff.nwv2").string(),
                     "addSection " + (bench.sections / "Set.nwv3").string(), "savePhrases", "saveSections"}));
    dispatch::drainMainQueue();
    EXPECT_EQ(bench.screen->calls.taken(), Lines{});

    bench.screen->overlayShown = true;
    std::thread([jobs = bench.jobs()] { jobs.addLocalUserContentInfo(); }).join();
    dispatch::drainMainQueue();
    EXPECT_EQ(bench.screen->calls.taken(), (Lines{"progress 0.66", "progress 1.00"}));
}

TEST_F(UserContentJobsTest, MissingFoldersAreEmptyListings) {
    fs::remove_all(bench.phrases);
    fs::remove_all(bench.sections);
    bench.jobs().uploadAllUserContentToCloud();
    bench.settle();
    EXPECT_EQ(bench.databases->calls.taken(), (Lines{"savePhrases", "saveSections"}));
    EXPECT_EQ(bench.mirror->calls.taken(), Lines{});
}

TEST_F(UserContentJobsTest, AJobOutlivingTheScreenTouchesNoScreen) {
    testing::writeFile(bench.phrases / "Fresh.nwv2");
    auto jobs = bench.jobs();
    std::weak_ptr<testing::FakeScreen> screen = bench.screen;
    bench.screen.reset();
    jobs.uploadAllUserContentToCloud();
    bench.settle();
    EXPECT_TRUE(screen.expired());
    // The mirror still gets the copy: it is the process's, not the screen's.
    EXPECT_EQ(bench.mirror->calls.taken(), Lines{"copyToCloud " + (bench.phrases / "Fresh.nwv2").string()});
}

}  // namespace
}  // namespace nw::mainscreen
