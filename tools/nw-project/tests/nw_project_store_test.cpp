// nw-project's store commands: check, save, save-loop killed at seeded
// moments (the saved file is always whole), a save refused by the file-size
// limit, and resume as the start-up runs it.
#include "model/ModelArchive.h"
#include "model/store/FileManager.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <random>
#include <thread>

namespace nw::model {
namespace {

using namespace std::chrono_literals;

// Runs the nw-project binary as a child process and checks its output, its exit status and the
// files it leaves, which the test process reads back through the model library. The fixture's home
// is shared by both sides: source projects are written to its temporary folder, and the program's
// saves are looked for in its Documents folder. Commands that end by themselves go through run,
// which returns once the program has finished. The endless save-loop needs a ChildProcess instead,
// so that its lines can be followed while it runs and it can be killed.
nw::testing::ProcessResult run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{NW_PROJECT_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return nw::testing::runProcess(argv);
}

// gtest calls SetUp after the fixture is constructed, so `home` is in place by the time docs() is
// asked for the Documents folder.
class NwProjectStore : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(docs()); }
    std::filesystem::path docs() const { return foundation::documentsDirectory(); }
    std::filesystem::path file(const std::string& name) const { return home.tmp() / name; }
    // `edit` runs after the version is stamped and just before archiving, so it can change any
    // part of the project; an empty one is skipped. The check is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    std::filesystem::path write(const std::string& name, const std::string& version,
                                const std::function<void(Project&)>& edit = {}) {
        auto p = std::make_shared<Project>();
        p->commonModel()->setFileVersion(version);
        if (edit) edit(*p);
        EXPECT_TRUE(archiveModelFile(p, file(name)));
        return file(name);
    }
    nw::testing::TestHome home;
};

TEST_F(NwProjectStore, CheckPrintsTheCodeAndTheStoreError) {
    struct Case {
        const char* version;
        std::function<void(Project&)> edit;
        const char* out;
        int exit;
    };
    // The number in brackets is the store error the code becomes. The rows for missing content
    // keep version 2.0.0, so that the track voice or the phrase file alone accounts for the -1.
    const Case cases[] = {
        {"2.0.0", {}, "0 available (0)\n", 0},
        {"2.0.1", {}, "-2 newer version (8)\n", 1},
        {"2.0.0", [](Project& p) { p.track(4)->setTrackVceMSB(99); p.track(4)->setTrackVcePgm(120); },
         "-1 content missing (7)\n", 1},
        {"2.0.0", [](Project& p) { p.phrase(9)->setPhraseFile(std::string("Rock.sty")); }, "-1 content missing (7)\n", 1},
    };
    for (const Case& c : cases) {
        auto r = run({"check", write("c.nwv1", c.version, c.edit)});
        EXPECT_EQ(r.out, c.out) << c.version;
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
    }
    // This file is never written. The command still prints a code on standard output instead of
    // failing like dump or copy.
    auto missing = run({"check", file("none.nwv1")});
    EXPECT_EQ(missing.out, "-3 no project (1)\n");
    EXPECT_EQ(missing.exitCode, 1);
}

// Every project file the store writes is a keyed archive plistlib reads.
TEST_F(NwProjectStore, StoreWritesOpenInPlistlib) {
    NW_REQUIRE_PYTHON("plistlib");
    const auto source = write("s.nwv1", "2.0.0");
    // A keyed archive keeps its objects in one flat table and refers to them by UID; `get` follows
    // such a reference, so the counts are those of the archived arrays themselves.
    const char* script = R"(
import plistlib, sys
for path in sys.argv[1:]:
    a = plistlib.load(open(path, 'rb'))
    objs = a['$objects']
    get = lambda uid: objs[uid.data]
    root = get(a['$top']['root'])
    counts = [len(get(root[k])['NS.objects']) for k in
              ('CODE_KEY_SECTIONS', 'CODE_KEY_TRACKS', 'CODE_KEY_PHRASES', 'CODE_KEY_SONGPHRASES')]
    print(a['$archiver'], get(root['$class'])['$classname'], *counts)
)";
    std::vector<std::string> paths;
    for (const char* name : {"User", ".editing", ".icloud"}) {
        ASSERT_EQ(run({"save", name, source}).exitCode, 0) << name;
        // The second letter tells the names apart: 's' in "User", 'e' in ".editing" and 'i' in
        // ".icloud".
        const std::string file = std::string(name) + ".nwv1";
        // ".icloud" lives in the temporary folder, the others in Documents.
        paths.push_back(((name[1] == 'i' ? foundation::temporaryDirectory() : docs()) / file).string());
    }
    auto r = nw::testing::runPython(script, paths);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // One line for each saved file: 26 sections, 8 tracks, 26 × 8 = 208 phrases and 256 song
    // blocks.
    EXPECT_EQ(r.out,
              "NSKeyedArchiver Project 26 8 208 256\n"
              "NSKeyedArchiver Project 26 8 208 256\n"
              "NSKeyedArchiver Project 26 8 208 256\n");
}

