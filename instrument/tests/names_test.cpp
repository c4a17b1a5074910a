// The device language and the instrument's name encoding, and the byte-string
// name operations: case-blind compare, upper case, extensions and the
// encoding-aware split at the last separator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "instrument/FileInfoMng.h"
#include "instrument/InstrumentNames.h"
#include "instrument/KeldraComnLib.h"

namespace nw::instrument {
namespace {

// Sets the locale variables for one test and puts them back.
class Locale {
public:
    // All four variables are saved, and those not named in values are unset, so the language of
    // the machine running the tests cannot change a result.
    explicit Locale(std::map<std::string, std::optional<std::string>> values) {
        for (const char* n : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(n);
            // The value is copied into a string before set() runs, because the pointer from getenv
            // may not survive a later setenv or unsetenv.
            saved_[n] = v ? std::optional<std::string>(v) : std::nullopt;
            set(n, values.count(n) ? values[n] : std::nullopt);
        }
    }
    // Two of these may be alive in one scope: they are destroyed in reverse order, so the later
    // one puts back the earlier one's values before the earlier one restores the original
    // environment.
    ~Locale() {
        for (auto& [n, v] : saved_) set(n, v);
    }

private:
    // An absent value unsets the variable and an empty one sets it to "". The two must stay
    // distinct, since one of the language cases relies on an empty LANGUAGE.
    static void set(const std::string& n, const std::optional<std::string>& v) {
        if (v) {
            setenv(n.c_str(), v->c_str(), 1);
        } else {
            unsetenv(n.c_str());
        }
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

std::map<std::string, std::optional<std::string>> language(const char* list) { return {{"LANGUAGE", list}}; }

const std::string kSo = "\x83\x5C";  // "ソ" in Shift_JIS: its second byte is a backslash

// The variables are consulted in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG, and an empty one
// is passed over. Only the first entry of a LANGUAGE list counts, so "fr:ja" gives 1 even with a
// Japanese LANG. The language part must be exactly "ja", which is why "jam" gives 1.
TEST(LanguageKind, FirstPreferredLanguageDecidesTheEncoding) {
    struct Case {
        std::map<std::string, std::optional<std::string>> env;
        int kind;
    };
    const Case cases[] = {
        {{{"LANGUAGE", "ja"}}, 0},
        {{{"LANG", "ja_JP.UTF-8"}}, 0},
        {{{"LC_ALL", "ja_JP.eucJP"}, {"LANG", "en_US.UTF-8"}}, 0},
        {{{"LC_MESSAGES", "de_DE@euro"}, {"LANG", "ja_JP.UTF-8"}}, 1},
        {{{"LANGUAGE", "fr:ja"}, {"LANG", "ja_JP.UTF-8"}}, 1},
        {{{"LANGUAGE", "ja_JP:fr"}}, 0},
        {{{"LANGUAGE", ""}, {"LANG", "ja_JP.UTF-8"}}, 0},
        {{}, 1},
        {{{"LANG", "jam"}}, 1},
    };
    for (const Case& c : cases) {
        Locale l(c.env);
        EXPECT_EQ(KeldraComnLib::getLangKind(), c.kind) << ::testing::PrintToString(c.env.begin()->second.value_or(""));
        EXPECT_EQ(KeldraComnLib::getEncodingKind(), c.kind == 0 ? "SHIFT_JIS" : "LATIN_1");
    }
}

// A character the charset lacks makes the whole conversion fail with nullopt; no substitute is put
// in.
TEST(LanguageKind, NamesAreEncodedPrecomposedInTheLanguagesCharset) {
    {
        Locale ja(language("ja"));
        EXPECT_EQ(KeldraComnLib::getCharUsingEncoding("\u30bd.MID"), kSo + ".MID");
        EXPECT_EQ(KeldraComnLib::getCharUsingEncoding("\u00e9"), std::nullopt);  // no Shift_JIS form
    }
    Locale fr(language("fr:ja"));
    // The first letter arrives as e plus a combining accent and must be composed before encoding,
    // because Latin-1 has one byte for the pair, E9, and none for the accent alone.
    EXPECT_EQ(KeldraComnLib::getCharUsingEncoding("e\u0301t\u00e9"), std::optional<std::string>("\xE9t\xE9"));
    EXPECT_EQ(KeldraComnLib::getCharUsingEncoding("\u30bd"), std::nullopt);
    EXPECT_EQ(KeldraComnLib::getValidStr(std::string()), std::nullopt);
    EXPECT_EQ(KeldraComnLib::getValidStr(std::string(" ")), std::optional<std::string>(" "));
}

// Zero means equal, and the sign gives the order. A name of 260 bytes returns 1 even against
// itself, so a positive result does not prove that two names differ; 259 bytes is the longest
// compared here.
TEST(InstrumentNames, CompareIgnoresAsciiCaseAndRefusesOverlongNames) {
    EXPECT_EQ(compareNameIgnoringCase("a.mid", "A.MID"), 0);
    EXPECT_LT(compareNameIgnoringCase("A.MID", "B.MID"), 0);
    EXPECT_GT(compareNameIgnoringCase("AB", "A"), 0);
    EXPECT_NE(compareNameIgnoringCase("\xE9", "\xC9"), 0);  // only ASCII letters fold
    const std::string longName(260, 'A'), justFits(259, 'A');
    EXPECT_EQ(compareNameIgnoringCase(longName, longName), 1);
    EXPECT_EQ(compareNameIgnoringCase(justFits, justFits), 0);
}

// Results are byte offsets. In the trap path the two-byte character fills offsets 3 and 4, and its
// second byte equals a backslash: read as Shift_JIS the last separator is at 2, read as Latin-1 it
// is at 4. Both slash kinds count, and the later one wins.
TEST(InstrumentNames, SeparatorSearchSkipsTheSecondByteOfATwoByteCharacter) {
    Locale ja(language("ja"));
    const std::string real = "0:\\" + kSo + "\\A.MID";
    EXPECT_EQ(findLastPathSeparator(real, kEncodingShiftJis), std::optional<std::size_t>(5));
    const std::string trap = "0:\\" + kSo + "X.MID";
    EXPECT_EQ(findLastPathSeparator(trap, kEncodingShiftJis), std::optional<std::size_t>(2));
    EXPECT_EQ(findLastPathSeparator(trap, kEncodingLatin1), std::optional<std::size_t>(4));
    EXPECT_EQ(findLastPathSeparator("0:/A\\B/C", kEncodingLatin1), std::optional<std::size_t>(6));
    EXPECT_EQ(findLastPathSeparator("A.MID", kEncodingShiftJis), std::nullopt);
    EXPECT_EQ(findLastCharInPath("0:\\A", '\\', 2), std::nullopt);  // neither kind
    // Filled beforehand to show that a failed split leaves both outputs untouched.
    std::string name = "keep", folder = "keep";
    EXPECT_FALSE(splitFolderAndFileName("A.MID", &name, &folder, kEncodingShiftJis));
    EXPECT_EQ(name, "keep");
    EXPECT_EQ(folder, "keep");
    // The real separator is at offset 7, but a plain byte search from the end would stop at 9,
    // inside the last character. The folder part keeps its trailing separator.
    const std::string path = "0:\\" + kSo + kSo + "\\" + kSo + ".MID";
    ASSERT_TRUE(splitFolderAndFileName(path, &name, &folder, kEncodingShiftJis));
    EXPECT_EQ(folder, "0:\\" + kSo + kSo + "\\");
    EXPECT_EQ(name, kSo + ".MID");
}

TEST(InstrumentNames, TextOperationsGoThroughTheDeviceEncoding) {
    Locale ja(language("ja"));
    // Changing case byte by byte could damage a two-byte character; going through decoded text
    // leaves its bytes as they were.
    EXPECT_EQ(upperCaseName(kSo + ".mid"), kSo + ".MID");
    std::string base, ext;
    splitNameAndExtension(kSo + ".mid", &base, &ext);
    EXPECT_EQ(base, kSo);
    EXPECT_EQ(ext, "mid");
    // ext still holds "mid" from the split above, so this also shows that a name without a dot
    // clears it.
    splitNameAndExtension("SONG", &base, &ext);
    EXPECT_EQ(base, "SONG");
    EXPECT_EQ(ext, "");
    EXPECT_EQ(removeNameExtension("A.B.MID"), std::optional<std::string>("A.B"));
    EXPECT_EQ(upperCaseName("\x83"), std::nullopt);  // a lone lead byte cannot be decoded
    // The terminating zero is counted: three letters give 4.
    EXPECT_EQ(cStringSize("ABC"), 4u);
    Locale fr(language("fr"));
    // Upper-casing folds accented letters, E9 to C9, unlike compareNameIgnoringCase, which treats
    // those two bytes as different.
    EXPECT_EQ(upperCaseName("caf\xE9.mid"), std::optional<std::string>("CAF\xC9.MID"));
    EXPECT_EQ(decodeInstrumentName("\xE9"), std::optional<std::string>("\u00e9"));
}

TEST(FileInfoMng, KindsAndDefaults) {
    FileInfoMng download("MY", FileInfoMng::kDownloadFolder, 0);
    EXPECT_TRUE(download.isFolder());
    EXPECT_TRUE(download.isMyDownloadFolder());
    EXPECT_FALSE(download.isFile());
    FileInfoMng file("A.MID", FileInfoMng::kFile, 1234);
    EXPECT_TRUE(file.isFile());
    EXPECT_FALSE(file.isFolder());
    // An entry built from name, kind and size has read nothing from the file yet, so the format is
    // 255 and the song name is absent.
    EXPECT_EQ(file.smfFormatType(), 255);
    EXPECT_EQ(file.songName(), std::nullopt);
    EXPECT_FALSE(file.selected());
    file.reversSelectedVal();
    EXPECT_TRUE(file.selected());
    EXPECT_TRUE(FileInfoMng("", FileInfoMng::kNoFile, 0).isNoFile());
}

}  // namespace
}  // namespace nw::instrument
