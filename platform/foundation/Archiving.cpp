/*
 * Gives archive errors a readable text and keeps the process-wide table from class names to object
 * factories. Registering, looking up and creating all go through one mutex, but a factory is
 * copied out and run after the lock is released.
 */
#include "platform/foundation/Archiving.h"

namespace nw::foundation {

const char* toString(ArchiveError error) {
    // With no default case, compilers can warn when a new enumerator lacks a text; a value outside
    // the enum reaches the final return.
    switch (error) {
        case ArchiveError::None: return "no error";
        case ArchiveError::ReadFailed: return "the archive could not be read";
        case ArchiveError::WriteFailed: return "the archive could not be written";
        case ArchiveError::NotAPropertyList: return "the archive is not a valid property list";
        case ArchiveError::WideInteger: return "the archive holds an integer wider than 64 bits";
        case ArchiveError::BadLayout: return "the archive's structure is invalid";
        case ArchiveError::UidOutOfRange: return "the archive refers to a missing object";
        case ArchiveError::Cycle: return "the archive's objects contain themselves";
        case ArchiveError::WrongType: return "a value in the archive has an unexpected type";
        case ArchiveError::UnregisteredClass: return "the archive names an unknown class";
        case ArchiveError::Unencodable: return "a value has no archive form";
    }
    return "unknown error";
}

// Never destroyed: a save or load on a worker may still run while the process exits.
ArchiveClassRegistry& ArchiveClassRegistry::shared() {
    static auto* registry = new ArchiveClassRegistry;
    return *registry;
}

void ArchiveClassRegistry::registerClass(const std::string& className, Factory factory) {
    std::lock_guard lock(mutex_);
    factories_.insert_or_assign(className, std::move(factory));
}

std::shared_ptr<Archivable> ArchiveClassRegistry::make(const std::string& className) const {
    // The copy lets the factory run unlocked. One that used the registry itself would otherwise
    // block on the mutex its own thread holds.
    Factory f;
    {
        std::lock_guard lock(mutex_);
        auto it = factories_.find(className);
        if (it == factories_.end()) return nullptr;
        f = it->second;
    }
    // Calling an empty std::function would throw, so a name registered with one yields nullptr,
    // although isRegistered reports true for it.
    return f ? f() : nullptr;
}

bool ArchiveClassRegistry::isRegistered(const std::string& className) const {
    std::lock_guard lock(mutex_);
    return factories_.count(className) > 0;
}

}  // namespace nw::foundation
