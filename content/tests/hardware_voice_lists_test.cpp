// The external instruments' voice lists as the content database answers for
// them: the build's lists against the system python's own reading of the
// same files, the record names, an instrument without banks, and what
// missing or broken lists give.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "content/ContentsManager.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::content {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path bundle() { return foundation::resourceDirectory(); }

json recordsJson(const std::vector<HardwareVoiceRecord>& records) {
    // Starts as an array because a default-constructed json is null, which would not equal the []
    // that Python prints for no voices.
    json out = json::array();
    for (const auto& r : records)
        out.push_back({{"msb", r.msb}, {"lsb", r.lsb}, {"program", r.program}, {"name", r.name},
                       {"category", r.category}, {"subCategory", r.subCategory}, {"bankString", r.bankString}});
    return out;
}

// Everything the eight operations answer for one instrument, over every index
// in range and one past each end; a text that is none is null.
json answersOf(const ContentsManager& m, std::int64_t device) {
    auto opt = [](const std::optional<std::string>& s) { return s ? json(*s) : json(nullptr); };
    json out;
    out["categories"] = m.numberOfCategoryFromExternalDevice(device);
    out["banks"] = m.numberOfBankFromExternalDevice(device);
    json categories = json::array();
    // With two categories c takes -1, 0, 1 and 2, one step past both ends. The oracle's range(-1,
    // len + 1) visits the same indexes, so the bounds of the two have to change together.
    for (std::int64_t c = -1; c <= m.numberOfCategoryFromExternalDevice(device); ++c) {
        json entry{{"name", opt(m.categoryStringFromExternalDevice(device, c))},
                   {"subs", m.numberOfSubCategoryFromExternalDevice(device, c)}};
        json subs = json::array();
        for (std::int64_t s = -1; s <= m.numberOfSubCategoryFromExternalDevice(device, c); ++s)
            subs.push_back({{"name", opt(m.subCategoryStringFromExternalDevice(device, c, s))},
                            {"voices", recordsJson(m.voiceContentsFromExternalDevice(device, c, s))}});
        entry["subList"] = subs;
        categories.push_back(entry);
    }
    out["categoryList"] = categories;
    json banks = json::array();
    for (std::int64_t b = -1; b <= m.numberOfBankFromExternalDevice(device); ++b)
        banks.push_back({{"name", opt(m.bankStringFromExternalDevice(device, b))},
                         {"voices", recordsJson(m.voiceContentsFromExternalDevice(device, b))}});
    out["bankList"] = banks;
    return out;
}

// The same answers worked out by the system python from the list file.
constexpr const char* kOracle = R"(
import json, sys
d = json.load(open(sys.argv[1]))
has_banks = d.get("hasBanks", True)
banks = d["banks"] if has_banks else []
def rec(bank, i):
    v = bank["voices"][i]
    name = v["name"] if not has_banks else "%s %03d %s : %s" % (bank["name"], i + 1, v["group"], v["name"])
    return {"msb": (bank["number"] >> 8) & 0xFF, "lsb": bank["number"] & 0xFF, "program": i, "name": name,
            "category": v["category"], "subCategory": v["subCategory"], "bankString": bank["name"]}
cats = d["categories"]
out = {"categories": len(cats), "banks": len(banks), "categoryList": [], "bankList": []}
for c in range(-1, len(cats) + 1):
    ok = 0 <= c < len(cats)
    subs = cats[c]["subCategories"] if ok else []
    entry = {"name": cats[c]["name"] if ok else None, "subs": len(subs), "subList": []}
    for s in range(-1, len(subs) + 1):
        voices = [rec(b, i) for b in d["banks"] for i, v in enumerate(b["voices"])
                  if v["category"] == c and v["subCategory"] == s]
        entry["subList"].append({"name": subs[s] if 0 <= s < len(subs) else None, "voices": voices})
    out["categoryList"].append(entry)
for b in range(-1, len(banks) + 1):
    ok = 0 <= b < len(banks)
    out["bankList"].append({"name": banks[b]["name"] if ok else None,
                            "voices": [rec(banks[b], i) for i in range(len(banks[b]["voices"]))] if ok else []})
print(json.dumps(out))
)";

