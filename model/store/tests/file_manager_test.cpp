// The project file store: names, paths, listings, renames, saves and loads
// with their error codes, the cloud paths against a recording fake, and the
// two load hooks against a recording sequencer.
#include "StoreFakes.h"
#include "model/AppUtility.h"
#include "model/ModelArchive.h"
#include "model/ModelManager.h"
#include "model/store/FileManager.h"
#include "model/tests/ModelFakes.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace nw::model::store {
namespace {

using Names = std::vector<std::string>;

// Runs FileManager and the shared model against a test home, with fakes for cloud, sequencer and
// catalogue. Those two outlive a test, so what SetUp installs in them is taken out again in
// TearDown.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        docs = *FileManager::documentsDirectoryPath();
        for (const auto& d : {docs, bundle, installed, foundation::temporaryDirectory()})
            std::filesystem::create_directories(d);
        // Each test starts with an empty documents folder, since listings and numbered names
        // depend on the files in it.
        for (const auto& e : std::filesystem::directory_iterator(docs)) std::filesystem::remove_all(e.path());
        setenv("NOTEWEAVE_RESOURCES", bundle.c_str(), 1);
        // Answers nullopt once the folder is gone, which a listing test uses by deleting it
        // midway. It captures the fixture, so TearDown must clear it.
        FileManager::setInstalledProjectsDirectory([this]() -> std::optional<std::filesystem::path> {
            if (!std::filesystem::exists(installed)) return std::nullopt;
            return installed;
        });
        FileManager::setCloud(cloud);
        FileManager::setSequencer(seq);
        FileManager::installModelHooks();
        mm.setContentCatalog(catalog);
        mm.newProject();
        mm.appModel().setICloudEnabled(true);
        mm.appModel().setActiveFileInfo(std::nullopt);
        // Dropped last, so that a test sees just the lines its own actions cause.
        seq->calls.clear();
    }
    void TearDown() override {
        FileManager::setCloud(nullptr);
        FileManager::setSequencer(nullptr);
        FileManager::setInstalledProjectsDirectory({});
        mm.setContentCatalog(nullptr);
        mm.setProjectStoreHooks(nullptr);
        unsetenv("NOTEWEAVE_RESOURCES");
    }
    static void touch(const std::filesystem::path& p) { std::ofstream(p) << "x"; }
    // A location that cannot be listed gives no names, the same as an empty one; tests that must
    // tell them apart call projectFilesInLocation directly.
    Names names(std::int64_t location) {
        Names out;
        for (const auto& info : FileManager::projectFilesInLocation(location).value_or(std::vector<plist::Dictionary>{}))
            out.push_back(fileNameOfInfo(info).value_or("?"));
        return out;
    }
    // Writes the archive straight to the documents folder, past the store's save, so a test can
    // choose a version or contents that a load must refuse. The edit runs after the version is set
    // and may override it.
    std::filesystem::path writeProject(const std::string& name, const std::string& version,
                                       const std::function<void(Project&)>& edit = {}) {
        auto p = std::make_shared<Project>();
        p->commonModel()->setFileVersion(version);
        if (edit) edit(*p);
        const auto path = docs / (name + ".nwv1");
        EXPECT_TRUE(archiveModelFile(p, path));
        return path;
    }
    // The manager owns the project, so the pointer gets a deleter that does nothing; an ordinary
    // shared_ptr would destroy the live project at the end of the statement.
    plist::Data liveArchive() {
        return *archivedModelData(std::shared_ptr<const Project>(&mm.project(), [](const Project*) {}));
    }

    // Must stay ahead of bundle, which is built from home.root(): members are built in the order
    // they are declared.
    nw::testing::TestHome home;
    std::filesystem::path docs;
    std::filesystem::path bundle = home.root() / "bundle";
    std::filesystem::path installed = foundation::cachesDirectory() / "DownloadedContents" / "projects";
    ModelManager& mm = ModelManager::sharedManager();
    std::shared_ptr<testing::FakeCloud> cloud = std::make_shared<testing::FakeCloud>();
    std::shared_ptr<testing::FakeSequencer> seq = std::make_shared<testing::FakeSequencer>();
    std::shared_ptr<model::testing::FakeCatalog> catalog = std::make_shared<model::testing::FakeCatalog>();
};

