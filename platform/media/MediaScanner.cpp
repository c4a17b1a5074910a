// The folder walk, the TagLib reads and the .m3u reader.
#include "platform/media/MediaScanner.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unordered_map>

#include "platform/media/MediaIds.h"

namespace nw::platform::media {

namespace fs = std::filesystem;

namespace {
// Turns a music folder into a snapshot of songs and playlists. scan() walks the tree, sets
// playlists aside, and reads tags only for audio files whose cache entry no longer fits; playlists
// are resolved last, because they look their entries up in the finished song list. The date, the
// signature and the scan share walk(), so they pass over the same hidden entries. The cache lives
// in the scanner and is replaced at each scan.
constexpr double kUnixTo2001 = 978307200.0;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool hidden(const fs::path& p) {
    std::string n = p.filename().string();
    return !n.empty() && n.front() == '.';
}

double mtimeOf(const fs::path& p) {
    struct stat st{};
    // lstat takes a symbolic link's own time, not its target's.
    if (::lstat(p.c_str(), &st) != 0) return 0;
    // For example, Unix second 978307260 gives 60.
    return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9 - kUnixTo2001;
}

std::string trimmed(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // base() of the reverse iterator points just past the last character to keep.
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// The visible entries below `folder`, hidden files and folders left out.
template <class Visit>
void walk(const fs::path& folder, Visit visit) {
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (hidden(it->path())) {
            // Must happen before the increment, which would otherwise step into the hidden folder.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        visit(*it);
    }
}
}  // namespace

double lastModifiedDateOfFolder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    // Folder times count because a deleted file leaves no entry to look at, but moves the time of
    // the folder that held it.
    double latest = mtimeOf(folder);
    walk(folder, [&](const fs::directory_entry& e) { latest = std::max(latest, mtimeOf(e.path())); });
    return latest;
}

std::uint64_t folderSignature(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    std::vector<std::string> lines;
    walk(folder, [&](const fs::directory_entry& e) {
        struct stat st{};
        if (::lstat(e.path().c_str(), &st) != 0) return;
        // A path cannot contain a NUL, so it never runs into the numbers: a 10-byte a.mp3 gives
        // "a.mp3", NUL, "10:" and its time.
        lines.push_back(e.path().lexically_relative(folder).generic_string() + '\0' + std::to_string(st.st_size) +
                        ':' + std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec));
    });
    // The walk's order is unspecified; sorting makes the hash depend on the contents alone.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const auto& l : lines) all += l + '\n';
    return stableHash64(all);
}

bool isAudioFileName(const fs::path& name) {
    static const std::set<std::string> kinds = {".mp3", ".flac", ".ogg", ".oga", ".opus", ".wav", ".aif",
                                                ".aiff", ".m4a", ".mp4", ".wma", ".wv", ".ape", ".mpc", ".spx"};
    return kinds.count(lower(name.extension().string())) > 0;
}

bool readMediaItem(const fs::path& file, const std::string& relativePath, MediaItem& item) {
    TagLib::FileRef ref(file.c_str(), true, TagLib::AudioProperties::Average);
    // A file that opens but has no audio properties is refused too, and item is left untouched.
    if (ref.isNull() || !ref.audioProperties()) return false;
    item = MediaItem{};
    item.relativePath = relativePath;
    item.assetPath = file;
    item.persistentID = songPersistentID(relativePath);
    if (TagLib::Tag* tag = ref.tag()) {
        item.title = trimmed(tag->title().to8Bit(true));
        item.artist = trimmed(tag->artist().to8Bit(true));
        item.albumTitle = trimmed(tag->album().to8Bit(true));
        item.genre = trimmed(tag->genre().to8Bit(true));
        item.albumTrackNumber = int(tag->track());
    }
    // Covers a missing tag and one of white space only: "01 Intro.mp3" becomes "01 Intro".
    if (item.title.empty()) item.title = file.stem().string();
    item.playbackDurationMs = ref.audioProperties()->lengthInMilliseconds();
    item.artistPersistentID = artistPersistentID(item.artist);
    item.albumPersistentID = albumPersistentID(item.albumTitle);
    item.genrePersistentID = genrePersistentID(item.genre);
    return true;
}

