// The nw-project harness, run as a program.
#include "model/ModelArchive.h"
#include "model/tests/AllFieldsDiffer.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace nw::model {
namespace {

// Runs the nw-project binary on project files in a test home and checks what it prints, how it
// exits and what it writes. Tests archive their inputs with the model library, start the program
// through run, then decode its output files or compare them as raw bytes. A file that cannot be
// opened reads as an empty string here, so the byte comparisons lean on the exit codes checked
// before them.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts the program's path in front of the arguments and returns once it has ended, with its exit
// code and both output streams.
nw::testing::ProcessResult run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{NW_PROJECT_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return nw::testing::runProcess(argv);
}

// A final newline adds no entry: "a\nb\n" gives two lines and empty text none. Blank lines do
// count, so a size of 1 really means a single line of output.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// gtest builds a new fixture for each test, so files of the same name in two tests do not meet.
class NwProject : public ::testing::Test {
protected:
    nw::testing::TestHome home;
    std::filesystem::path file(const char* name) const { return home.tmp() / name; }
};

TEST_F(NwProject, NewWritesAStampedProjectThatCopiesByteForByte) {
    ASSERT_EQ(run({"new", file("new.nwv1")}).exitCode, 0);
    auto project = unarchiveModelFile<Project>(file("new.nwv1"));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->commonModel()->fileVersion(), "2.0.0");
    EXPECT_EQ(project->section(0)->sectionName(), "Section A");
    // 26 sections of 8 parts, each with its own slot.
    EXPECT_EQ(project->phraseModelArray().size(), 208u);

    const auto copied = run({"copy", file("new.nwv1"), file("copy.nwv1")});
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    // copy decodes and archives anew, so equal bytes show that neither step loses or reorders
    // anything in a default project.
    EXPECT_EQ(readAll(file("copy.nwv1")), readAll(file("new.nwv1")));
}

TEST_F(NwProject, CopyOfAProjectWithNoFieldAtItsDefaultIsByteIdentical) {
    auto project = std::make_shared<Project>();
    // A field that decoding dropped would come back at its default. In a default project that loss
    // would not show, but here it changes the bytes.
    testing::makeEveryArchivedFieldDiffer(*project);
    ASSERT_TRUE(archiveModelFile(project, file("full.nwv1")));
    ASSERT_EQ(run({"new", file("new.nwv1")}).exitCode, 0);
    const auto copied = run({"copy", file("full.nwv1"), file("again.nwv1")});
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    const std::string original = readAll(file("full.nwv1"));
    // Guards the test itself: the changed fields must really be in the archive, making it larger
    // than a new project's.
    EXPECT_GT(original.size(), readAll(file("new.nwv1")).size());
    EXPECT_EQ(readAll(file("again.nwv1")), original);
}

TEST_F(NwProject, DumpListsCommonSectionsPartsAndUsedSlots) {
    auto project = std::make_shared<Project>();
    project->commonModel()->setTempo(96);
    // Phrase 13 and block 200 are the only valid slots, so of all phrases and blocks just these
    // two may be listed.
    project->phrase(13)->setIsValid(true);
    project->phrase(13)->setPhraseName(std::string("Riff"));
    project->songPhrase(200)->setIsValid(true);
    project->songPhrase(200)->setTrackNumber(5);
    ASSERT_TRUE(archiveModelFile(project, file("dump.nwv1")));

    const auto dumped = run({"dump", file("dump.nwv1")});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    const auto out = lines(dumped.out);
    ASSERT_EQ(out.size(), 1u + 26 + 8 + 1 + 1);
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(out[0].rfind("common tempo=96 ", 0), 0u) << out[0];
    EXPECT_NE(out[0].find("trackPositions=[0,1,2,3,4,5,6,7]"), std::string::npos);
    EXPECT_EQ(out[1].rfind("section 0 sectionName=\"Section A\" ", 0), 0u) << out[1];
    EXPECT_NE(out[26].find("sectionName=\"Section Z\""), std::string::npos);
    EXPECT_NE(out[1].find("validChords=1"), std::string::npos);
    EXPECT_EQ(out[27].rfind("part 0 trackName=\"Part 1\" ", 0), 0u) << out[27];
    EXPECT_NE(out[27].find("trackVceMSB=127"), std::string::npos);
    EXPECT_EQ(out[35].rfind("phrase 13 isValid=YES ", 0), 0u) << out[35];
    EXPECT_NE(out[35].find("phraseName=\"Riff\""), std::string::npos);
    EXPECT_EQ(out[36].rfind("block 200 isValid=YES trackNumber=5 ", 0), 0u) << out[36];
}