// The oracle splits a bank's number into two bytes, so 0x3F02 gives msb 63 and lsb 2, and takes
// the program from the voice's position: position 5 gives program 5 but 006 in the name. With
// hasBanks false it reports no banks and uses plain names, yet still gathers the category voices
// from the banks in the file.
TEST(HardwareVoiceLists, EveryInstrumentAnswersAsThePythonReadingOfItsListFile) {
    NW_REQUIRE_PYTHON("json");
    const ContentsManager m(bundle(), bundle() / "no-pack");
    for (std::int64_t device = 1; device <= 7; ++device) {
        SCOPED_TRACE(device);
        const fs::path file = bundle() / "voicelists" / ("hardware-" + std::to_string(device) + ".json");
        ASSERT_TRUE(fs::exists(file)) << file;
        const auto oracle = nw::testing::runPython(kOracle, {file.string()});
        ASSERT_EQ(oracle.exitCode, 0) << oracle.err;
        const json expected = json::parse(oracle.out);
        const json got = answersOf(m, device);
        // The diff is a JSON Patch that turns expected into got; it is worked out when the
        // comparison fails and cut to 400 characters.
        EXPECT_EQ(got, expected) << "first difference: " << json::diff(expected, got).dump().substr(0, 400);
        // Two empty answers would compare equal, so this floor makes sure that lists with content
        // were compared.
        EXPECT_GE(got["categories"].get<int>(), 2);
    }
}

TEST(HardwareVoiceLists, RecordsCarryBankSelectProgramAndTheFormattedName) {
    const ContentsManager m(bundle(), bundle() / "no-pack");
    struct Case {
        std::int64_t device, bank;
        std::size_t index;
        HardwareVoiceRecord record;
    };
    // The name is made of bank, position counted from one in three digits, group and voice: in the
    // second row index 5 becomes 006 while the program stays 5. The third row is the same bank at
    // index 16, hence 017. The last row has an lsb other than 0 and 2, 0x20 or 32.
    const std::vector<Case> cases = {
        {1, 0, 0, {63, 0, 0, "PRESET 001 A01 : Acoustic Grand Piano", 0, 0, "PRESET"}},
        {1, 1, 5, {63, 2, 5, "GM 006 C06 : Overdriven Guitar", 1, 1, "GM"}},
        {1, 1, 16, {63, 2, 16, "GM 017 D01 : Acoustic Grand Piano", 0, 0, "GM"}},
        {3, 0, 23, {63, 0x20, 23, "PRESET 024 B08 : Tango Accordion", 0, 2, "PRESET"}},
    };
    for (const auto& c : cases) {
        const auto records = m.voiceContentsFromExternalDevice(c.device, c.bank);
        ASSERT_GT(records.size(), c.index) << c.device << "/" << c.bank;
        EXPECT_EQ(records[c.index], c.record) << records[c.index].name;
    }
    // A category gathers its voices from both banks, bank by bank.
    const auto pianos = m.voiceContentsFromExternalDevice(1, 0, 0);
    // The exact size makes indexes 7 and 8 valid. The seam between the banks lies there: eight
    // voices come from PRESET and four from GM, beginning with GM's position 17.
    ASSERT_EQ(pianos.size(), 12u);
    EXPECT_EQ(pianos[7].bankString, "PRESET");
    EXPECT_EQ(pianos[8].name, "GM 017 D01 : Acoustic Grand Piano");
}

// Bank questions get zero, no text and an empty list while category questions still find voices,
// so this instrument's voices have to be reached by category. The name carries no bank, position
// or group, which is why program 26 goes with a bare voice name.
TEST(HardwareVoiceLists, InstrumentSixHasNoBanksAndItsVoicesGoByTheirOwnNames) {
    const ContentsManager m(bundle(), bundle() / "no-pack");
    EXPECT_EQ(m.numberOfBankFromExternalDevice(6), 0);
    EXPECT_EQ(m.bankStringFromExternalDevice(6, 0), std::nullopt);
    EXPECT_TRUE(m.voiceContentsFromExternalDevice(6, 0).empty());
    ASSERT_GT(m.numberOfCategoryFromExternalDevice(6), 0);
    const auto voices = m.voiceContentsFromExternalDevice(6, 1, 1);
    ASSERT_FALSE(voices.empty());
    EXPECT_EQ(voices.front().name, "Electric Guitar (jazz)");
    EXPECT_EQ(voices.front().program, 26);
}

