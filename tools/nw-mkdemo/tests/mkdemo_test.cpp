// The bundle's demo project, read by independent tools: plistlib opens the
// keyed archive and mido reads the recorded phrases' MIDI bytes; nw-project
// checks that our own loader accepts it as current.
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Resolves the archive's UID references and prints the common model's file
// version and, for each phrase holding MIDI bytes, its notes. (The archive
// leaves out fields at their defaults, tempo and time signature among them;
// the dump below reads those back.)
constexpr const char* kReadDemo = R"PY(
import io, plistlib, sys, mido
a = plistlib.load(open(sys.argv[1], 'rb'))
objs = a['$objects']
def deref(v):
    return objs[v.data] if isinstance(v, plistlib.UID) else v
def cls(o):
    return deref(o['$class'])['$classname'] if isinstance(o, dict) and '$class' in o else None
print('archiver', a['$archiver'])
for o in objs:
    c = cls(o)
    if c == 'CommonModel':
        print('version', deref(o['CODE_KEY_FILE_VERSION']))
    if c == 'PhraseModel':
        for k, v in o.items():
            d = deref(v)
            if isinstance(d, bytes) and d[:4] == b'MThd':
                m = mido.MidiFile(file=io.BytesIO(d))
                ons = [(x.channel, x.note, x.velocity) for x in mido.merge_tracks(m.tracks)
                       if x.type == 'note_on' and x.velocity > 0]
                print('phrase', ' '.join('%d:%d:%d' % n for n in ons))
)PY";

TEST(DemoProject, ReadByIndependentTools) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_TRUE(std::filesystem::exists(NW_DEMO_PROJECT_FILE));
    const auto r = nw::testing::runPython(kReadDemo, {NW_DEMO_PROJECT_FILE});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("archiver NSKeyedArchiver"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("version 2.0.0\n"), std::string::npos) << r.out;
    // Part 0 of section A: C4 D4 E4 F4 G4 over and over, 16 quarter notes.
    std::string first = "phrase";
    const int keys[] = {60, 62, 64, 65, 67};
    for (int i = 0; i < 16; ++i) first += " 0:" + std::to_string(keys[i % 5]) + ":100";
    EXPECT_NE(r.out.find(first + "\n"), std::string::npos) << r.out;
    // More recorded phrases than the one.
    std::size_t phrases = 0;
    for (std::size_t at = r.out.find("phrase "); at != std::string::npos; at = r.out.find("phrase ", at + 1)) ++phrases;
    EXPECT_GE(phrases, 3u) << r.out;
}

TEST(DemoProject, OurLoaderTakesItAsCurrent) {
    nw::testing::TestHome home;
    const auto check = nw::testing::runProcess({NW_PROJECT_BIN, "check", NW_DEMO_PROJECT_FILE});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    const auto dump = nw::testing::runProcess({NW_PROJECT_BIN, "dump", NW_DEMO_PROJECT_FILE});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(dump.out.rfind("common tempo=120 commonTimeSig=17 ", 0), 0u) << dump.out;
    EXPECT_NE(dump.out.find("phrase 0 isValid=YES phraseFile=nil smfData=<"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("section 1 sectionName=\"Section B\" sectionChords=[128 entries] sectionLength=16 timeSignature=17"),
              std::string::npos);
    // The song plays section A's two phrases from the start, so play on the
    // loaded project is heard (a loaded part follows its song blocks).
    for (const char* block : {"block 0 isValid=YES trackNumber=0 startPosition=0 songPhLength=16 ",
                              "block 1 isValid=YES trackNumber=1 startPosition=0 songPhLength=16 "})
        EXPECT_NE(dump.out.find(block), std::string::npos) << block << "\n" << dump.out;
}

TEST(DemoProject, UsageAndUnwritableOutput) {
    nw::testing::TestHome home;
    EXPECT_EQ(nw::testing::runProcess({NW_MKDEMO_BIN, "--help"}).exitCode, 0);
    EXPECT_EQ(nw::testing::runProcess({NW_MKDEMO_BIN}).exitCode, 2);
    // An option it does not know is not a file name to write.
    EXPECT_EQ(nw::testing::runProcess({NW_MKDEMO_BIN, "-x"}).exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists("-x"));
    const auto target = home.root() / "missing" / "demo.nwv1";
    const auto r = nw::testing::runProcess({NW_MKDEMO_BIN, target.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(target.string()), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
