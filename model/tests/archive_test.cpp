// Keyed archives of the models: which keys each class writes, round trips,
// defaults for missing keys, and a project file read by an independent tool.
#include "AllFieldsDiffer.h"
#include "model/ModelArchive.h"
#include "platform/foundation/PlistIO.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace nw::model {
namespace {

using foundation::ArchiveError;
using Keys = std::set<std::string>;

// The root record of an archive, read back with the plain property-list
// reader: its keys other than "$class", and the values they reference.
struct RootRecord {
    // The root object's own record, and the archive's flat object table that UIDs index into. Both
    // are copies, so a RootRecord stays usable after the parsed archive is gone.
    plist::Dictionary fields;
    plist::Array objects;
    Keys keys() const {
        Keys k;
        for (const auto& [key, v] : fields)
            if (key != "$class") k.insert(key);
        return k;
    }
    // A scalar sits in the record; an object is referenced by its UID.
    const plist::Value& operator[](const std::string& key) const {
        // A key that was not written makes at() throw, which fails the test. The result refers
        // into this RootRecord, so on a temporary it may be used within the same expression but
        // not kept.
        const plist::Value& v = fields.at(key);
        return v.asUid() ? objects.at(v.asUid()->index) : v;
    }
};

// Archives the model, parses the bytes as an ordinary property list and follows $top.root, a UID,
// to the root's entry in $objects. It goes around the unarchiver on purpose, so a mistake made
// alike in writing and reading still shows up in the key checks.
RootRecord rootRecord(const std::shared_ptr<const foundation::Archivable>& root) {
    auto bytes = archivedModelData(root);
    EXPECT_TRUE(bytes.has_value());
    auto archive = plist::parse(*bytes);
    EXPECT_TRUE(archive.has_value());
    RootRecord r;
    r.objects = *archive->find("$objects")->asArray();
    const auto uid = archive->find("$top")->find("root")->asUid()->index;
    r.fields = *r.objects.at(uid).asDictionary();
    return r;
}

TEST(ModelArchive, KeysWrittenByFreshModels) {
    // Each model below is moved off its fresh state in one respect, so the key it gains over the
    // plain model of its class can be put down to that setter.
    auto monoTrack = std::make_shared<TrackModel>();
    monoTrack->setMonoPoly(false);
    auto noVoice = std::make_shared<PhraseModel>();
    noVoice->setPhraseVcePgm(-1);
    auto variation = std::make_shared<EffectModel>();
    variation->setEfxVarTypeIndex(10);
    auto vibrato = std::make_shared<TrackModel>();
    vibrato->setVibratoDepth(80);
    // 64 is the value the delay already has, so the vibrato case expects a key for the depth and
    // none for the delay. Another value here would add a key.
    vibrato->setVibratoDelay(64);
    auto longSection = std::make_shared<SectionModel>();
    longSection->setSectionLength(32.0);
    auto block = std::make_shared<SongPhraseModel>();
    block->setIsValid(true);
    block->setTrackNumber(3);
    auto song = std::make_shared<CommonModel>();
    song->setSongLength(999.0);

    // Every archived key of the app settings, whatever the value.
    const Keys appKeys{"CODE_KEY_LOCAL_MIDI",          "CODE_KEY_ACTIVE_FILEINFO",    "CODE_KEY_NETWORK_PORTNAME",
                       "CODE_KEY_MIDIPORT_MAPS",       "CODE_KEY_BACKGROUND_PLAY",    "CODE_KEY_OPERATION_KNOB",
                       "CODE_KEY_OPERATION_FADER",     "CODE_KEY_EXTERNAL_DEVICE",    "CODE_KEY_REC_TEMPO",
                       "CODE_KEY_REC_IS_ONELOOP",      "CODE_KEY_MIDISYNC",           "CODE_KEY_CLOCKOUT",
                       "CODE_KEY_METRO_REC_SW",        "CODE_KEY_METRO_PLY_SW",       "CODE_KEY_METRO_VOLUME",
                       "CODE_KEY_METRO_BEAT",          "CODE_KEY_METRO_COUNT",        "CODE_KEY_IS_EDITING",
                       "CODE_KEY_ICLOUD_ENABLED",      "CODE_KEY_ICLOUD_ACCESSIBLE",  "CODE_KEY_REC_MODE",
                       "CODE_KEY_REC_QUANTIZE",        "CODE_KEY_LARGE_KEYBOARD",     "CODE_KEY_VELOCITY_RANGE",
                       "CODE_KEY_VELOCITY_RANGE_MIN",  "CODE_KEY_VELOCITY_RANGE_MAX", "CODE_KEY_SECTION_LOAD_TARGET",
                       "CODE_KEY_NEW_SECTION_LENGTH",  "CODE_KEY_NEW_VOICE_LINK",     "CODE_KEY_ACA_AUDIO_VOLUME"};
    // Keys a phrase writes even when fresh. CODE_KEY_PROGRAM is not among them: it appears once
    // the program is set to -1, which therefore is not a fresh phrase's value.
    const Keys phraseKeys{"CODE_KEY_FILE_PATH",       "CODE_KEY_SMF_DATA",        "CODE_KEY_PHRASE_NAME",
                          "CODE_KEY_REMIX_POSITION", "CODE_KEY_REMIX2_POSITION", "CODE_KEY_PHRASE_VERSION"};
    Keys noVoiceKeys = phraseKeys;
    noVoiceKeys.insert("CODE_KEY_PROGRAM");

    struct Case {
        const char* what;
        std::shared_ptr<const foundation::Archivable> model;
        Keys keys;
    };
    // Two writing rules meet here. Names, versions, data and position lists are written even when
    // nil or untouched, while numbers and switches are mostly left out at their default. The app
    // settings are the exception, with all their keys written. A field moved from one rule to the
    // other changes the saved files and must fail here.
    const Case cases[] = {
        {"track", std::make_shared<TrackModel>(), {"CODE_KEY_TRACK_NAME"}},
        {"mono track", monoTrack, {"CODE_KEY_TRACK_NAME", "CODE_KEY_MONOPOLY"}},
        {"vibrato track", vibrato, {"CODE_KEY_TRACK_NAME", "CODE_KEY_VIB_DPT"}},
        {"common", std::make_shared<CommonModel>(),
         {"CODE_KEY_FILE_VERSION", "CODE_KEY_SECTION_POSITIONS", "CODE_KEY_TRACK_POSITIONS"}},
        {"song length", song,
         {"CODE_KEY_FILE_VERSION", "CODE_KEY_SECTION_POSITIONS", "CODE_KEY_TRACK_POSITIONS", "CODE_KEY_SONG_LENGTH"}},
        {"section", std::make_shared<SectionModel>(),
         {"CODE_KEY_SECTION_NAME", "CODE_KEY_SECTION_CHORDS", "CODE_KEY_VERSION"}},
        {"long section", longSection,
         {"CODE_KEY_SECTION_NAME", "CODE_KEY_SECTION_CHORDS", "CODE_KEY_VERSION", "CODE_KEY_SECTION_LENGTH"}},
        {"phrase", std::make_shared<PhraseModel>(), phraseKeys},
        {"phrase without voice", noVoice, noVoiceKeys},
        {"song block", std::make_shared<SongPhraseModel>(), {"CODE_KEY_SMF_DATA"}},
        {"block on part 3", block, {"CODE_KEY_IS_VALID", "CODE_KEY_TRACK_NUMBER", "CODE_KEY_SMF_DATA"}},
        {"effect", std::make_shared<EffectModel>(), {}},
        {"variation 10", variation, {"CODE_KEY_EFX_VAR_TYPE"}},
        {"app", std::make_shared<AppModel>(), appKeys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RootRecord r = rootRecord(c.model);
        EXPECT_EQ(r.keys(), c.keys);
        // $class is itself a UID, leading to the class description whose $classname tells a reader
        // which class to build.
        EXPECT_EQ(r.objects.at(r.fields.at("$class").asUid()->index).find("$classname")->asString() != nullptr, true);
    }
    // Keys is a set, so a name typed twice in the list above would vanish silently; the count
    // catches that.
    EXPECT_EQ(appKeys.size(), 30u);

    // The values, with their property-list kinds.
    EXPECT_EQ(rootRecord(monoTrack)["CODE_KEY_MONOPOLY"], plist::Value(false));
    EXPECT_EQ(rootRecord(noVoice)["CODE_KEY_PROGRAM"], plist::Value(-1));
    EXPECT_EQ(rootRecord(variation)["CODE_KEY_EFX_VAR_TYPE"], plist::Value(10));
    // A nil string is stored as a reference to the "$null" entry of the object table, and
    // operator[] follows that reference. The key is thus present although there is no name.
    EXPECT_EQ(rootRecord(std::make_shared<TrackModel>())["CODE_KEY_TRACK_NAME"], plist::Value("$null"));  // nil
    const RootRecord section = rootRecord(std::make_shared<SectionModel>());
    EXPECT_EQ(section["CODE_KEY_VERSION"], plist::Value(0));
    EXPECT_EQ(section["CODE_KEY_SECTION_NAME"], plist::Value("$null"));
    // A section stores all of its 128 chord slots, used or not. NS.objects is where a keyed
    // archive keeps an array's elements.
    EXPECT_EQ(section["CODE_KEY_SECTION_CHORDS"].find("NS.objects")->asArray()->size(), 128u);
    EXPECT_EQ(rootRecord(std::make_shared<CommonModel>())["CODE_KEY_FILE_VERSION"], plist::Value("$null"));
    EXPECT_EQ(rootRecord(std::make_shared<CommonModel>())["CODE_KEY_TRACK_POSITIONS"].find("NS.objects")->asArray()->size(),
              8u);
    EXPECT_EQ(rootRecord(std::make_shared<AppModel>())["CODE_KEY_ACA_AUDIO_VOLUME"], plist::Value(0.5));
    EXPECT_EQ(rootRecord(std::make_shared<AppModel>())["CODE_KEY_NEW_SECTION_LENGTH"], plist::Value(32.0));
}

// Every archived field set away from its default comes back as it was.
template <class M>
void expectRoundTrip() {
    auto m = std::make_shared<M>();
    // Equality after the round trip proves little for a field still at its default, since a
    // decoder that skipped the key would give the same value. So all archived fields are moved
    // first.
    testing::makeEveryArchivedFieldDiffer(*m, 1);
    ArchiveError error = ArchiveError::None;
    auto bytes = archivedModelData(m, &error);
    ASSERT_TRUE(bytes) << foundation::toString(error);
    auto back = unarchiveModelData<M>(*bytes, &error);
    ASSERT_TRUE(back) << foundation::toString(error);
    for (const auto& f : M::fields()) {
        if (!f.archived()) continue;
        EXPECT_EQ(Fields::valueOf(*back, f), Fields::valueOf(*m, f)) << f.keyPath;
        // Guards the premise: if the helper left a field at its default, or the key was lost on
        // the way, this fails even where both sides agree.
        EXPECT_FALSE(Fields::isDefault(*back, f)) << f.keyPath;
    }
}

TEST(ModelArchive, EveryClassRoundTripsEveryField) {
    expectRoundTrip<AppModel>();
    expectRoundTrip<CommonModel>();
    expectRoundTrip<EffectModel>();
    expectRoundTrip<SectionModel>();
    expectRoundTrip<TrackModel>();
    expectRoundTrip<PhraseModel>();
    expectRoundTrip<SongPhraseModel>();
}

TEST(ModelArchive, TransientFieldsAreNotArchivedAndDecodeToTheirInitialValues) {
    // The values are chosen to differ from the initial ones (0, false, -1, true), so finding those
    // after decoding shows that nothing was carried over.
    auto app = std::make_shared<AppModel>();
    app->setCrSection(7);
    app->setIsReceivingF8(true);
    auto track = std::make_shared<TrackModel>();
    track->setActivePhrase(3);
    track->setIsPlayable(false);
    auto appBack = unarchiveModelData<AppModel>(*archivedModelData(app));
    auto trackBack = unarchiveModelData<TrackModel>(*archivedModelData(track));
    ASSERT_TRUE(appBack && trackBack);
    EXPECT_EQ(appBack->crSection(), 0);
    EXPECT_FALSE(appBack->isReceivingF8());
    EXPECT_EQ(trackBack->activePhrase(), -1);
    EXPECT_TRUE(trackBack->isPlayable());
    // The track's two changed fields leave no trace in the record, which has the same single key
    // as a fresh track's.
    EXPECT_EQ(rootRecord(track).keys(), Keys{"CODE_KEY_TRACK_NAME"});
}

// An older writer's record: a class name and only the keys given.
struct SparseRecord : foundation::Archivable {
    std::string name;
    std::function<void(foundation::KeyedArchiver&)> write;
    // The record goes out under the name of a model class, so the reader builds that model from it
    // and runs the model's own decoding, not the empty initWithCoder below.
    std::string archiveClassName() const override { return name; }
    void encodeWithCoder(foundation::KeyedArchiver& c) const override {
        if (write) write(c);
    }
    void initWithCoder(foundation::KeyedUnarchiver&) override {}
};

template <class M>
std::shared_ptr<M> decodeSparse(const std::string& name, std::function<void(foundation::KeyedArchiver&)> write = {}) {
    // With no write function the record has a class name and no keys at all, the extreme case of
    // an old file. An error is reported as a failure here, but the model is still returned, so
    // callers check it for null before use.
    auto rec = std::make_shared<SparseRecord>();
    rec->name = name;
    rec->write = std::move(write);
    ArchiveError error = ArchiveError::None;
    auto model = unarchiveModelData<M>(*archivedModelData(rec), &error);
    EXPECT_EQ(error, ArchiveError::None) << foundation::toString(error);
    return model;
}

TEST(ModelArchive, MissingKeysDecodeAsDefaults) {
    // One key is present and the rest are not: the 40 must be taken while the neighbouring
    // settings fall back to their defaults, several of which are true or non-zero and so differ
    // from a zeroed object.
    auto app = decodeSparse<AppModel>("AppModel", [](auto& c) { c.encodeInt64(40, "CODE_KEY_METRO_VOLUME"); });
    ASSERT_TRUE(app);
    EXPECT_EQ(app->metroVolume(), 40);
    EXPECT_TRUE(app->metroRecSw());
    EXPECT_FLOAT_EQ(app->acaAudioVolume(), 0.5f);
    EXPECT_TRUE(app->largeKeyboard());

    auto common = decodeSparse<CommonModel>("CommonModel");
    ASSERT_TRUE(common);
    // Without stored positions, the 26 sections and 8 tracks stand in their natural order. An
    // empty list would leave nothing to look a position up in.
    EXPECT_EQ(common->sectionPositions(), CommonModel::identityPositions(26));
    EXPECT_EQ(common->trackPositions(), CommonModel::identityPositions(8));
    EXPECT_EQ(common->fileVersion(), std::nullopt);
    EXPECT_EQ(common->songLoopB(), 16.0);

    auto section = decodeSparse<SectionModel>("SectionModel");
    ASSERT_TRUE(section);
    // The size is asserted, not just expected, because slot 0 is read directly further down.
    ASSERT_EQ(section->sectionChords().size(), 128u);
    int valid = 0;
    // Adds 1 for each slot whose isValid is true. The sum must be 1: a section without stored
    // chords still starts with one chord, and the check after it finds slot 0 at time 0.
    for (const auto& slot : section->sectionChords()) valid += slot.find("isValid")->boolValue().value_or(false);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(section->sectionChords()[0].find("time")->integerValue(), 0);
    EXPECT_EQ(section->category(), 6);

    auto phrase = decodeSparse<PhraseModel>("PhraseModel");
    ASSERT_TRUE(phrase);
    EXPECT_EQ(phrase->remixPosition(), PhraseModel::defaultRemixPosition());
    EXPECT_EQ(phrase->remix2Position(), PhraseModel::defaultRemixPosition());
    EXPECT_EQ(phrase->remixVariation(), -1);
    EXPECT_EQ(phrase->remix2Variation(), -1);
    EXPECT_EQ(phrase->phraseName(), "new phrase");

    auto track = decodeSparse<TrackModel>("TrackModel");
    ASSERT_TRUE(track);
    EXPECT_TRUE(track->monoPoly());
    EXPECT_EQ(track->interAppAudioType(), kNoAudioUnit);

    auto effect = decodeSparse<EffectModel>("EffectModel");
    ASSERT_TRUE(effect);
    // Compares against a newly built model instead of listed numbers, and covers all fields in the
    // table, so a new effect field is included without a change here.
    EffectModel fresh;
    for (const auto& f : EffectModel::fields()) EXPECT_EQ(Fields::valueOf(*effect, f), Fields::valueOf(fresh, f));

    auto block = decodeSparse<SongPhraseModel>("SongPhraseModel");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->voicePgm(), -1);

    auto project = decodeSparse<Project>("Project");
    ASSERT_TRUE(project);
    // A decoded project does not fill in absent parts. A newly built Project has a common model
    // and 26 sections, but one read from an empty record has a null common model and no sections,
    // so code that loads files must be ready for both.
    EXPECT_EQ(project->commonModel(), nullptr);
    EXPECT_TRUE(project->sectionModelArray().empty());
}

TEST(ModelArchive, UndecodableArchivesGiveAnError) {
    ArchiveError error = ArchiveError::None;
    // Just the first six letters of a binary property list's header, without version or content,
    // as a file cut short might hold.
    EXPECT_EQ(unarchiveModelData<Project>(plist::Data{'b', 'p', 'l', 'i', 's', 't'}, &error), nullptr);
    EXPECT_NE(error, ArchiveError::None);

    // A phrase file is no project file.
    auto phraseFile = archivedModelData(std::make_shared<PhraseModel>());
    // The archive itself is valid and decodes to a phrase. The root's class is checked against the
    // requested type, so the caller gets null and WrongType, not a half-filled project.
    EXPECT_EQ(unarchiveModelData<Project>(*phraseFile, &error), nullptr);
    EXPECT_EQ(error, ArchiveError::WrongType);

    // A project whose section list holds a part.
    auto odd = std::make_shared<SparseRecord>();
    odd->name = "Project";
    odd->write = [](foundation::KeyedArchiver& c) {
        // The element type of a list is checked too. One part among the sections rejects the whole
        // project; the element is not dropped or turned into a section.
        c.encodeObjects(std::vector<std::shared_ptr<TrackModel>>{std::make_shared<TrackModel>()}, "CODE_KEY_SECTIONS");
    };
    EXPECT_EQ(unarchiveModelData<Project>(*archivedModelData(odd), &error), nullptr);
    EXPECT_EQ(error, ArchiveError::WrongType);

    // A number where an integer field's value belongs.
    auto wrong = std::make_shared<SparseRecord>();
    wrong->name = "CommonModel";
    wrong->write = [](foundation::KeyedArchiver& c) { c.encodeString(std::string("fast"), "CODE_KEY_TEMPO"); };
    EXPECT_EQ(unarchiveModelData<CommonModel>(*archivedModelData(wrong), &error), nullptr);
    EXPECT_NE(error, ArchiveError::None);
}

TEST(ModelArchive, PhraseSetKeepsItsSectionAndPhrasesByPosition) {
    auto set = std::make_shared<PhraseSet>();
    set->sectionModel()->setSectionName(std::string("Chorus"));
    auto bass = std::make_shared<PhraseModel>();
    bass->setIsValid(true);
    bass->setPhraseName(std::string("Bass"));
    // Phrases are keyed by position, filled here out of order and with gaps. Two entries must come
    // back, at 0 and 3: the gap is neither closed up nor padded with empty phrases.
    set->phraseModels()[3] = bass;
    set->phraseModels()[0] = std::make_shared<PhraseModel>();
    // The extra parentheses are needed: the preprocessor does not see braces as grouping and would
    // split the macro's argument at the comma between the keys.
    EXPECT_EQ(rootRecord(set).keys(), (Keys{"CODE_KEY_SECTION", "CODE_KEY_PHRASES"}));

    ArchiveError error = ArchiveError::None;
    auto back = unarchiveModelData<PhraseSet>(*archivedModelData(set), &error);
    ASSERT_TRUE(back) << foundation::toString(error);
    ASSERT_TRUE(back->sectionModel());
    EXPECT_EQ(back->sectionModel()->sectionName(), "Chorus");
    ASSERT_EQ(back->phraseModels().size(), 2u);
    EXPECT_EQ(back->phraseModels().at(3)->phraseName(), "Bass");
    EXPECT_TRUE(back->phraseModels().at(3)->isValid());
}

TEST(ModelArchive, PhraseSetWritesIntegerPositionKeysThatPlistlibReads) {
    NW_REQUIRE_PYTHON("plistlib");
    nw::testing::TestHome home;
    auto set = std::make_shared<PhraseSet>();
    // Inserted as 7, 0, 3 but expected as 0, 3, 7: entries are written in ascending position, so
    // the file does not depend on the order in which phrases were added.
    for (std::int64_t position : {7, 0, 3}) {
        auto phrase = std::make_shared<PhraseModel>();
        phrase->setPhraseName("at " + std::to_string(position));
        set->phraseModels()[position] = phrase;
    }
    const auto path = home.tmp() / "section.nwv2";
    ASSERT_TRUE(archiveModelFile(set, path));
    // Prints the type of each key next to its value, because 3 and "3" would look alike in the
    // output. Each phrase is named after its position, which shows that keys and objects are still
    // paired.
    const char* script = R"(
import plistlib, sys
a = plistlib.load(open(sys.argv[1], 'rb'))
objs = a['$objects']
get = lambda uid: objs[uid.data]
root = get(a['$top']['root'])
d = get(root['CODE_KEY_PHRASES'])
for k, o in zip(d['NS.keys'], d['NS.objects']):
    key = get(k)
    print(type(key).__name__, key, get(get(o)['CODE_KEY_PHRASE_NAME']))
)";
    auto result = nw::testing::runPython(script, {path.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "int 0 at 0\nint 3 at 3\nint 7 at 7\n");
}

// Section content files written by an independent writer: the keys as
// integers (what is saved now), as decimal texts (what older saves hold), and
// keys that name no position or one position twice.
TEST(ModelArchive, PhraseSetReadsIntegerAndTextKeysAndRefusesOthers) {
    NW_REQUIRE_PYTHON("plistlib");
    nw::testing::TestHome home;
    // Builds the archive by hand, so the reader is not tested against its own writer. add()
    // appends an object and returns its UID; '$null' sits at index 0, which makes UID(0) for the
    // section a nil. A phrase is named 'p' plus its key, so 2 and "2" both give p2.
    const char* script = R"(
import plistlib, sys, json
keys = json.loads(sys.argv[2])
objs = ['$null']
def add(o):
    objs.append(o); return plistlib.UID(len(objs) - 1)
phrase_class = add({'$classname': 'PhraseModel', '$classes': ['PhraseModel', 'NSObject']})
dict_class = add({'$classname': 'NSMutableDictionary', '$classes': ['NSMutableDictionary', 'NSDictionary', 'NSObject']})
key_uids, phrase_uids = [], []
for k in keys:
    key_uids.append(add(k))
    phrase_uids.append(add({'$class': phrase_class, 'CODE_KEY_PHRASE_NAME': add('p' + str(k))}))
phrases = add({'$class': dict_class, 'NS.keys': key_uids, 'NS.objects': phrase_uids})
set_class = add({'$classname': 'PhraseSet', '$classes': ['PhraseSet', 'NSObject']})
root = add({'$class': set_class, 'CODE_KEY_SECTION': plistlib.UID(0), 'CODE_KEY_PHRASES': phrases})
archive = {'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': root}, '$objects': objs}
with open(sys.argv[1], 'wb') as f:
    plistlib.dump(archive, f, fmt=plistlib.FMT_BINARY)
)";
    struct Case {
        const char* keys;  // JSON list
        ArchiveError error;
        std::map<std::int64_t, std::string> names;
    };
    // Text is accepted when the whole of it is a number: "3x" is refused, not read as 3, and 2.5
    // is not cut down to 2. The number 3 and the text "3" name the same position, and the file is
    // refused because keeping either phrase would silently lose the other.
    const Case cases[] = {
        {"[2, 5]", ArchiveError::None, {{2, "p2"}, {5, "p5"}}},
        {R"(["2", "5"])", ArchiveError::None, {{2, "p2"}, {5, "p5"}}},
        {"[2.5]", ArchiveError::WrongType, {}},
        {R"(["x"])", ArchiveError::WrongType, {}},
        {R"(["3x"])", ArchiveError::WrongType, {}},
        {R"([""])", ArchiveError::WrongType, {}},
        {R"([3, "3"])", ArchiveError::WrongType, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto path = home.tmp() / "fixture.nwv2";
        auto result = nw::testing::runPython(script, {path.string(), c.keys});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        ArchiveError error = ArchiveError::None;
        auto set = unarchiveModelFile<PhraseSet>(path, &error);
        EXPECT_EQ(error, c.error) << foundation::toString(error);
        // After an error there is no set to look at, so the case ends once null is confirmed.
        if (c.error != ArchiveError::None) {
            EXPECT_EQ(set, nullptr);
            continue;
        }
        ASSERT_TRUE(set);
        std::map<std::int64_t, std::string> names;
        // A null phrase is shown as "nil", so it appears as a readable difference in the map
        // comparison instead of crashing the test.
        for (const auto& [position, phrase] : set->phraseModels())
            names[position] = phrase ? phrase->phraseName().value_or("") : "nil";
        EXPECT_EQ(names, c.names);
    }
}

