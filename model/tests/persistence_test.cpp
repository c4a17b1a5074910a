// Saves and loads through ModelManager: the settings file, project saves and
// what they do to the settings' file info, the availability check, the
// migration, hosted units, and the four start-up stages with refused working
// copies set aside. Archives are read back with plistlib.
#include "ModelFakes.h"
#include "model/ModelArchive.h"
#include "model/ModelManager.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PlistIO.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

#include <gtest/gtest.h>

#include <functional>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nw::model {
namespace {

using foundation::ArchiveError;

// The store hooks of the start-up stages: Documents paths, and a log of the
// two hooks.
struct FakeStore : ProjectStoreHooks {
    std::vector<std::string> log;
    // A location without a path answers false here, before the disk is asked.
    bool projectFileNamedExistsInLocation(const std::string& name, std::int64_t location) const override {
        auto p = projectFilePathWithName(name, location);
        return p && std::filesystem::exists(*p);
    }
    std::optional<std::filesystem::path> projectFilePathWithName(const std::string& name,
                                                                 std::int64_t location) const override {
        if (location != kLocationDocuments) return std::nullopt;
        return foundation::documentsDirectory() / (name + ".nwv1");
    }
    void projectWillLoad() override { log.push_back("will"); }
    void projectDidLoad() override { log.push_back("did"); }
};

// ModelManager is one shared instance that outlives each test, so the fixture gives it fresh
// fakes, a new project and neutral settings before a test and detaches the fakes afterwards.
// Settings that SetUp does not reset, such as the network port name, carry over unless a test puts
// them back.
class Persistence : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(foundation::documentsDirectory());
        mm.setContentCatalog(catalog);
        mm.setInstalledUnitLookup(units);
        mm.setProjectStoreHooks(store);
        mm.newProject();
        mm.appModel().setActiveFileInfo(std::nullopt);
        mm.appModel().setIsEditing(false);
    }
    void TearDown() override {
        // check() leaves its temporary project in the manager. Without this release and the three
        // resets, the next user of the shared manager would still see this test's project and
        // fakes.
        mm.releaseTemporaryProject();
        mm.setContentCatalog(nullptr);
        mm.setInstalledUnitLookup(nullptr);
        mm.setProjectStoreHooks(nullptr);
    }
    // A new project changed by `edit`, written with file version `version`
    // (nullopt: the key left out) at Documents/NAME.nwv1.
    std::filesystem::path writeProject(const std::string& name, const std::optional<std::string>& version,
                                       const std::function<void(Project&)>& edit = {}) {
        // The file is built from a project of its own, so the manager's live project is not
        // touched by writing it.
        auto p = std::make_shared<Project>();
        p->commonModel()->setFileVersion(version);
        if (edit) edit(*p);
        const auto path = foundation::documentsDirectory() / (name + ".nwv1");
        EXPECT_TRUE(archiveModelFile(p, path));
        if (!version) {  // a file from before versions were written: no key at all
            auto archive = plist::parse(*foundation::readWholeFile(path));
            // A keyed archive keeps its objects in one flat table. The key is erased from every
            // dictionary in it instead of following references to the common model; where the key
            // is absent, erase does nothing.
            auto& objects = *(*archive->asDictionary())["$objects"].asArray();
            for (auto& o : objects)
                if (auto* d = o.asDictionary()) d->erase("CODE_KEY_FILE_VERSION");
            EXPECT_TRUE(foundation::writeFileAtomically(path, *plist::serialize(*archive, plist::Format::Binary)));
        }
        return path;
    }
    // Answers the availability code and leaves the temporary project in place, so a test can go
    // straight on to loadTemporaryProjectWithFileInfo.
    std::int32_t check(const std::filesystem::path& path) {
        mm.createTemporaryProjectWithFilePath(path);
        return mm.checkAvailabilityOfTemporaryProject();
    }

    // Declared first, so it is constructed before the other members and before SetUp asks for the
    // Documents directory, and destroyed after them.
    nw::testing::TestHome home;
    ModelManager& mm = ModelManager::sharedManager();
    std::shared_ptr<testing::FakeCatalog> catalog = std::make_shared<testing::FakeCatalog>();
    std::shared_ptr<testing::FakeUnits> units = std::make_shared<testing::FakeUnits>();
    std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
};

