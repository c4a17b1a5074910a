// Localised texts: the build's English table, and the reading rules on a
// bundle of the test's own (escapes, comments, a broken line skipped, a
// missing key answered by itself and reported once).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/Localization.h"
#include "platform/testing/TestHome.h"

namespace nw::app {
namespace {

TEST(Localization, TheBuildsTableHoldsTheAppsKeys) {
    EXPECT_TRUE(hasLocalizedString("BluetoothDisableMessage"));
    const std::string text = localizedString("BluetoothDisableMessage");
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
    ::setenv("NOTEWEAVE_RESOURCES", bundle.c_str(), 1);
    struct Case {
        const char* key;
        const char* text;
    } const cases[] = {{"Plain", "plain text"}, {"Escaped", "say \"hi\"\nback\\slash"}, {"After", "still read"},
                       {"Broken", "Broken"},     {"Unquoted", "Unquoted"},                {"Missing", "Missing"}};
    for (const Case& c : cases) EXPECT_EQ(localizedString(c.key), c.text) << c.key;
    EXPECT_FALSE(hasLocalizedString("Missing"));
    ::unsetenv("NOTEWEAVE_RESOURCES");
}

}  // namespace
}  // namespace nw::app
