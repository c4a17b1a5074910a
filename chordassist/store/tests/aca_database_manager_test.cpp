// The chord-assist result store: saving by tempo type (read back by Python's
// plistlib as a keyed archive), the record lookups, the refused ids and the
// unreadable tempo table, and the pruning against a real music folder made
// with sox.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "chordassist/store/ACADatabaseManager.h"
#include "chordassist/store/AnalyzedData.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MediaIds.h"
#include "platform/media/MediaLibrary.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace {

namespace fs = std::filesystem;
using namespace nw::chordassist::store;
using nw::plist::Array;
using nw::plist::Dictionary;
using nw::plist::Value;

// Takes long long so that samples beyond 32 bits can be listed too.
Array integers(std::initializer_list<long long> values) {
    Array a;
    for (long long v : values) a.emplace_back(v);
    return a;
}

// A missing key gives -999 and a value that is no integer -998, so a failed check tells the two
// apart. Neither clashes with -1, which the records really hold.
std::int64_t intOf(const Dictionary& d, const std::string& key) {
    auto it = d.find(key);
    return it == d.end() ? -999 : it->second.integerValue().value_or(-998);
}

// Each test works in the folder of its own `home`. The Library folder is made before the test body
// runs, and the stores put their "aca" folder inside it.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(library()); }
    fs::path library() const { return home.root() / "Library"; }
    // The store can't be copied; returning a temporary builds it directly in the caller's
    // variable. Calling this again in one test acts as a restart, since the new store loads what
    // the earlier one left on disk.
    ACADatabaseManager make(nw::platform::media::MediaLibrary* lib = nullptr,
                            nw::foundation::UserDefaults* defaults = nullptr) {
        return ACADatabaseManager(ACADatabaseManager::Environment{library(), lib, defaults});
    }
    nw::testing::TestHome home;
};

