// The kind table on addresses as the mirror gets them, including forms the
// tool's own scan never produces (dot-names, lower-case and needless escapes).
#include <gtest/gtest.h>

#include "tools/nw-cloud/CloudListing.h"

namespace nw::tools::cloud {
namespace {

TEST(CloudListing, KindOfAddressFollowsTheMirrorsTable) {
    struct Case {
        const char* address;
        ItemKind kind;
    };
    const Case cases[] = {
        {"file:///d/Song.nwv1", ItemKind::Project},
        {"file:///d/.editing.nwv1", ItemKind::Other},      // the working copy
        {"file:///d/%2Eediting.nwv1", ItemKind::Other},    // the same, escaped
        {"file:///d/x.editing.nwv1", ItemKind::Project},
        {"file:///d/Song.NWV1", ItemKind::Other},          // extensions compared exactly
        {"file:///d/Song%2Enwv1", ItemKind::Project},      // decoded first
        {"file:///d/E%CC%81tude%201.nwv1", ItemKind::Project},
        {"file:///d/A.nwv2", ItemKind::Phrase},
        {"file:///d/B.nwv3", ItemKind::PhraseSet},
        {"file:///d/RatingDatabase.nwv4", ItemKind::Ratings},
        {"file:///d/RatingDatabase%2Envw4", ItemKind::Other},
        {"file:///d/Other.nwv4", ItemKind::Other},
        {"file:///d/Noteweave.dat", ItemKind::Other},
        {"file:///d/nwv1", ItemKind::Other},
        {"file:///d/Song.nwv1.bak", ItemKind::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(kindOfAddress(c.address), c.kind) << c.address;
}

}  // namespace
}  // namespace nw::tools::cloud
