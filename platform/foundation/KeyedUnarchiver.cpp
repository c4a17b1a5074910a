/*
 * Reads a parsed keyed archive by following UIDs from the current record into the object table,
 * building results on demand. Public decodes look a key up in the record current_ points at, turn
 * its UID into an index and hand that to an …At method, which classifies the entry and builds a
 * value, a model object or a container. Model objects call back into the same decoder from
 * initWithCoder, so current_ is switched to their record and restored afterwards. Depth,
 * in-progress marks and the three work counters are shared by the whole archive and bound this
 * recursion. The first failure stays in error_, and field() then makes later keyed decodes return
 * their defaults.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include <algorithm>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PlistIO.h"

namespace nw::foundation {

namespace {

// Nesting deeper than this is refused (each level recurses); no model graph
// comes near it.
constexpr int kMaxDepth = 200;
// Values decoded per archive: a small file whose arrays share one another
// could otherwise expand without bound.
constexpr std::size_t kMaxDecodedValues = std::size_t{1} << 22;
// Bytes of strings and data copied out per archive: one large entry
// referenced from many places is copied once per reference.
constexpr std::size_t kMaxDecodedBytes = std::size_t{128} << 20;
// References followed per archive: arrays of objects are walked again by
// each object that decodes them, so many objects sharing one long array would
// otherwise take time quadratic in the file's size.
constexpr std::size_t kMaxVisitedReferences = std::size_t{1} << 24;

// The bytes a decoded value copies out of the archive (strings and data).
std::size_t payloadBytes(const plist::Value& v) {
    if (const auto* s = v.asString()) return s->size();
    if (const auto* d = v.asData()) return d->size();
    return 0;
}

// True when the class record names `base` or its mutable subclass, by name
// or in its class chain.
bool hasClass(const plist::Dictionary& classRecord, const std::string& base) {
    // The first two letters are cut off and replaced, so "NSArray" also matches "NSMutableArray"
    // and "NSDate" also matches "NSMutableDate".
    const std::string mutableName = "NSMutable" + base.substr(2);
    auto is = [&](const plist::Value& v) {
        return v.asString() && (*v.asString() == base || *v.asString() == mutableName);
    };
    auto it = classRecord.find("$classname");
    if (it != classRecord.end() && is(it->second)) return true;
    auto cl = classRecord.find("$classes");
    if (cl == classRecord.end() || !cl->second.asArray()) return false;
    const auto& a = *cl->second.asArray();
    // Any place in the chain counts, so a custom class listed as [its name, "NSArray", "NSObject"]
    // is still read as an array.
    return std::any_of(a.begin(), a.end(), is);
}

}  // namespace

KeyedUnarchiver::KeyedUnarchiver(const plist::Data& bytes) {
    plist::PlistError perr = plist::PlistError::None;
    auto v = plist::parse(bytes, &perr);
    if (!v) {
        // Integers too wide for the parser get their own error, so a caller can tell them from
        // bytes that are no property list at all.
        error_ = perr == plist::PlistError::WideInteger ? ArchiveError::WideInteger : ArchiveError::NotAPropertyList;
        return;
    }
    load(*v);
}

KeyedUnarchiver::KeyedUnarchiver(const plist::Value& archive) { load(archive); }

// Copies the archive first, because objects_, current_ and each Entry's record point into
// archive_. It must not be reassigned or changed while decoding goes on, or those pointers dangle.
// On a bad layout objects_ and current_ stay null, which field() and containsValueForKey() check
// for.
void KeyedUnarchiver::load(const plist::Value& archive) {
    archive_ = archive;
    const plist::Value* archiver = archive_.find("$archiver");
    const plist::Value* version = archive_.find("$version");
    const plist::Value* top = archive_.find("$top");
    const plist::Value* objects = archive_.find("$objects");
    // The version only has to be an integer; its number is not compared. The object table must
    // have at least one entry, since index 0 is treated as nil everywhere below.
    if (!archiver || !archiver->asString() || *archiver->asString() != "NSKeyedArchiver" || !version ||
        !version->asInteger() || !top || !top->asDictionary() || !objects || !objects->asArray() ||
        objects->asArray()->empty()) {
        error_ = ArchiveError::BadLayout;
        return;
    }
    objects_ = objects->asArray();
    current_ = top->asDictionary();
    // One slot per table entry in both vectors, so a UID that passed uidOf() can index objects_,
    // decoded_ and inProgress_ without another range check.
    decoded_.resize(objects_->size());
    inProgress_.assign(objects_->size(), 0);
}

void KeyedUnarchiver::fail(ArchiveError error) {
    // The first error is kept: what fails after it is usually only a consequence, and the caller
    // wants the cause.
    if (error_ == ArchiveError::None) error_ = error;
}

bool KeyedUnarchiver::containsValueForKey(const std::string& key) const {
    if (!current_) return false;
    // The key is escaped as the writer does it, so asking for "$class" looks up "$$class" and
    // never finds the layout's own field. This answers from the record alone and does not look at
    // error_.
    return current_->count(archiveRecordKey(key)) > 0;
}

const plist::Value* KeyedUnarchiver::field(const std::string& key) {
    // Missing key and failed archive both give nullptr, so callers return their default for either
    // without raising a new error.
    if (failed() || !current_) return nullptr;
    auto it = current_->find(archiveRecordKey(key));
    return it == current_->end() ? nullptr : &it->second;
}

bool KeyedUnarchiver::uidOf(const plist::Value& raw, std::uint64_t& uid) {
    const plist::Uid* u = raw.asUid();
    if (!u) {
        fail(ArchiveError::WrongType);
        return false;
    }
    // With 5 entries, index 4 is accepted and index 5 is UidOutOfRange. Every index taken from the
    // file has to come through here before it is used on the table.
    if (u->index >= objects_->size()) {
        fail(ArchiveError::UidOutOfRange);
        return false;
    }
    uid = u->index;
    return true;
}

// A scalar sits in the record; a writer that stored it as a number object
// (a UID to a plain entry) is read as well.
const plist::Value* KeyedUnarchiver::scalar(const std::string& key) {
    const plist::Value* raw = field(key);
    if (!raw || !raw->asUid()) return raw;
    std::uint64_t uid = 0;
    if (!uidOf(*raw, uid)) return nullptr;
    if (uid == 0) return nullptr;  // nil: the default
    // The entry is not classified here. If the UID leads to a string or a record, the calling
    // decode finds none of its number types in it and reports WrongType.
    return &(*objects_)[uid];
}

std::int64_t KeyedUnarchiver::decodeInt64(const std::string& key) {
    const plist::Value* v = scalar(key);
    if (!v) return 0;
    // The test asks whether an integer is present, not whether it is nonzero, so a stored 0 is
    // returned here and does not fall through to WrongType.
    if (auto i = v->asInteger()) return *i;
    fail(ArchiveError::WrongType);
    return 0;
}

bool KeyedUnarchiver::decodeBool(const std::string& key) {
    const plist::Value* v = scalar(key);
    if (!v) return false;
    // Again a test for presence: a stored false is returned as false on this line and does not
    // reach the integer case.
    if (auto b = v->asBool()) return *b;
    if (auto i = v->asInteger()) return *i != 0;
    fail(ArchiveError::WrongType);
    return false;
}

double KeyedUnarchiver::decodeDouble(const std::string& key) {
    const plist::Value* v = scalar(key);
    if (!v) return 0.0;
    if (auto d = v->asReal()) return *d;
    // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    if (auto i = v->asInteger()) return static_cast<double>(*i);
    fail(ArchiveError::WrongType);
    return 0.0;
}

float KeyedUnarchiver::decodeFloat(const std::string& key) { return static_cast<float>(decodeDouble(key)); }

// Sorts an entry by shape first and by class second, without decoding its contents. On success the
// record pointer is set for every kind but Plain, and className for Model only.
bool KeyedUnarchiver::classify(std::uint64_t uid, Entry& entry) {
    const plist::Value& v = (*objects_)[uid];
    const plist::Dictionary* record = v.asDictionary();
    if (!record) {
        // Arrays and references live inside records in this layout; one standing directly in the
        // table has no meaning and is refused.
        if (v.asArray() || v.asUid()) {
            fail(ArchiveError::BadLayout);
            return false;
        }
        entry.kind = Kind::Plain;
        return true;
    }
    auto cls = record->find("$class");
    if (cls == record->end()) {
        fail(ArchiveError::BadLayout);  // a class record or a stray dictionary
        return false;
    }
    std::uint64_t classUid = 0;
    if (!uidOf(cls->second, classUid)) return false;
    // A "$class" of UID 0 passes the range check but normally leads to the "$null" string, which
    // is no dictionary, so it ends as BadLayout below.
    const plist::Dictionary* classRecord = (*objects_)[classUid].asDictionary();
    const plist::Value* name = classRecord ? (*objects_)[classUid].find("$classname") : nullptr;
    if (!name || !name->asString()) {
        fail(ArchiveError::BadLayout);
        return false;
    }
    entry.record = record;
    // The first match wins. The built-in containers and values must be tested before Model, or an
    // array record would be looked up in the class registry.
    if (hasClass(*classRecord, "NSArray")) {
        entry.kind = Kind::Array;
    } else if (hasClass(*classRecord, "NSDictionary")) {
        entry.kind = Kind::Dictionary;
    } else if (hasClass(*classRecord, "NSString")) {
        entry.kind = Kind::String;
    } else if (hasClass(*classRecord, "NSData")) {
        entry.kind = Kind::Data;
    } else if (hasClass(*classRecord, "NSDate")) {
        entry.kind = Kind::Date;
    } else {
        entry.kind = Kind::Model;
        // Only "$classname" picks the model class. A registered base class further along
        // "$classes" is not used in its place.
        entry.className = *name->asString();
    }
    return true;
}

bool KeyedUnarchiver::enter(std::uint64_t uid) {
    // Tested before the depth, so an entry that contains itself is reported as Cycle and not as
    // too deep. When enter() returns false nothing was marked or counted, and the caller must not
    // call leave().
    if (inProgress_[uid]) {
        fail(ArchiveError::Cycle);
        return false;
    }
    // Model objects and containers share this counter. A chain of object, array, object, array
    // uses two levels per object, so the limit of 200 allows about 100 objects nested that way.
    if (depth_ >= kMaxDepth) {
        fail(ArchiveError::BadLayout);
        return false;
    }
    inProgress_[uid] = 1;
    ++depth_;
    return true;
}

void KeyedUnarchiver::leave(std::uint64_t uid) {
    inProgress_[uid] = 0;
    --depth_;
}

const plist::Array* KeyedUnarchiver::refList(const plist::Dictionary& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || !it->second.asArray()) {
        fail(ArchiveError::BadLayout);
        return nullptr;
    }
    return it->second.asArray();
}

// Walks the elements of an array record ("NS.objects") or the pairs of a
// dictionary record ("NS.keys" with "NS.objects", keys strings or numbers)
// with the record marked in progress, so that one containing itself is a
// Cycle. visit(key, child) gets nullptr as the key for arrays and returns
// false to stop; a caller that takes string keys only refuses the others
// through stringKey(). False when the walk stopped or failed.
template <class Visit>
bool KeyedUnarchiver::walk(std::uint64_t uid, const Entry& e, Visit visit) {
    const bool isDictionary = e.kind == Kind::Dictionary;
    const plist::Array* keys = isDictionary ? refList(*e.record, "NS.keys") : nullptr;
    // The objects list is fetched only if the keys list was found, so a dictionary lacking its
    // keys stops at that error.
    const plist::Array* refs = (keys || !isDictionary) ? refList(*e.record, "NS.objects") : nullptr;
    if (!refs) return false;
    // The loop reads both lists with the same index, so a shorter keys list would be read past its
    // end.
    if (keys && keys->size() != refs->size()) {
        fail(ArchiveError::BadLayout);
        return false;
    }
    // Entered only after the lists are checked, so the early returns above need no leave(). From
    // here every path runs down to the one leave() below the loop.
    if (!enter(uid)) return false;
    bool ok = true;
    for (std::size_t i = 0; ok && i < refs->size(); ++i) {
        // The count runs over the whole archive and is never reset. Containers are not cached, so
        // 1000 objects that each decode the same 1000-element array add 1,000,000 here.
        if (++visited_ > kMaxVisitedReferences) {
            fail(ArchiveError::BadLayout);
            ok = false;
            break;
        }
        std::uint64_t child = 0;
        std::optional<plist::Value> key;
        if (keys) {
            std::uint64_t k = 0;
            // Keys are decoded as ordinary values and count against the value budget too. A nil
            // key comes back as a Null value, which the type test below turns into WrongType.
            ok = uidOf((*keys)[i], k) && (key = valueAt(k)).has_value();
            if (ok && !key->asString() && !key->asInteger() && !key->asReal() && !key->asBool()) {
                fail(ArchiveError::WrongType);
                ok = false;
            }
        }
        // The key lives only for this turn of the loop; a visitor that wants to keep it must copy
        // it.
        ok = ok && uidOf((*refs)[i], child) && visit(key ? &*key : nullptr, child);
    }
    leave(uid);
    return ok && !failed();
}

KeyedUnarchiver::ObjectPtr KeyedUnarchiver::objectAt(std::uint64_t uid) {
    if (uid == 0 || failed()) return nullptr;
    // This cache keeps sharing intact: two fields with the same UID get the same object, and
    // initWithCoder runs once for it.
    if (decoded_[uid]) return decoded_[uid];
    Entry e;
    if (!classify(uid, e)) return nullptr;
    if (e.kind != Kind::Model) {
        fail(ArchiveError::WrongType);
        return nullptr;
    }
    // Marked before the object is built. A reference back to it from its own fields finds no
    // cached object yet and fails as Cycle, so no half-initialised object is handed out.
    if (!enter(uid)) return nullptr;
    ObjectPtr object = ArchiveClassRegistry::shared().make(e.className);
    if (!object) {
        leave(uid);
        fail(ArchiveError::UnregisteredClass);
        return nullptr;
    }
    // Decodes made by initWithCoder must read this object's record, while the parent may still
    // have keys left to read. Without the restore, a parent that decodes a child and then its own
    // next field would look for that field in the child's record.
    const plist::Dictionary* saved = current_;
    current_ = e.record;
    object->initWithCoder(*this);
    current_ = saved;
    leave(uid);
    // Cached only after a complete decode; an object whose fields failed is dropped here.
    if (failed()) return nullptr;
    decoded_[uid] = object;
    return object;
}

// Decodes an entry as plain data, recursing through containers. An empty optional means failure,
// while nil is a Null value, so an array keeps its nil elements in place. Results are not cached:
// an array referenced twice is decoded twice.
std::optional<plist::Value> KeyedUnarchiver::valueAt(std::uint64_t uid) {
    if (failed()) return std::nullopt;
    if (uid == 0) return plist::Value();
    // Twenty-two nested arrays, each holding the next one twice, need only a few table entries but
    // describe about 2^23 values. The count stops that at 2^22.
    if (++budget_ > kMaxDecodedValues) {
        fail(ArchiveError::BadLayout);
        return std::nullopt;
    }
    Entry e;
    if (!classify(uid, e)) return std::nullopt;
    const plist::Dictionary* r = e.record;
    switch (e.kind) {
        case Kind::Plain:
            return copyOut((*objects_)[uid]);
        case Kind::Model:
            // Model objects have no plain form; they are reached through objectAt(), which in turn
            // refuses everything else.
            fail(ArchiveError::WrongType);
            return std::nullopt;
        case Kind::String:
        case Kind::Data: {
            auto it = r->find(e.kind == Kind::String ? "NS.string" : "NS.data");
            bool ok = it != r->end() && (e.kind == Kind::String ? it->second.asString() != nullptr
                                                                 : it->second.asData() != nullptr);
            if (!ok) {
                fail(ArchiveError::BadLayout);
                return std::nullopt;
            }
            return copyOut(it->second);
        }
        case Kind::Date: {
            auto it = r->find("NS.time");
            auto t = it == r->end() ? std::nullopt : it->second.realValue();
            // A bool is refused as a time even when it is false, since asBool() tells whether a
            // bool is present. With "NS.time" missing, t is empty and the short circuit keeps the
            // end iterator from being dereferenced.
            if (!t || it->second.asBool()) {
                fail(ArchiveError::BadLayout);
                return std::nullopt;
            }
            return plist::Value(plist::Date{*t});
        }
        case Kind::Array: {
            plist::Array out;
            // Each element goes back through valueAt(), and walk() has this array marked in
            // progress, so an array reached again from inside itself ends as Cycle.
            bool ok = walk(uid, e, [&](const plist::Value*, std::uint64_t child) {
                auto v = valueAt(child);
                if (v) out.push_back(std::move(*v));
                return v.has_value();
            });
            if (!ok) return std::nullopt;
            return plist::Value(std::move(out));
        }
        case Kind::Dictionary: {
            plist::Dictionary out;
            bool ok = walk(uid, e, [&](const plist::Value* key, std::uint64_t child) {
                // The key is checked before the child is decoded, so a number key stops the walk
                // without that work.
                const std::string* text = stringKey(key);
                if (!text) return false;
                auto v = valueAt(child);
                // For a repeated key the last pair wins: keys a, a with values 1, 2 give a = 2.
                if (v) out.insert_or_assign(*text, std::move(*v));
                return v.has_value();
            });
            if (!ok) return std::nullopt;
            return plist::Value(std::move(out));
        }
    }
    // Every kind returns inside the switch; this covers a value outside the enumeration and gives
    // the function a result on every path.
    fail(ArchiveError::BadLayout);
    return std::nullopt;
}

std::optional<plist::Value> KeyedUnarchiver::copyOut(const plist::Value& v) {
    // Added before the copy is made, so the value that crosses the limit is not copied. A string
    // of 1 MiB can be copied out 128 times; the next nonempty one fails. Numbers and dates add
    // nothing.
    decodedBytes_ += payloadBytes(v);
    if (decodedBytes_ > kMaxDecodedBytes) {
        fail(ArchiveError::BadLayout);
        return std::nullopt;
    }
    return v;
}

bool KeyedUnarchiver::containerAt(std::uint64_t uid, Kind kind, Entry& entry) {
    // Nil returns false without setting an error, so the callers give an empty optional and a
    // caller tells nil from failure by failed().
    if (uid == 0 || failed() || !classify(uid, entry)) return false;
    if (entry.kind == kind) return true;
    fail(ArchiveError::WrongType);
    return false;
}

std::optional<std::vector<KeyedUnarchiver::ObjectPtr>> KeyedUnarchiver::objectArrayAt(std::uint64_t uid) {
    Entry e;
    if (!containerAt(uid, Kind::Array, e)) return std::nullopt;
    std::vector<ObjectPtr> out;
    bool ok = walk(uid, e, [&](const plist::Value*, std::uint64_t child) {
        // A nullptr here may be a nil element or a failed decode. The visitor therefore tests
        // failed() and not the pointer, and nil elements keep their position.
        out.push_back(objectAt(child));
        return !failed();
    });
    if (!ok) return std::nullopt;
    return out;
}

std::optional<std::map<std::string, KeyedUnarchiver::ObjectPtr>> KeyedUnarchiver::objectMapAt(std::uint64_t uid) {
    Entry e;
    if (!containerAt(uid, Kind::Dictionary, e)) return std::nullopt;
    std::map<std::string, ObjectPtr> out;
    bool ok = walk(uid, e, [&](const plist::Value* key, std::uint64_t child) {
        const std::string* text = stringKey(key);
        if (!text) return false;
        auto o = objectAt(child);
        // Not stored after a failure, though the whole map is then dropped anyway. As with value
        // dictionaries, a repeated key keeps its last object.
        if (!failed()) out.insert_or_assign(*text, std::move(o));
        return !failed();
    });
    if (!ok) return std::nullopt;
    return out;
}

const std::string* KeyedUnarchiver::stringKey(const plist::Value* key) {
    const std::string* text = key ? key->asString() : nullptr;
    if (!text) fail(ArchiveError::WrongType);
    return text;
}

std::optional<std::vector<std::pair<plist::Value, KeyedUnarchiver::ObjectPtr>>> KeyedUnarchiver::objectPairsAt(
    std::uint64_t uid) {
    Entry e;
    if (!containerAt(uid, Kind::Dictionary, e)) return std::nullopt;
    std::vector<std::pair<plist::Value, ObjectPtr>> out;
    bool ok = walk(uid, e, [&](const plist::Value* key, std::uint64_t child) {
        auto o = objectAt(child);
        // The key pointer is set here because containerAt() accepted only a dictionary, for which
        // walk() always supplies a key. It is copied, since walk() drops it after this call. Keys
        // are not compared, so the integer 1 and the string "1" stay two pairs.
        if (!failed()) out.emplace_back(*key, std::move(o));
        return !failed();
    });
    if (!ok) return std::nullopt;
    return out;
}

KeyedUnarchiver::ObjectPtr KeyedUnarchiver::decodeObject(const std::string& key) {
    const plist::Value* raw = field(key);
    std::uint64_t uid = 0;
    // A missing key gives nullptr with no error, but a key holding a scalar in place of a
    // reference is WrongType.
    if (!raw || !uidOf(*raw, uid)) return nullptr;
    return objectAt(uid);
}

std::optional<plist::Value> KeyedUnarchiver::decodeValue(const std::string& key) {
    const plist::Value* raw = field(key);
    std::uint64_t uid = 0;
    // Nil under a key becomes an empty optional here, whereas valueAt() would give a Null value.
    // That keeps the accepts test in decodeValueIf() from seeing nil and calling it WrongType.
    if (!raw || !uidOf(*raw, uid) || uid == 0) return std::nullopt;
    return valueAt(uid);
}

std::optional<plist::Value> KeyedUnarchiver::decodeValueIf(const std::string& key,
                                                           bool (*accepts)(const plist::Value&)) {
    auto v = decodeValue(key);
    // The value is decoded in full before its kind is tested, so one of the wrong kind still uses
    // up the budgets.
    if (v && !accepts(*v)) {
        fail(ArchiveError::WrongType);
        return std::nullopt;
    }
    return v;
}

std::optional<std::string> KeyedUnarchiver::decodeString(const std::string& key) {
    // Plain string entries and "NS.string" records both arrive as a string value, so callers need
    // not care which the writer used.
    auto v = decodeValueIf(key, [](const plist::Value& x) { return x.asString() != nullptr; });
    return v ? std::optional<std::string>(*v->asString()) : std::nullopt;
}

std::optional<plist::Data> KeyedUnarchiver::decodeData(const std::string& key) {
    auto v = decodeValueIf(key, [](const plist::Value& x) { return x.asData() != nullptr; });
    return v ? std::optional<plist::Data>(*v->asData()) : std::nullopt;
}

std::optional<plist::Value> KeyedUnarchiver::decodeNumber(const std::string& key) {
    // These are tests for presence, so a stored 0, 0.0 or false is accepted as a number.
    return decodeValueIf(key, [](const plist::Value& x) { return x.asInteger() || x.asReal() || x.asBool(); });
}

std::optional<plist::Array> KeyedUnarchiver::decodeValueArray(const std::string& key) {
    auto v = decodeValueIf(key, [](const plist::Value& x) { return x.asArray() != nullptr; });
    // The array can be moved out because v is a local copy and not part of the archive.
    return v ? std::optional<plist::Array>(std::move(*v->asArray())) : std::nullopt;
}

std::optional<plist::Dictionary> KeyedUnarchiver::decodeValueDictionary(const std::string& key) {
    auto v = decodeValueIf(key, [](const plist::Value& x) { return x.asDictionary() != nullptr; });
    return v ? std::optional<plist::Dictionary>(std::move(*v->asDictionary())) : std::nullopt;
}

std::optional<std::vector<KeyedUnarchiver::ObjectPtr>> KeyedUnarchiver::decodeObjectArray(const std::string& key) {
    const plist::Value* raw = field(key);
    std::uint64_t uid = 0;
    if (!raw || !uidOf(*raw, uid)) return std::nullopt;
    // Nil and a missing key both give an empty optional without an error, while an empty array
    // record gives an empty vector.
    return objectArrayAt(uid);
}

std::optional<std::map<std::string, KeyedUnarchiver::ObjectPtr>> KeyedUnarchiver::decodeObjectMap(
    const std::string& key) {
    const plist::Value* raw = field(key);
    std::uint64_t uid = 0;
    if (!raw || !uidOf(*raw, uid)) return std::nullopt;
    return objectMapAt(uid);
}

std::optional<std::vector<std::pair<plist::Value, KeyedUnarchiver::ObjectPtr>>>
KeyedUnarchiver::decodeObjectPairs(const std::string& key) {
    const plist::Value* raw = field(key);
    std::uint64_t uid = 0;
    if (!raw || !uidOf(*raw, uid)) return std::nullopt;
    return objectPairsAt(uid);
}

std::optional<plist::Data> KeyedUnarchiver::readArchiveFile(const std::filesystem::path& path, ArchiveError* error) {
    auto bytes = readWholeFile(path);
    // On success *error is left as it was; the unarchive calls that use this overwrite it with
    // their own result.
    if (!bytes && error) *error = ArchiveError::ReadFailed;
    return bytes;
}

KeyedUnarchiver::ObjectPtr KeyedUnarchiver::unarchiveObject(const plist::Data& bytes, ArchiveError* error) {
    KeyedUnarchiver u(bytes);
    // No check is needed after the constructor: if loading failed, this decode gives nullptr and
    // the loading error is the one reported below.
    ObjectPtr root = u.decodeObject("root");
    if (error) *error = u.error();
    // A model may call fail() and the object still be unusable, so the error decides here and not
    // the pointer. The object is shared, so it outlives the local unarchiver.
    return u.failed() ? nullptr : root;
}

KeyedUnarchiver::ObjectPtr KeyedUnarchiver::unarchiveObjectWithFile(const std::filesystem::path& path,
                                                                    ArchiveError* error) {
    auto bytes = readArchiveFile(path, error);
    return bytes ? unarchiveObject(*bytes, error) : nullptr;
}

std::optional<plist::Value> KeyedUnarchiver::unarchiveValue(const plist::Data& bytes, ArchiveError* error) {
    KeyedUnarchiver u(bytes);
    auto v = u.decodeValue("root");
    if (error) *error = u.error();
    // A nil or missing root gives an empty optional with error None; only the error tells it from
    // a failed read.
    if (u.failed()) return std::nullopt;
    return v;
}

std::optional<plist::Value> KeyedUnarchiver::unarchiveValueWithFile(const std::filesystem::path& path,
                                                                   ArchiveError* error) {
    auto bytes = readArchiveFile(path, error);
    return bytes ? unarchiveValue(*bytes, error) : std::nullopt;
}

}  // namespace nw::foundation
