// A small model for the archive tests: a root holding two items that share a
// leaf, plus one field of every kind the coder writes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace nw::foundation::test {

// Both coder methods must use the same key and matching types for a field. `label` keeps the
// optional as decoded, so a missing string stays distinct from an empty one.
struct TestLeaf : Archivable {
    std::optional<std::string> label;
    std::int64_t n = 0;

    std::string archiveClassName() const override { return "TestLeaf"; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        c.encodeString(label, "CODE_KEY_LABEL");
        c.encodeInt64(n, "CODE_KEY_N");
    }
    void initWithCoder(KeyedUnarchiver& c) override {
        label = c.decodeString("CODE_KEY_LABEL");
        n = c.decodeInt64("CODE_KEY_N");
    }
};

// Several items may point at one leaf, so comparing the `shared` pointers after decoding shows
// whether the sharing survived.
struct TestItem : Archivable {
    std::string name;
    std::shared_ptr<TestLeaf> shared;

    std::string archiveClassName() const override { return "TestItem"; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        c.encodeString(name, "CODE_KEY_NAME");
        c.encodeObject(shared, "CODE_KEY_SHARED");
    }
    void initWithCoder(KeyedUnarchiver& c) override {
        // Unlike the leaf's label, a missing name becomes an empty string.
        name = c.decodeString("CODE_KEY_NAME").value_or("");
        shared = c.decodeObjectOfClass<TestLeaf>("CODE_KEY_SHARED");
    }
};

struct TestRoot : Archivable {
    std::vector<std::shared_ptr<TestItem>> items;
    plist::Dictionary dict;
    std::int64_t count = 0, negative = 0, big = 0;
    bool flag = false;
    double ratio = 0.0;
    float gain = 0.0f;
    std::optional<std::string> title;
    std::optional<plist::Data> bytes;
    std::shared_ptr<TestLeaf> nothing;
    // Not archived: decoding sets it to tell a key that is present with a null object from a key
    // that is absent, which `nothing` alone cannot show. A freshly built root has it false.
    bool hasNothingKey = false;
    std::map<std::int64_t, std::shared_ptr<TestLeaf>> byNumber;  // integer keys

    std::string archiveClassName() const override { return "TestRoot"; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        c.encodeObjects(items, "CODE_KEY_ITEMS");
        c.encodeValue(plist::Value(dict), "CODE_KEY_DICT");
        c.encodeInt64(count, "CODE_KEY_COUNT");
        c.encodeInt64(negative, "CODE_KEY_NEGATIVE");
        c.encodeInt64(big, "CODE_KEY_BIG");
        c.encodeBool(flag, "CODE_KEY_FLAG");
        c.encodeDouble(ratio, "CODE_KEY_RATIO");
        c.encodeFloat(gain, "CODE_KEY_GAIN");
        c.encodeString(title, "CODE_KEY_TITLE");
        c.encodeData(bytes, "CODE_KEY_BYTES");
        c.encodeObject(nothing, "CODE_KEY_NOTHING");
        c.encodeObjectDictionary(byNumber, "CODE_KEY_BY_NUMBER");
    }
    void initWithCoder(KeyedUnarchiver& c) override {
        // A missing array decodes to an empty one, and the dictionary below does likewise, so
        // absence is not visible in these two fields.
        items = c.decodeObjects<TestItem>("CODE_KEY_ITEMS").value_or(decltype(items){});
        dict = c.decodeValueDictionary("CODE_KEY_DICT").value_or(plist::Dictionary{});
        count = c.decodeInt64("CODE_KEY_COUNT");
        negative = c.decodeInt64("CODE_KEY_NEGATIVE");
        big = c.decodeInt64("CODE_KEY_BIG");
        flag = c.decodeBool("CODE_KEY_FLAG");
        ratio = c.decodeDouble("CODE_KEY_RATIO");
        gain = c.decodeFloat("CODE_KEY_GAIN");
        title = c.decodeString("CODE_KEY_TITLE");
        bytes = c.decodeData("CODE_KEY_BYTES");
        hasNothingKey = c.containsValueForKey("CODE_KEY_NOTHING");
        nothing = c.decodeObjectOfClass<TestLeaf>("CODE_KEY_NOTHING");
        // Entries are added one by one below, so anything already in the map would otherwise mix
        // with the decoded ones.
        byNumber.clear();
        auto got = c.decodeObjectPairs("CODE_KEY_BY_NUMBER");
        if (got) for (auto& [key, object] : *got) {
            auto leaf = std::dynamic_pointer_cast<TestLeaf>(object);
            // The cast gives null both for a null object and for one of another class. Testing
            // `object` as well tells them apart: a null is kept under its key, another class fails
            // the decode, and so does a key that is not an integer, such as the string "2".
            // Entries read before the failure stay in the map.
            if (!key.asInteger() || (object && !leaf)) {
                c.fail(ArchiveError::WrongType);
                return;
            }
            byNumber[*key.asInteger()] = leaf;
        }
    }

};

// The strings are the ones each type's archiveClassName() returns; renaming a type means changing
// both.
inline void registerTestModel() {
    registerArchivableClass<TestLeaf>("TestLeaf");
    registerArchivableClass<TestItem>("TestItem");
    registerArchivableClass<TestRoot>("TestRoot");
}

// The graph of the layout test: two items sharing one leaf, and every field kind.
inline std::shared_ptr<TestRoot> makeTestGraph() {
    // This one leaf ends up referenced four times: by both items and by both entries of
    // `byNumber`.
    auto leaf = std::make_shared<TestLeaf>();
    leaf->label = "shared";
    leaf->n = 7;
    auto root = std::make_shared<TestRoot>();
    for (const char* name : {"first", "second"}) {
        auto item = std::make_shared<TestItem>();
        item->name = name;
        item->shared = leaf;
        root->items.push_back(item);
    }
    // Each literal selects its own Value constructor, giving an Integer, a String, a Real and a
    // Bool.
    root->dict = plist::Dictionary{{"tempo", 120}, {"name", "Verse"}, {"swing", 0.25}, {"on", true}};
    root->count = 42;
    root->negative = -5;
    // An unsigned literal, 4294967294, which int64 holds as a positive number; cut to 32 signed
    // bits it would read -2.
    root->big = 0xFFFFFFFE;
    root->flag = true;
    // 0.1 has no exact binary form, so passing through a float would change it, while 1.5 below is
    // exact even as a float.
    root->ratio = 0.1;
    root->gain = 1.5f;
    // C3 A9 is "é" in UTF-8. The "t" ends the hex escape before it; a letter from a to f there
    // would be taken as part of the escape.
    root->title = "Song \xC3\xA9t\xC3\xA9";
    // The zero byte and the bytes above 0x7F would not survive being handled as a C string or as
    // UTF-8 text.
    root->bytes = plist::Data{0x00, 0x01, 0xFE, 0xFF};
    // The map orders by key, so iteration meets -1 before 2 whatever the order here.
    root->byNumber = {{2, leaf}, {-1, leaf}};
    return root;
}

}  // namespace nw::foundation::test
