// The local checks run before the instrument is asked: 8.3 names, extensions,
// send conditions and the path-information list lookups.
#include <gtest/gtest.h>

#include <cstdlib>

#include "instrument/KeldraComnLib.h"
#include "instrument/oxa/OxaFileList.h"
#include "instrument/oxa/OxaModuleState.h"

namespace nw::instrument::oxa {
namespace {

// Each test starts from an instrument with no capabilities, which means 8.3 names and no extension
// list, and with limits small enough to cross by one. Tests that need a capability set its bit
// themselves.
class NameRules : public ::testing::Test {
protected:
    NameRules() {
        setenv("LANGUAGE", "en", 1);
        oxaModuleStateReset();
        OxaModuleState& s = oxaModuleState();
        for (auto& c : s.capabilities) c = 0;
        s.maxPathLength = 64;
        s.maxNameLength = 12;
        s.maxFileSize = 1000;
    }
    ~NameRules() override { unsetenv("LANGUAGE"); }
};

// Eight characters before the dot and four from the dot on make 12. SONG.MIDI has 9 and passes,
// SONG0001.MIDI has 13 and fails, and SONG00001.MI has 12 but fails with 9 before the dot. Folders
// are checked with 0 for the second part.
TEST_F(NameRules, EightThreeNames) {
    struct Case {
        const char* name;
        bool isFile, ok;
    };
    const Case cases[] = {
        {"SONG0001.MID", true, true},  {"SONG0001.MIDI", true, false}, {"SONG.MID", false, false},
        {"SONG#1.MID", true, true},    {"SONG*1.MID", true, false},    {"SONG.MIDI", true, true},
        {"SONG", false, true},         {"SONG00001.MI", true, false},  {"A.B.MID", true, false},
        {"$&#%'()-.@_^", true, true},  {"{}~!", false, true},           {"A B.MID", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oxaCheck83Name(c.name, 8, c.isFile ? 4 : 0), c.ok) << c.name;
    }
    // The path check upper-cases first and then applies the same rule.
    EXPECT_TRUE(oxaChkPathName("0:\\", "song0001.mid", true));
    EXPECT_FALSE(oxaChkPathName("0:\\", "song.mid", false));
    oxaModuleState().capabilities[0] = 0x01;  // long names: only the lengths count
    // This name has 11 characters against the limit of 12 and may now contain spaces; the next one
    // has 18.
    EXPECT_TRUE(oxaChkPathName("0:\\", "a long name", true));
    EXPECT_FALSE(oxaChkPathName("0:\\", "a much longer name", true));
    EXPECT_FALSE(oxaChkPathName(nullptr, "A", true));
}

// Bit 0x20 decides whether the list counts. Without it a missing list refuses nothing but null,
// while with it an empty list refuses MID.
TEST_F(NameRules, ExtensionsAgainstTheInstrumentsList) {
    EXPECT_TRUE(oxaIsValidExt("WAV"));  // no list kept
    EXPECT_FALSE(oxaIsValidExt(nullptr));
    oxaModuleState().capabilities[0] = 0x20;
    EXPECT_FALSE(oxaIsValidExt("MID"));  // list kept but empty
    oxaModuleState().extensions = {"MID", "STY"};
    EXPECT_TRUE(oxaIsValidExt("mid"));
    EXPECT_FALSE(oxaIsValidExt("WAV"));
    EXPECT_FALSE(oxaIsValidExt(""));
    // A dot in the list stands for files without an extension, which is why the empty text is
    // accepted from here on.
    oxaModuleState().extensions.push_back(".");
    EXPECT_TRUE(oxaIsValidExt(""));
}

// Limits are inclusive: a size of 1000 passes and 1001 does not.
TEST_F(NameRules, SendConditions) {
    EXPECT_EQ(oxaChkSendFileConditions("0:\\SONG\\A.MID", 1000, kEncodingLatin1), kOxaOk);
    EXPECT_EQ(oxaChkSendFileConditions("0:\\SONG\\A.MID", 1001, kEncodingLatin1), kOxaBadReply);
    EXPECT_EQ(oxaChkSendFileConditions("A.MID", 10, kEncodingLatin1), kOxaBadReply);  // no separator
    EXPECT_EQ(oxaChkSendFileConditions("0:\\ABCDEFGHIJKLM", 10, kEncodingLatin1), kOxaBadReply);  // name of 13
    // The path has 3 + 62 = 65 characters, one more than allowed, and its name is also over 12.
    EXPECT_EQ(oxaChkSendFileConditions(("0:\\" + std::string(62, 'A')).c_str(), 10, kEncodingLatin1), kOxaBadReply);
    EXPECT_TRUE(oxaChkFileNameLen("ABCDEFGHIJKL"));
    EXPECT_FALSE(oxaChkFileNameLen("ABCDEFGHIJKLM"));
}

// The digits must run up to a colon; without one, as in the last case, the result is -1.
TEST_F(NameRules, DriveNumbersOfTenAndMore) {
    EXPECT_EQ(oxaDriveNumber("0:"), 0);
    EXPECT_EQ(oxaDriveNumber("12:\\SONG\\A.MID"), 12);
    EXPECT_EQ(oxaDriveNumber("A:"), -1);
    EXPECT_EQ(oxaDriveNumber("12"), -1);
}

}  // namespace
}  // namespace nw::instrument::oxa