std::vector<fs::path> readM3uEntries(const fs::path& playlist) {
    std::vector<fs::path> out;
    std::ifstream in(playlist);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // A UTF-8 byte order mark would otherwise hide a leading '#' or become part of the first
        // path.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        first = false;
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.rfind("file://", 0) == 0) line.erase(0, 7);
        // Lets entries written with Windows separators resolve: "Rock\a.mp3" becomes "Rock/a.mp3".
        std::replace(line.begin(), line.end(), '\\', '/');
        fs::path p(line);
        if (p.is_relative()) p = playlist.parent_path() / p;
        // Folds dot segments without touching the disk: "../a.mp3" in a playlist under /m/lists
        // gives /m/a.mp3.
        out.push_back(p.lexically_normal());
    }
    return out;
}

MediaLibrarySnapshot MediaScanner::scan(const fs::path& folder) {
    MediaLibrarySnapshot snap;
    // Both are taken before the walk. If the folder changes during the scan, the stored signature
    // is the older one, so the library's next comparison differs and it scans again.
    snap.lastModifiedDate = lastModifiedDateOfFolder(folder);
    snap.signature = folderSignature(folder);
    std::error_code ec;
    // Playlist entries are made canonical below, so the root must be as well; otherwise a music
    // folder reached through a link would yield relative paths that match no song.
    fs::path root = fs::weakly_canonical(folder, ec);
    if (ec) root = folder;
    std::vector<fs::path> playlists;
    std::map<std::string, Cached> seen;
    walk(root, [&](const fs::directory_entry& e) {
        std::error_code fec;
        if (!e.is_regular_file(fec)) return;
        std::string rel = e.path().lexically_relative(root).generic_string();
        if (lower(e.path().extension().string()) == ".m3u") {
            playlists.push_back(e.path());
            return;
        }
        if (!isAudioFileName(e.path())) return;
        Cached c;
        c.mtime = e.last_write_time(fec);
        c.size = e.file_size(fec);
        auto old = cache_.find(rel);
        // An unchanged file keeps its old result even when it was unreadable, so it isn't tried
        // again until its size or time moves.
        if (old != cache_.end() && old->second.mtime == c.mtime && old->second.size == c.size) {
            c = old->second;
        } else {
            c.readable = readMediaItem(e.path(), rel, c.item);
        }
        seen.emplace(rel, c);
    });
    // Only files met in this walk are carried over, which drops deleted ones.
    cache_ = std::move(seen);
    std::unordered_map<std::string, std::size_t> byPath;
    // The map iterates by relative path, which gives the songs their order.
    for (const auto& [rel, c] : cache_) {
        if (!c.readable) continue;
        byPath.emplace(rel, snap.songs.size());
        snap.songs.push_back(c.item);
    }
    std::sort(playlists.begin(), playlists.end());
    for (const fs::path& file : playlists) {
        MediaPlaylist pl;
        pl.relativePath = file.lexically_relative(root).generic_string();
        pl.persistentID = playlistPersistentID(pl.relativePath);
        pl.name = file.stem().string();
        for (const fs::path& entry : readM3uEntries(file)) {
            fs::path canon = fs::weakly_canonical(entry, ec);
            // An entry outside the root becomes a path such as "../x.mp3" and finds no song.
            std::string rel = (ec ? entry : canon).lexically_relative(root).generic_string();
            auto it = byPath.find(rel);
            if (it != byPath.end()) pl.items.push_back(snap.songs[it->second]);
        }
        snap.playlists.push_back(std::move(pl));
    }
    return snap;
}

}  // namespace nw::platform::media
