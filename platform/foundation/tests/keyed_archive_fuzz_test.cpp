// Damaged archives: every mutation either decodes or fails with an error code.
// Run under ASan this also shows that no damaged input crashes or leaks.
#include <gtest/gtest.h>

#include <random>

#include "platform/foundation/PlistIO.h"
#include "platform/foundation/tests/ArchiveTestModel.h"

using namespace nw::foundation;
using namespace nw::foundation::test;
namespace plist = nw::plist;

namespace {

// Every Value node of a tree, so one can be picked at random.
void collect(plist::Value& v, std::vector<plist::Value*>& out) {
    out.push_back(&v);
    if (auto* a = v.asArray())
        for (auto& e : *a) collect(e, out);
    if (auto* d = v.asDictionary())
        for (auto& [k, e] : *d) collect(e, out);
}

// A structural mutation of the parsed archive: a reference moved (often out
// of range or onto the wrong kind of entry), or a node replaced by another type.
plist::Data mutateTree(const plist::Value& archive, std::mt19937& rng) {
    plist::Value copy = archive;
    std::vector<plist::Value*> nodes;
    collect(copy, nodes);
    const std::size_t objects = archive.find("$objects")->asArray()->size();
    for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) {
        plist::Value* node = nodes[rng() % nodes.size()];
        if (node->asArray() || node->asDictionary()) continue;  // keeps `nodes` valid
        switch (rng() % 4) {
            case 0: *node = plist::Uid{rng() % (objects + 3)}; break;
            case 1: *node = plist::Value(static_cast<long long>(rng()) - 100); break;
            case 2: *node = plist::Value("mutated"); break;
            default: *node = plist::Value(true); break;
        }
    }
    return plist::serialize(copy, plist::Format::Binary).value_or(plist::Data{});
}

plist::Data mutateBytes(plist::Data bytes, std::mt19937& rng) {
    switch (rng() % 3) {
        case 0:  // truncation
            bytes.resize(rng() % bytes.size());
            break;
        case 1:  // a few random bytes
            for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n) bytes[rng() % bytes.size()] = rng() & 0xFF;
            break;
        default:  // damage in the trailer and offset table, where sizes live
            for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) {
                std::size_t back = 1 + rng() % std::min<std::size_t>(bytes.size(), 64);
                bytes[bytes.size() - back] = rng() & 0xFF;
            }
            break;
    }
    return bytes;
}

}  // namespace

TEST(KeyedArchiveFuzz, MutationsDecodeOrFailWithAnError) {
    registerTestModel();
    const plist::Data good = *KeyedArchiver::archivedData(makeTestGraph());
    const plist::Value tree = *plist::parse(good);
    std::mt19937 rng(20240611);
    int decoded = 0, failed = 0;
    for (int i = 0; i < 1000; ++i) {
        plist::Data bad = (i % 2 == 0) ? mutateBytes(good, rng) : mutateTree(tree, rng);
        ArchiveError err = ArchiveError::None;
        auto root = KeyedUnarchiver::unarchiveObject(bad, &err);
        if (err == ArchiveError::None) {
            ++decoded;
        } else {
            ++failed;
            EXPECT_EQ(root, nullptr) << "mutation " << i << " failed (" << toString(err) << ") yet gave an object";
        }
    }
    // Both outcomes occur, so the mutations reach the decoder and not just the parser.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(failed, 0);
}
