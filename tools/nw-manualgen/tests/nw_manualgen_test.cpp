// nw-manualgen end to end: the four manuals, read back with poppler's pdfinfo
// and pdftotext (an independent PDF reader): their page counts and sizes, the
// screens they name and the version on the cover; the usage and failure exits;
// and a failed run leaves none of its files behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace fs = std::filesystem;
using nw::testing::runProcess;

namespace {

std::string popplerMissing() {
    auto why = nw::testing::missingProgram("pdfinfo", "poppler-utils");
    return why.empty() ? nw::testing::missingProgram("pdftotext", "poppler-utils") : why;
}

std::size_t countLines(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

class ManualgenTest : public ::testing::Test {
protected:
    fs::path out() const { return home_.root() / "bundle"; }
    std::size_t pdfsInOut() const {
        std::size_t n = 0;
        if (!fs::exists(out())) return 0;
        for (const auto& e : fs::directory_iterator(out())) n += e.path().extension() == ".pdf";
        return n;
    }
    nw::testing::TestHome home_;
};

TEST_F(ManualgenTest, WritesFourValidManualsNamingTheScreens) {
    NW_REQUIRE_AVAILABLE(popplerMissing());
    const auto r = runProcess({NW_MANUALGEN_BIN, out().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    struct Expect {
        const char* file;
        const char* pageSize;  // as pdfinfo gives it, in points
        const char* screen;    // a screen the manual names
        const char* cover;
    } const expected[] = {
        {"manual_en.pdf", "595 x 842 pts", "The hardware voice list", "Noteweave User Manual"},
        {"manual_ja.pdf", "595 x 842 pts", "ハードウェア音色リスト", "Noteweave 取扱説明書"},
        {"manual_iphone_en.pdf", "297 x 420 pts", "The piano roll", "Noteweave User Manual"},
        {"manual_iphone_ja.pdf", "297 x 420 pts", "ピアノロール", "Noteweave 取扱説明書"},
    };
    EXPECT_EQ(pdfsInOut(), 4u);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        const auto path = (out() / e.file).string();
        const auto info = runProcess({"pdfinfo", path});
        ASSERT_EQ(info.exitCode, 0) << info.err;
        EXPECT_EQ(info.err, "");  // poppler reports a damaged cross-reference table here
        EXPECT_NE(info.out.find("Pages:           6\n"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find(e.pageSize), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Creator:         nw-manualgen"), std::string::npos) << info.out;
        const auto cover = runProcess({"pdftotext", "-f", "1", "-l", "1", path, "-"});
        ASSERT_EQ(cover.exitCode, 0) << cover.err;
        EXPECT_NE(cover.out.find(e.cover), std::string::npos) << cover.out;
        EXPECT_NE(cover.out.find(std::string("Ver. ") + NW_MANUAL_VERSION), std::string::npos) << cover.out;
        const auto all = runProcess({"pdftotext", path, "-"});
        EXPECT_NE(all.out.find(e.screen), std::string::npos) << all.out;
    }
}

TEST_F(ManualgenTest, UsageErrorsExitTwoAndWriteNothing) {
    const struct {
        std::vector<std::string> args;
    } cases[] = {{{}}, {{"a", "b"}}, {{"--pages", "x"}}};
    for (const auto& c : cases) {
        std::vector<std::string> argv = {NW_MANUALGEN_BIN};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = runProcess(argv);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(countLines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find("usage: nw-manualgen OUTDIR"), std::string::npos) << r.err;
    }
    const auto help = runProcess({NW_MANUALGEN_BIN, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("manual_iphone_ja.pdf"), std::string::npos) << help.out;
    EXPECT_EQ(pdfsInOut(), 0u);
}

TEST_F(ManualgenTest, AFailureExitsOneWithOneLineAndLeavesNoFile) {
    // The second manual cannot be written (a folder holds its name): the first,
    // already written, goes again and no temporary file stays.
    fs::create_directories(out() / "manual_ja.pdf");
    const auto r = runProcess({NW_MANUALGEN_BIN, out().string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(countLines(r.err), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("nw-manualgen: cannot write ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("manual_ja.pdf"), std::string::npos) << r.err;
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(out())) ++entries;
    EXPECT_EQ(entries, 1u);  // only the blocking folder

    // An output path that is a file is refused as a whole.
    const auto file = home_.root() / "plain";
    std::ofstream(file) << "x";
    const auto onFile = runProcess({NW_MANUALGEN_BIN, file.string()});
    EXPECT_EQ(onFile.exitCode, 1);
    EXPECT_EQ(countLines(onFile.err), 1u) << onFile.err;
}

}  // namespace