// Parts compare as numbers, not as text: "10" is above "2" and "02" equals "2". Missing parts
// count as zero, so "2.0" equals "2.0.0" and an empty version equals "0". A part too large for 64
// bits must still come out greater instead of wrapping round.
TEST_F(Persistence, VersionsCompareNumberByNumber) {
    struct Case {
        const char *a, *b;
        // Compared exactly, so the answer has to be -1, 0 or 1 and not just carry the right sign.
        int order;
    } const cases[] = {{"2.0.1", "2.0.0", 1},  {"10.0.0", "2.0.0", 1}, {"1.9.9", "2.0.0", -1}, {"2.0.0", "2.0.0", 0},
                       {"2.0", "2.0.0", 0},    {"2", "2.0.1", -1},     {"02.00.00", "2.0.0", 0},
                       {"99999999999999999999999.0", "2.0.0", 1},     {"", "0", 0}};
    for (const Case& c : cases) EXPECT_EQ(ModelManager::compareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
}

// The availability check: the file version first, then parts, song blocks
// and phrases in order, within a phrase its style, voice, then its version.
TEST_F(Persistence, AvailabilityCheckTestsInItsOrder) {
    // Bank MSB, bank LSB, program. Part 5 starts in bank 0/0, so program 99 alone selects the
    // missing voice. Program 99 + 256 = 355 does too, because its low 8 bits are 99.
    catalog->missing = {{0, 0, 99}};
    catalog->styles = {"Rock.sty"};
    struct Case {
        const char* what;
        std::optional<std::string> version;
        std::function<void(Project&)> edit;
        std::int32_t code;
    };
    // Two defects with different codes in one project show which is tested first. With a missing
    // voice in phrase 39 and version 1 in phrase 40, kProjectContentMissing proves that phrase 39
    // was finished before phrase 40 was looked at.
    const Case cases[] = {
        {"2.0.1", "2.0.1", {}, kProjectNewerVersion},
        {"10.0.0", "10.0.0", {}, kProjectNewerVersion},
        {"2.0.0", "2.0.0", {}, kProjectAvailable},
        {"1.9.9", "1.9.9", {}, kProjectAvailable},
        {"no version", std::nullopt, {}, kProjectAvailable},
        {"newer version before missing voice", "3.0", [](Project& p) { p.track(0)->setTrackVcePgm(99); },
         kProjectNewerVersion},
        {"part voice missing", "2.0.0", [](Project& p) { p.track(5)->setTrackVcePgm(99); }, kProjectContentMissing},
        {"part voice cut to 8 bits", "2.0.0", [](Project& p) { p.track(5)->setTrackVcePgm(99 + 256); },
         kProjectContentMissing},
        {"block voice missing", "2.0.0", [](Project& p) {
             p.songPhrase(9)->setVoiceMSB(0); p.songPhrase(9)->setVoiceLSB(0); p.songPhrase(9)->setVoicePgm(99); },
         kProjectContentMissing},
        {"block without voice", "2.0.0", [](Project& p) {
             // Program -1 means the block has no voice of its own, so the bank number left at 5
             // must not make the check fail.
             p.songPhrase(9)->setVoiceMSB(5); p.songPhrase(9)->setVoicePgm(-1); }, kProjectAvailable},
        {"phrase of version 1", "2.0.0", [](Project& p) { p.phrase(40)->setPhraseVersion(1); }, kProjectNewerVersion},
        {"earlier phrase voice missing", "2.0.0", [](Project& p) {
             p.phrase(39)->setPhraseVcePgm(99); p.phrase(40)->setPhraseVersion(1); }, kProjectContentMissing},
        {"earlier block voice missing", "2.0.0", [](Project& p) {
             // Bank 256 cut to 8 bits is 0, so the block asks for the missing voice 0/0/99. It is
             // the last block and phrase 0 is the first phrase, which shows that the blocks are
             // gone through to the end before any phrase.
             p.songPhrase(255)->setVoiceMSB(256); p.songPhrase(255)->setVoiceLSB(0);
             p.songPhrase(255)->setVoicePgm(99); p.phrase(0)->setPhraseVersion(1); }, kProjectContentMissing},
        {"style missing before its version", "2.0.0", [](Project& p) {
             // Both defects sit in the same phrase, so this fixes the order within a phrase, where
             // the case with phrases 39 and 40 fixes the order between them.
             p.phrase(40)->setPhraseFile(std::string("Jazz.sty")); p.phrase(40)->setPhraseVersion(1); },
         kProjectContentMissing},
        {"style listed", "2.0.0", [](Project& p) { p.phrase(40)->setPhraseFile(std::string("Rock.sty")); },
         kProjectAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same Case.nwv1, so the check has to read the file again and
        // replace the temporary project of the case before.
        EXPECT_EQ(check(writeProject("Case", c.version, c.edit)), c.code);
    }
    // The last case left an available temporary project behind. A path without a file, or a file
    // that cannot be decoded, must drop it; otherwise the old project would be checked and answer
    // kProjectAvailable.
    EXPECT_EQ(check(foundation::documentsDirectory() / "Missing.nwv1"), kProjectNoTemporary);
    const auto junk = foundation::documentsDirectory() / "Junk.nwv1";
    ASSERT_TRUE(foundation::writeFileAtomically(junk, std::vector<std::uint8_t>{'n', 'o'}));
    EXPECT_EQ(check(junk), kProjectNoTemporary);
}

TEST_F(Persistence, LoadMigratesOlderFilesOnly) {
    // Three values the migration changes, each chosen so that a migrated project differs from one
    // that was only copied.
    auto setUp = [](Project& p) {
        p.effectModel()->setEfxVarTypeIndex(12);
        p.track(1)->setVarSend(40);
        p.phrase(7)->setPhraseVersion(-1);
    };
    // Below 2.0.0 the variation type moves up by one (12 to 13), the dry level becomes what the
    // send leaves of 127 (127 - 40 = 87), and phrase version -1 becomes 0. A file without a
    // version is not treated as old: it keeps 12, the default 127 and -1.
    struct Case {
        std::optional<std::string> version;
        std::int64_t varType, varDry, phraseVersion;
    } const cases[] = {{"1.0.0", 13, 87, 0}, {"2.0.0", 12, 127, -1}, {std::nullopt, 12, 127, -1}, {"1.5", 13, 87, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.value_or("none"));
        ASSERT_EQ(check(writeProject("Old", c.version, setUp)), kProjectAvailable);
        ASSERT_TRUE(mm.loadTemporaryProjectWithFileInfo(makeProjectFileInfo("Old", kLocationDocuments)));
        // Released before the values are read, so they must have reached the live project itself.
        mm.releaseTemporaryProject();
        EXPECT_EQ(mm.effectModel().efxVarTypeIndex(), c.varType);
        EXPECT_EQ(mm.project().track(1)->varDry(), c.varDry);
        EXPECT_EQ(mm.project().phrase(7)->phraseVersion(), c.phraseVersion);
        EXPECT_FALSE(mm.appModel().isEditing()) << "a load never marks the project edited";
    }
    // Index 8 keeps its value in an old file.
    check(writeProject("Old", "1.0.0", [](Project& p) { p.effectModel()->setEfxVarTypeIndex(8); }));
    // Together with the 12 to 13 above, this shows that the shift by one starts somewhere after
    // index 8.
    ASSERT_TRUE(mm.loadTemporaryProjectWithFileInfo(makeProjectFileInfo("Old", kLocationDocuments)));
    EXPECT_EQ(mm.effectModel().efxVarTypeIndex(), 8);
}

TEST_F(Persistence, APartHostingAUnitNotInstalledHostsNothing) {
    units->units = {{0x61756D75, 0x11, 0x22}};
    check(writeProject("Hosted", "2.0.0", [](Project& p) {
        for (int t : {2, 3}) {
            // Parts 2 and 3 differ only in the subtype, 0x11 against 0x12. Only the first matches
            // the installed unit, so the lookup must compare more than type and manufacturer.
            p.track(t)->setInterAppAudioType(0x61756D75);
            p.track(t)->setInterAppAudioSubType(t == 2 ? 0x11 : 0x12);
            p.track(t)->setInterAppAudioManufacturer(0x22);
            p.track(t)->setInterAppAudioOutChannel(5);
        }
    }));
    ASSERT_TRUE(mm.loadTemporaryProjectWithFileInfo(makeProjectFileInfo("Hosted", kLocationDocuments)));
    const TrackModel& kept = *mm.project().track(2);
    const TrackModel& gone = *mm.project().track(3);
    EXPECT_EQ(kept.interAppAudioSubType(), 0x11u);
    // The three values that identify the unit are set to 0xFFFFFFFF, while the output channel
    // keeps its 5.
    EXPECT_EQ(gone.interAppAudioType(), 0xFFFFFFFFu);
    EXPECT_EQ(gone.interAppAudioSubType(), 0xFFFFFFFFu);
    EXPECT_EQ(gone.interAppAudioManufacturer(), 0xFFFFFFFFu);
    EXPECT_EQ(gone.interAppAudioOutChannel(), 5);
}

TEST_F(Persistence, SavesAndLoadsSetTheFileInfoAsTheNameSays) {
    const auto docs = foundation::documentsDirectory();
    const auto before = makeProjectFileInfo("Before", kLocationDocuments);
    mm.appModel().setActiveFileInfo(before);
    mm.appModel().setIsEditing(true);
    // Writing the working copy is not a save by the user: the edited flag stays up and the
    // settings still point to the project that was open before.
    ASSERT_TRUE(mm.saveProjectAtPath(docs / ".editing.nwv1", makeProjectFileInfo(kEditingFileName, 2)));
    EXPECT_TRUE(mm.appModel().isEditing());
    EXPECT_EQ(mm.appModel().activeFileInfo(), before);

    // An ordinary name does both: it clears the edited flag and becomes the active file info.
    ASSERT_TRUE(mm.saveProjectAtPath(docs / "Mine.nwv1", makeProjectFileInfo("Mine", 2)));
    EXPECT_FALSE(mm.appModel().isEditing());
    EXPECT_EQ(mm.appModel().activeFileInfo(), makeProjectFileInfo("Mine", 2));

    mm.appModel().setIsEditing(true);
    check(docs / "Mine.nwv1");
    // The bytes come from Mine.nwv1; only the name in the file info differs. The cloud copy name
    // clears the edited flag as a load does, but never becomes the active file, so "Mine" stays.
    ASSERT_TRUE(mm.loadTemporaryProjectWithFileInfo(makeProjectFileInfo(kCloudCopyFileName, 2)));
    EXPECT_FALSE(mm.appModel().isEditing());
    EXPECT_EQ(mm.appModel().activeFileInfo(), makeProjectFileInfo("Mine", 2));

    // A failed write answers NO and changes neither.
    mm.appModel().setIsEditing(true);
    // The save does not create a missing folder. In the next line the folder exists, and the save
    // is refused because there is no file info.
    EXPECT_FALSE(mm.saveProjectAtPath(docs / "no such folder" / "X.nwv1", makeProjectFileInfo("X", 2)));
    EXPECT_FALSE(mm.saveProjectAtPath(docs / "Y.nwv1", std::nullopt));
    EXPECT_TRUE(mm.appModel().isEditing());
    EXPECT_EQ(mm.appModel().activeFileInfo(), makeProjectFileInfo("Mine", 2));
}

TEST_F(Persistence, SettingsFileRoundTripsAndOpensInPlistlib) {
    NW_REQUIRE_PYTHON("plistlib");
    mm.appModel().setMetroVolume(77);
    mm.appModel().setActiveFileInfo(makeProjectFileInfo("Song", 2));
    ASSERT_TRUE(mm.saveAppModel());
    // Follows the archive as any reader would: the root's UID leads into the object table, and the
    // root's $class leads to the class name. The last number counts the root's keys without
    // $class, so a key added to the settings file changes the 30 expected below.
    const char* script = R"(
import plistlib, sys
a = plistlib.load(open(sys.argv[1], 'rb'))
objs = a['$objects']
root = objs[a['$top']['root'].data]
print(a['$archiver'], objs[root['$class'].data]['$classname'], len([k for k in root if k != '$class']))
)";
    auto result = nw::testing::runPython(script, {ModelManager::appModelFilePath().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "NSKeyedArchiver AppModel 30\n");

    // Changed in memory only, so the 77 read back can come from nowhere but the file.
    mm.appModel().setMetroVolume(3);
    ASSERT_TRUE(mm.loadAppModel());
    EXPECT_EQ(mm.appModel().metroVolume(), 77);
    EXPECT_EQ(mm.appModel().activeFileInfo(), makeProjectFileInfo("Song", 2));

    // No file: defaults. A file that cannot be decoded changes nothing.
    std::filesystem::remove(ModelManager::appModelFilePath());
    ASSERT_TRUE(mm.loadAppModel());
    EXPECT_EQ(mm.appModel().metroVolume(), AppModel().metroVolume());
    mm.appModel().setMetroVolume(55);
    ASSERT_TRUE(foundation::writeFileAtomically(ModelManager::appModelFilePath(), std::vector<std::uint8_t>{1, 2}));
    // Still answers YES although nothing was decoded, so the return value does not tell a caller
    // whether the settings came from the file. The 55 set in memory shows they were left alone.
    ASSERT_TRUE(mm.loadAppModel());
    EXPECT_EQ(mm.appModel().metroVolume(), 55);
}

TEST_F(Persistence, SaveAppModelAnswersAFailedWrite) {
    // A folder where the file should be: the write cannot replace it.
    std::filesystem::create_directories(ModelManager::appModelFilePath() / "blocker");
    EXPECT_FALSE(mm.saveAppModel());
    // The inner folder keeps the target from being empty. That it survives shows that a failed
    // save clears nothing away to make room.
    EXPECT_TRUE(std::filesystem::is_directory(ModelManager::appModelFilePath() / "blocker"));
}

// A settings write refused by the file-size limit (SIGXFSZ ignored, as a
// process that handles it sees it) answers NO and leaves the old file.
TEST_F(Persistence, SaveAppModelBeyondTheFileSizeLimitKeepsTheOldFile) {
    mm.appModel().setNetworkPortName(std::string("short"));
    ASSERT_TRUE(mm.saveAppModel());
    const auto before = foundation::readWholeFile(ModelManager::appModelFilePath());
    ASSERT_TRUE(before);
    // The old file has to fit under the limit used below, and the 65536 characters of the new name
    // have to exceed it, so that only the second save can fail.
    ASSERT_LT(before->size(), 8192u);
    mm.appModel().setNetworkPortName(std::string(64 * 1024, 'n'));
    // The limit applies to a whole process, and a lowered hard limit cannot normally be raised
    // again, so it is set in a child. The child inherits the settings with the long name and
    // leaves through _exit, which runs no destructors and so keeps it from tearing down the
    // fixture it shares with the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // With the signal ignored, a write past 8192 bytes fails with an error instead of ending
        // the process.
        const struct rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(mm.saveAppModel() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so this must hold before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "saveAppModel must answer NO";
    EXPECT_EQ(foundation::readWholeFile(ModelManager::appModelFilePath()), before);
    // SetUp does not reset the port name, and the long one would stay in the shared settings for
    // later tests.
    mm.appModel().setNetworkPortName(std::nullopt);
}

// The stages run in order on one temporary project. Step 1 reads and checks it and calls the first
// hook; tempo and sections are in the live project after Step 2, phrases after Step 3 and song
// blocks after Step 4, which also releases the temporary project, ends the loading state and calls
// the second hook.
TEST_F(Persistence, StartUpStagesRestoreTheWorkingCopy) {
    writeProject(kEditingFileName, "2.0.0", [](Project& p) {
        p.commonModel()->setTempo(97);
        p.section(4)->setSectionName(std::string("Bridge"));
        p.phrase(100)->setPhraseName(std::string("Lead"));
        p.songPhrase(200)->setVoicePgm(12);
    });
    mm.appModel().setIsEditing(true);
    ASSERT_TRUE(mm.loadActiveProject_Step1());
    EXPECT_EQ(store->log, (std::vector<std::string>{"will"}));
    EXPECT_TRUE(mm.isLoading());
    mm.loadActiveProject_Step2();
    EXPECT_EQ(mm.commonModel().tempo(), 97);
    EXPECT_EQ(mm.project().section(4)->sectionName(), "Bridge");
    mm.loadActiveProject_Step3();
    EXPECT_EQ(mm.project().phrase(100)->phraseName(), "Lead");
    EXPECT_TRUE(mm.isLoading());
    mm.loadActiveProject_Step4();
    EXPECT_EQ(mm.project().songPhrase(200)->voicePgm(), 12);
    EXPECT_FALSE(mm.isLoading());
    EXPECT_EQ(mm.tmpPrj(), nullptr);
    EXPECT_EQ(store->log, (std::vector<std::string>{"will", "did"}));
    EXPECT_TRUE(mm.appModel().isEditing()) << "the settings keep what the settings file restored";
}

// A working copy Step 1 refuses is set aside (first free numbered name), so
// the next autosave cannot overwrite it; the live project stays as it was.
TEST_F(Persistence, RefusedWorkingCopyIsSetAside) {
    const auto docs = foundation::documentsDirectory();
    mm.commonModel().setTempo(111);
    // The manager owns the project, so this shared_ptr gets a deleter that does nothing; a normal
    // one would delete the live project at the end of the statement. The archived bytes allow the
    // whole project to be compared later.
    const auto live = archivedModelData(std::shared_ptr<const Project>(&mm.project(), [](const Project*) {}));
    const auto first = writeProject(kEditingFileName, "2.0.1");
    const auto firstBytes = foundation::readWholeFile(first);
    EXPECT_FALSE(mm.loadActiveProject_Step1());
    EXPECT_FALSE(std::filesystem::exists(first));
    // Equal bytes show that the copy was moved and not written anew, so nothing in it is lost.
    EXPECT_EQ(foundation::readWholeFile(docs / ".editing-refused.nwv1"), firstBytes);

    catalog->missing = {{0, 0, 5}};
    // Part 0 starts in bank 127, so the MSB has to be set to 0 as well to reach the missing voice
    // 0/0/5. The version passes this time and the content is what is refused. The plain name is
    // taken, so numbering starts at 2.
    writeProject(kEditingFileName, "2.0.0", [](Project& p) { p.track(0)->setTrackVceMSB(0); p.track(0)->setTrackVcePgm(5); });
    EXPECT_FALSE(mm.loadActiveProject_Step1());
    EXPECT_TRUE(std::filesystem::exists(docs / ".editing-refused 2.nwv1"));

    // The third reason for refusal: a file that does not decode at all is set aside too, not
    // deleted.
    ASSERT_TRUE(foundation::writeFileAtomically(first, std::vector<std::uint8_t>{'x'}));
    EXPECT_FALSE(mm.loadActiveProject_Step1());
    EXPECT_TRUE(std::filesystem::exists(docs / ".editing-refused 3.nwv1"));
    EXPECT_FALSE(std::filesystem::exists(first));

    EXPECT_TRUE(store->log.empty()) << "no hook runs for a refused copy";
    EXPECT_EQ(mm.tmpPrj(), nullptr);
    EXPECT_EQ(archivedModelData(std::shared_ptr<const Project>(&mm.project(), [](const Project*) {})), live);
    EXPECT_FALSE(mm.loadActiveProject_Step1()) << "no working copy left";
}

// A decoded project with missing models and short lists is checked and
// copied as far as it reaches.
TEST_F(Persistence, ShortProjectsLoadAsFarAsTheyReach) {
    auto p = std::make_shared<Project>();
    // An old version, so that the migration also has to cope with the missing effect model and the
    // short lists.
    p->commonModel()->setFileVersion(std::string("1.0.0"));
    p->setEffectModel(nullptr);
    p->trackModelArray().resize(3);
    // A gap inside the list, not at its end: the copy must step over it and still reach part 2.
    p->trackModelArray()[1] = nullptr;
    p->phraseModelArray().resize(5);
    p->songPhraseModelArray().clear();
    p->track(2)->setTrackName(std::string("Short"));
    const auto path = foundation::documentsDirectory() / "Short.nwv1";
    ASSERT_TRUE(archiveModelFile(p, path));
    EXPECT_EQ(check(path), kProjectAvailable);
    ASSERT_TRUE(mm.loadTemporaryProjectWithFileInfo(makeProjectFileInfo("Short", 2)));
    EXPECT_EQ(mm.project().track(2)->trackName(), "Short");
    // Part 3 is beyond the file's list and keeps the default name that newProject gave it in
    // SetUp.
    EXPECT_EQ(mm.project().track(3)->trackName(), "Part 4");
}

}  // namespace
}  // namespace nw::model
