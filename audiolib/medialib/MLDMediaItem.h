// The entries of the music library browser: MLDMediaItem (one titled entry
// of a sectioned list, archivable), the sectioned list as a cache file's root
// object, and the title rule that drops leading articles and punctuation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Archiving.h"
#include "platform/media/MediaItem.h"

namespace nw::audiolib::medialib {

// Category numbers of the browser.
enum : std::int64_t {
    kCategoryPlaylists = 0, kCategoryArtists = 1, kCategorySongs = 2, kCategoryAlbums = 3, kCategoryGenres = 4,
};

// The text from the first position after a leading run of "a ", "an ",
// "the " and ASCII punctuation; the whole text when that run is empty or
// covers all of it.
std::string titleWithoutLeadingArticles(const std::string& text);

class MLDMediaItem final : public foundation::Archivable {
public:
    MLDMediaItem() = default;
    MLDMediaItem(std::optional<std::string> title, std::uint64_t itemID)
        : title_(std::move(title)), itemID_(itemID) {}
    // The entry of `item` in a list of `category` (artists, songs, albums).
    static std::shared_ptr<MLDMediaItem> withItem(const platform::media::MediaItem& item, std::int64_t category);

    std::string title() const { return title_.value_or(std::string()); }
    bool hasTitle() const { return title_.has_value(); }
    std::uint64_t itemID() const { return itemID_; }

    std::string archiveClassName() const override { return "MLDMediaItem"; }
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

private:
    std::optional<std::string> title_;
    std::uint64_t itemID_ = 0;
};

using MLDSections = std::vector<std::vector<std::shared_ptr<MLDMediaItem>>>;

// The root object of a cache file: the sections, each an array of items.
class MLDSectionedItems final : public foundation::Archivable {
public:
    MLDSections sections;
    std::string archiveClassName() const override { return "MLDSectionedItems"; }
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;
};

// Registers the two classes with the unarchiver (idempotent, any thread).
void registerMediaLibraryArchiveClasses();

// Writes the sections as a keyed archive, atomically, making the folder when
// it is missing. False when it failed (the old file stays).
bool writeSectionsFile(const MLDSections& sections, const std::filesystem::path& path);
// The sections of a cache file; nullopt when it is missing or unreadable.
std::optional<MLDSections> readSectionsFile(const std::filesystem::path& path);

}  // namespace nw::audiolib::medialib