// Saves the same id three times: a first analysis, one at another tempo type that must add to the
// record, and a reanalysis that must replace it apart from the chord sets and the beat shift.
TEST_F(StoreTest, SavesByTempoTypeAndReanalysisKeepsOnlyTheUsersPart) {
    ACADatabaseManager store(ACADatabaseManager::Environment{library(), nullptr, nullptr});
    nw::platform::media::MediaItem item;
    item.persistentID = 42;
    item.artist = "Someone";  // no title, no album
    const Array beats = integers({0, 22050, 44100}), measures = integers({0});
    const Array chords{Value(makeAnalyzedChord(0, 5, 1, -1))};

    ASSERT_TRUE(store.saveAnalyzedDataWithMediaItem(&item, 120, kAudioTempoTypeNormal, &beats, &measures, &chords, false));
    auto rec = store.analyzedDataWithMediaID("42");
    ASSERT_TRUE(rec);
    // A new record: 26 disabled chord sets at 0/4, beat shift 0, "" for missing texts.
    const Array* sets = (*rec)[kChordSetKey].asArray();
    ASSERT_TRUE(sets);
    ASSERT_EQ(sets->size(), 26u);
    for (const auto& s : *sets) {
        ASSERT_TRUE(s.asDictionary());
        EXPECT_EQ(s.find("enabled")->boolValue(), false);
        EXPECT_EQ(intOf(*s.asDictionary(), "position"), 0);
        EXPECT_EQ(intOf(*s.asDictionary(), "length"), 4);
    }
    EXPECT_EQ(intOf(*rec, "beatShift"), 0);
    EXPECT_EQ(*(*rec)["title"].asString(), "");
    EXPECT_EQ(*(*rec)["albumTitle"].asString(), "");
    EXPECT_EQ(*(*rec)["artistName"].asString(), "Someone");

    // The user edits a chord set and the beat shift; then a double-tempo analysis.
    (*(*rec)[kChordSetKey].asArray())[3] = Dictionary{{"enabled", true}, {"position", 2}, {"length", 3}};
    (*rec)[kBeatShiftKey] = 2;
    // The edits above were made in a loaded copy. They must be on disk before the next analysis is
    // saved, or it would have nothing of the user's to keep.
    ASSERT_TRUE(store.saveAnalyzedData(&*rec, "42"));
    const Array beatsD = integers({0, 11025, 22050, 33075});
    // The tempo and the beat list differ from the first save, so the checks below can tell which
    // list a lookup returned.
    ASSERT_TRUE(store.saveAnalyzedDataWithMediaItem(&item, 240, kAudioTempoTypeDouble, &beatsD, &measures, &chords, false));
    rec = store.analyzedDataWithMediaID("42");
    ASSERT_TRUE(rec);
    for (const char* key : {"beat", "measure", "chord", "tempo", "beat_d", "measure_d", "chord_d", "tempo_d"})
        EXPECT_TRUE(rec->count(key)) << key;
    EXPECT_EQ(intOf(*rec, "tempoType"), 1);
    // Without a type the lookup follows the record's "tempoType", now 1, and reads "tempo_d".
    // Naming the normal type still finds the first analysis.
    EXPECT_EQ(tempoInAnalyzedData(*rec), 240);
    EXPECT_EQ(tempoInAnalyzedData(*rec, kAudioTempoTypeNormal), 120);
    EXPECT_EQ(beatDataInAnalyzedData(*rec)->size(), 4u);
    // 7 has no key suffix, so the answer is null although the record holds beat lists.
    EXPECT_EQ(beatDataInAnalyzedData(*rec, 7), nullptr);

    // A reanalysis at normal tempo drops the double-tempo keys.
    item.title = "Song";
    const Array beatsN = integers({0, 20000});
    // The last argument marks a reanalysis. The title set just above also has to show up, which
    // proves that the texts are taken from the item again.
    ASSERT_TRUE(store.saveAnalyzedDataWithMediaItem(&item, 121, kAudioTempoTypeNormal, &beatsN, &measures, &chords, true));
    rec = store.analyzedDataWithMediaID("42");
    ASSERT_TRUE(rec);
    for (const char* key : {"beat_d", "measure_d", "chord_d", "tempo_d"}) EXPECT_FALSE(rec->count(key)) << key;
    EXPECT_EQ(intOf(*rec, "tempo"), 121);
    EXPECT_EQ(intOf(*rec, "tempoType"), 0);
    // The shift of 2 and the edited set at index 3 date from before both later analyses, so they
    // must have been carried over twice.
    EXPECT_EQ(intOf(*rec, "beatShift"), 2);
    EXPECT_EQ(intOf(*(*rec)[kChordSetKey].asArray()->at(3).asDictionary(), "position"), 2);
    EXPECT_EQ(*(*rec)["title"].asString(), "Song");
    // Counting the keys also catches leftovers that the checks by name would miss.
    EXPECT_EQ(rec->size(), 4u + 6u);  // four normal keys, tempoType, beatShift, chordSet, three texts

    // Refused saves write nothing.
    EXPECT_FALSE(store.saveAnalyzedDataWithMediaItem(&item, 1, 2, &beats, &measures, &chords, false));
    EXPECT_FALSE(store.saveAnalyzedDataWithMediaItem(&item, 1, 0, nullptr, &measures, &chords, false));
    nw::platform::media::MediaItem noID;
    EXPECT_FALSE(store.saveAnalyzedDataWithMediaItem(&noID, 1, 0, &beats, &measures, &chords, false));
}

