// Names from cloud addresses: the last component decoded and precomposed,
// names that would leave their folder refused, kinds by extension in any case.
#include "mainscreen/cloud/CloudFileNames.h"

#include <gtest/gtest.h>

namespace nw::mainscreen {
namespace {

// Escapes are decoded before the name is checked, so "a%2Fb" is refused as "a/b" and "%2E%2E" as
// "..". The byte %FF can never occur in UTF-8, which refuses that whole name.
TEST(CloudFileNames, AnAddressGivesItsLastComponentOrNothingUsable) {
    struct Case {
        const char* address;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"file:///c/Documents/Riff.nwv2", "Riff.nwv2"},
        {"file:///c/Documents/My%20Riff.nwv2", "My Riff.nwv2"},
        // "e" and a combining acute accent become one "é".
        {"file:///c/Documents/Caf%65%CC%81.nwv3", "Caf\xC3\xA9.nwv3"},
        {"file:///c/Documents/", std::nullopt},
        {"file:///c/Documents/..", std::nullopt},
        {"file:///c/Documents/.", std::nullopt},
        {"file:///c/Documents/%2E%2E", std::nullopt},
        {"file:///c/Documents/a%2Fb", std::nullopt},
        {"file:///c/Documents/..%2FEvil.nwv2", std::nullopt},
        {"file:///c/Documents/bad%FF.nwv2", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(cloudFileName(c.address), c.name) << c.address;
}

TEST(CloudFileNames, ReportedNamesAreCheckedTheSameWay) {
    for (const char* refused : {"", ".", "..", "a/b", "../Evil.nwv2", "/abs.nwv2"})
        EXPECT_EQ(joinableFileName(refused), std::nullopt) << refused;
    // A leading dot alone is no reason to refuse; only the whole names "." and ".." are.
    EXPECT_EQ(joinableFileName(".hidden.nwv2"), ".hidden.nwv2");
}

TEST(CloudFileNames, KindsFollowTheExtensionInAnyCase) {
    struct Case {
        const char* name;
        UserFileKind kind;
    };
    // Only the last extension counts, so "Riff.nwv2.bak" is no phrase, and "nwv2" without a dot
    // has no extension at all.
    const Case cases[] = {
        {"Song.nwv1", UserFileKind::Project},   {"Song.NWV1", UserFileKind::Project},
        {"Riff.nwv2", UserFileKind::Phrase},    {"Riff.Nwv2", UserFileKind::Phrase},
        {"Set.nwv3", UserFileKind::PhraseSet},  {"RatingDatabase.nwv4", UserFileKind::Other},
        {"nwv2", UserFileKind::Other},          {"Riff.nwv2.bak", UserFileKind::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(userFileKind(c.name), c.kind) << c.name;
    // Just the last extension is cut, and earlier dots stay part of the name the databases use as
    // key.
    EXPECT_EQ(nameWithoutExtension("My.Riff.nwv2"), "My.Riff");
}

TEST(CloudFileNames, OnlyFileAddressesHaveALocalPath) {
    EXPECT_EQ(localPathOfAddress("file:///c/Documents/Rating%20Database.nwv4"),
              std::filesystem::path("/c/Documents/Rating Database.nwv4"));
    // The host "localhost" means the same as an empty host and does not become part of the path.
    EXPECT_EQ(localPathOfAddress("file://localhost/c/R.nwv4"), std::filesystem::path("/c/R.nwv4"));
    // Any scheme other than file gives no path, even when the address ends in a usable file name.
    EXPECT_EQ(localPathOfAddress("https://example.org/R.nwv4"), std::nullopt);
}

}  // namespace
}  // namespace nw::mainscreen