TEST_F(Store, NameRuleAndRenameCodes) {
    struct Case {
        const char* name;
        bool valid;
    } const cases[] = {{"My Song", true}, {"", false},   {".hidden", false}, {"a/b", false}, {"a:b", false},
                       {"a|b", false},    {"a?b", false}, {"a\\b", false},    {"a*b", false}, {"a<b", false},
                       {"a>b", false},    {"a\"b", false}, {"Yen \xC2\xA5", false}, {"a.b c", true}};
    // Exists before the loop, so a refused rename below is down to the new name and not to a
    // missing source.
    touch(docs / "Old.nwv1");
    for (const Case& c : cases) {
        EXPECT_EQ(FileManager::isValidFileName(std::string(c.name)), c.valid) << c.name;
        std::int32_t error = -1;
        if (!c.valid) {
            EXPECT_FALSE(FileManager::renameProjectFileNamed(std::string("Old"), std::string(c.name), 2, &error));
            EXPECT_EQ(error, kFileErrorInvalidName) << c.name;
        }
    }
    touch(docs / "Taken.nwv1");
    // The rows show the order of the checks: Missing to Missing is reported as the same name, not
    // as a missing file. The row that succeeds comes last because it takes Old away from the
    // others.
    struct Rename {
        const char *from, *to;
        std::int32_t error;
    } const renames[] = {{"Missing", "Missing", kFileErrorSameName}, {"Old", "Taken", kFileErrorExists},
                         {"Missing", "New", kFileErrorNotFound},     {"", "New", kFileErrorInvalidName},
                         {"Old", "New", kFileErrorNone}};
    for (const Rename& r : renames) {
        std::int32_t error = -1;
        EXPECT_EQ(FileManager::renameProjectFileNamed(std::string(r.from), std::string(r.to), 2, &error),
                  r.error == kFileErrorNone);
        EXPECT_EQ(error, r.error) << r.from << " -> " << r.to;
    }
    EXPECT_TRUE(std::filesystem::exists(docs / "New.nwv1"));
    EXPECT_FALSE(std::filesystem::exists(docs / "Old.nwv1"));
    std::int32_t error = -1;
    // New is a project of location 2; a rename in location 1 is refused with the general error.
    EXPECT_FALSE(FileManager::renameProjectFileNamed(std::string("New"), std::string("X"), 1, &error));
    EXPECT_EQ(error, kFileErrorFailed);
}

TEST_F(Store, PathsOfNamesAndLocations) {
    EXPECT_EQ(FileManager::projectFilePathWithName(std::string("Song"), 2), docs / "Song.nwv1");
    // This name is the working copy of a cloud project, kept in the temporary folder and out of
    // the documents.
    EXPECT_EQ(FileManager::projectFilePathWithName(std::string(".icloud"), 2),
              foundation::temporaryDirectory() / ".icloud.nwv1");
    EXPECT_EQ(FileManager::projectFilePathWithName(std::nullopt, 2), std::nullopt);
    EXPECT_EQ(FileManager::projectFilePathWithName(std::string("../x"), 2), std::nullopt);
    // The explicit length keeps the zero byte; without it the string would end after the a and be
    // a valid name.
    EXPECT_EQ(FileManager::projectFilePathWithName(std::string("a\0b", 3), 2), std::nullopt);
    // Neither 3, the cloud, nor 4 has a local path to give, so both answer nullopt.
    EXPECT_EQ(FileManager::projectFilePathWithName(std::string("Song"), 3), std::nullopt);
    EXPECT_EQ(FileManager::projectFilePathWithName(std::string("Song"), 4), std::nullopt);
    // Location 1: the bundle's file when there is one, else the installed one.
    touch(bundle / "Demo.nwv1");
    touch(installed / "Extra.nwv1");
    // Demo lies just in the bundle and Extra just in the installed folder, so the second lookup
    // has to fall through.
    EXPECT_EQ(FileManager::projectFilePathWithName(std::string("Demo"), 1), bundle / "Demo.nwv1");
    EXPECT_EQ(FileManager::projectFilePathWithName(std::string("Extra"), 1), installed / "Extra.nwv1");
    EXPECT_TRUE(FileManager::projectFileNamedExistsInLocation(std::string("Extra"), 1));
    EXPECT_FALSE(FileManager::projectFileNamedExistsInLocation(std::string("Nothing"), 1));
    EXPECT_FALSE(FileManager::projectFileNamedExistsInLocation(std::nullopt, 2));
}