// Reads the files with an independent parser. A mistake made alike in the store's writer and
// reader would pass a plain round trip, but not this.
TEST_F(StoreTest, PythonPlistlibReadsTheRecordAsAKeyedArchive) {
    NW_REQUIRE_AVAILABLE(nw::testing::missingPythonModules({"plistlib"}));
    ACADatabaseManager store = make();
    nw::platform::media::MediaItem item;
    // The largest unsigned 64-bit value has 20 digits, the most an id may have. Treated as signed
    // it would become -1 and give another file name.
    item.persistentID = 18446744073709551615ull;
    item.title = "T\u00e9";
    // 5000000000 doesn't fit in 32 bits, so a narrowed sample would show in the parsed list.
    const Array beats = integers({0, 22050, 5000000000ll}), measures = integers({0, 2});
    const Array chords{Value(makeAnalyzedChord(1, 7, 2, 11))};
    ASSERT_TRUE(store.saveAnalyzedDataWithMediaItem(&item, 97, kAudioTempoTypeHalf, &beats, &measures, &chords, false));
    // Writes the tempo table, the second file the script opens.
    store.addAudioDataWithID("18446744073709551615", 97);

    // A keyed archive keeps its values in the flat "$objects" list and links them by UID, so
    // `resolve` follows the links down from "root". It tests for "NS.keys" first because a
    // dictionary has "NS.objects" as well and would otherwise be taken for an array.
    const std::string script = R"PY(
import json, plistlib, sys
def resolve(objs, v):
    if isinstance(v, plistlib.UID): v = objs[v.data]
    if isinstance(v, dict) and "NS.keys" in v:
        return {resolve(objs, k): resolve(objs, o) for k, o in zip(v["NS.keys"], v["NS.objects"])}
    if isinstance(v, dict) and "NS.objects" in v:
        return [resolve(objs, o) for o in v["NS.objects"]]
    return v
out = {}
for name in sys.argv[1:]:
    with open(name, "rb") as f: a = plistlib.load(f)
    out[name] = {"archiver": a["$archiver"], "root": resolve(a["$objects"], a["$top"]["root"])}
print(json.dumps(out))
)PY";
    const fs::path rec = store.directoryPath() / "18446744073709551615.nwv6";
    const fs::path table = store.directoryPath() / "ACATempoDatabase.nwv5";
    // The script keys its output by the path it was given, so the lookups below must use the very
    // same strings.
    auto r = nw::testing::runPython(script, {rec.string(), table.string()});
    // Has to stop the test on failure, as the parse below needs the script's complete output.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    const auto& root = j[rec.string()]["root"];
    EXPECT_EQ(j[rec.string()]["archiver"], "NSKeyedArchiver");
    EXPECT_EQ(root["tempo_h"], 97);
    EXPECT_EQ(root["tempoType"], -1);
    EXPECT_EQ(root["beat_h"], nlohmann::json::parse("[0, 22050, 5000000000]"));
    EXPECT_EQ(root["measure_h"], nlohmann::json::parse("[0, 2]"));
    EXPECT_EQ(root["chord_h"][0]["root"], 7);
    EXPECT_EQ(root["chord_h"][0]["onChord"], 11);
    EXPECT_EQ(root["chord_h"][0]["isValid"], true);
    EXPECT_EQ(root["chordSet"].size(), 26u);
    EXPECT_EQ(root["chordSet"][25]["length"], 4);
    EXPECT_EQ(root["title"], "T\u00e9");
    EXPECT_EQ(j[table.string()]["archiver"], "NSKeyedArchiver");
    EXPECT_EQ(j[table.string()]["root"]["18446744073709551615"], 97);
}

// 12 beats 100 samples apart, bar lines at beats 0, 4, 8, chords at 1, 5, 9
// (roots 0, 5, 7).
Dictionary lookupRecord(std::int64_t beatShift) {
    Dictionary r;
    r["beat"] = integers({0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100});
    // These are beat indexes, not samples: entry 1 is beat 4, which lies at sample 400.
    r["measure"] = integers({0, 4, 8});
    // The chords lie one beat after the bar lines, so an unshifted section starts between chords
    // and a shift of 1 starts it right on one.
    r["chord"] = Array{Value(makeAnalyzedChord(1, 0, 0, -1)), Value(makeAnalyzedChord(5, 5, 0, -1)),
                       Value(makeAnalyzedChord(9, 7, 1, 2))};
    r["tempo"] = 120;
    r["tempoType"] = 0;
    r["beatShift"] = static_cast<long long>(beatShift);
    return r;
}

