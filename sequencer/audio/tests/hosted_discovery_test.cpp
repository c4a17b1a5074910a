// Discovery of hosted units over the tests' LV2 folder, checked against
// lilv's own tools (lv2ls, lv2info) and an FNV-1a hash computed by python;
// the four-character codes; and a project's unit names on load.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "model/Project.h"
#include "model/TrackModel.h"
#include "platform/testing/Process.h"
#include "sequencer/audio/InstalledUnits.h"
#include "sequencer/audio/RemoteAU.h"
#include "support/HostedLv2.h"

namespace nw::sequencer {
namespace {

class HostedDiscovery : public ::testing::Test {
protected:
    void SetUp() override { test::useTestLv2Path(); }
};

// URI -> (class, name) as lv2info prints them.
std::map<std::string, std::pair<std::string, std::string>> lv2infoClasses() {
    std::map<std::string, std::pair<std::string, std::string>> out;
    const auto list = testing::runProcess({"lv2ls"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    std::istringstream uris(list.out);
    for (std::string uri; std::getline(uris, uri);) {
        const auto info = testing::runProcess({"lv2info", uri});
        std::smatch m;
        std::string cls, name;
        if (std::regex_search(info.out, m, std::regex("Class: +([^\n]+)"))) cls = m[1];
        if (std::regex_search(info.out, m, std::regex("Name: +([^\n]+)"))) name = m[1];
        out[uri] = {cls, name};
    }
    return out;
}

TEST_F(HostedDiscovery, ListsExactlyTheInstrumentsAndGeneratorsLv2infoNames) {
    NW_REQUIRE_PROGRAM("lv2info", "lilv-utils");
    NW_REQUIRE_FILE("/usr/lib/lv2/mda.lv2/manifest.ttl", "mda-lv2");
    const auto info = lv2infoClasses();
    ASSERT_EQ(info.size(), 37u) << "mda-lv2's 36 plugins and the test instrument";

    std::map<std::string, std::uint32_t> expected;  // from lv2info's classes
    for (const auto& [uri, cn] : info) {
        if (cn.first == "Instrument Plugin") expected[uri] = kRemoteInstrumentType;
        if (cn.first == "Generator Plugin") expected[uri] = kRemoteGeneratorType;
    }
    ASSERT_EQ(expected.size(), 8u);

    std::map<std::string, std::uint32_t> got;
    for (const auto& au : arrayOfRemoteInstruement()) {
        got[au->_comp] = au->_desc.componentType;
        EXPECT_EQ(au->_name, info.at(au->_comp).second) << au->_comp;
        EXPECT_TRUE(au->_image.empty());
        EXPECT_EQ(au->_desc.componentFlags, 0u);
        EXPECT_EQ(au->_desc.componentFlagsMask, 0u);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.at(test::kTestSineURI), kRemoteInstrumentType);
    EXPECT_EQ(got.at(test::kEPianoURI), kRemoteInstrumentType);
    EXPECT_EQ(got.at(test::kTestToneURI), kRemoteGeneratorType);
    int instruments = 0;
    for (const auto& [uri, type] : got) instruments += type == kRemoteInstrumentType;
    EXPECT_EQ(instruments, 5);  // four of mda-lv2's and ours
}

TEST_F(HostedDiscovery, CodesAreTheUriHashHalvesAsAnotherProcessComputesThem) {
    NW_REQUIRE_PYTHON();
    // FNV-1a, 64 bits, computed apart from our code and in another process.
    const char* script = R"(import sys
for uri in sys.stdin.read().split():
    h = 0xcbf29ce484222325
    for b in uri.encode():
        h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    hi, lo = h >> 32, h & 0xFFFFFFFF
    hi = 0xFFFFFFFE if hi == 0xFFFFFFFF else hi
    lo = 0xFFFFFFFE if lo == 0xFFFFFFFF else lo
    print(uri, hi, lo)
)";
    const auto units = arrayOfRemoteInstruement();
    ASSERT_FALSE(units.empty());
    std::string input;
    for (const auto& au : units) input += au->_comp + "\n";
    const auto py = testing::runPython(script, {}, input);
    ASSERT_EQ(py.exitCode, 0) << py.err;
    std::istringstream lines(py.out);
    std::size_t checked = 0;
    for (const auto& au : units) {
        std::string uri;
        std::uint64_t hi = 0, lo = 0;
        ASSERT_TRUE(lines >> uri >> hi >> lo);
        ASSERT_EQ(uri, au->_comp);
        EXPECT_EQ(au->_desc.componentSubType, hi) << uri;
        EXPECT_EQ(au->_desc.componentManufacturer, lo) << uri;
        ++checked;
        // Found again by its description.
        const auto again = remoteAUFromDescription(au->_desc);
        ASSERT_NE(again, nullptr) << uri;
        EXPECT_EQ(again->_comp, au->_comp);
    }
    EXPECT_EQ(checked, units.size());

    // All ones in either half means "none" to a part, so it never comes out.
    for (const char* uri : {"", "a", "http://drobilla.net/plugins/mda/EPiano"}) {
        std::uint32_t sub = 0, man = 0;
        componentCodesForURI(uri, &sub, &man);
        EXPECT_NE(sub, 0xFFFFFFFFu);
        EXPECT_NE(man, 0xFFFFFFFFu);
    }
    AudioComponentDescription unknown{kRemoteInstrumentType, 1, 2, 0, 0};
    EXPECT_EQ(remoteAUFromDescription(unknown), nullptr);
}

TEST(HostedCodes, FourCharCodes) {
    struct Case {
        const char* s;
        std::uint32_t code;
    };
    const Case cases[] = {{"auri", 0x61757269}, {"aurg", 0x61757267}, {"abc", 0}, {"abcde", 0}, {"", 0},
                          {"\xff\x01\x02\x03", 0xFF010203}};
    for (const Case& c : cases) EXPECT_EQ(fourCharCodeFromString(c.s), c.code) << c.s;
}

TEST_F(HostedDiscovery, AProjectKeepsAnInstalledUnitAndForgetsAnUnknownOne) {
    const auto epiano = [] {
        for (const auto& au : arrayOfRemoteInstruement()) {
            if (au->_comp == test::kEPianoURI) return au;
        }
        return std::shared_ptr<const RemoteAU>();
    }();
    ASSERT_NE(epiano, nullptr);
    model::Project project;
    model::TrackModel* known = project.track(0);
    model::TrackModel* unknown = project.track(1);
    ASSERT_TRUE(known && unknown);
    known->setInterAppAudioType(epiano->_desc.componentType);
    known->setInterAppAudioSubType(epiano->_desc.componentSubType);
    known->setInterAppAudioManufacturer(epiano->_desc.componentManufacturer);
    unknown->setInterAppAudioType(kRemoteInstrumentType);
    unknown->setInterAppAudioSubType(epiano->_desc.componentSubType ^ 1);
    unknown->setInterAppAudioManufacturer(epiano->_desc.componentManufacturer);

    InstalledUnits units;
    project.updateTrackVoices(&units);
    EXPECT_EQ(known->interAppAudioType(), kRemoteInstrumentType);
    EXPECT_EQ(known->interAppAudioSubType(), epiano->_desc.componentSubType);
    EXPECT_EQ(known->interAppAudioManufacturer(), epiano->_desc.componentManufacturer);
    EXPECT_EQ(unknown->interAppAudioType(), 0xFFFFFFFFu);
    EXPECT_EQ(unknown->interAppAudioSubType(), 0xFFFFFFFFu);
    EXPECT_EQ(unknown->interAppAudioManufacturer(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace nw::sequencer
