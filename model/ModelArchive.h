// The model's archives: the classes the unarchiver may create, and whole
// archives of a model root: the project file (root Project), the section
// content file (root PhraseSet) and the phrase content file (root PhraseModel).
#pragma once

#include "model/Project.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace nw::model {

// Registers every model class with the archive class registry; safe to call
// any number of times, from any thread.
void registerModelArchiveClasses();

// The bytes of an archive whose root is `root`, or nullopt with the error.
std::optional<plist::Data> archivedModelData(const std::shared_ptr<const foundation::Archivable>& root,
                                             foundation::ArchiveError* error = nullptr);
// Writes that archive atomically; false (the old file intact) on failure.
bool archiveModelFile(const std::shared_ptr<const foundation::Archivable>& root, const std::filesystem::path& path,
                      foundation::ArchiveError* error = nullptr);

// Decodes an archive whose root must be a T. nullptr with the error when it
// cannot be decoded; an archive without a root object counts as BadLayout.
template <class T>
std::shared_ptr<T> unarchiveModelData(const plist::Data& bytes, foundation::ArchiveError* error = nullptr) {
    registerModelArchiveClasses();
    foundation::ArchiveError e = foundation::ArchiveError::None;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectOfClass<T>(bytes, &e);
    if (!root && e == foundation::ArchiveError::None) e = foundation::ArchiveError::BadLayout;
    if (error) *error = e;
    return e == foundation::ArchiveError::None ? root : nullptr;
}

template <class T>
std::shared_ptr<T> unarchiveModelFile(const std::filesystem::path& path, foundation::ArchiveError* error = nullptr) {
    auto bytes = foundation::KeyedUnarchiver::readArchiveFile(path, error);
    if (!bytes) return nullptr;
    return unarchiveModelData<T>(*bytes, error);
}

}  // namespace nw::model