// The committed lists are what their generator writes, and the generator
// answers as a tool does.
TEST(HardwareVoiceLists, TheCommittedListsAreTheGeneratorsOutput) {
    NW_REQUIRE_PYTHON("json");
    const fs::path folder = fs::path(NW_TEST_SOURCE_DIR) / ".." / ".." / "resources" / "content" / "voicelists";
    const std::string generator = (folder / "generate.py").string();
    nw::testing::TestHome home;
    // The folder is not made here, so the generator has to create it for the reads below to find
    // anything.
    const fs::path out = home.root() / "lists";
    const auto run = nw::testing::runProcess({nw::testing::systemPython(), generator, out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A file that can't be opened reads as empty text, so a list the generator did not write
    // differs from a filled committed one. The {} is the end-of-stream iterator.
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (int device = 1; device <= 7; ++device) {
        const std::string name = "hardware-" + std::to_string(device) + ".json";
        EXPECT_EQ(read(out / name), read(folder / name)) << name << " is stale: run generate.py";
    }
    EXPECT_EQ(nw::testing::runProcess({nw::testing::systemPython(), generator}).exitCode, 2);
    EXPECT_EQ(nw::testing::runProcess({nw::testing::systemPython(), generator, "--help"}).exitCode, 0);
    // The temporary stream closes at the end of this statement, so the file is written before the
    // generator starts. A plain file then stands where the generator expects its output folder.
    std::ofstream(home.root() / "file") << "x";
    const auto blocked = nw::testing::runProcess({nw::testing::systemPython(), generator, (home.root() / "file").string()});
    EXPECT_EQ(blocked.exitCode, 1);
    // One newline means a message of a single line; a Python traceback would span several.
    EXPECT_EQ(std::count(blocked.err.begin(), blocked.err.end(), '\n'), 1) << blocked.err;
}

TEST(HardwareVoiceLists, NoInstrumentAMissingListOrABrokenOneGivesNothing) {
    nw::testing::TestHome home;
    const fs::path folder = home.root() / "bundle";
    // Made first because ofstream does not create missing folders and would fail silently, leaving
    // lists 2 and 3 missing instead of broken.
    fs::create_directories(folder / "voicelists");
    std::ofstream(folder / "voicelists" / "hardware-2.json") << "{\"categories\": [";  // cut short
    // Valid JSON, but an array: parsing succeeds and there are no keys to look up, a different
    // failure from the text cut short above.
    std::ofstream(folder / "voicelists" / "hardware-3.json") << "[1, 2]";
    fs::copy_file(bundle() / "voicelists" / "hardware-4.json", folder / "voicelists" / "hardware-4.json");
    const ContentsManager m(folder, folder / "no-pack");
    // 0, 8 and -1 are no instrument, 1 and 5 are instruments without a file in this folder, and 2
    // and 3 have the broken files.
    for (std::int64_t device : {0, 1, 2, 3, 5, 8, -1}) {
        SCOPED_TRACE(device);
        EXPECT_EQ(m.numberOfCategoryFromExternalDevice(device), 0);
        EXPECT_EQ(m.numberOfSubCategoryFromExternalDevice(device, 0), 0);
        EXPECT_EQ(m.numberOfBankFromExternalDevice(device), 0);
        EXPECT_EQ(m.categoryStringFromExternalDevice(device, 0), std::nullopt);
        EXPECT_EQ(m.subCategoryStringFromExternalDevice(device, 0, 0), std::nullopt);
        EXPECT_EQ(m.bankStringFromExternalDevice(device, 0), std::nullopt);
        EXPECT_TRUE(m.voiceContentsFromExternalDevice(device, 0, 0).empty());
        EXPECT_TRUE(m.voiceContentsFromExternalDevice(device, 0).empty());
    }
    // List 4 lies in the same folder and is asked through the same manager, which shows that the
    // zeros above do not come from a wrong path and that broken lists leave a good one usable.
    EXPECT_EQ(m.numberOfBankFromExternalDevice(4), 2);
}

}  // namespace
}  // namespace nw::content
