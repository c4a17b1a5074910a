// The keyed unarchiver: reads archives in the layout KeyedArchiver.h
// describes, whoever wrote them (also the string and data records other
// writers use, and any record whose classes include NSArray or NSDictionary),
// and rebuilds the graph: model objects through the class registry
// (Archiving.h), shared objects shared again.
//
// Missing keys are not errors: containsValueForKey answers NO and the decode
// gives its default (0, NO, nil). A key written as nil answers YES and decodes
// to nil. Everything else that does not fit — corrupt or truncated bytes, a
// UID past the end of "$objects", an object containing itself, a value of
// another kind than asked for, a class with no registered factory — puts the
// unarchiver into its error state: the decode gives its default, later
// decodes give defaults too, and the top-level call reports the first error.
// Nothing in the input can crash it.
//
// Dictionary keys: decodeObjectMap and the value dictionaries take string
// keys only (a number key is WrongType); decodeObjectPairs takes number keys
// too.
//
// Type rules: decodeInt64 takes integers only; decodeBool takes bools and
// integers; decodeDouble / decodeFloat take reals and integers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Archiving.h"
#include "platform/foundation/PropertyList.h"

namespace nw::foundation {

// One unarchiver per archive, used from one thread at a time.
class KeyedUnarchiver {
public:
    using ObjectPtr = std::shared_ptr<Archivable>;

    // Parses and checks the archive; error() tells whether it can be read.
    // Decodes then read the top-level record ("$top"; the root is "root").
    explicit KeyedUnarchiver(const plist::Data& bytes);
    explicit KeyedUnarchiver(const plist::Value& archive);
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    ArchiveError error() const { return error_; }
    bool failed() const { return error_ != ArchiveError::None; }
    // Marks the decode failed (for a model that finds its fields inconsistent).
    void fail(ArchiveError error);

    bool containsValueForKey(const std::string& key) const;

    std::int64_t decodeInt64(const std::string& key);
    bool decodeBool(const std::string& key);
    double decodeDouble(const std::string& key);
    float decodeFloat(const std::string& key);
    ObjectPtr decodeObject(const std::string& key);
    // The object, which must be a T (WrongType otherwise); nullptr for nil.
    template <class T>
    std::shared_ptr<T> decodeObjectOfClass(const std::string& key) {
        ObjectPtr o = decodeObject(key);
        if (!o) return nullptr;
        auto t = std::dynamic_pointer_cast<T>(o);
        if (!t) fail(ArchiveError::WrongType);
        return t;
    }
    std::optional<std::string> decodeString(const std::string& key);
    std::optional<plist::Data> decodeData(const std::string& key);
    // A plain value: number, string, data, date, or an array / dictionary of
    // them (a nil element comes back as a Null value). nullopt for nil.
    std::optional<plist::Value> decodeValue(const std::string& key);
    // A number object (integer, real or bool); nullopt for nil.
    std::optional<plist::Value> decodeNumber(const std::string& key);
    std::optional<plist::Array> decodeValueArray(const std::string& key);
    std::optional<plist::Dictionary> decodeValueDictionary(const std::string& key);
    // An array of objects, each a T; nil elements come back as nullptr.
    template <class T = Archivable>
    std::optional<std::vector<std::shared_ptr<T>>> decodeObjects(const std::string& key) {
        auto raw = decodeObjectArray(key);
        if (!raw) return std::nullopt;
        std::vector<std::shared_ptr<T>> out;
        out.reserve(raw->size());
        for (auto& o : *raw) {
            auto t = std::dynamic_pointer_cast<T>(o);
            if (o && !t) {
                fail(ArchiveError::WrongType);
                return std::nullopt;
            }
            out.push_back(std::move(t));
        }
        return out;
    }
    std::optional<std::vector<ObjectPtr>> decodeObjectArray(const std::string& key);
    // A dictionary from string keys to objects, each a T.
    template <class T = Archivable>
    std::optional<std::map<std::string, std::shared_ptr<T>>> decodeObjectDictionary(const std::string& key) {
        auto raw = decodeObjectMap(key);
        if (!raw) return std::nullopt;
        std::map<std::string, std::shared_ptr<T>> out;
        for (auto& [k, o] : *raw) {
            auto t = std::dynamic_pointer_cast<T>(o);
            if (o && !t) {
                fail(ArchiveError::WrongType);
                return std::nullopt;
            }
            out.emplace(k, std::move(t));
        }
        return out;
    }
    std::optional<std::map<std::string, ObjectPtr>> decodeObjectMap(const std::string& key);
    // A dictionary whose keys may be strings or numbers (integer, real or
    // bool objects), as written: each key with its object, in the record's
    // order, duplicates kept. The caller decides which keys it takes.
    std::optional<std::vector<std::pair<plist::Value, ObjectPtr>>> decodeObjectPairs(const std::string& key);

