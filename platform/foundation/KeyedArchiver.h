// The keyed archiver: writes an object graph as a binary property list in the
// platform's keyed-archive layout, which any property-list reader opens:
//
//   { "$archiver": "NSKeyedArchiver", "$version": 100000,
//     "$top": { "root": UID(1) },
//     "$objects": [ "$null", <entries…> ] }
//
// Each entry of "$objects" is one of
//   - a string, integer, real, bool or data, as the plain plist value;
//   - an array: { "$class": UID, "NS.objects": [UID…] }  (class NSMutableArray);
//   - a dictionary: { "$class": UID, "NS.keys": [UID…], "NS.objects": [UID…] }
//     (class NSMutableDictionary; the keys are string objects, or integer
//     objects where encodeObjectMapWithIntegerKeys wrote them);
//   - a date: { "$class": UID, "NS.time": seconds since 2001 }  (class NSDate);
//   - a model object: { "$class": UID, <its keys>… };
//   - a class record: { "$classname": name, "$classes": [name, …, "NSObject"] }.
// UID 0 is "$null": a nil object under a key is written as UID 0, so the key
// exists and reads back as nil. Scalars (encodeInt64/Bool/Double/Float) sit in
// the record itself, and integer, real and bool stay distinct plist types.
// An object is written once per identity and referenced by UID wherever it
// occurs; equal strings share one entry. The same graph always gives the same
// bytes. Keys beginning with "$" are stored with one more "$" in front, so
// they cannot clash with the layout's own keys.
//
// Use: archivedData(root) / archiveRootObject(root, path) for the usual case;
// inside encodeWithCoder, the encode… calls below write the object's fields.
// An encode that fails (a cycle, a value without archive form) puts the
// archiver in its error state; finish() then gives no bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/foundation/Archiving.h"
#include "platform/foundation/PropertyList.h"

namespace nw::foundation {

// One archiver per archive, used from one thread at a time.
class KeyedArchiver {
public:
    using ObjectPtr = std::shared_ptr<const Archivable>;

    // Encodes go to the top-level record ("$top") until an object is being
    // encoded, then to that object's record.
    KeyedArchiver();

    void encodeInt64(std::int64_t value, const std::string& key);
    void encodeBool(bool value, const std::string& key);
    void encodeDouble(double value, const std::string& key);
    void encodeFloat(float value, const std::string& key);  // stored as a real
    // nullptr writes nil (UID 0).
    void encodeObject(const ObjectPtr& object, const std::string& key);
    // nullopt writes nil.
    void encodeString(const std::optional<std::string>& value, const std::string& key);
    void encodeData(const std::optional<plist::Data>& value, const std::string& key);
    // A plain value as an object: a number (integer, real or bool), string,
    // data, date, or an array / dictionary of such values (nested ones become
    // array / dictionary records). A Null writes nil.
    void encodeValue(const plist::Value& value, const std::string& key);
    void encodeNil(const std::string& key);
    // An array of objects (a nullptr element is written as nil).
    template <class T>
    void encodeObjects(const std::vector<std::shared_ptr<T>>& objects, const std::string& key) {
        encodeObjectArray(std::vector<ObjectPtr>(objects.begin(), objects.end()), key);
    }
    void encodeObjectArray(const std::vector<ObjectPtr>& objects, const std::string& key);
    // A dictionary from string keys to objects.
    template <class T>
    void encodeObjectDictionary(const std::map<std::string, std::shared_ptr<T>>& objects, const std::string& key) {
        std::map<std::string, ObjectPtr> m(objects.begin(), objects.end());
        encodeObjectMap(m, key);
    }
    void encodeObjectMap(const std::map<std::string, ObjectPtr>& objects, const std::string& key);
    // A dictionary from integer keys (written as integer objects) to objects.
    template <class T>
    void encodeObjectDictionary(const std::map<std::int64_t, std::shared_ptr<T>>& objects, const std::string& key) {
        std::map<std::int64_t, ObjectPtr> m(objects.begin(), objects.end());
        encodeObjectMapWithIntegerKeys(m, key);
    }
    void encodeObjectMapWithIntegerKeys(const std::map<std::int64_t, ObjectPtr>& objects, const std::string& key);

    ArchiveError error() const { return error_; }
    // Marks the archive failed (for a model that finds its own state unwritable).
    void fail(ArchiveError error);

    // The archive's bytes (binary property list), or nullopt on error.
    // Call once, after the top-level encodes.
    std::optional<plist::Data> finish(ArchiveError* error = nullptr);

    // The whole archive of a root object (under "root") or a bare root value.
    static std::optional<plist::Data> archivedData(const ObjectPtr& root, ArchiveError* error = nullptr);
    static std::optional<plist::Data> archivedDataWithValue(const plist::Value& root, ArchiveError* error = nullptr);
    // The same, written atomically to `path` (the old file stays on failure).
    static bool archiveRootObject(const ObjectPtr& root, const std::filesystem::path& path,
                                  ArchiveError* error = nullptr);
    static bool archiveRootValue(const plist::Value& root, const std::filesystem::path& path,
                                 ArchiveError* error = nullptr);

private:
    std::uint64_t uidForObject(const ObjectPtr& object);
    std::uint64_t uidForValue(const plist::Value& value, int depth);
    std::uint64_t uidForString(const std::string& s);
    std::uint64_t classUid(const std::string& name);
    std::uint64_t reserve();
    void put(const std::string& key, plist::Value value);
    void putDictionaryRecord(std::uint64_t slot, plist::Array keys, plist::Array refs, const std::string& key);

    plist::Array objects_;
    std::vector<plist::Dictionary> records_;  // [0] is $top, back() the record being written
    std::unordered_map<const Archivable*, std::uint64_t> objectUids_;
    std::unordered_set<const Archivable*> inProgress_;
    std::vector<ObjectPtr> keepAlive_;  // identities stay unique while encoding
    std::map<std::string, std::uint64_t> stringUids_;
    std::map<plist::Data, std::uint64_t> dataUids_;
    std::map<std::string, std::uint64_t> classUids_;
    ArchiveError error_ = ArchiveError::None;
    bool finished_ = false;
};

// Escapes a user key for a record ("$x" -> "$$x").
std::string archiveRecordKey(const std::string& key);

}  // namespace nw::foundation
