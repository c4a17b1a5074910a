// Keyed archiving, the shared part: the interface an archivable model class
// implements, the class registry the unarchiver creates objects from, and the
// error codes of both directions.
//
// A model class:
//
//   class CommonModel : public nw::foundation::Archivable {
//   public:
//       std::string archiveClassName() const override { return "CommonModel"; }
//       void encodeWithCoder(KeyedArchiver& coder) const override {
//           if (tempo_ != 120) coder.encodeInt64(tempo_, "CODE_KEY_TEMPO");
//           coder.encodeString(fileVersion_, "CODE_KEY_FILE_VERSION");   // nullopt writes nil
//       }
//       void initWithCoder(KeyedUnarchiver& coder) override {
//           if (coder.containsValueForKey("CODE_KEY_TEMPO")) tempo_ = coder.decodeInt64("CODE_KEY_TEMPO");
//           fileVersion_ = coder.decodeString("CODE_KEY_FILE_VERSION");
//       }
//   };
//   // once, before anything is unarchived (e.g. from the model's setup):
//   nw::foundation::registerArchivableClass<CommonModel>("CommonModel");
//
// The unarchiver makes an object with the registered factory (default state),
// then calls initWithCoder on it; a decode that fails puts the unarchiver into
// its error state, which the top-level call reports.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace nw::foundation {

class KeyedArchiver;
class KeyedUnarchiver;

enum class ArchiveError {
    None,
    ReadFailed,          // the file could not be read
    WriteFailed,         // the file could not be written (the old one is intact)
    NotAPropertyList,    // corrupt or truncated bytes
    WideInteger,         // a 16-byte integer, which no int64 field can hold
    BadLayout,           // no $archiver/$version/$top/$objects, or a malformed record
    UidOutOfRange,       // a reference past the end of $objects
    Cycle,               // an object that (indirectly) contains itself
    WrongType,           // a key holds another kind of value than asked for
    UnregisteredClass,   // a class name with no registered factory
    Unencodable,         // a value that has no archive form (a Null or Uid value)
};

const char* toString(ArchiveError error);

// An object that can be written to and read from a keyed archive. Objects are
// archived once per identity (the same shared_ptr target written twice is one
// record referenced twice) and come back shared the same way.
class Archivable {
public:
    virtual ~Archivable() = default;
    // The class record's name, "$classname"; its "$classes" are [name, "NSObject"].
    virtual std::string archiveClassName() const = 0;
    // Writes the fields under their keys.
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    // Called on a freshly made object (registered factory) to read the fields.
    virtual void initWithCoder(KeyedUnarchiver& coder) = 0;
};

// Class name -> factory. Any thread; registering a name again replaces it.
class ArchiveClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Archivable>()>;

    static ArchiveClassRegistry& shared();

    void registerClass(const std::string& className, Factory factory);
    // nullptr when nothing is registered under the name.
    std::shared_ptr<Archivable> make(const std::string& className) const;
    bool isRegistered(const std::string& className) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Factory> factories_;
};

template <class T>
void registerArchivableClass(const std::string& className) {
    ArchiveClassRegistry::shared().registerClass(className, [] { return std::make_shared<T>(); });
}

}  // namespace nw::foundation