    // Top-level calls: the root object ("root"), or nullptr with the error.
    // A nil root is no error (nullptr, error None).
    static ObjectPtr unarchiveObject(const plist::Data& bytes, ArchiveError* error = nullptr);
    static ObjectPtr unarchiveObjectWithFile(const std::filesystem::path& path, ArchiveError* error = nullptr);
    template <class T>
    static std::shared_ptr<T> unarchiveObjectOfClass(const plist::Data& bytes, ArchiveError* error = nullptr) {
        KeyedUnarchiver u(bytes);
        auto t = u.decodeObjectOfClass<T>("root");
        if (error) *error = u.error();
        return u.failed() ? nullptr : t;
    }
    // A bare root (a plain string, number, array or dictionary of values).
    static std::optional<plist::Value> unarchiveValue(const plist::Data& bytes, ArchiveError* error = nullptr);
    static std::optional<plist::Value> unarchiveValueWithFile(const std::filesystem::path& path,
                                                              ArchiveError* error = nullptr);
    // Reads a file for the constructor above; nullopt with ReadFailed.
    static std::optional<plist::Data> readArchiveFile(const std::filesystem::path& path, ArchiveError* error);

private:
    enum class Kind { Plain, Array, Dictionary, String, Data, Date, Model };
    struct Entry {
        Kind kind = Kind::Plain;
        const plist::Dictionary* record = nullptr;  // for every kind but Plain
        std::string className;                      // for Model
    };

    void load(const plist::Value& archive);
    // The raw record value under a key, nullptr when missing (or failed).
    const plist::Value* field(const std::string& key);
    // The UID a field holds; false (and an error) when it holds no UID.
    bool uidOf(const plist::Value& raw, std::uint64_t& uid);
    bool classify(std::uint64_t uid, Entry& entry);
    // The entry at `uid` when it is an array or dictionary record of `kind`;
    // false for nil or a failed read, and WrongType for another kind.
    bool containerAt(std::uint64_t uid, Kind kind, Entry& entry);
    const plist::Value* scalar(const std::string& key);
    // decodeValue, with WrongType when `accepts` refuses what it found.
    std::optional<plist::Value> decodeValueIf(const std::string& key, bool (*accepts)(const plist::Value&));
    bool enter(std::uint64_t uid);
    void leave(std::uint64_t uid);
    const plist::Array* refList(const plist::Dictionary& record, const char* key);
    template <class Visit>
    bool walk(std::uint64_t uid, const Entry& entry, Visit visit);

    ObjectPtr objectAt(std::uint64_t uid);
    std::optional<plist::Value> valueAt(std::uint64_t uid);
    // A plain entry's copy, counted against the decoded-bytes budget.
    std::optional<plist::Value> copyOut(const plist::Value& v);
    std::optional<std::vector<ObjectPtr>> objectArrayAt(std::uint64_t uid);
    std::optional<std::map<std::string, ObjectPtr>> objectMapAt(std::uint64_t uid);
    std::optional<std::vector<std::pair<plist::Value, ObjectPtr>>> objectPairsAt(std::uint64_t uid);
    // The key as a string; nullptr with WrongType for a number key.
    const std::string* stringKey(const plist::Value* key);

    plist::Value archive_;
    const plist::Array* objects_ = nullptr;
    const plist::Dictionary* current_ = nullptr;
    std::vector<ObjectPtr> decoded_;
    std::vector<std::uint8_t> inProgress_;
    int depth_ = 0;
    std::size_t budget_ = 0;
    std::size_t decodedBytes_ = 0;
    std::size_t visited_ = 0;
    ArchiveError error_ = ArchiveError::None;
};

}  // namespace nw::foundation
