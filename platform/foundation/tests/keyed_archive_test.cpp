/*
 * Checks keyed archives in both directions: object graphs and bare values are written, read back
 * and compared, and bad archives must fail with the error code that fits. Python's plistlib acts
 * as an independent party, since one script inspects what the archiver wrote and another writes
 * the same graph for the unarchiver, so a mistake made alike on both C++ sides still shows.
 * Archives the archiver would not write are put together by hand as property lists. Decoding finds
 * model classes by their registered names, so registration has to come before any read.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PlistIO.h"
#include "platform/foundation/tests/ArchiveTestModel.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

using namespace nw::foundation;
using namespace nw::foundation::test;
using nw::plist::Uid;
using nw::plist::Value;
namespace plist = nw::plist;

namespace {

// Checks a decoded graph against the values that makeTestGraph() gives. Pointers are compared as
// well as contents, because the leaf reached through both items and through byNumber must come
// back as one object. The ASSERTs guard the dereferences that follow them, but they leave only
// this helper, not the calling test.
void expectSameGraph(const TestRoot& r) {
    ASSERT_EQ(r.items.size(), 2u);
    ASSERT_TRUE(r.items[0] && r.items[1]);
    EXPECT_EQ(r.items[0]->name, "first");
    EXPECT_EQ(r.items[1]->name, "second");
    ASSERT_TRUE(r.items[0]->shared);
    EXPECT_EQ(r.items[0]->shared, r.items[1]->shared) << "sharing lost";
    EXPECT_EQ(r.items[0]->shared->label, "shared");
    EXPECT_EQ(r.items[0]->shared->n, 7);
    EXPECT_EQ(r.dict, (plist::Dictionary{{"tempo", 120}, {"name", "Verse"}, {"swing", 0.25}, {"on", true}}));
    EXPECT_EQ(r.count, 42);
    EXPECT_EQ(r.negative, -5);
    // This is above the largest signed 32-bit value, so a decoder that cut it to an int would give
    // -2.
    EXPECT_EQ(r.big, 0xFFFFFFFE);
    EXPECT_TRUE(r.flag);
    EXPECT_DOUBLE_EQ(r.ratio, 0.1);
    EXPECT_FLOAT_EQ(r.gain, 1.5f);
    EXPECT_EQ(r.title, "Song \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(r.bytes, (plist::Data{0x00, 0x01, 0xFE, 0xFF}));
    // A nil field and an absent key both leave the pointer null, so the model records separately
    // whether the key was there.
    EXPECT_TRUE(r.hasNothingKey) << "a nil object must still write its key";
    EXPECT_EQ(r.nothing, nullptr);
    ASSERT_EQ(r.byNumber.size(), 2u);
    EXPECT_EQ(r.byNumber.at(2), r.items[0]->shared);
    EXPECT_EQ(r.byNumber.at(-1), r.items[0]->shared);
}

// Opens the archive with plistlib and checks the layout independently.
const char* kLayoutCheck = R"PY(
import plistlib, sys
a = plistlib.load(open(sys.argv[1], 'rb'))
assert open(sys.argv[1], 'rb').read(8) == b'bplist00', 'not binary'
U = plistlib.UID
assert a['$archiver'] == 'NSKeyedArchiver'
assert a['$version'] == 100000
o = a['$objects']
assert o[0] == '$null'
root = o[a['$top']['root'].data]
def cls(rec): return o[rec['$class'].data]
assert cls(root) == {'$classname': 'TestRoot', '$classes': ['TestRoot', 'NSObject']}, cls(root)
items = o[root['CODE_KEY_ITEMS'].data]
assert cls(items) == {'$classname': 'NSMutableArray', '$classes': ['NSMutableArray', 'NSArray', 'NSObject']}
first, second = [o[u.data] for u in items['NS.objects']]
assert first['CODE_KEY_SHARED'] == second['CODE_KEY_SHARED']
leaves = [x for x in o if isinstance(x, dict) and '$class' in x and cls(x)['$classname'] == 'TestLeaf']
assert len(leaves) == 1, 'shared leaf written %d times' % len(leaves)
assert o[leaves[0]['CODE_KEY_LABEL'].data] == 'shared'
d = o[root['CODE_KEY_DICT'].data]
assert cls(d)['$classes'] == ['NSMutableDictionary', 'NSDictionary', 'NSObject']
pairs = {o[k.data]: o[v.data] for k, v in zip(d['NS.keys'], d['NS.objects'])}
assert pairs == {'tempo': 120, 'name': 'Verse', 'swing': 0.25, 'on': True}, pairs
assert type(pairs['on']) is bool and type(pairs['tempo']) is int and type(pairs['swing']) is float
for key, want, kind in [('CODE_KEY_COUNT', 42, int), ('CODE_KEY_NEGATIVE', -5, int),
                        ('CODE_KEY_BIG', 0xFFFFFFFE, int), ('CODE_KEY_FLAG', True, bool),
                        ('CODE_KEY_RATIO', 0.1, float), ('CODE_KEY_GAIN', 1.5, float)]:
    assert type(root[key]) is kind and root[key] == want, (key, root[key])
assert o[root['CODE_KEY_TITLE'].data] == 'Song \u00e9t\u00e9'
assert o[root['CODE_KEY_BYTES'].data] == b'\x00\x01\xfe\xff'
assert root['CODE_KEY_NOTHING'] == U(0)
n = o[root['CODE_KEY_BY_NUMBER'].data]
assert [o[k.data] for k in n['NS.keys']] == [-1, 2], n
assert all(type(o[k.data]) is int for k in n['NS.keys'])
assert n['NS.objects'] == [first['CODE_KEY_SHARED']] * 2
print('OK')
)PY";

// Writes, in the same layout but in its own object order and with the
// immutable class names another writer uses, the graph of makeTestGraph().
const char* kFixtureWriter = R"PY(
import plistlib, sys
U = plistlib.UID
objs = ['$null']
def add(x):
    objs.append(x)
    return U(len(objs) - 1)
classes = {}
def cls(name, chain=None):
    if name not in classes:
        classes[name] = add({'$classname': name, '$classes': chain or [name, 'NSObject']})
    return classes[name]
leaf = add({'$class': cls('TestLeaf'), 'CODE_KEY_LABEL': add('shared'), 'CODE_KEY_N': 7})
items = [add({'$class': cls('TestItem'), 'CODE_KEY_NAME': add(n), 'CODE_KEY_SHARED': leaf})
         for n in ('first', 'second')]
arr = add({'$class': cls('NSArray', ['NSArray', 'NSObject']), 'NS.objects': items})
keys = [add(k) for k in ('tempo', 'name', 'swing', 'on')]
vals = [add(v) for v in (120, 'Verse', 0.25, True)]
d = add({'$class': cls('NSDictionary', ['NSDictionary', 'NSObject']), 'NS.keys': keys, 'NS.objects': vals})
big = int(sys.argv[2])
root = add({'$class': cls('TestRoot'), 'CODE_KEY_ITEMS': arr, 'CODE_KEY_DICT': d,
            'CODE_KEY_COUNT': 42, 'CODE_KEY_NEGATIVE': -5, 'CODE_KEY_BIG': big,
            'CODE_KEY_FLAG': True, 'CODE_KEY_RATIO': 0.1, 'CODE_KEY_GAIN': 1.5,
            'CODE_KEY_TITLE': add('Song \u00e9t\u00e9'), 'CODE_KEY_BYTES': add(b'\x00\x01\xfe\xff'),
            'CODE_KEY_NOTHING': U(0),
            'CODE_KEY_BY_NUMBER': add({'$class': cls('NSDictionary', ['NSDictionary', 'NSObject']),
                                       'NS.keys': [add(2), add(-1)], 'NS.objects': [leaf, leaf]})})
archive = {'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': root}, '$objects': objs}
open(sys.argv[1], 'wb').write(plistlib.dumps(archive, fmt=plistlib.FMT_BINARY))
)PY";

class KeyedArchive : public ::testing::Test {
protected:
    // This runs before each test of the fixture, so registerTestModel() is called many times in
    // one process and has to bear repetition.
    void SetUp() override { registerTestModel(); }
    nw::testing::TestHome home_;
};

}  // namespace

TEST_F(KeyedArchive, LayoutOpensInPlistlibAndReadsBackWithSharing) {
    NW_REQUIRE_PYTHON("plistlib");
    auto root = makeTestGraph();
    const auto path = home_.root() / "graph.nwv1";
    // The code starts as a failure, so the check for None proves that a successful write resets
    // it.
    ArchiveError err = ArchiveError::WriteFailed;
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(root, path, &err));
    EXPECT_EQ(err, ArchiveError::None);

    auto check = nw::testing::runPython(kLayoutCheck, {path.string()});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    // The script prints OK as its last step, so this output shows that every assertion in it was
    // reached and held.
    EXPECT_EQ(check.out, "OK\n");

    auto back = KeyedUnarchiver::unarchiveObjectWithFile(path, &err);
    EXPECT_EQ(err, ArchiveError::None) << toString(err);
    // The unarchiver hands back the base type. The cast gives null if the root was decoded as some
    // other class.
    auto typed = std::dynamic_pointer_cast<TestRoot>(back);
    ASSERT_TRUE(typed);
    expectSameGraph(*typed);

    // The same graph, built afresh, gives the same bytes; so does the copy.
    auto again = KeyedArchiver::archivedData(makeTestGraph());
    auto copy = KeyedArchiver::archivedData(typed);
    ASSERT_TRUE(again && copy);
    // Three graphs allocated separately are compared here: the one in the file, a fresh one and
    // the decoded one. Equal bytes mean that the numbering of objects follows the graph and does
    // not depend on addresses.
    EXPECT_EQ(*again, *readWholeFile(path));
    EXPECT_EQ(*copy, *again);
}

TEST_F(KeyedArchive, DecodesAnArchiveWrittenByPlistlib) {
    NW_REQUIRE_PYTHON("plistlib");
    const auto path = home_.root() / "fixture.nwv1";
    // The script takes the large integer as an argument, so the same fixture also serves for the
    // value that does not fit below.
    auto made = nw::testing::runPython(kFixtureWriter, {path.string(), std::to_string(0xFFFFFFFEu)});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ArchiveError err = ArchiveError::None;
    auto root = KeyedUnarchiver::unarchiveObjectOfClass<TestRoot>(*readWholeFile(path), &err);
    EXPECT_EQ(err, ArchiveError::None) << toString(err);
    ASSERT_TRUE(root);
    expectSameGraph(*root);

    // plistlib writes 2^63 as a 16-byte integer: no int64 holds it.
    made = nw::testing::runPython(kFixtureWriter, {path.string(), "9223372036854775808"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // 2^63 is one more than the largest int64, 9223372036854775807. It has to be refused with its
    // own error code, not wrapped to a negative number.
    EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithFile(path, &err), nullptr);
    EXPECT_EQ(err, ArchiveError::WideInteger);
}

TEST_F(KeyedArchive, BareValueRoots) {
    // The dictionary uses "$class" as an ordinary key, the name under which a record keeps its
    // class reference. It survives only if the user's keys are stored apart from the record's own.
    // Its list also holds a null, which must keep its place.
    const Value roots[] = {
        Value("just a string"),
        Value(plist::Array{1, -2, 2.5, false, "x", plist::Data{9}, plist::Date{12.5}}),
        Value(plist::Dictionary{{"$class", "not the layout's"}, {"list", plist::Array{Value("a"), Value()}}}),
    };
    for (const Value& root : roots) {
        ArchiveError err = ArchiveError::WriteFailed;
        auto bytes = KeyedArchiver::archivedDataWithValue(root, &err);
        ASSERT_TRUE(bytes) << toString(err);
        auto back = KeyedUnarchiver::unarchiveValue(*bytes, &err);
        EXPECT_EQ(err, ArchiveError::None) << toString(err);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, root);
        // Asked for a model object, a bare value is the wrong type.
        EXPECT_EQ(KeyedUnarchiver::unarchiveObject(*bytes, &err), nullptr);
        EXPECT_EQ(err, ArchiveError::WrongType);
    }
}

TEST_F(KeyedArchive, ObjectDictionariesAndNilElementsRoundTrip) {
    auto leaf = std::make_shared<TestLeaf>();
    leaf->n = -1;
    // The archiver is used without a root object here: the three names become keys at the top
    // level of the archive, and the unarchiver reads them back from there.
    KeyedArchiver a;
    a.encodeObjectDictionary(std::map<std::string, std::shared_ptr<TestLeaf>>{{"a", leaf}, {"b", leaf}}, "map");
    a.encodeObjects(std::vector<std::shared_ptr<TestLeaf>>{leaf, nullptr}, "list");
    a.encodeNil("gone");
    auto bytes = a.finish();
    ASSERT_TRUE(bytes);
    KeyedUnarchiver u(*bytes);
    auto map = u.decodeObjectDictionary<TestLeaf>("map");
    auto list = u.decodeObjects<TestLeaf>("list");
    ASSERT_TRUE(map && list);
    ASSERT_EQ(map->size(), 2u);
    EXPECT_EQ(map->at("a"), map->at("b"));
    EXPECT_EQ(map->at("a")->n, -1);
    ASSERT_EQ(list->size(), 2u);
    // Sharing holds across containers too. The leaf was encoded under two map keys and in the
    // list, and one unarchiver must give the same object for all three.
    EXPECT_EQ((*list)[0], map->at("a"));
    EXPECT_EQ((*list)[1], nullptr);
    EXPECT_TRUE(u.containsValueForKey("gone"));
    EXPECT_FALSE(u.containsValueForKey("absent"));
    EXPECT_EQ(u.decodeObject("gone"), nullptr);
    // An absent key gives a default, 0 for an integer and no value for a string. A caller who must
    // tell a missing number from a stored zero has to ask containsValueForKey first.
    EXPECT_EQ(u.decodeInt64("absent"), 0);
    EXPECT_FALSE(u.decodeString("absent"));
    // Neither a nil nor a missing key counts as an error. This matters because older or smaller
    // records can then be read field by field without setting the failure state.
    EXPECT_FALSE(u.failed());
}

TEST_F(KeyedArchive, EncodingACycleFails) {
    // Encoding follows next, so a leads to b and b back to a, and the recursion would not end
    // unless the archiver noticed that a is still being encoded. Nothing is decoded here, so
    // initWithCoder can stay empty.
    struct Loop : Archivable {
        std::shared_ptr<Loop> next;
        std::string archiveClassName() const override { return "Loop"; }
        void encodeWithCoder(KeyedArchiver& c) const override { c.encodeObject(next, "next"); }
        void initWithCoder(KeyedUnarchiver&) override {}
    };
    auto a = std::make_shared<Loop>();
    auto b = std::make_shared<Loop>();
    a->next = b;
    b->next = a;
    ArchiveError err = ArchiveError::None;
    EXPECT_FALSE(KeyedArchiver::archivedData(a, &err));
    EXPECT_EQ(err, ArchiveError::Cycle);
    b->next = nullptr;  // break the cycle so the objects are freed
}

namespace {

// Builds the entry that a record's "$class" points to. The chain is just the name and NSObject,
// even for NSMutableArray, where the archiver itself also lists NSArray.
Value classRecord(const std::string& name) {
    return plist::Dictionary{{"$classname", name}, {"$classes", plist::Array{Value(name), Value("NSObject")}}};
}

// Inserting "$null" moves the caller's entries up by one: in {record, leafClass} the record
// becomes UID 1 and its class UID 2, which is why many records below name Uid{2}. The root is not
// checked, so a test can point it past the end, as with 99 in an archive of one entry.
Value archiveOf(plist::Array objects, std::uint64_t root = 1) {
    objects.insert(objects.begin(), Value("$null"));
    return plist::Dictionary{{"$archiver", "NSKeyedArchiver"},
                             {"$version", 100000},
                             {"$top", plist::Dictionary{{"root", Uid{root}}}},
                             {"$objects", std::move(objects)}};
}

}  // namespace

TEST_F(KeyedArchive, MalformedArchivesFailWithTheirError) {
    const Value leafClass = classRecord("TestLeaf");
    struct Case {
        const char* what;
        Value archive;
        ArchiveError want;
    };
    Value noObjects = archiveOf({});
    // archiveOf writes a complete header each time, so these two archives are built first and
    // damaged afterwards.
    noObjects.asDictionary()->erase("$objects");
    Value wrongArchiver = archiveOf({plist::Dictionary{{"$class", Uid{2}}}, leafClass});
    (*wrongArchiver.asDictionary())["$archiver"] = "SomethingElse";
    // The UIDs in each case follow the order of its entries. In "dictionary holding itself" the
    // root record is 1, its class 2, the dictionary 3, its class 4 and the key "k" 5. The
    // dictionary's one value is UID 3 again, so the loop runs through a container alone, and
    // cycles must be noticed there as well as between model objects.
    const Case cases[] = {
        {"root past the end", archiveOf({}, 99), ArchiveError::UidOutOfRange},
        {"field past the end",
         archiveOf({plist::Dictionary{{"$class", Uid{2}}, {"CODE_KEY_LABEL", Uid{40}}}, leafClass}),
         ArchiveError::UidOutOfRange},
        {"class past the end", archiveOf({plist::Dictionary{{"$class", Uid{7}}}}), ArchiveError::UidOutOfRange},
        {"item sharing itself",
         archiveOf({plist::Dictionary{{"$class", Uid{2}}, {"CODE_KEY_SHARED", Uid{1}}}, classRecord("TestItem")}),
         ArchiveError::Cycle},
        {"dictionary holding itself",
         archiveOf({plist::Dictionary{{"$class", Uid{2}}, {"CODE_KEY_DICT", Uid{3}}}, classRecord("TestRoot"),
                    plist::Dictionary{{"$class", Uid{4}},
                                      {"NS.keys", plist::Array{Value(Uid{5})}},
                                      {"NS.objects", plist::Array{Value(Uid{3})}}},
                    classRecord("NSMutableDictionary"), Value("k")}),
         ArchiveError::Cycle},
        {"array where an object belongs",
         archiveOf({plist::Dictionary{{"$class", Uid{2}}, {"CODE_KEY_SHARED", Uid{3}}}, classRecord("TestItem"),
                    plist::Dictionary{{"$class", Uid{4}}, {"NS.objects", plist::Array{}}},
                    classRecord("NSMutableArray")}),
         ArchiveError::WrongType},
        {"string for an int64",
         archiveOf({plist::Dictionary{{"$class", Uid{2}}, {"CODE_KEY_N", "seven"}}, leafClass}),
         ArchiveError::WrongType},
        {"real for an int64", archiveOf({plist::Dictionary{{"$class", Uid{2}}, {"CODE_KEY_N", 7.5}}, leafClass}),
         ArchiveError::WrongType},
        {"number for a string",
         archiveOf({plist::Dictionary{{"$class", Uid{2}}, {"CODE_KEY_LABEL", Uid{3}}}, leafClass, Value(5)}),
         ArchiveError::WrongType},
        {"item where a leaf belongs",
         archiveOf({plist::Dictionary{{"$class", Uid{2}}, {"CODE_KEY_SHARED", Uid{3}}}, classRecord("TestItem"),
                    plist::Dictionary{{"$class", Uid{4}}}, classRecord("TestItem")}),
         ArchiveError::WrongType},
        {"unregistered class", archiveOf({plist::Dictionary{{"$class", Uid{2}}}, classRecord("NoSuchModel")}),
         ArchiveError::UnregisteredClass},
        {"record without class", archiveOf({plist::Dictionary{{"CODE_KEY_N", 1}}}), ArchiveError::BadLayout},
        {"no $objects", noObjects, ArchiveError::BadLayout},
        {"wrong $archiver", wrongArchiver, ArchiveError::BadLayout},
    };
    for (const Case& c : cases) {
        // The property-list layer knows nothing of the archive layout, so each damaged archive
        // still serialises, and the error that follows comes from the unarchiver.
        auto bytes = plist::serialize(c.archive, plist::Format::Binary);
        ASSERT_TRUE(bytes) << c.what;
        ArchiveError err = ArchiveError::None;
        EXPECT_EQ(KeyedUnarchiver::unarchiveObject(*bytes, &err), nullptr) << c.what;
        EXPECT_EQ(err, c.want) << c.what << ": " << toString(err);
    }
}

namespace {

// A model that keeps whatever objects it holds, so a fixture can make many
// of them share one list.
struct Crate : Archivable {
    std::vector<std::shared_ptr<Archivable>> items;
    std::string archiveClassName() const override { return "Crate"; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        c.encodeObjectArray({items.begin(), items.end()}, "CODE_KEY_ITEMS");
    }
    void initWithCoder(KeyedUnarchiver& c) override {
        // A missing or failed list becomes an empty one, so the crate itself is still built. The
        // failure is not lost, because the unarchiver keeps its error and the test reads it from
        // there.
        items = c.decodeObjectArray("CODE_KEY_ITEMS").value_or(decltype(items){});
    }
};

// Gives the same reference n times. Each one costs the file little, however large the entry it
// names.
plist::Array uids(std::size_t n, std::uint64_t uid) { return plist::Array(n, Value(Uid{uid})); }

}  // namespace

TEST_F(KeyedArchive, SharingThatExpandsPastAllBoundsFails) {
    // Crate is local to these tests, so registerTestModel() cannot know it. Without this line
    // decoding would stop at UnregisteredClass before it came near the limit.
    registerArchivableClass<Crate>("Crate");
    // A 64 KiB entry referenced 2100 times: decoding the list would copy out
    // over 130 MiB from a file the property-list layer keeps small.
    const Value copies = archiveOf({plist::Dictionary{{"$class", Uid{2}}, {"NS.objects", uids(2100, 3)}},
                                    classRecord("NSMutableArray"), Value(plist::Data(64 * 1024, 0x5A))});
    // 5000 crates sharing one list of 5000 references: each crate walks the
    // whole list again, 25 million steps for a file of a few kilobytes.
    constexpr std::uint64_t kCrates = 5000;
    // The UIDs count from "$null" at 0: 1 is the outer list, 2 its class, 3 the shared list, 4 the
    // one leaf, 5 and 6 the classes TestLeaf and Crate, and the crates start at 7. Adding or
    // moving an entry below means changing these numbers too.
    const Value crate = plist::Dictionary{{"$class", Uid{6}}, {"CODE_KEY_ITEMS", Uid{3}}};
    // The first slot is only held open. The outer list goes there once the references to the
    // crates have been made.
    plist::Array objects{Value(), classRecord("NSMutableArray"),
                         plist::Dictionary{{"$class", Uid{2}}, {"NS.objects", uids(5000, 4)}},
                         plist::Dictionary{{"$class", Uid{5}}}, classRecord("TestLeaf"), classRecord("Crate")};
    objects.resize(objects.size() + kCrates, crate);
    plist::Array crateRefs;
    // The references run from 7 to 5006, which is the last entry of the archive.
    for (std::uint64_t i = 0; i < kCrates; ++i) crateRefs.emplace_back(Uid{7 + i});
    objects[0] = plist::Dictionary{{"$class", Uid{2}}, {"NS.objects", std::move(crateRefs)}};
    // The top level is then changed so that root names the null entry and the outer list has the
    // key "crates". The test can thus open the archive first and ask for the costly list in a
    // separate step.
    Value walks = archiveOf(std::move(objects));
    (*(*walks.asDictionary())["$top"].asDictionary())["root"] = Uid{0};
    (*(*walks.asDictionary())["$top"].asDictionary())["crates"] = Uid{1};

    ArchiveError err = ArchiveError::None;
    auto bytes = plist::serialize(copies, plist::Format::Binary);
    ASSERT_TRUE(bytes);
    // The data is in the file once. The growth to 2100 times 64 KiB would come from decoding
    // alone, so a limit on file size could not catch it.
    EXPECT_LT(bytes->size(), 200u * 1024);
    EXPECT_FALSE(KeyedUnarchiver::unarchiveValue(*bytes, &err));
    EXPECT_EQ(err, ArchiveError::BadLayout) << toString(err);

    bytes = plist::serialize(walks, plist::Format::Binary);
    ASSERT_TRUE(bytes);
    KeyedUnarchiver u(*bytes);
    // Opening has to succeed, since each reference is in range and the layout is correct. The
    // failure may come only when the list is walked.
    ASSERT_FALSE(u.failed()) << toString(u.error());
    EXPECT_FALSE(u.decodeObjectArray("crates"));
    // Running past the limit has no code of its own; it is reported as BadLayout, like an archive
    // with a broken structure.
    EXPECT_EQ(u.error(), ArchiveError::BadLayout) << toString(u.error());
}

// Equal data in many places (two phrases with the same MIDI bytes, say) must
// still give the same bytes every time the graph is written, and one object.
TEST_F(KeyedArchive, EqualDataIsOneObjectAndTheBytesAreStable) {
    auto build = [] {
        auto root = std::make_shared<TestRoot>();
        root->bytes = plist::Data{1, 2, 3, 4};
        // With root->bytes this puts the same four bytes in 65 places, for which a single stored
        // object is expected.
        for (int i = 0; i < 64; ++i) root->dict["k" + std::to_string(i)] = plist::Data{1, 2, 3, 4};
        root->dict["other"] = plist::Data{9};
        return root;
    };
    std::vector<std::vector<std::uint8_t>> runs;
    for (int run = 0; run < 8; ++run) {
        // Keep earlier graphs alive so each run's nodes sit at other addresses.
        static std::vector<std::shared_ptr<TestRoot>> keep;
        // keep is static, so it is one vector for all eight runs although it is declared inside
        // the loop.
        keep.push_back(build());
        auto bytes = KeyedArchiver::archivedData(keep.back());
        ASSERT_TRUE(bytes);
        runs.push_back(*bytes);
    }
    for (const auto& r : runs) EXPECT_EQ(r, runs.front());

    auto parsed = plist::parse(runs.front());
    ASSERT_TRUE(parsed);
    int copies = 0;
    // The entries are counted in the parsed property list, not in a decoded graph, so a second
    // stored copy cannot be hidden by the unarchiver.
    for (const auto& o : *parsed->find("$objects")->asArray())
        if (auto d = o.asData(); d && *d == plist::Data{1, 2, 3, 4}) ++copies;
    EXPECT_EQ(copies, 1);
}
