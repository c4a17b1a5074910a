// The style-to-MIDI-file converter: its map settings and map text, its
// batches through the flat interface, and the flat interface's codes.
#include <gtest/gtest.h>

#include "Arrangio/StyleBouncer.h"
#include "Arrangio/StyleToSMFConverter.h"
#include "platform/testing/TestHome.h"
#include "support/FakeRenderer.h"
#include "platform/testing/Bytes.h"

using namespace nw::arrangiotest;
using namespace nw::testing;
using Arrangio::makeData;
using Arrangio::StyleToSMFConverter;

namespace {

class CollectingLog : public StyleBouncer::IStyleBounceLog {
public:
    void write(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

}  // namespace

// The map settings left by the reset include a 4/4 measure, so at 240 ticks per quarter a measure
// is 960 ticks and two of them end the section at 1920.
TEST(StyleToSMFMap, WrittenMapOfOneSectionAndOneChord) {
    StyleToSMFConverter c;
    c.resetAllParameters();
    c.setTimeDivision(240);
    ASSERT_TRUE(c.setSectionMeasureLength(0, 2));
    ASSERT_TRUE(c.setChordRootAtTime(0, 0, 0u));
    EXPECT_EQ(c.sectionDict().at("0"), "MainA");
    EXPECT_EQ(c.sectionDict().at("1920"), "EndOfSection");
    // Each heading carries the number of entries below it. The time signature entry holds time,
    // numerator and denominator exponent, so 4 and 2 mean 4/4. No tempo was set, and an empty
    // dictionary writes no heading.
    EXPECT_EQ(c.currentMapInfoString(),
              "$TimeDivision$,240,\n"
              "$TimeSignature$,1,\n"
              "\t,0,4,2,\n"
              "$Section$,2,\n"
              "\t,0,MainA,\n"
              "\t,1920,EndOfSection,\n"
              "$Chord$,1,\n"
              "\t,0,CMaj,\n");
}

TEST(StyleToSMFMap, SettersStoreNamesAndRefuseOutOfRangeValues) {
    StyleToSMFConverter c;
    EXPECT_TRUE(c.setChordRootAtTime(0, 0, 4, 960u));
    EXPECT_EQ(c.chordDict().at("960"), "CMaj/E");
    // A bass just outside 0 to 11, here 12 and below -1, is not refused; the chord name is written
    // without a slash.
    EXPECT_TRUE(c.setChordRootAtTime(1, 10, 12, 0u));
    EXPECT_EQ(c.chordDict().at("0"), "C#min7");
    EXPECT_TRUE(c.setChordRootAtTime(11, 34, -1, 10u));
    EXPECT_EQ(c.chordDict().at("10"), "BCC");
    // These are the first values past each end: roots run from 0 to 11 and chord types from 0 to
    // 34. A refused call must also leave no entry at its time.
    for (auto [root, type] : {std::pair{12, 0}, {0, 35}, {-1, 0}, {0, -1}})
        EXPECT_FALSE(c.setChordRootAtTime(root, type, 5u)) << root << " " << type;
    EXPECT_FALSE(c.chordDict().count("5"));

    // A tempo out of range is neither refused nor moved to the nearer bound: 400 and 4 both become
    // 5, and the setter still returns true. The upper bound 300 itself is kept.
    EXPECT_TRUE(c.setTempo(400, 0));
    EXPECT_EQ(c.tempoDict().at("0"), "5");
    EXPECT_TRUE(c.setTempo(4, 1));
    EXPECT_EQ(c.tempoDict().at("1"), "5");
    EXPECT_TRUE(c.setTempo(300, 2));
    EXPECT_EQ(c.tempoDict().at("2"), "300");

    EXPECT_FALSE(c.setSectionAtMeasure(25, 0));
    EXPECT_FALSE(c.setSectionMeasureLength(-1, 1));
    // 3/4 at division 480: 1440 ticks per measure; 6/8: also 1440.
    c.setTimeSignatureNumerator(3);
    EXPECT_EQ(c.tickFromMeasure(2), 2880u);
    c.setTimeSignatureNumerator(6);
    // Exponent 3 means eighth notes of 480 * 4 / 8 = 240 ticks, and six of them make 1440.
    c.setTimeSignatureDenominatorExponent(3);
    EXPECT_EQ(c.tickFromMeasure(1), 1440u);
    EXPECT_TRUE(c.setChordRootAtMeasure(2, 8, 2));
    EXPECT_EQ(c.chordDict().at("2880"), "Dmin");
    EXPECT_TRUE(c.setSectionAtMeasure(23, 1));
    EXPECT_EQ(c.sectionDict().at("1440"), "BreakD");
    c.resetAllParameters();
    EXPECT_TRUE(c.chordDict().empty() && c.tempoDict().empty() && c.sectionDict().empty());
    EXPECT_EQ(c.timeDivision(), 480);
}

TEST(StyleToSMFMap, KeysAreWrittenInNumericOrder) {
    StyleToSMFConverter c;
    // The times go in out of order, and as text 10000 would sort before 960, so the expected
    // output needs the keys compared as numbers.
    c.setTempo(120, 960);
    c.setTempo(90, 10000);
    c.setTempo(100, 0);
    EXPECT_EQ(StyleToSMFConverter::stringDictionary(c.tempoDict(), "$Tempo$"),
              "$Tempo$,3,\n\t,0,100,\n\t,960,120,\n\t,10000,90,\n");
    EXPECT_EQ(StyleToSMFConverter::stringDictionary({}, "$Chord$"), "");
}

TEST(StyleToSMFBatch, PairsKeepTheMapOfTheirMomentAndFailuresAreLeftOut) {
    auto fake = std::make_shared<FakeRenderer>();
    ScopedRenderer installed(fake);
    StyleToSMFConverter c;
    c.addStyle(makeData({1}), "before-ready");  // no set of styles yet: ignored
    c.readyForConvertCancellingPreviouseConvert(false);
    c.setTimeDivision(240);
    c.setSectionMeasureLength(0, 1);
    c.addStyle(makeData({1}), "one");
    // This replaces the section set above, and 2 measures of 960 ticks end at 1920. The pair
    // already added must keep its own map text, which ends at 960.
    c.setSectionMeasureLength(6, 2);
    c.addStyle(makeData({2}), "two");
    // The fake records this render before it reports failure, so it appears in maps though not in
    // the result. The null style below reaches neither.
    c.addStyle(makeData({FakeRenderer::kFailingStyle}), "bad");
    c.addStyle(nullptr, "nil");
    const auto result = c.convertToSmf();
    EXPECT_EQ(result.size(), 2u);
    EXPECT_EQ(*result.at("one"), (Bytes{'M', 'T', 'h', 'd', 1}));
    EXPECT_EQ(*result.at("two"), (Bytes{'M', 'T', 'h', 'd', 2}));
    ASSERT_EQ(fake->maps.size(), 3u);  // "bad", "one", "two" in key order
    EXPECT_NE(fake->maps[1].find("\t,0,MainA,\n\t,960,EndOfSection,\n"), std::string::npos) << fake->maps[1];
    EXPECT_NE(fake->maps[2].find("\t,0,MainB,\n\t,1920,EndOfSection,\n"), std::string::npos) << fake->maps[2];
    // The render ran with initial setup off and all-controller output on.
    EXPECT_FALSE(fake->requests[0].outInitSetup);
    EXPECT_TRUE(fake->requests[0].outAllCC);
    EXPECT_EQ(c.styleDictionary(), nullptr);
    c.addStyle(makeData({3}), "after");  // converting: ignored until the next ready
    EXPECT_TRUE(c.convertToSmf().empty());
}

TEST(StyleToSMFBatch, APairWhoseStyleIsRefusedIsLeftOut) {
    // Bytes that are no style: the engine refuses them.
    StyleToSMFConverter c;
    c.readyForConvertCancellingPreviouseConvert(true);
    c.setSectionMeasureLength(0, 1);
    c.addStyle(makeData({1, 2, 3}), "x");
    EXPECT_TRUE(c.convertToSmf().empty());
    EXPECT_EQ(c.smfDataWithStyleData(makeData({1}), makeData({'\n'})), nullptr);
    EXPECT_EQ(c.smfDataWithStyleData(nullptr, makeData({'\n'})), nullptr);
    EXPECT_FALSE(SB_Term() != 0);
}

TEST(StyleToSMFBatch, SharedInstanceIsOneObject) {
    EXPECT_EQ(&StyleToSMFConverter::sharedInstance(), &StyleToSMFConverter::sharedInstance());
    EXPECT_EQ(StyleToSMFConverter::sharedInstance().tempoMin(), 5);
    EXPECT_EQ(StyleToSMFConverter::sharedInstance().tempoMax(), 300);
}

TEST(StyleToSMFBatch, DataFromURLReadsAWholeFile) {
    nw::testing::TestHome home;
    // The leading zero and the 255 show that the bytes are read as binary, not as text ending at a
    // null.
    writeFile(home.tmp() / "f.bin", Bytes{0, 1, 2, 255});
    const auto d = StyleToSMFConverter::dataFromURL((home.tmp() / "f.bin").string());
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, (Bytes{0, 1, 2, 255}));
    EXPECT_EQ(StyleToSMFConverter::dataFromURL((home.tmp() / "missing").string()), nullptr);
    // A folder opens like a file; reading it must answer nil, not throw.
    EXPECT_EQ(StyleToSMFConverter::dataFromURL(home.tmp().string()), nullptr);
    // This device opens and reads as empty without an error, so a successful open is not enough to
    // accept a path.
    EXPECT_EQ(StyleToSMFConverter::dataFromURL("/dev/null"), nullptr) << "a device is no file";
}

TEST(FlatInterface, StatusCodesAndFlags) {
    auto fake = std::make_shared<FakeRenderer>();
    ScopedRenderer installed(fake);
    const std::uint8_t style[] = {7}, map[] = {'\n'};
    const std::uint8_t* out = nullptr;
    std::size_t outLength = 0;
    bool error = true;
    // SB_Term returns 0 even with nothing initialised, so it can end a session left by an earlier
    // test. The next call must find the interface uninitialised.
    ASSERT_EQ(SB_Term(), 0);
    EXPECT_EQ(SB_ExecuteMap(style, 1, map, 1, &out, &outLength, &error), std::int32_t(0x80000003));
    CollectingLog log;
    EXPECT_EQ(SB_Init_ext(&log, 0x0001), 0);
    EXPECT_EQ(SB_Init_ext(&log, 0x0001), std::int32_t(0x80000001));
    EXPECT_EQ(SB_Init(&log), std::int32_t(0x80000001));
    // The flag starts as true, so finding it false shows that the call wrote it; the fake never
    // touches the flag it is given.
    EXPECT_EQ(SB_ExecuteMap(style, 1, map, 1, &out, &outLength, &error), 0);
    EXPECT_FALSE(error);
    ASSERT_EQ(outLength, 5u);
    EXPECT_EQ(Bytes(out, out + outLength), (Bytes{'M', 'T', 'h', 'd', 7}));
    const std::uint8_t bad[] = {FakeRenderer::kFailingStyle};
    // The fake returns 0x80000012, but the flat interface answers with 0x80000121 instead of
    // passing the renderer's code through.
    EXPECT_EQ(SB_ExecuteMap(bad, 1, map, 1, &out, &outLength, &error), std::int32_t(0x80000121));
    EXPECT_EQ(SB_ExecuteKF(style, 1, map, 1, &out, &outLength, &error), 0);
    EXPECT_EQ(SB_Term(), 0);
    EXPECT_EQ(SB_Term(), 0);
    EXPECT_EQ(SB_Init(&log), 0);
    // While a session is running, even a null log and zero flags get the code for a repeated init.
    EXPECT_EQ(SB_Init_ext(nullptr, 0), std::int32_t(0x80000001));
    EXPECT_EQ(SB_ExecuteMap(style, 1, map, 1, &out, &outLength, &error), 0);
    EXPECT_EQ(SB_Term(), 0);
    // The four are the first map render, the failing one, the KF one and the one after the second
    // init. The call made before any init never reached the renderer.
    ASSERT_EQ(fake->requests.size(), 4u);
    EXPECT_TRUE(fake->requests[0].outInitSetup);
    EXPECT_FALSE(fake->requests[0].outAllCC);
    EXPECT_EQ(fake->requests[0].logger, &log);
    EXPECT_EQ(fake->requests[2].mapType, Arrangio::styleconv::bounce::MapType::KF);
    EXPECT_TRUE(fake->requests[3].outInitSetup) << "SB_Init is SB_Init_ext with flags 1";
}
