/*
 * Turns an object graph or a plain value into a keyed archive: a flat $objects table whose entries
 * refer to one another by index, and a $top record for the outermost keys. Encode calls write into
 * the record on top of the records_ stack; uidForObject pushes a record, lets the object encode
 * itself, and moves the result into the slot it reserved. The uid maps last as long as the
 * archiver, so repeated strings, data, classes and object pointers share entries. The first error
 * is kept until finish(), which consumes the tables and works once.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PlistIO.h"

namespace nw::foundation {

namespace {

// Limits the recursion of uidForValue: the outermost value has depth 0, and one at depth 257 is
// refused.
constexpr int kMaxValueDepth = 256;

// Each chain runs from the class itself up to its root class, the order $classes uses.
const char* const kArrayClasses[] = {"NSMutableArray", "NSArray", "NSObject"};
const char* const kDictionaryClasses[] = {"NSMutableDictionary", "NSDictionary", "NSObject"};
const char* const kDateClasses[] = {"NSDate", "NSObject"};

}  // namespace

// Doubles a leading dollar sign, so a caller's "$class" becomes "$$class" and cannot collide with
// the "$class" entry added to each object's record.
std::string archiveRecordKey(const std::string& key) {
    return !key.empty() && key[0] == '$' ? "$" + key : key;
}

// Entry 0 is the null object, which is why uid 0 stands for nil throughout. The first record is
// the base of the stack and ends up as $top.
KeyedArchiver::KeyedArchiver() {
    objects_.push_back(plist::Value("$null"));
    records_.emplace_back();
}

// Keeps the first error, as later ones may only follow from it. Encoding goes on, and finish()
// then refuses to produce an archive.
void KeyedArchiver::fail(ArchiveError error) {
    if (error_ == ArchiveError::None) error_ = error;
}

// Writes to the object being encoded at this moment. A key used twice keeps its last value.
void KeyedArchiver::put(const std::string& key, plist::Value value) {
    records_.back().insert_or_assign(archiveRecordKey(key), std::move(value));
}

// Numbers and booleans sit directly in the record, while strings, data and objects go to $objects
// and leave a uid here.
void KeyedArchiver::encodeInt64(std::int64_t value, const std::string& key) {
    put(key, plist::Value(static_cast<long long>(value)));
}
void KeyedArchiver::encodeBool(bool value, const std::string& key) { put(key, plist::Value(value)); }
void KeyedArchiver::encodeDouble(double value, const std::string& key) { put(key, plist::Value(value)); }
void KeyedArchiver::encodeFloat(float value, const std::string& key) {
    put(key, plist::Value(static_cast<double>(value)));
}

void KeyedArchiver::encodeObject(const ObjectPtr& object, const std::string& key) {
    // Worked out before put(), because a nested object pushes its own record; by the time put()
    // runs that record is popped and the top is the caller's again.
    std::uint64_t uid = uidForObject(object);
    put(key, plist::Uid{uid});
}

void KeyedArchiver::encodeString(const std::optional<std::string>& value, const std::string& key) {
    put(key, plist::Uid{value ? uidForString(*value) : 0});
}

void KeyedArchiver::encodeData(const std::optional<plist::Data>& value, const std::string& key) {
    std::uint64_t uid = value ? uidForValue(plist::Value(*value), 0) : 0;
    put(key, plist::Uid{uid});
}

void KeyedArchiver::encodeValue(const plist::Value& value, const std::string& key) {
    std::uint64_t uid = uidForValue(value, 0);
    put(key, plist::Uid{uid});
}

void KeyedArchiver::encodeNil(const std::string& key) { put(key, plist::Uid{0}); }

void KeyedArchiver::encodeObjectArray(const std::vector<ObjectPtr>& objects, const std::string& key) {
    // Reserving first places the array ahead of its contents in $objects. The slot is filled by
    // index at the end, since encoding the elements makes objects_ grow.
    std::uint64_t slot = reserve();
    plist::Array refs;
    refs.reserve(objects.size());
    for (const auto& o : objects) refs.push_back(plist::Uid{uidForObject(o)});
    plist::Dictionary record;
    record["NS.objects"] = std::move(refs);
    record["$class"] = plist::Uid{classUid("NSMutableArray")};
    objects_[slot] = std::move(record);
    put(key, plist::Uid{slot});
}

void KeyedArchiver::encodeObjectMap(const std::map<std::string, ObjectPtr>& objects, const std::string& key) {
    std::uint64_t slot = reserve();
    plist::Array keys, refs;
    for (const auto& [k, o] : objects) {
        // Both arrays grow together, so position i in keys belongs to position i in refs.
        keys.push_back(plist::Uid{uidForString(k)});
        refs.push_back(plist::Uid{uidForObject(o)});
    }
    putDictionaryRecord(slot, std::move(keys), std::move(refs), key);
}

void KeyedArchiver::encodeObjectMapWithIntegerKeys(const std::map<std::int64_t, ObjectPtr>& objects,
                                                   const std::string& key) {
    std::uint64_t slot = reserve();
    plist::Array keys, refs;
    for (const auto& [k, o] : objects) {
        // Integer keys get a new entry per use, unlike string keys, which are shared.
        keys.push_back(plist::Uid{uidForValue(plist::Value(static_cast<long long>(k)), 0)});
        refs.push_back(plist::Uid{uidForObject(o)});
    }
    putDictionaryRecord(slot, std::move(keys), std::move(refs), key);
}

// Common end of both map encoders. The caller must have reserved `slot` and encoded the contents
// already.
void KeyedArchiver::putDictionaryRecord(std::uint64_t slot, plist::Array keys, plist::Array refs,
                                        const std::string& key) {
    plist::Dictionary record;
    record["NS.keys"] = std::move(keys);
    record["NS.objects"] = std::move(refs);
    record["$class"] = plist::Uid{classUid("NSMutableDictionary")};
    objects_[slot] = std::move(record);
    put(key, plist::Uid{slot});
}

// Adds a placeholder and returns its index, which stays valid as the table grows. The caller must
// overwrite the placeholder before finish().
std::uint64_t KeyedArchiver::reserve() {
    objects_.emplace_back();
    return objects_.size() - 1;
}

// One entry per distinct text. The marker in entry 0 is not in the map, so a string spelled
// "$null" gets its own entry and is not read back as nil.
std::uint64_t KeyedArchiver::uidForString(const std::string& s) {
    auto it = stringUids_.find(s);
    if (it != stringUids_.end()) return it->second;
    std::uint64_t uid = reserve();
    objects_[uid] = plist::Value(s);
    stringUids_.emplace(s, uid);
    return uid;
}

// Writes one class record per name, on first use. Names other than the three listed get a two-step
// chain, so Foo yields Foo, NSObject.
std::uint64_t KeyedArchiver::classUid(const std::string& name) {
    auto it = classUids_.find(name);
    if (it != classUids_.end()) return it->second;
    plist::Array classes;
    auto chain = [&](const char* const* names, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) classes.emplace_back(names[i]);
    };
    if (name == "NSMutableArray") {
        chain(kArrayClasses, std::size(kArrayClasses));
    } else if (name == "NSMutableDictionary") {
        chain(kDictionaryClasses, std::size(kDictionaryClasses));
    } else if (name == "NSDate") {
        chain(kDateClasses, std::size(kDateClasses));
    } else {
        classes.emplace_back(name);
        classes.emplace_back("NSObject");
    }
    plist::Dictionary record;
    record["$classname"] = name;
    record["$classes"] = std::move(classes);
    std::uint64_t uid = reserve();
    objects_[uid] = std::move(record);
    classUids_.emplace(name, uid);
    return uid;
}

std::uint64_t KeyedArchiver::uidForObject(const ObjectPtr& object) {
    if (!object) return 0;
    const Archivable* id = object.get();
    // Must come before the lookup in objectUids_, where an unfinished object is already listed: a
    // child pointing back to its parent would otherwise get the parent's slot and the cycle would
    // go unnoticed.
    if (inProgress_.count(id)) {
        // Written, it would be an archive no unarchiver accepts.
        fail(ArchiveError::Cycle);
        return 0;
    }
    auto it = objectUids_.find(id);
    if (it != objectUids_.end()) return it->second;

    std::uint64_t slot = reserve();
    objectUids_.emplace(id, slot);
    // The maps go by address. If an object made during encoding were freed, a later one at the
    // same address would be mistaken for it.
    keepAlive_.push_back(object);
    inProgress_.insert(id);
    records_.emplace_back();
    // The object calls back into the encode methods, which fill the new record and may come here
    // again for its children.
    object->encodeWithCoder(*this);
    plist::Dictionary record = std::move(records_.back());
    records_.pop_back();
    // From here on further references are plain sharing, not a cycle, and get the same slot.
    inProgress_.erase(id);
    record["$class"] = plist::Uid{classUid(object->archiveClassName())};
    objects_[slot] = std::move(record);
    return slot;
}

std::uint64_t KeyedArchiver::uidForValue(const plist::Value& value, int depth) {
    if (depth > kMaxValueDepth) {
        fail(ArchiveError::Unencodable);
        return 0;
    }
    using T = plist::Value::Type;
    switch (value.type()) {
        case T::Null:
            return 0;
        case T::Uid:
            // A uid inside the value would read as a reference into this archive's own table.
            fail(ArchiveError::Unencodable);
            return 0;
        case T::String:
            return uidForString(*value.asString());
        case T::Data: {
            // Equal data share one object, like strings. libplist's binary
            // writer merges equal data nodes only when their (pointer-based)
            // hashes meet, which would make the bytes differ from run to run.
            const plist::Data& bytes = *value.asData();
            if (auto it = dataUids_.find(bytes); it != dataUids_.end()) return it->second;
            std::uint64_t uid = reserve();
            objects_[uid] = value;
            dataUids_.emplace(bytes, uid);
            return uid;
        }
        case T::Bool:
        case T::Integer:
        case T::Real: {
            // Numbers and booleans are not shared here: [1, 1] makes two entries.
            std::uint64_t uid = reserve();
            objects_[uid] = value;
            return uid;
        }
        case T::Date: {
            std::uint64_t uid = reserve();
            plist::Dictionary record;
            record["NS.time"] = value.asDate()->secondsSinceReferenceDate;
            record["$class"] = plist::Uid{classUid("NSDate")};
            objects_[uid] = std::move(record);
            return uid;
        }
        case T::Array: {
            std::uint64_t slot = reserve();
            plist::Array refs;
            for (const auto& e : *value.asArray()) refs.push_back(plist::Uid{uidForValue(e, depth + 1)});
            plist::Dictionary record;
            record["NS.objects"] = std::move(refs);
            record["$class"] = plist::Uid{classUid("NSMutableArray")};
            objects_[slot] = std::move(record);
            return slot;
        }
        case T::Dictionary: {
            std::uint64_t slot = reserve();
            plist::Array keys, refs;
            for (const auto& [k, e] : *value.asDictionary()) {
                keys.push_back(plist::Uid{uidForString(k)});
                refs.push_back(plist::Uid{uidForValue(e, depth + 1)});
            }
            plist::Dictionary record;
            record["NS.keys"] = std::move(keys);
            record["NS.objects"] = std::move(refs);
            record["$class"] = plist::Uid{classUid("NSMutableDictionary")};
            objects_[slot] = std::move(record);
            return slot;
        }
    }
    fail(ArchiveError::Unencodable);
    return 0;
}

std::optional<plist::Data> KeyedArchiver::finish(ArchiveError* error) {
    auto report = [&](ArchiveError e) -> std::optional<plist::Data> {
        if (error) *error = e;
        return std::nullopt;
    };
    // A second call is refused even when the first one failed, since the tables may have been
    // moved away.
    if (finished_) return report(ArchiveError::Unencodable);
    finished_ = true;
    if (error_ != ArchiveError::None) return report(error_);
    plist::Dictionary archive;
    archive["$archiver"] = "NSKeyedArchiver";
    archive["$version"] = 100000;
    // With no encoding under way, the base record is the only one left on the stack.
    archive["$top"] = std::move(records_.front());
    archive["$objects"] = std::move(objects_);
    plist::PlistError perr = plist::PlistError::None;
    auto bytes = plist::serialize(plist::Value(std::move(archive)), plist::Format::Binary, &perr);
    if (!bytes) return report(ArchiveError::Unencodable);
    if (error) *error = ArchiveError::None;
    return bytes;
}

std::optional<plist::Data> KeyedArchiver::archivedData(const ObjectPtr& root, ArchiveError* error) {
    KeyedArchiver archiver;
    // NSKeyedArchiver uses the same key for an archive's single root object.
    archiver.encodeObject(root, "root");
    return archiver.finish(error);
}

std::optional<plist::Data> KeyedArchiver::archivedDataWithValue(const plist::Value& root, ArchiveError* error) {
    KeyedArchiver archiver;
    archiver.encodeValue(root, "root");
    return archiver.finish(error);
}

namespace {

bool writeArchive(const std::optional<plist::Data>& bytes, const std::filesystem::path& path, ArchiveError* error) {
    // The reason was already stored in `error` by finish(), so it is left as it is.
    if (!bytes) return false;
    if (!writeFileAtomically(path, *bytes)) {
        if (error) *error = ArchiveError::WriteFailed;
        return false;
    }
    return true;
}

}  // namespace

bool KeyedArchiver::archiveRootObject(const ObjectPtr& root, const std::filesystem::path& path, ArchiveError* error) {
    // Archiving runs first and sets `error` to None when it succeeds; a failed write then replaces
    // that with WriteFailed.
    return writeArchive(archivedData(root, error), path, error);
}

bool KeyedArchiver::archiveRootValue(const plist::Value& root, const std::filesystem::path& path,
                                     ArchiveError* error) {
    return writeArchive(archivedDataWithValue(root, error), path, error);
}

}  // namespace nw::foundation

