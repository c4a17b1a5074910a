// The cloud's user content brought back to the local folders: names from
// the addresses (escapes removed, precomposed), phrases by their extension
// in any case, phrases before phrase sets, names that would leave their
// folder refused, and no copy when nothing is left.
#include "StoreFakes.h"
#include "mainscreen/UserContentDownload.h"

#include <gtest/gtest.h>

namespace nw::mainscreen {
namespace {

using Paths = std::vector<std::filesystem::path>;

TEST(UserContentDownload, EachAddressGoesToItsFolderUnderItsOwnName) {
    const std::filesystem::path phrases = "/home/u/Phrases", sections = "/home/u/Sections";
    struct Case {
        const char* name;
        std::vector<std::string> phraseAddresses, setAddresses;
        Paths expected;
    };
    const std::vector<Case> cases = {
        {"escapes removed", {"file:///cloud/Phrases/My%20Riff.nwv2"}, {}, {phrases / "My Riff.nwv2"}},
        {"extension in any case", {"file:///cloud/Phrases/Loud.NWV2"}, {}, {phrases / "Loud.NWV2"}},
        // "e" and a combining acute accent become one "é".
        {"precomposed", {}, {"file:///cloud/Sets/Caf%65%CC%81.nwv3"}, {sections / "Caf\xC3\xA9.nwv3"}},
        {"a phrase listed among the sets", {}, {"file:///cloud/Sets/Odd.nwv2"}, {phrases / "Odd.nwv2"}},
        {"no extension", {}, {"file:///cloud/Sets/Plain"}, {sections / "Plain"}},
        {"not UTF-8", {}, {"file:///cloud/Sets/bad%FF.nwv3"}, {}},
        {"phrases first",
         {"file:///cloud/Phrases/A.nwv2"},
         {"file:///cloud/Sets/B.nwv3"},
         {phrases / "A.nwv2", sections / "B.nwv3"}},
        // Names that would leave the folder or name the folder itself.
        {"parent", {"file:///cloud/Phrases/.."}, {"file:///cloud/Sets/.."}, {}},
        {"parent escaped", {"file:///cloud/Phrases/%2E%2E"}, {"file:///cloud/Sets/.%2e"}, {}},
        {"itself", {"file:///cloud/Phrases/."}, {"file:///cloud/Sets/%2E"}, {}},
        {"empty: a folder's address", {"file:///cloud/Phrases/"}, {"file:///cloud/Sets/"}, {}},
        // Cut before decoding: an escaped "/" stays in the name, never a shorter one.
        {"escaped slash", {"file:///cloud/Phrases/a%2Fb.nwv2"}, {"file:///cloud/Sets/..%2F..%2Fx.nwv3"}, {}},
        {"only an escaped slash", {"file:///cloud/Phrases/%2F"}, {}, {}},
        {"refused among usable ones",
         {"file:///cloud/Phrases/..", "file:///cloud/Phrases/A.nwv2", "file:///cloud/Phrases/a%2Fb.nwv2"},
         {"file:///cloud/Sets/", "file:///cloud/Sets/B.nwv3"},
         {phrases / "A.nwv2", sections / "B.nwv3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(userContentDestinations(c.phraseAddresses, c.setAddresses, phrases, sections), c.expected) << c.name;
}

TEST(UserContentDownload, TheCloudCopiesOnlyWhenSomethingIsLeftToCopy) {
    model::store::testing::FakeCloud cloud;
    EXPECT_FALSE(downloadAllUserContentToLocal({}, {}, "/p", "/s", cloud));
    EXPECT_FALSE(downloadAllUserContentToLocal({}, {"file:///x/bad%FF"}, "/p", "/s", cloud));
    // Names that would reach outside the folders hand the cloud nothing to copy over.
    EXPECT_FALSE(downloadAllUserContentToLocal({"file:///x/..", "file:///x/a%2Fb.nwv2"},
                                               {"file:///x/", "file:///x/%2E"}, "/p", "/s", cloud));
    EXPECT_TRUE(cloud.calls.empty());
    EXPECT_TRUE(downloadAllUserContentToLocal({"file:///x/A.nwv2"}, {"file:///x/B.nwv3"}, "/p", "/s", cloud));
    EXPECT_EQ(cloud.calls, std::vector<std::string>{"copyToLocal A.nwv2 B.nwv3"});
}

}  // namespace
}  // namespace nw::mainscreen