TEST_F(Store, ListingsHideTheAppsOwnFilesAndSortTheBundle) {
    // The three .editing names must be hidden and the text file left out, while NWV1 in capitals
    // still counts as a project. The last name but one writes its first accented letter as e plus
    // a combining accent (CC 81) and comes back in the composed form C3 A9.
    for (const char* f : {".editing.nwv1", ".editing-refused.nwv1", ".editing-refused 2.nwv1", "Notes.txt",
                          "Demo.NWV1", "e\xCC\x81t\xC3\xA9.nwv1", "Song.nwv1"})
        touch(docs / f);
    std::filesystem::create_directories(docs / "Folder.nwv1x");
    Names docsNames = names(2);
    std::sort(docsNames.begin(), docsNames.end());
    EXPECT_EQ(docsNames, (Names{"Demo", "Song", "\xC3\xA9t\xC3\xA9"}));

    for (const char* f : {"Song 10.nwv1", "apple.nwv1", "Song 2.nwv1", "Apple.nwv1", "Banana.nwv1"})
        touch(bundle / f);
    for (const char* f : {"Zed.nwv1", "Alpha.nwv1"}) touch(installed / f);
    // Installed projects come first, then the bundle's, each group sorted. In the bundle, case
    // does not separate Apple from apple, and numbers count by value: Song 2 comes before Song 10.
    EXPECT_EQ(names(1), (Names{"Alpha", "Zed", "apple", "Apple", "Banana", "Song 2", "Song 10"}));
    std::filesystem::remove_all(installed);
    EXPECT_EQ(names(1).front(), "apple");
    // No list at all, as opposed to an empty one.
    EXPECT_FALSE(FileManager::projectFilesInLocation(3));
    EXPECT_FALSE(FileManager::projectFilesInLocation(7));
}

TEST_F(Store, NumberedNamesAndSavesThatWriteNothing) {
    touch(docs / "Song.nwv1");
    touch(docs / "Song 2.nwv1");
    EXPECT_EQ(FileManager::sequentiallyNumberedLocalProjectFileNameWithOriginalName(std::string("Song")), "Song 3");
    EXPECT_EQ(FileManager::sequentiallyNumberedLocalProjectFileNameWithOriginalName(std::string("")), std::nullopt);
    // Saving works in location 2; 1 and 3 are refused and must leave no file behind.
    for (std::int64_t location : {1, 3}) {
        std::int32_t error = -1;
        EXPECT_FALSE(FileManager::saveProjectFileWithName(std::string("Out"), location, &error));
        EXPECT_EQ(error, kFileErrorFailed);
    }
    EXPECT_FALSE(std::filesystem::exists(bundle / "Out.nwv1"));
    EXPECT_FALSE(std::filesystem::exists(installed / "Out.nwv1"));
    std::int32_t error = -1;
    EXPECT_TRUE(FileManager::saveProjectFileWithName(std::string("Out"), 2, &error));
    EXPECT_EQ(error, kFileErrorNone);
    EXPECT_TRUE(std::filesystem::exists(docs / "Out.nwv1"));
}