// Two projects of about 10 MB with distinct MIDI data in every phrase and block.
std::shared_ptr<Project> bigProject(std::uint32_t seed) {
    auto p = std::make_shared<Project>();
    p->commonModel()->setFileVersion(std::string(kProjectFileVersion));
    // The standard fixes the sequence of mt19937, so one seed gives the same project each time and
    // different seeds give different data.
    std::mt19937 rng(seed);
    auto data = [&] {
        // 208 phrases and 256 blocks of 22000 bytes make 464 × 22000 = 10,208,000 bytes. The size
        // draws out each write, which gives a kill time to land inside one.
        plist::Data d(22000);
        for (auto& b : d) b = static_cast<std::uint8_t>(rng());
        return d;
    };
    for (auto& ph : p->phraseModelArray()) ph->setSmfData(data());
    for (auto& b : p->songPhraseModelArray()) b->setSmfData(data());
    return p;
}

TEST_F(NwProjectStore, SaveLoopKilledAtAnyMomentLeavesAWholeFile) {
    ASSERT_TRUE(archiveModelFile(bigProject(1), file("A.nwv1")));
    ASSERT_TRUE(archiveModelFile(bigProject(2), file("B.nwv1")));
    // What a save of each writes.
    ASSERT_EQ(run({"save", "Loop", file("A.nwv1")}).exitCode, 0);
    // The loop's files are compared with these bytes, which relies on a save of the same input
    // writing the same archive each time.
    const auto savedA = foundation::readWholeFile(docs() / "Loop.nwv1");
    ASSERT_EQ(run({"save", "Loop", file("B.nwv1")}).exitCode, 0);
    const auto savedB = foundation::readWholeFile(docs() / "Loop.nwv1");
    ASSERT_TRUE(savedA && savedB);
    // With equal archives the loop could not be seen to switch between two contents.
    ASSERT_NE(*savedA, *savedB);
    ASSERT_GT(savedA->size(), 9'000'000u);

    // The fixed seed repeats the delays, but where a kill lands still depends on how the processes
    // are scheduled.
    std::mt19937 rng(20261228);
    int temporariesFound = 0;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        nw::testing::ChildProcess loop({NW_PROJECT_BIN, "save-loop", "Loop", file("A.nwv1").string(),
                                        file("B.nwv1").string()},
                                       120000ms);
        ASSERT_TRUE(loop.started());
        // By this line both inputs are loaded and one save is complete, so the kill falls in the
        // saves after it.
        ASSERT_TRUE(loop.waitForLine("saved A", 60000ms)) << loop.standardError();
        // Odd runs wait for a temporary to open and then 0 to 50 ms more, which aims at the write
        // itself; even runs wait 0 to 399 ms and may hit any point of the cycle.
        if (i % 2) {
            ASSERT_TRUE(loop.waitFor([](const std::string& l) { return l.rfind("open ", 0) == 0; }, 60000ms));
            std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 51));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 400));
        }
        ASSERT_TRUE(loop.signal(SIGKILL));
        // The child has to be gone before the folder is read, or it could still change the file
        // under the checks.
        loop.wait(10000ms);

        const auto bytes = foundation::readWholeFile(docs() / "Loop.nwv1");
        ASSERT_TRUE(bytes);
        // The kill may come before or after the new file takes the old one's place, so either
        // archive is right; a cut-off or mixed file equals neither.
        EXPECT_TRUE(*bytes == *savedA || *bytes == *savedB);
        EXPECT_TRUE(unarchiveModelData<Project>(*bytes));
        const auto listing = store::FileManager::projectFilesInLocation(kLocationDocuments);
        ASSERT_TRUE(listing);
        // Holds even when the kill left a temporary behind: the store must not list it as a
        // project.
        ASSERT_EQ(listing->size(), 1u);
        EXPECT_EQ(fileNameOfInfo(listing->front()), "Loop");
        for (const auto& e : std::filesystem::directory_iterator(docs())) {
            if (e.path().filename().string().rfind(".Loop.nwv1.", 0) != 0) continue;
            ++temporariesFound;
            // Removed so that the next run counts only what its own kill left.
            std::filesystem::remove(e.path());
        }
    }
    // Without this the test could pass with every kill falling between two writes.
    EXPECT_GE(temporariesFound, 1) << "no kill landed while a temporary was being written";
}