TEST(ModelArchive, ProjectWithAHugeTempoLoadsAndItsDelayTimesAreZero) {
    // The first tempo is 2^62, about 4.6e18, the second the largest 64-bit value. Both load
    // unchanged, with no clamping, so the delay time calculation has to cope with them itself:
    // arithmetic that overflowed a signed integer would be undefined behaviour.
    for (std::int64_t tempo : {std::int64_t{1} << 62, INT64_MAX}) {
        auto project = std::make_shared<Project>();
        project->commonModel()->setTempo(tempo);
        ArchiveError error = ArchiveError::None;
        auto back = unarchiveModelData<Project>(*archivedModelData(project), &error);
        ASSERT_TRUE(back) << foundation::toString(error);
        EXPECT_EQ(back->commonModel()->tempo(), tempo);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(EffectModel::delayTimeFromIndex(i, back->commonModel()->tempo()), 0);
    }
}

// A project as a musician leaves it: every phrase and song block holding
// distinct MIDI bytes, names with accents, a few fields off their defaults.
std::shared_ptr<Project> fullProject() {
    auto project = std::make_shared<Project>();
    project->commonModel()->setFileVersion(std::string(kProjectFileVersion));
    project->commonModel()->setTempo(97);
    // A fixed seed and a hand-written generator give the same bytes on any platform, which the
    // digest check relies on. Unsigned arithmetic wraps by definition: the first step turns 12345
    // into 3554416254, whose bits 16 to 23 give the byte 220. The seed runs on from call to call,
    // so the order of the bytes() calls is part of the result.
    std::uint32_t seed = 12345;
    auto bytes = [&](std::size_t n) {
        plist::Data d(n);
        for (auto& b : d) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(seed >> 16);
        }
        return d;
    };
    int i = 0;
    for (auto& p : project->phraseModelArray()) {
        p->setIsValid(true);
        p->setSmfData(bytes(4096));
        // The accents are spelled as UTF-8 bytes, so they do not depend on the source file's
        // encoding. Binary property lists store non-ASCII text as UTF-16, so these names take a
        // different path through the writer than plain ones.
        p->setPhraseName("Phrase \xC3\xA9t\xC3\xA9 " + std::to_string(i));
        // Lengths cycle through 1.5 to 7.5 and transpositions through -2 to 2. Phrase 9 gets 1.5 +
        // 2 = 3.5 and 4 - 2 = 2; phrase 2 gets a transposition of 0.
        p->setPhraseLength(1.5 + i % 7);
        p->setTranspose(i % 5 - 2);
        ++i;
    }
    for (auto& b : project->songPhraseModelArray()) {
        b->setIsValid(true);
        b->setSmfData(bytes(4096));
    }
    project->section(3)->setSectionName(std::string("Refrain \xE2\x99\xAA"));
    return project;
}

