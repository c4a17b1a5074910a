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

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

nw::testing::ProcessResult run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{NW_PROJECT_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return nw::testing::runProcess(argv);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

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
    EXPECT_EQ(project->phraseModelArray().size(), 208u);

    const auto copied = run({"copy", file("new.nwv1"), file("copy.nwv1")});
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_EQ(readAll(file("copy.nwv1")), readAll(file("new.nwv1")));
}

TEST_F(NwProject, CopyOfAProjectWithNoFieldAtItsDefaultIsByteIdentical) {
    auto project = std::make_shared<Project>();
    testing::makeEveryArchivedFieldDiffer(*project);
    ASSERT_TRUE(archiveModelFile(project, file("full.nwv1")));
    ASSERT_EQ(run({"new", file("new.nwv1")}).exitCode, 0);
    const auto copied = run({"copy", file("full.nwv1"), file("again.nwv1")});
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    const std::string original = readAll(file("full.nwv1"));
    EXPECT_GT(original.size(), readAll(file("new.nwv1")).size());
    EXPECT_EQ(readAll(file("again.nwv1")), original);
}

TEST_F(NwProject, DumpListsCommonSectionsPartsAndUsedSlots) {
    auto project = std::make_shared<Project>();
    project->commonModel()->setTempo(96);
    project->phrase(13)->setIsValid(true);
    project->phrase(13)->setPhraseName(std::string("Riff"));
    project->songPhrase(200)->setIsValid(true);
    project->songPhrase(200)->setTrackNumber(5);
    ASSERT_TRUE(archiveModelFile(project, file("dump.nwv1")));

    const auto dumped = run({"dump", file("dump.nwv1")});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    const auto out = lines(dumped.out);
    ASSERT_EQ(out.size(), 1u + 26 + 8 + 1 + 1);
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
        std::ofstream(file("junk.nwv1"), std::ios::binary) << "bplist00 this is not an archive";
    }
    ASSERT_TRUE(archiveModelFile(std::make_shared<PhraseModel>(), file("phrase.nwv1")));
    for (const char* name : {"junk.nwv1", "phrase.nwv1", "missing.nwv1"}) {
        SCOPED_TRACE(name);
        for (const char* command : {"dump", "copy"}) {
            std::vector<std::string> args{command, file(name).string()};
            if (std::string(command) == "copy") args.push_back(file("out.nwv1").string());
            const auto result = run(args);
            EXPECT_NE(result.exitCode, 0);
            EXPECT_EQ(lines(result.err).size(), 1u) << result.err;
            EXPECT_NE(result.err.find(name), std::string::npos) << result.err;
            EXPECT_TRUE(result.out.empty());
        }
    }
    EXPECT_FALSE(std::filesystem::exists(file("out.nwv1")));
    EXPECT_EQ(run({"frobnicate"}).exitCode, 2);
}

}  // namespace
}  // namespace nw::model