TEST_F(NwProjectStore, ASaveBeyondTheFileSizeLimitKeepsTheOldFile) {
    ASSERT_EQ(run({"save", "Kept", write("small.nwv1", "2.0.0")}).exitCode, 0);
    const auto before = foundation::readWholeFile(docs() / "Kept.nwv1");
    ASSERT_TRUE(before);
    ASSERT_TRUE(archiveModelFile(bigProject(3), file("big.nwv1")));
    // bash counts the limit in KiB; the big archive is some 10 MB.
    const std::string script = "ulimit -f 2048; trap '' XFSZ; exec \"$0\" save Kept \"$1\"";
    // bash gives the arguments after the script to $0 and $1, here the program and the big file.
    // An ignored signal stays ignored across exec, so a write past 2048 KiB fails with an error
    // instead of killing the program, which can then report it and exit 1.
    auto r = nw::testing::runProcess({"/bin/bash", "-c", script, NW_PROJECT_BIN, file("big.nwv1").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Kept.nwv1"), std::string::npos) << r.err;
    // Both sides are optionals and `before` holds a value, so a file that has vanished fails here
    // too.
    EXPECT_EQ(foundation::readWholeFile(docs() / "Kept.nwv1"), before);
    for (const auto& e : std::filesystem::directory_iterator(docs()))
        EXPECT_EQ(e.path().filename().string().rfind(".Kept", 0), std::string::npos) << "a temporary was left";
}

TEST_F(NwProjectStore, ResumeRestoresTheWorkingCopyOrSetsItAside) {
    // Phrase 17 is part 1 of section 2 (1 + 2 × 8), which is why section 2 is given the category:
    // with the hook's value already in the file, the two dumps below can be equal.
    const auto source = write("song.nwv1", "2.0.0", [](Project& p) {
        p.commonModel()->setTempo(91);
        p.phrase(17)->setIsValid(true);
        p.phrase(17)->setPhraseName(std::string("Riff"));
        p.section(2)->setCategory(0);  // what the did-load hook gives a section holding a phrase
    });
    ASSERT_EQ(run({"save", ".editing", source}).exitCode, 0);
    // dump decodes the file directly while resume goes through the live project, so equal output
    // shows that the restore changed nothing the dump lists.
    const auto dumped = run({"dump", (docs() / ".editing.nwv1").string()});
    ASSERT_EQ(dumped.exitCode, 0);
    const auto resumed = run({"resume"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_EQ(resumed.out, dumped.out);
    EXPECT_NE(resumed.out.find("Riff"), std::string::npos);

    ASSERT_EQ(run({"save", ".editing", write("newer.nwv1", "2.0.0")}).exitCode, 0);
    // A working copy from a newer version: refused, and set aside.
    auto p = unarchiveModelFile<Project>(docs() / ".editing.nwv1");
    ASSERT_TRUE(p);
    // Restamped in the file itself, since a save by the program stamps 2.0.0.
    p->commonModel()->setFileVersion(std::string("2.0.1"));
    ASSERT_TRUE(archiveModelFile(p, docs() / ".editing.nwv1"));
    // Read before resume runs, so the last check can show that the refused file was kept under its
    // new name byte for byte.
    const auto bytes = foundation::readWholeFile(docs() / ".editing.nwv1");
    const auto refused = run({"resume"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(refused.err.empty());
    EXPECT_FALSE(std::filesystem::exists(docs() / ".editing.nwv1"));
    EXPECT_EQ(foundation::readWholeFile(docs() / ".editing-refused.nwv1"), bytes);
}

}  // namespace
}  // namespace nw::model
