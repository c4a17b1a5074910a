// Listing folders and file operations against the simulated instrument.
#include <gtest/gtest.h>

#include <cstdlib>

#include "instrument/KeldraComnLib.h"
#include "instrument/oxa/OxaFileList.h"
#include "instrument/oxa/OxaModuleBridge.h"
#include "instrument/oxa/OxaModuleState.h"
#include "instrument/oxa/OxaTransaction.h"
#include "instrument/oxa/testing/EngineDrain.h"
#include "platform/testing/Bytes.h"
#include "instrument/oxa/testing/SimInstrument.h"

namespace nw::instrument::oxa {
namespace {

namespace fs = std::filesystem;
using nw::testing::Bytes;
using nw::testing::writeFile;

// Each test puts files straight into the simulated drive's folder on the host, runs the module's
// operation through run(), and then compares three things: the result code, the module's path list
// and what is on the drive. The path list, the listing limit and the LANGUAGE variable belong to
// the whole process, so the constructor empties the list and the destructor puts the other two
// back. The simulator has to be started with its faults before startMode(), and the operations
// under test come after both.
class SimFilesTest : public testing::SimInstrumentTest {
protected:
    SimFilesTest() { oxaPathInfoListClear(); }
    ~SimFilesTest() override {
        unsetenv("LANGUAGE");
        // One test lowers this bound to 40; without the reset a later test in the same process
        // would list under it.
        oxaSetListingLimit(0);
    }
    // Gives the names in stored order. A folder that was never listed and a listed folder without
    // entries both come back as an empty vector, so a test that must tell them apart has to ask
    // oxaPathInfoGet itself.
    std::vector<std::string> names(const char* folder) {
        std::vector<std::string> out;
        if (const CPathInfoDt* info = oxaPathInfoGet(folder, kEncodingLatin1)) {
            for (const auto& e : info->entries) out.push_back(e->fileName);
        }
        return out;
    }
};

TEST_F(SimFilesTest, ListingSkipsDotsAndTheLogFolder) {
    NW_START_SIM();
    startMode();
    // A folder with the log's name goes into SONG, and further down a plain file with the same
    // name goes into the root. The pair shows that the name alone does not hide an entry: it must
    // also be a folder.
    fs::create_directories(drive(0) / "SONG" / "oxainfo.log");
    fs::create_directories(drive(0) / "SONG" / "SUB");
    writeFile(drive(0) / "SONG" / "A.MID", Bytes(10, 1));
    writeFile(drive(0) / "SONG" / "B.MID", Bytes(20, 1));
    writeFile(drive(0) / "oxainfo.log", Bytes(3, 1));
    EXPECT_EQ(run([] { return oxaExeMakeFileList("0:\\SONG\\", kEncodingLatin1); }), kOxaOk);
    // The listing was made for "SONG" and is looked up as "song": kept paths are matched without
    // regard to case.
    EXPECT_EQ(names("0:\\song\\"), (std::vector<std::string>{"A.MID", "B.MID", "SUB"}));
    const CPathInfoDt* info = oxaPathInfoGet("0:\\SONG\\", kEncodingLatin1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->entries[1]->fileSize, 20u);
    EXPECT_TRUE(info->entries[2]->isFolder());
    EXPECT_EQ(info->entries[0]->dateText, "20261227120000");
    FileInfoDt found;
    // File names are matched without regard to case too, and the entry found is copied out: b.mid
    // finds B.MID with its 20 bytes.
    EXPECT_TRUE(oxaPathInfoChkSameFile("0:\\SONG\\b.mid", &found, kEncodingLatin1));
    EXPECT_EQ(found.fileSize, 20u);
    EXPECT_FALSE(oxaPathInfoChkSameFile("0:\\SONG\\SUB", &found, kEncodingLatin1));  // a folder
    EXPECT_EQ(run([] { return oxaExeMakeFileList("0:\\", kEncodingLatin1); }), kOxaOk);
    EXPECT_EQ(names("0:\\"), (std::vector<std::string>{"SONG", "oxainfo.log"}));  // a file of that name is listed
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(bads().empty()) << bads().front();
}

TEST_F(SimFilesTest, AListingThatFailsLeavesTheListUnchanged) {
    // The second path-next request is answered with status 1 and number 65, when the listing is
    // already under way.
    NW_START_SIM({"--fault", "path-next:status=1,65@2"});
    startMode();
    fs::create_directories(drive(0) / "SONG");
    for (const char* n : {"A.MID", "B.MID", "C.MID"}) writeFile(drive(0) / "SONG" / n, Bytes(1, 1));
    EXPECT_EQ(run([] { return oxaExeMakeFileList("0:\\SONG\\", kEncodingLatin1); }), kOxaInstrumentError);
    // Entries read before the error must not show up as a short but valid-looking listing.
    EXPECT_TRUE(oxaPathInfoList().empty());
    // The second number of the faulty status is kept as the command error code, apart from the
    // general result kOxaInstrumentError.
    EXPECT_EQ(OxaModuleBridge::instance().getCmdErrCode(), 65u);
}

TEST_F(SimFilesTest, RawNamesAreCutAtTheirLastSeparator) {
    NW_START_SIM({"--fault", "path-first:raw-names"});
    startMode();
    fs::create_directories(drive(0) / "SONG");
    // %5C and %2F stand for a backslash and a slash, which the fault lets through as real
    // separators. "..\..\x.mid" must then end up as "x.mid" and "a/b.mid" as "b.mid", so a name
    // from the instrument cannot carry a path with it.
    writeFile(drive(0) / "SONG" / "..%5C..%5Cx.mid", Bytes(1, 1));
    writeFile(drive(0) / "SONG" / "a%2Fb.mid", Bytes(1, 1));
    EXPECT_EQ(run([] { return oxaExeMakeFileList("0:\\SONG\\", kEncodingLatin1); }), kOxaOk);
    // x.mid stands before b.mid because the order is that of the full names, where ".." sorts
    // before "a".
    EXPECT_EQ(names("0:\\SONG\\"), (std::vector<std::string>{"x.mid", "b.mid"}));
}

TEST_F(SimFilesTest, ShiftJisNamesStayWhole) {
    setenv("LANGUAGE", "ja", 1);
    NW_START_SIM({"--encoding", "cp932"});
    startMode();
    fs::create_directories(drive(0) / "SONG");
    // In Shift-JIS this character is the two bytes 83 5C, and 5C alone is the backslash. A search
    // for the last separator that went byte by byte would cut the name down to ".MID".
    writeFile(drive(0) / "SONG" / "\u30bd.MID", Bytes(5, 1));
    EXPECT_EQ(run([] { return oxaExeMakeFileList("0:\\SONG\\", kEncodingShiftJis); }), kOxaOk);
    // Fatal on purpose: the next line indexes the first name.
    ASSERT_EQ(names("0:\\SONG\\").size(), 1u);
    EXPECT_EQ(names("0:\\SONG\\")[0], "\x83\x5C.MID");
}

TEST_F(SimFilesTest, AListingWithoutEndStopsAtItsBound) {
    NW_START_SIM({"--fault", "path-next:endless-listing"});
    startMode();
    oxaSetListingLimit(40);
    EXPECT_EQ(run([] { return oxaExeMakeFileList("0:\\", kEncodingLatin1); }), kOxaBadReply);
    EXPECT_TRUE(oxaPathInfoList().empty());
    const auto kinds = requestKinds();
    // The bound of 40 counts the path-first request as well: 1 + 39 = 40.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "path-next"), 39);
}

// The steps build on each other: B.MID is copied into the new folder, renamed to C.MID, joined
// there by A.MID, and the folder is deleted when both files are gone. A step moved or left out
// breaks the ones after it.
TEST_F(SimFilesTest, FileOperationsChangeTheDrive) {
    NW_START_SIM();
    startMode();
    writeFile(drive(0) / "A.MID", Bytes(4, 7));
    EXPECT_EQ(run([] { return oxaExeMakeDirectoryEx("0:\\NEW", 0); }), kOxaOk);
    EXPECT_TRUE(fs::is_directory(drive(0) / "NEW"));
    EXPECT_EQ(run([] { return oxaExeCopyEx("0:\\A.MID", "0:\\NEW\\B.MID", 0); }), kOxaOk);
    EXPECT_TRUE(fs::exists(drive(0) / "NEW" / "B.MID"));
    EXPECT_EQ(run([] { return oxaExeRenameEx("0:\\NEW\\B.MID", "0:\\NEW\\C.MID", 0); }), kOxaOk);
    EXPECT_TRUE(fs::exists(drive(0) / "NEW" / "C.MID"));
    // The source is given in lower case while the drive holds A.MID, so the instrument side finds
    // it regardless of case.
    EXPECT_EQ(run([] { return oxaExeMoveEx("0:\\a.mid", "0:\\NEW\\A.MID", 0); }), kOxaOk);
    EXPECT_TRUE(fs::exists(drive(0) / "NEW" / "A.MID"));
    EXPECT_FALSE(fs::exists(drive(0) / "A.MID"));
    EXPECT_EQ(run([] { return oxaExeDelFileEx("0:\\NEW\\A.MID", 0); }), kOxaOk);
    EXPECT_EQ(run([] { return oxaExeDelFileEx("0:\\NEW\\C.MID", 0); }), kOxaOk);
    EXPECT_EQ(run([] { return oxaExeDelDirEx("0:\\NEW", 0); }), kOxaOk);
    EXPECT_FALSE(fs::exists(drive(0) / "NEW"));
    EXPECT_TRUE(bads().empty()) << bads().front();
    const auto kinds = requestKinds();
    // Counted from the end, since the requests of the start sequence come first. Each of the seven
    // operations costs exactly one request.
    EXPECT_EQ(std::vector<std::string>(kinds.end() - 7, kinds.end()),
              (std::vector<std::string>{"mkdir", "copy", "rename", "move", "del-file", "del-file", "del-dir"}));
    // The make-folder request as the instrument got it: group 05, command 00, flag, packed path.
    const auto sent = sentToDevice();
    // The size test comes first so that m[4] and m[5] are never read past the end of a short
    // message.
    const auto it = std::find_if(sent.begin(), sent.end(), [](const Bytes& m) { return m.size() > 6 && m[4] == 5 && m[5] == 0; });
    ASSERT_NE(it, sent.end());
    // "0:\NEW" and its zero are 7 bytes; packing puts one byte of high bits before them, which
    // makes 8. That is the length field 00 08, then 00 for the high bits, then the seven
    // characters: 8 + 2 + 8 + 1 = 19 bytes in all.
    EXPECT_EQ(*it, nw::testing::hexBytes("F0 43 50 00 05 00 00 00 00 08 00 30 3A 5C 4E 45 57 00 F7"));
}

TEST_F(SimFilesTest, InstrumentErrorsAreKeptUntilAStatusZero) {
    NW_START_SIM();
    startMode();
    // A path that leaves the drive folder is refused by the instrument.
    EXPECT_EQ(run([] { return oxaExeMakeDirectoryEx("0:\\..\\..\\ESCAPE", 0); }), kOxaInstrumentError);
    EXPECT_EQ(OxaModuleBridge::instance().getCmdErrCode(), 0x45u);
    std::uint64_t free = 0;
    EXPECT_EQ(run([&] { return oxaExeMemInfEx(0, &free); }), kOxaOk);  // an echo: the number stays
    EXPECT_EQ(OxaModuleBridge::instance().getCmdErrCode(), 0x45u);
    EXPECT_EQ(run([] { return oxaExeMakeDirectoryEx("0:\\OK", 0); }), kOxaOk);
    // A command answered with status zero clears the number, unlike the free-space query above,
    // which left it alone.
    EXPECT_EQ(OxaModuleBridge::instance().getCmdErrCode(), 0u);
    EXPECT_FALSE(fs::exists(drive() / "ESCAPE"));
}

TEST_F(SimFilesTest, AMakeFolderPastTheEngineQueueIsRefusedUnsent) {
    NW_START_SIM();
    startMode();
    // 8 bytes before the path field, 2 of length, the packed path with its
    // zero, F7: a path of 209 bytes packs (with its zero) to 240, a message of
    // 251 bytes; one of 208 packs to 239, a message of 250.
    const std::string tooLong = "0:\\" + std::string(206, 'A');
    // 3 characters of drive prefix and 205 letters make the 208 bytes that just fit. The other
    // letter keeps the two folders apart, so the one found at the end can only come from this
    // request.
    const std::string fits = "0:\\" + std::string(205, 'B');
    const std::uint64_t before = testing::testEngine().fileTransferAccepted();
    EXPECT_EQ(run([&] { return oxaExeMakeDirectoryEx(tooLong.c_str(), 0); }), kOxaBadReply);
    // The engine's count has not moved, so the length is checked before anything is queued,
    // although the result is the same kOxaBadReply that an unusable answer gives.
    EXPECT_EQ(testing::testEngine().fileTransferAccepted(), before);
    EXPECT_EQ(run([&] { return oxaExeMakeDirectoryEx(fits.c_str(), 0); }), kOxaOk);
    EXPECT_EQ(sentToDevice().back().size(), 250u);
    EXPECT_TRUE(fs::is_directory(drive(0) / std::string(205, 'B')));
}

}  // namespace
}  // namespace nw::instrument::oxa