TEST(AnalyzedDataLookups, BarLinesAndNearestMeasure) {
    struct Case {
        const char* what;
        std::int64_t shift;
        enum { Shifted, Nearest } kind;
        std::int64_t arg, expected;
    } cases[] = {
        {"unshifted bar line", 0, Case::Shifted, 1, 400},
        {"shift moves the bar line later", 1, Case::Shifted, 1, 500},
        {"bar line at beat 0 shifted below", -1, Case::Shifted, 0, -2},
        {"bar line shifted to the number of beats", 4, Case::Shifted, 2, -3},
        {"measure out of range", 1, Case::Shifted, 3, -1},
        {"halfway goes to the later measure", 0, Case::Nearest, 200, 1},
        {"just before halfway stays", 0, Case::Nearest, 199, 0},
        {"exact start", 0, Case::Nearest, 800, 2},
        {"before the first start", 1, Case::Nearest, 50, 0},
        {"after the last start", 0, Case::Nearest, 801, -1},
        {"shifted: halfway of 100 and 500", 1, Case::Nearest, 300, 1},
    };
    for (const auto& c : cases) {
        // The shift is part of the record, so each case needs a record of its own.
        const Dictionary r = lookupRecord(c.shift);
        const std::int64_t got = c.kind == Case::Shifted
                                     ? shiftedSampleOfMeasureAtIndex(static_cast<std::uint64_t>(c.arg), r)
                                     : nearestMeasureIndexToSample(c.arg, r);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    const Dictionary r = lookupRecord(-1);
    EXPECT_EQ(originalSampleOfMeasureAtIndex(0, r), 0);
    EXPECT_EQ(sampleOfChordAtIndex(2, r), 900);
    EXPECT_EQ(sampleOfChordAtIndex(3, r), -1);
}

// In the case with shift -2, beats 0 to 3 look for chords at -2, -1, 0 and 1. The first copies
// chord 0 because its lookup is below 0, the next two are empty, and the fourth meets the chord on
// beat 1, so the next valid entry has time 3.
TEST(AnalyzedDataLookups, ChordSetsIntoSectionChords) {
    struct Case {
        const char* what;
        std::int64_t shift, position, length;
        int size;                  // -1: nil
        std::int64_t firstRoot;    // root of entry 0
        int secondValidAt;         // the next valid entry's time, -1 none
    } cases[] = {
        {"start before the first chord copies it", 0, 0, 1, 4, 0, 1},
        {"start after the last chord copies it", 2, 2, 1, 4, 7, -1},
        {"start on a chord change", 1, 1, 1, 4, 5, -1},
        {"shift below beat 0 copies the first chord", -2, 0, 1, 4, 0, 3},
        {"length = measure count runs to the last beat", 0, 0, 3, 12, 0, 1},
        {"one more measure gives nil", 0, 0, 4, -1, 0, -1},
        {"negative position gives nil", 0, -1, 1, -1, 0, -1},
        {"zero length gives an empty list", 0, 1, 0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        const Dictionary r = lookupRecord(c.shift);
        const Dictionary set{{"enabled", true}, {"position", static_cast<long long>(c.position)},
                             {"length", static_cast<long long>(c.length)}};
        auto list = chordDataOfChordSet(&set, &r);
        if (c.size < 0) {
            EXPECT_FALSE(list) << c.what;
            continue;
        }
        ASSERT_TRUE(list) << c.what;
        ASSERT_EQ(static_cast<int>(list->size()), c.size) << c.what;
        // An empty list has no entry 0 for the checks below to read.
        if (c.size == 0) continue;
        // Entry 0 is valid in any case, so the search begins at entry 1. The value stays -1 when
        // no other chord starts in the section, as the table expects.
        int nextValid = -1;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Dictionary& e = *(*list)[i].asDictionary();
            // "time" counts from the section's start, whatever the position and the shift.
            EXPECT_EQ(intOf(e, "time"), static_cast<std::int64_t>(i)) << c.what;
            EXPECT_FALSE(e.count("beatIndex")) << c.what;
            if (i > 0 && *e.at("isValid").asBool() && nextValid < 0) nextValid = static_cast<int>(i);
        }
        const Dictionary& first = *(*list)[0].asDictionary();
        EXPECT_TRUE(*first.at("isValid").asBool()) << c.what;
        EXPECT_EQ(intOf(first, "root"), c.firstRoot) << c.what;
        EXPECT_EQ(nextValid, c.secondValidAt) << c.what;
    }
    // The beat-5 chord of a full run keeps its bass, and empty entries are plain.
    const Dictionary r = lookupRecord(0);
    // There is no "enabled" here: the conversion reads only the position and the length.
    const Dictionary all{{"position", 0}, {"length", 3}};
    auto list = chordDataOfChordSet(&all, &r);
    ASSERT_TRUE(list);
    EXPECT_EQ(intOf(*(*list)[9].asDictionary(), "onChord"), 2);
    // Comparing whole dictionaries also shows that an empty entry has no "onChord" key. No chord
    // starts on beat 2.
    EXPECT_EQ(*(*list)[2].asDictionary(),
              (Dictionary{{"isValid", false}, {"root", 0}, {"type", 0}, {"isThru", false}, {"time", 2}}));
    // An empty chord list still gives a valid first entry.
    Dictionary noChords = r;
    // The list is empty but present; without the key the result would be nullopt.
    noChords["chord"] = Array{};
    list = chordDataOfChordSet(&all, &noChords);
    ASSERT_TRUE(list);
    EXPECT_TRUE(*(*list)[0].asDictionary()->at("isValid").asBool());
}

// The inner blocks end one store before the next is made, so each later store knows only what it
// loads from disk.
TEST_F(StoreTest, RefusesBadIdsAndSetsAsideAnUnreadableTable) {
    {
        ACADatabaseManager store = make();
        const Dictionary rec = lookupRecord(0);
        // The long id has 21 digits, one more than allowed. The others are empty or contain
        // something besides digits.
        for (const char* bad : {"../x", "12a", "", "123456789012345678901", "-5", " 7"}) {
            EXPECT_FALSE(store.saveAnalyzedData(&rec, bad)) << bad;
            EXPECT_FALSE(store.analyzedDataWithMediaID(bad)) << bad;
            store.addAudioDataWithID(bad, 100);
        }
        EXPECT_TRUE(store.tempoDatabase().empty());
        // Joined to the store folder unchecked, "../x" would have put the record one level up, in
        // Library.
        EXPECT_FALSE(fs::exists(library() / "x.nwv6"));
        // A valid id, so that a table file exists to be reloaded and then spoiled.
        store.addAudioDataWithID("7", 90);
    }
    const fs::path table = library() / "aca" / "ACATempoDatabase.nwv5";
    EXPECT_EQ(make().tempoDatabase().at("7"), 90);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the next store opens the table. They begin like a binary property list, but what follows is
    // no valid one.
    std::ofstream(table, std::ios::binary | std::ios::trunc) << "bplist00 garbage";
    {
        ACADatabaseManager store = make();
        EXPECT_TRUE(store.tempoDatabase().empty());
        EXPECT_TRUE(fs::exists(fs::path(table.string() + ".corrupt")));
        // The bad table must be moved and not copied, which leaves its name free for the new one.
        EXPECT_FALSE(fs::exists(table));
        store.addAudioDataWithID("8", 60);
    }
    ACADatabaseManager reread = make();
    // Only "8" is there: the entry for "7" went with the table that was set aside.
    EXPECT_EQ(reread.tempoDatabase().size(), 1u);
    EXPECT_EQ(reread.tempoDatabase().at("8"), 60);
    // A record holding a date is refused by the strict reader.
    Dictionary dated = lookupRecord(0);
    dated["when"] = nw::plist::Date{5.0};
    // The save must succeed, so that the failed read below is due to the date and not to a missing
    // file.
    ASSERT_TRUE(reread.saveAnalyzedData(&dated, "9"));
    EXPECT_FALSE(reread.analyzedDataWithMediaID("9"));
}

// A music folder of sox-made songs; the store's table holds one present song
// whose id is above 2^63 and one that is gone.
TEST_F(StoreTest, PruningRemovesOnlySongsThatLeftTheLibrary) {
    NW_REQUIRE_AVAILABLE(nw::testing::missingProgram("sox", "sox"));
    // The pruning posts its removals to the main queue, which this thread runs in the waits below.
    nw::dispatch::markMainThread();
    const fs::path music = home.root() / "Music";
    fs::create_directories(music);
    std::string name;
    // Tries file names until one has an id above 2^63. Such an id turns negative when read as
    // signed, and the song would then seem to be gone from the library.
    for (int i = 0; name.empty(); ++i) {
        std::string candidate = "song" + std::to_string(i) + ".wav";
        if (nw::platform::media::songPersistentID(candidate) > (1ull << 63)) name = candidate;
    }
    auto made = nw::testing::runProcess({"sox", "-n", "-r", "44100", "-c", "1", (music / name).string(), "synth", "0.2",
                                         "sine", "440"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    nw::platform::media::MediaLibrary lib(music);
    nw::foundation::UserDefaults defaults(home.root() / "defaults.plist");
    // Worked out from the file name as in the search above, so it is the key under which the song
    // must be found.
    const std::string present = std::to_string(nw::platform::media::songPersistentID(name));
    const std::string gone = "12345";
    ASSERT_GT(std::stoull(present), 1ull << 63);

    ACADatabaseManager store = make(&lib, &defaults);
    const Dictionary rec = lookupRecord(0);
    // Both ids get a record and a table entry, so the pruning could remove either and only the
    // library decides.
    for (const auto& id : {present, gone}) {
        ASSERT_TRUE(store.saveAnalyzedData(&rec, id));
        store.addAudioDataWithID(id, 100);
    }
    ASSERT_TRUE(store.saveAnalyzedData(&rec, "777"));  // not in the table: never pruned

    // The cache's date is not earlier than the library's: nothing happens.
    defaults.setObject("medialibrary_lastupdatedate", nw::plist::Date{lib.lastModifiedDate()});
    store.removeUnnecessaryData();
    // The condition is never true, so the queue runs for the full half second and a wrongly posted
    // removal gets the time to take effect before the count is checked.
    nw::dispatch::runMainQueueUntil([] { return false; }, 0.5);
    EXPECT_EQ(store.tempoDatabase().size(), 2u);

    // One second earlier than the library's date is enough to make the pruning run.
    defaults.setObject("medialibrary_lastupdatedate", nw::plist::Date{lib.lastModifiedDate() - 1});
    store.removeUnnecessaryData();
    // The library is queried on another queue, so the result can't be checked right after the
    // call. The wait ends once one entry is gone and fails after 20 seconds.
    ASSERT_TRUE(nw::dispatch::runMainQueueUntil([&] { return store.tempoDatabase().size() == 1; }, 20));
    // Goes on a little longer, so that a second, wrong removal would still be seen by the checks
    // below.
    nw::dispatch::runMainQueueUntil([] { return false; }, 0.2);
    EXPECT_TRUE(store.tempoDatabase().count(present));
    EXPECT_TRUE(fs::exists(store.directoryPath() / (present + ".nwv6")));
    EXPECT_FALSE(fs::exists(store.directoryPath() / (gone + ".nwv6")));
    EXPECT_TRUE(fs::exists(store.directoryPath() / "777.nwv6"));
    // A new store on the same folder shows that the shorter table was written to disk and not just
    // changed in memory.
    EXPECT_EQ(ACADatabaseManager(ACADatabaseManager::Environment{library(), nullptr, nullptr}).tempoDatabase().size(), 1u);
}

}  // namespace
