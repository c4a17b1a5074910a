// The entry record, its archive form and the title rule.
#include "audiolib/medialib/MLDMediaItem.h"

#include <cctype>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace nw::audiolib::medialib {

namespace {
// Written and looked up under the same names; changing one makes an older archive's field keep its
// default, as initWithCoder() skips absent keys.
constexpr const char* kItemIDKey = "MLDMediaItem_itemID";
constexpr const char* kTitleKey = "MLDMediaItem_title";

// Two-level arrays of objects have no archive form of their own, so each
// section is a small record of its items.
class MLDSection final : public foundation::Archivable {
public:
    std::vector<std::shared_ptr<MLDMediaItem>> items;
    std::string archiveClassName() const override { return "MLDSection"; }
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override { coder.encodeObjects(items, "items"); }
    void initWithCoder(foundation::KeyedUnarchiver& coder) override {
        if (auto got = coder.decodeObjects<MLDMediaItem>("items")) items = std::move(*got);
    }
};
}  // namespace

// Positions found in the lowercased copy are used on the original, which works because byte-wise
// lowering keeps the length. "The A Best" drops "The " in the first pass and "A " in the second
// and gives "Best".
std::string titleWithoutLeadingArticles(const std::string& text) {
    std::string low = text;
    for (char& c : low) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::size_t p = 0;
    bool skipped = true;
    while (skipped && p < low.size()) {
        std::size_t start = p;
        // At most one article goes per pass; its trailing blank keeps "Another" from losing "An".
        for (const char* article : {"a ", "an ", "the "}) {
            if (low.compare(p, std::char_traits<char>::length(article), article) == 0) {
                p += std::char_traits<char>::length(article);
                break;
            }
        }
        while (p < low.size()) {
            unsigned char c = static_cast<unsigned char>(low[p]);
            // Bytes from 127 up stop the run, so a title opening with a non-ASCII UTF-8 character
            // keeps it. Blanks and control characters are skipped like punctuation.
            if (c >= 127 || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) break;
            ++p;
        }
        skipped = p > start;
    }
    // A title that is all articles or punctuation, such as "!!!", stays whole rather than becoming
    // empty.
    if (p > 0 && p < text.size()) return text.substr(p);
    return text;
}

std::shared_ptr<MLDMediaItem> MLDMediaItem::withItem(const platform::media::MediaItem& item, std::int64_t category) {
    std::string text;
    std::uint64_t id = 0;
    switch (category) {
    case kCategoryArtists: text = item.artist; id = item.artistPersistentID; break;
    case kCategorySongs: text = item.title; id = item.persistentID; break;
    case kCategoryAlbums: text = item.albumTitle; id = item.albumPersistentID; break;
    // Playlists and genres have no entry text here and end up untitled with id 0.
    default: break;
    }
    std::optional<std::string> title;
    if (!text.empty()) title = titleWithoutLeadingArticles(text);
    return std::make_shared<MLDMediaItem>(std::move(title), id);
}

void MLDMediaItem::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    // The cast to signed and back keeps all 64 bits, so an id above the signed range survives the
    // round trip as a negative number.
    coder.encodeInt64(static_cast<std::int64_t>(itemID_), kItemIDKey);
    coder.encodeString(title_, kTitleKey);
}

void MLDMediaItem::initWithCoder(foundation::KeyedUnarchiver& coder) {
    if (coder.containsValueForKey(kItemIDKey)) itemID_ = static_cast<std::uint64_t>(coder.decodeInt64(kItemIDKey));
    if (coder.containsValueForKey(kTitleKey)) title_ = coder.decodeString(kTitleKey);
}

void MLDSectionedItems::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    std::vector<std::shared_ptr<MLDSection>> out;
    // Empty sections are written too, so section numbers stay the same after reading.
    for (const auto& s : sections) {
        auto section = std::make_shared<MLDSection>();
        section->items = s;
        out.push_back(std::move(section));
    }
    coder.encodeObjects(out, "sections");
}

// A null section becomes an empty one, since dropping it would shift the sections after it.
void MLDSectionedItems::initWithCoder(foundation::KeyedUnarchiver& coder) {
    sections.clear();
    if (auto got = coder.decodeObjects<MLDSection>("sections"))
        for (auto& s : *got) sections.push_back(s ? s->items : std::vector<std::shared_ptr<MLDMediaItem>>{});
}

// Each name must equal what that class's archiveClassName() returns. MLDSection is local to this
// file, so it has to be registered from here.
void registerMediaLibraryArchiveClasses() {
    foundation::registerArchivableClass<MLDMediaItem>("MLDMediaItem");
    foundation::registerArchivableClass<MLDSection>("MLDSection");
    foundation::registerArchivableClass<MLDSectionedItems>("MLDSectionedItems");
}

bool writeSectionsFile(const MLDSections& sections, const std::filesystem::path& path) {
    auto root = std::make_shared<MLDSectionedItems>();
    root->sections = sections;
    auto bytes = foundation::KeyedArchiver::archivedData(root);
    if (!bytes) return false;
    std::error_code ec;  // the temporary folder may have been cleared away
    // A failure here is left to the write below, whose result the caller gets.
    std::filesystem::create_directories(path.parent_path(), ec);
    return foundation::writeFileAtomically(path, bytes->data(), bytes->size());
}

std::optional<MLDSections> readSectionsFile(const std::filesystem::path& path) {
    // Registered first so that the class names in the archive can be resolved.
    registerMediaLibraryArchiveClasses();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    auto bytes = foundation::KeyedUnarchiver::readArchiveFile(path, nullptr);
    if (!bytes) return std::nullopt;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectOfClass<MLDSectionedItems>(*bytes);
    if (!root) return std::nullopt;
    return root->sections;
}

}  // namespace nw::audiolib::medialib