TEST_F(Store, CloudPathsWithTheFakeCloud) {
    // The cloud lists URLs, not names: %20 is a space, and e%CC%81 is the decomposed letter that
    // the lookup below finds by its composed form C3 A9.
    cloud->projects = {"file:///cloud/Documents/Song.nwv1", "file:///cloud/Documents/My%20Tune.nwv1",
                       "file:///cloud/Documents/.hidden.nwv1", "file:///cloud/Documents/.icloud.nwv1",
                       "file:///cloud/Documents/Cafe%CC%81.nwv1"};
    EXPECT_TRUE(FileManager::projectFileNamedExistsInLocation(std::string("My Tune"), 3));
    EXPECT_TRUE(FileManager::projectFileNamedExistsInLocation(std::string("Caf\xC3\xA9"), 3));
    EXPECT_FALSE(FileManager::projectFileNamedExistsInLocation(std::string(".hidden"), 3));
    EXPECT_FALSE(FileManager::projectFileNamedExistsInLocation(std::string(".icloud"), 3));

    std::int32_t error = -1;
    EXPECT_TRUE(FileManager::prepareToLoadCloudProjectWithFileName(std::string("Song"), &error));
    EXPECT_EQ(cloud->calls.back(), "copy Song.nwv1 .icloud.nwv1");
    EXPECT_TRUE(FileManager::deleteProjectFileWithInfo(makeProjectFileInfo("Song", 3), &error));
    EXPECT_EQ(cloud->calls.back(), "remove Song.nwv1");
    EXPECT_TRUE(FileManager::renameProjectFileNamed(std::string("Song"), std::string("Tune"), 3, &error));
    EXPECT_EQ(cloud->calls.back(), "rename Song.nwv1 Tune.nwv1");
    // My Tune is in the cloud's list, so the new name clashes. The fake's operations leave that
    // list as it is, which is why Song is still copied below after its removal and rename.
    EXPECT_FALSE(FileManager::renameProjectFileNamed(std::string("Song"), std::string("My Tune"), 3, &error));
    EXPECT_EQ(error, kFileErrorExists);

    // The local Song moves aside (and stays active under its new name); the
    // cloud's ".icloud" and ".hidden" are never copied.
    touch(docs / "Song.nwv1");
    touch(docs / "Song 2.nwv1");
    mm.appModel().setActiveFileInfo(makeProjectFileInfo("Song", 2));
    // Song 2 exists too, so the local Song becomes Song 3, and the active file info has to follow
    // it. It must move before the copy, which would otherwise land on it.
    EXPECT_TRUE(FileManager::copyAllCloudProjectsToLocal());
    EXPECT_EQ(cloud->calls.back(), "copyToLocal Song.nwv1 My Tune.nwv1 Caf\xC3\xA9.nwv1");
    EXPECT_TRUE(std::filesystem::exists(docs / "Song 3.nwv1"));
    EXPECT_EQ(fileNameOfInfo(*mm.appModel().activeFileInfo()), "Song 3");

    // Not usable: 9 everywhere; no account: the bulk copy answers NO.
    mm.appModel().setICloudEnabled(false);
    // Each one involves location 3: three act there and the last moves a local file into it.
    const std::function<bool(std::int32_t*)> calls[] = {
        [](std::int32_t* e) { return FileManager::prepareToLoadCloudProjectWithFileName(std::string("Song"), e); },
        [](std::int32_t* e) { return FileManager::deleteProjectFileWithInfo(makeProjectFileInfo("Song", 3), e); },
        [](std::int32_t* e) { return FileManager::renameProjectFileNamed(std::string("A"), std::string("B"), 3, e); },
        [](std::int32_t* e) { return FileManager::moveProjectFileWithInfo(makeProjectFileInfo("A", 2), 3, e); },
    };
    for (const auto& call : calls) {
        error = -1;
        EXPECT_FALSE(call(&error));
        EXPECT_EQ(error, kFileErrorCloudUnusable);
    }
    EXPECT_FALSE(FileManager::projectFileNamedExistsInLocation(std::string("My Tune"), 3));
    cloud->account = false;
    EXPECT_FALSE(FileManager::copyAllCloudProjectsToLocal());
}