TEST_F(NwProject, FilesItCannotDecodeFailWithOneLine) {
    {
        // The bytes open like a binary property list but hold none. The unnamed stream closes at
        // the end of the statement, so the file is complete before the program reads it.
        std::ofstream(file("junk.nwv1"), std::ios::binary) << "bplist00 this is not an archive";
    }
    // A sound archive with the wrong root: it holds a PhraseModel where a Project is asked for.
    ASSERT_TRUE(archiveModelFile(std::make_shared<PhraseModel>(), file("phrase.nwv1")));
    for (const char* name : {"junk.nwv1", "phrase.nwv1", "missing.nwv1"}) {
        SCOPED_TRACE(name);
        for (const char* command : {"dump", "copy"}) {
            std::vector<std::string> args{command, file(name).string()};
            // copy needs its output path; without it the run would end as a usage error and never
            // reach the decoding.
            if (std::string(command) == "copy") args.push_back(file("out.nwv1").string());
            const auto result = run(args);
            EXPECT_NE(result.exitCode, 0);
            EXPECT_EQ(lines(result.err).size(), 1u) << result.err;
            EXPECT_NE(result.err.find(name), std::string::npos) << result.err;
            EXPECT_TRUE(result.out.empty());
        }
    }
    // copy saves only after a successful load, so none of the three inputs may have produced an
    // output file.
    EXPECT_FALSE(std::filesystem::exists(file("out.nwv1")));
    // An unknown command is bad usage and exits 2, unlike the files above, which fail with 1.
    EXPECT_EQ(run({"frobnicate"}).exitCode, 2);
}

// put-phrase in a 3/4 project: the slot (part + section x 8) takes the
// file's name and its length in whole measures; the other slots stay empty.
// What the slot's data plays is the nw-seq tests' to check.
TEST_F(NwProject, PutPhraseFillsTheSlotOfThePartInTheSection) {
    auto project = std::make_shared<Project>();
    project->commonModel()->setCommonTimeSig(16);  // 3/4
    ASSERT_TRUE(archiveModelFile(project, file("waltz.nwv1")));
    struct Case {
        std::vector<std::uint8_t> track;  // one note, its end at the beat given
        double length;                    // beats: whole 3/4 measures
    };
    // The note's length is a variable-length number with seven bits to a byte: 0x83 0x60 is 3 ×
    // 128 + 96 = 480 ticks, one beat; 0x8B 0x20 is 11 × 128 + 32 = 1440, three beats; 0x8B 0x21 is
    // 1441, which runs into the second measure.
    const std::vector<Case> cases = {
        {{0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}, 3.0},                 // ends on beat 1
        {{0x00, 0x90, 60, 100, 0x8B, 0x20, 0x80, 60, 0}, 3.0},                 // ends on beat 3, the bar line
        {{0x00, 0x90, 60, 100, 0x8B, 0x21, 0x80, 60, 0}, 6.0},                 // a tick past it
    };
    for (const Case& c : cases) {
        // A format 0 header with one track and 0x01E0 = 480 ticks per quarter, then the track's
        // tag and the three high bytes of its length.
        std::vector<std::uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0};
        // The low byte of the length counts the end-of-track event added below: 9 + 4 = 13. One
        // byte is enough while the track stays under 256.
        smf.push_back(static_cast<std::uint8_t>(c.track.size() + 4));
        smf.insert(smf.end(), c.track.begin(), c.track.end());
        smf.insert(smf.end(), {0x00, 0xFF, 0x2F, 0x00});
        std::ofstream(file("tune.mid"), std::ios::binary).write(reinterpret_cast<const char*>(smf.data()),
                                                                static_cast<std::streamsize>(smf.size()));
        // Section 2 and part 5 name slot 5 + 2 × 8 = 21. The rows share one project file, so the
        // second and third also replace the phrase already there.
        const auto put = run({"put-phrase", file("waltz.nwv1"), "2", "5", file("tune.mid")});
        ASSERT_EQ(put.exitCode, 0) << put.err;
        auto after = unarchiveModelFile<Project>(file("waltz.nwv1"));
        ASSERT_TRUE(after);
        const PhraseModel& slot = *after->phrase(5 + 2 * 8);
        EXPECT_EQ(slot.phraseName(), std::optional<std::string>("tune"));
        EXPECT_DOUBLE_EQ(slot.phraseLength(), c.length);
        EXPECT_TRUE(slot.smfData().has_value());
        for (std::size_t i = 0; i < after->phraseModelArray().size(); ++i) {
            EXPECT_EQ(after->phrase(i)->isValid(), i == 5 + 2 * 8) << i;
        }
    }
}

