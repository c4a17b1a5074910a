// Localised texts: the build's English table, and the reading rules on a
// bundle of the test's own (escapes, comments, a broken line skipped, a
// missing key answered by itself and reported once).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/Localization.h"
#include "model/AppUtility.h"
#include "platform/log/LogChannel.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::app {
namespace {

// Looks keys up first in the build's own table, then in small tables the other tests write under a
// strings folder and select through NOTEWEAVE_RESOURCES. Lookup tries the table of the current
// language, then English, and finally answers with the key itself.
TEST(Localization, TheBuildsTableHoldsTheAppsKeys) {
    EXPECT_TRUE(hasLocalizedString("BluetoothDisableMessage"));
    const std::string text = localizedString("BluetoothDisableMessage");
    // An unknown key comes back unchanged, so a differing text proves that the table supplied it.
    EXPECT_NE(text, "BluetoothDisableMessage");
    EXPECT_NE(text.find("Bluetooth"), std::string::npos) << text;
}

TEST(Localization, ReadsATableOfItsOwnBundle) {
    nw::testing::TestHome home;
    const auto bundle = home.root() / "bundle";
    std::filesystem::create_directories(bundle / "strings");
    std::ofstream(bundle / "strings" / "en.strings")
        << "// a comment line\n"
        << "\"Plain\" = \"plain text\";\n"
        << "  \"Escaped\"=\"say \\\"hi\\\"\\nback\\\\slash\";\n"
        << "\"Broken\" = \"no end;\n"
        << "Unquoted = \"x\";\n"
        << "\"After\" = \"still read\";\n";
    nw::testing::ScopedEnvironmentVariable resources("NOTEWEAVE_RESOURCES", bundle.c_str());
    struct Case {
        const char* key;
        const char* text;
    } const cases[] = {{"Plain", "plain text"}, {"Escaped", "say \"hi\"\nback\\slash"}, {"After", "still read"},
                       {"Broken", "Broken"},     {"Unquoted", "Unquoted"},                {"Missing", "Missing"}};
    std::vector<std::string> reported;
    localizationLog().setHandler([&](const std::string& m) { reported.push_back(m); });
    for (const Case& c : cases) EXPECT_EQ(localizedString(c.key), c.text) << c.key;
    // The loop has already asked for this key once, so this second request is what tests that a
    // repeat stays silent.
    EXPECT_EQ(localizedString("Missing"), "Missing");
    localizationLog().setHandler(nullptr);
    EXPECT_FALSE(hasLocalizedString("Missing"));
    // Only messages quoting this key are counted, as "Broken" and "Unquoted" also go unanswered
    // and may be reported too.
    EXPECT_EQ(std::count_if(reported.begin(), reported.end(),
                            [](const std::string& m) { return m.find("\"Missing\"") != std::string::npos; }),
              1)
        << "a missing key is reported once";
}

TEST(Localization, JapaneseWhereGivenEnglishOtherwise) {
    bool japanese = false;
    {
        // The variable is set only within this block, yet the lookups below still expect Japanese:
        // the first answer about the language holds for the whole process.
        nw::testing::ScopedEnvironmentVariable language("LANGUAGE", "ja");
        japanese = model::isJapaneseLanguage();
    }
    // An empty reason lets the test go on. If something asked for the language earlier in this
    // process, the answer is already fixed and the reason is given instead.
    NW_REQUIRE_AVAILABLE(japanese ? std::string()
                                  : std::string("this process decided its language before the test (ctest runs "
                                                "each test alone)"));
    nw::testing::TestHome home;
    const auto bundle = home.root() / "bundle";
    std::filesystem::create_directories(bundle / "strings");
    std::ofstream(bundle / "strings" / "en.strings") << "\"Both\" = \"English\";\n\"OnlyEnglish\" = \"Plain\";\n";
    std::ofstream(bundle / "strings" / "ja.strings") << "\"Both\" = \"日本語\";\n";
    nw::testing::ScopedEnvironmentVariable resources("NOTEWEAVE_RESOURCES", bundle.c_str());
    EXPECT_EQ(localizedString("Both"), "日本語");
    // ja.strings has no such key, so the text comes from en.strings; "Both" is in the two tables
    // and the Japanese one wins.
    EXPECT_EQ(localizedString("OnlyEnglish"), "Plain");
}

}  // namespace
}  // namespace nw::app