TEST(ModelArchive, AFullProjectArchiveKeepsItsExactBytes) {
    NW_REQUIRE_PYTHON("hashlib");
    nw::testing::TestHome home;
    const auto path = home.tmp() / "full.nwv1";
    ArchiveError error = ArchiveError::None;
    ASSERT_TRUE(archiveModelFile(fullProject(), path, &error)) << foundation::toString(error);
    auto bytes = foundation::KeyedUnarchiver::readArchiveFile(path, &error);
    ASSERT_TRUE(bytes);
    // The bytes libplist's own writer gives for the same archive.
    auto archive = plist::parse(*bytes);
    ASSERT_TRUE(archive);
    // Both sides start from the same parsed archive, so a difference comes from how the bytes are
    // laid out, not from the model's contents.
    auto libplist = plist::serializeThroughLibplist(*archive, plist::Format::Binary);
    ASSERT_TRUE(libplist);
    EXPECT_TRUE(*bytes == *libplist) << "the archive differs from libplist's bytes";
    // The bytes the store wrote for this project before its save got faster:
    // a saved file must stay the same to the byte.
    auto digest = nw::testing::runPython(
        "import hashlib,sys\nd=open(sys.argv[1],'rb').read()\nprint(len(d), hashlib.sha256(d).hexdigest())\n",
        {path.string()});
    ASSERT_EQ(digest.exitCode, 0) << digest.err;
    // Length and hash cover the whole file, of which the 208 + 256 MIDI blocks of 4096 bytes make
    // up 1,900,544. Any change to fullProject's values, their order or the keys written changes
    // the hash.
    EXPECT_EQ(digest.out, "2328358 704fc439e00463ac98fb702cb3739ac47e55c2541fd51881202e95999ebbcf46\n");
}