// Usage errors exit 2, unreadable or empty music 1 with one line naming the
// file; the project file stays as it was.
TEST_F(NwProject, PutPhraseRefusesBadSlotsAndFilesWithoutMusic) {
    ASSERT_EQ(run({"new", file("p.nwv1")}).exitCode, 0);
    const std::string before = readAll(file("p.nwv1"));
    std::ofstream(file("text.mid")) << "not a MIDI file";
    // A well-formed file whose track holds a control change and the end of track, 4 + 4 = 8 bytes,
    // so it can be refused only for having no note.
    const std::vector<std::uint8_t> noNotes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                               'M', 'T', 'r', 'k', 0, 0, 0, 8, 0x00, 0xB0, 7, 100, 0x00, 0xFF, 0x2F, 0x00};
    std::ofstream(file("quiet.mid"), std::ios::binary).write(reinterpret_cast<const char*>(noNotes.data()),
                                                             static_cast<std::streamsize>(noNotes.size()));
    struct Case {
        std::string section, part, midi;
        int exitCode;
        std::string named;  // in the one line
    };
    // 26 and 8 lie just past the last section and part. The usage rows name quiet.mid, which alone
    // would exit 1, so their 2 shows that the slot is checked before the music is read.
    const std::vector<Case> cases = {
        {"26", "0", "quiet.mid", 2, "SECTION"}, {"-1", "0", "quiet.mid", 2, "SECTION"},
        {"0", "8", "quiet.mid", 2, "PART"},     {"0", "x", "quiet.mid", 2, "PART"},
        {"0", "0", "missing.mid", 1, "missing.mid"}, {"0", "0", "text.mid", 1, "text.mid"},
        {"0", "0", "quiet.mid", 1, "quiet.mid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section + " " + c.part + " " + c.midi);
        const auto r = run({"put-phrase", file("p.nwv1"), c.section, c.part, file(c.midi.c_str())});
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        // Only failures with status 1 are held to a single line; usage errors are checked just for
        // the argument they name.
        if (c.exitCode == 1) {
            EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
        }
        // Checked after every row, so a row that did write to the project is the one reported.
        EXPECT_EQ(readAll(file("p.nwv1")), before);
    }
    // The MIDI file is left out, so the argument count does not match and the command is bad
    // usage.
    EXPECT_EQ(run({"put-phrase", file("p.nwv1"), "0", "0"}).exitCode, 2);
}

}  // namespace
}  // namespace nw::model
