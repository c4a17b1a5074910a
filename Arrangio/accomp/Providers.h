// The two sources of style data that the host supplies and that are empty
// until it does: the file catalogue (a stored style's path to its file ID
// and back) and the preset table (a style number to the style's bytes).
// A path here is only a key of the catalogue; nothing opens it.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h); a
// host sets a provider while no load or save runs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Arrangio::accomp {

class FileCatalogue {
public:
    virtual ~FileCatalogue() = default;
    // The path of the file with `fileId` into `path` (NUL-terminated, at
    // most `capacity` bytes with the NUL): its length, or -1 when unknown.
    virtual std::int64_t pathOf(std::uint16_t fileId, char* path, std::size_t capacity) const = 0;
    // The file ID of `path`, or -1 when unknown.
    virtual std::int32_t idOf(const char* path) const = 0;
};

class PresetTable {
public:
    virtual ~PresetTable() = default;
    // The bytes of preset style `number` (bits 1..13 of a file ID), or null.
    virtual const std::uint8_t* styleBytes(std::uint16_t number, std::size_t& size) const = 0;
};

// The providers in use (null: empty); each setter returns the one before.
const FileCatalogue* acc_PSetFileCatalogue(const FileCatalogue* catalogue);
const FileCatalogue* acc_PGetFileCatalogue();
const PresetTable* acc_PSetPresetTable(const PresetTable* table);
const PresetTable* acc_PGetPresetTable();

}  // namespace Arrangio::accomp