TEST(ModelArchive, ProjectFileOpensInPlistlib) {
    NW_REQUIRE_PYTHON("plistlib");
    nw::testing::TestHome home;
    auto project = std::make_shared<Project>();
    // A new project's file version is nil; it has to be set for the script to print 2.0.0.
    project->commonModel()->setFileVersion(std::string(kProjectFileVersion));
    // 4294967294 does not fit a signed 32-bit integer. If it passed through one on the way out,
    // the script would print -2.
    project->track(2)->setInterAppAudioManufacturer(0xFFFFFFFE);
    const auto path = home.tmp() / "song.nwv1";
    ArchiveError error = ArchiveError::None;
    ASSERT_TRUE(archiveModelFile(project, path, &error)) << foundation::toString(error);

    // Follows the references as any reader of keyed archives would. The manufacturer is read
    // straight from the part's record, since scalars are stored in place, while the file version
    // is a string and needs another get().
    const char* script = R"(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    data = f.read()
assert data.startswith(b'bplist00')
a = plistlib.loads(data)
objs = a['$objects']
def get(uid): return objs[uid.data]
root = get(a['$top']['root'])
print(a['$archiver'])
print(get(root['$class'])['$classname'])
for key in ('CODE_KEY_SECTIONS', 'CODE_KEY_TRACKS', 'CODE_KEY_PHRASES', 'CODE_KEY_SONGPHRASES'):
    print(key, len(get(root[key])['NS.objects']))
part = get(get(root['CODE_KEY_TRACKS'])['NS.objects'][2])
print(get(part['$class'])['$classname'], part['CODE_KEY_INTERAPPAUDIO_MANUFACTURER'])
common = get(root['CODE_KEY_COMMON'])
print(get(common['CODE_KEY_FILE_VERSION']))
)";
    auto result = nw::testing::runPython(script, {path.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The 208 phrases are 26 sections times 8 tracks, the layout that phrase indexes rely on.
    EXPECT_EQ(result.out,
              "NSKeyedArchiver\nProject\nCODE_KEY_SECTIONS 26\nCODE_KEY_TRACKS 8\nCODE_KEY_PHRASES 208\n"
              "CODE_KEY_SONGPHRASES 256\nTrackModel 4294967294\n2.0.0\n");

    auto back = unarchiveModelFile<Project>(path, &error);
    ASSERT_TRUE(back) << foundation::toString(error);
    EXPECT_EQ(back->track(2)->interAppAudioManufacturer(), 0xFFFFFFFEu);
    // Sections made by a project are named by letter, the 26th being Z, whereas a SectionModel
    // built alone has a nil name.
    EXPECT_EQ(back->section(25)->sectionName(), "Section Z");
}

}  // namespace
}  // namespace nw::model