TEST_F(Store, AClashingLocalProjectThatCannotMoveIsLeftOutOfTheCopy) {
    // A name whose file fits the file system's name limit but whose numbered
    // name does not: the local file cannot move aside, so the cloud copy of
    // that name must not be written over it.
    const std::string longName(250, 'L');
    cloud->projects = {"file:///c/" + longName + ".nwv1", "file:///c/Other.nwv1"};
    // 250 letters plus .nwv1 make 255 bytes, the usual limit for one file name; a space and a
    // digit more make 257.
    touch(docs / (longName + ".nwv1"));
    EXPECT_TRUE(FileManager::copyAllCloudProjectsToLocal());
    EXPECT_EQ(cloud->calls.back(), "copyToLocal Other.nwv1");
    EXPECT_TRUE(std::filesystem::exists(docs / (longName + ".nwv1")));
}

// Loads through the store: the availability code as the store error, the
// refused file never reaching the live project or a hook.
TEST_F(Store, LoadsAnswerTheAvailabilityAsAStoreError) {
    // The catalogue reports this one voice as missing; the last case's phrase 1, with program 99,
    // asks for it.
    catalog->missing = {{0, 0, 99}};
    struct Case {
        const char* version;
        std::function<void(Project&)> edit;
        std::int32_t error;
    };
    // Versions compare as numbers: 10.0.0 is newer than 2.0.0 although it sorts first as text. A
    // phrase version of 1 also makes a file too new, and in the last case missing content wins
    // over that.
    const Case cases[] = {
        {"2.0.1", {}, kFileErrorNewerVersion},
        {"10.0.0", {}, kFileErrorNewerVersion},
        {"2.0.0", [](Project& p) { p.phrase(3)->setPhraseVersion(1); }, kFileErrorNewerVersion},
        {"2.0.0", [](Project& p) { p.phrase(1)->setPhraseVcePgm(99); p.phrase(3)->setPhraseVersion(1); },
         kFileErrorContentMissing},
    };
    // Moves the live project off its defaults, so a load that replaced it would change the
    // archive.
    mm.commonModel().setTempo(133);
    mm.project().track(0)->setTrackVceMSB(0);  // a voice the catalogue lists
    const plist::Data before = liveArchive();
    for (const Case& c : cases) {
        writeProject("Refused", c.version, c.edit);
        std::int32_t error = -1;
        EXPECT_FALSE(FileManager::loadProjectFileWithInfo(makeProjectFileInfo("Refused", 2), &error));
        EXPECT_EQ(error, c.error) << c.version;
        EXPECT_EQ(liveArchive(), before) << "the live project is untouched";
        EXPECT_TRUE(seq->calls.empty()) << "no hook ran";
        EXPECT_EQ(mm.tmpPrj(), nullptr);
    }
    std::int32_t error = -1;
    EXPECT_FALSE(FileManager::loadProjectFileWithInfo(makeProjectFileInfo("Missing", 2), &error));
    EXPECT_EQ(error, kFileErrorFailed);
    // Refused does exist in location 2; here it is location 3 that cannot be loaded from directly.
    EXPECT_FALSE(FileManager::loadProjectFileWithInfo(makeProjectFileInfo("Refused", 3), &error));
    EXPECT_EQ(error, kFileErrorFailed);
    EXPECT_FALSE(FileManager::loadProjectFileWithInfo(std::nullopt, &error));
    EXPECT_EQ(error, kFileErrorFailed);

    // A new project saved and reopened loads (the default voices are listed).
    ASSERT_TRUE(FileManager::createNewProjectWithError(&error));
    ASSERT_TRUE(FileManager::saveProjectFileWithName(std::string("Fresh"), 2, &error));
    EXPECT_TRUE(FileManager::loadProjectFileWithInfo(makeProjectFileInfo("Fresh", 2), &error));
    EXPECT_EQ(error, kFileErrorNone);
    EXPECT_EQ(mm.appModel().activeFileInfo(), makeProjectFileInfo("Fresh", 2));
}

TEST_F(Store, WillLoadSilencesEveryChannelAndDidLoadSendsThePartVoices) {
    std::int32_t error = -1;
    ASSERT_TRUE(FileManager::createNewProjectWithError(&error));
    std::vector<std::string> expected = {"stop", "top"};
    char line[16];
    // On all 16 channels, control 120 (0x78, all sound off) then 121 (0x79, reset all
    // controllers), so no note of the old project hangs on.
    for (int ch = 0; ch < 16; ++ch) {
        std::snprintf(line, sizeof line, "B%X 78 00", ch);
        expected.push_back(line);
        std::snprintf(line, sizeof line, "B%X 79 00", ch);
        expected.push_back(line);
    }
    expected.push_back("clearAllPhrases");
    expected.push_back("clearSeqUndo");
    // Part t speaks on channel t: bank MSB, bank LSB, then the program. No line ends in "ext", so
    // the voices are sent everywhere.
    for (int t = 0; t < 8; ++t) {
        const DefaultVoice& v = kDefaultPartVoices[t];
        std::snprintf(line, sizeof line, "B%X 00 %02X", t, static_cast<unsigned>(v.msb));
        expected.push_back(line);
        std::snprintf(line, sizeof line, "B%X 20 %02X", t, static_cast<unsigned>(v.lsb));
        expected.push_back(line);
        std::snprintf(line, sizeof line, "C%X %02X", t, static_cast<unsigned>(v.program));
        expected.push_back(line);
    }
    expected.push_back("songTracks 8");
    EXPECT_EQ(seq->calls, expected);
    // The expected list is built from the voice table itself, so these fixed values pin the table
    // too. Index 36 is 2 for stop and top, 16 * 2 channel messages and 2 clears; the entry before
    // the last is part 7's program.
    EXPECT_EQ(seq->calls[36], "B0 00 7F");
    EXPECT_EQ(seq->calls[38], "C0 1B");
    EXPECT_EQ(seq->calls.at(seq->calls.size() - 2), "C7 3E");
}

TEST_F(Store, DidLoadSelectsThePartAndSectionAtPositionZero) {
    writeProject("Placed", "2.0.0", [](Project& p) {
        plist::Array sections(26), tracks(8);
        // The value at index s is the position of section s. The single 0 stands at index 5 for
        // the sections and at index 3 for the parts, so these are the ones to be selected.
        for (int s = 0; s < 26; ++s) sections[s] = plist::Value(s == 5 ? 0 : s + 1);
        for (int t = 0; t < 8; ++t) tracks[t] = plist::Value(t == 3 ? 0 : t + 1);
        p.commonModel()->setSectionPositions(sections);
        p.commonModel()->setTrackPositions(tracks);
        p.section(2)->setCategory(6);
        // One valid phrase, 2 * 8 + 4 = 20, is enough to make section 2 non-empty; section 9 gets
        // none.
        p.phrase(2 * 8 + 4)->setIsValid(true);
        p.section(9)->setCategory(6);
    });
    std::int32_t error = -1;
    ASSERT_TRUE(FileManager::loadProjectFileWithInfo(makeProjectFileInfo("Placed", 2), &error));
    EXPECT_EQ(mm.appModel().crTrack(), 3);
    EXPECT_EQ(mm.appModel().crSection(), 5);
    // Section 5, part 3: 5 * 8 + 3 = 43.
    EXPECT_EQ(mm.appModel().crPhrase(), 43);
    EXPECT_EQ(mm.appModel().activeSection(), 5);
    EXPECT_EQ(playingSectionIndex(), 5);
    EXPECT_EQ(mm.project().section(2)->category(), 0) << "a non-empty section leaves category 6";
    EXPECT_EQ(mm.project().section(9)->category(), 6) << "an empty one keeps it";
    // The selection and the category change made by the load do not count as edits.
    EXPECT_FALSE(mm.appModel().isEditing());
}

}  // namespace
}  // namespace nw::model::store
