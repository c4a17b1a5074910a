#include "instrument/SmfFileDataCtr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "instrument/FileDataCtr.h"
#include "platform/foundation/PreferredLanguages.h"
#include "platform/foundation/TextEncoding.h"

namespace nw::instrument {

namespace {

struct LangRow {
    const char* id;
    std::uint64_t kind;
    const char* charset;
};
// Reading takes only the first two rows; writing the first row of the kind.
constexpr LangRow kLangTable[] = {
    {"L1", 3, foundation::kCharsetLatin1}, {"JP", 4, foundation::kCharsetShiftJis}, {"KR", 0, "ASCII"},
    {"HZ", 0, "ASCII"}, {"B5", 0, "ASCII"}, {"CY", 0, "ASCII"}, {"VN", 0, "ASCII"},
};

const LangRow* rowOfKind(std::uint64_t kind) {
    for (const auto& r : kLangTable)
        if (r.kind == kind) return &r;
    return nullptr;
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == sep)
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    return out;
}

std::string removeAll(std::string s, char c) {
    std::erase(s, c);
    return s;
}

// ---- The event walk over the tick-0 events of a chunk ----

struct Reader {
    FileDataCtr& f;
    std::uint64_t end;
    bool byte(std::uint8_t& out) {
        if (f.readPt() >= end) return false;
        auto d = f.getDataWithLen(1);
        if (!d) return false;
        out = (*d)[0];
        return true;
    }
    bool varlen(std::uint32_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!byte(b)) return false;
            out = out << 7 | (b & 0x7f);
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }
    bool bytes(std::uint32_t n, std::string& out) {
        out.clear();
        if (n == 0) return true;
        if (f.readPt() + n > end || n > FileDataCtr::kCacheBytes) return false;
        auto d = f.getDataWithLen(n);
        if (!d) return false;
        out.assign(d->begin(), d->end());
        return true;
    }
    bool skip(std::uint32_t n) {
        if (f.readPt() + n > end) return false;
        f.fwdReadPt(n);
        return true;
    }
};

int fixedLength(std::uint8_t status) {
    if (status >= 0x80 && status <= 0xBF) return 2;
    if (status >= 0xC0 && status <= 0xDF) return 1;
    if (status >= 0xE0 && status <= 0xEF) return 2;
    switch (status) {
        case 0xF1: case 0xF3: case 0xF5: return 1;
        case 0xF2: return 2;
        default: return 0;
    }
}

// Calls onMeta(type, data, eventStart) for each tick-0 meta event; it answers
// 0 to go on, anything else ends the walk with that. Answers 1 at the first
// non-zero delta or end of track, -1 on a read failure or (metaOnly) another event.
int walk(FileDataCtr& f, std::uint64_t end, bool metaOnly,
         const std::function<int(std::uint8_t, const std::string&, std::uint64_t)>& onMeta) {
    Reader r{f, end};
    std::uint8_t runSts = 0;
    for (;;) {
        if (f.readPt() >= end) return 1;
        const std::uint64_t eventStart = f.readPt();
        std::uint32_t delta = 0;
        if (!r.varlen(delta)) return -1;
        if (delta != 0) return 1;
        std::uint8_t status = 0;
        if (!r.byte(status)) return -1;
        if (status < 0x80) {
            if (runSts == 0 || fixedLength(runSts) == 0) return -1;
            f.rwdReadPt(1);
            status = runSts;
        }
        if (status == 0xFF) {
            std::uint8_t type = 0;
            std::uint32_t len = 0;
            if (!r.byte(type) || !r.varlen(len)) return -1;
            if (type == 0x2F) return 1;
            if (type == 0x01 || type == 0x03) {
                std::string data;
                if (!r.bytes(len, data)) return -1;
                if (const int a = onMeta(type, data, eventStart); a != 0) return a;
            } else if (!r.skip(len)) {
                return -1;
            }
            continue;
        }
        if (metaOnly) return -1;
        if (status == 0xF0 || status == 0xF7) {
            std::uint32_t len = 0;
            if (!r.varlen(len) || !r.skip(len)) return -1;
            continue;
        }
        if (!r.skip(static_cast<std::uint32_t>(fixedLength(status)))) return -1;
        if (status < 0xF0) runSts = status;
    }
}

bool readHeaderChunk(FileDataCtr& f, std::uint16_t& format) {
    auto h = f.getDataWithLen(14);
    if (!h || std::memcmp(h->data(), "MThd", 4) != 0) return false;
    const std::uint32_t len = std::uint32_t{(*h)[4]} << 24 | std::uint32_t{(*h)[5]} << 16 |
                              std::uint32_t{(*h)[6]} << 8 | (*h)[7];
    if (len != 6) return false;
    format = static_cast<std::uint16_t>((*h)[8] << 8 | (*h)[9]);
    return true;
}

}  // namespace

std::uint64_t SmfFileDataCtr::getDataKindFromLocalize() {
    const auto langs = foundation::preferredLanguages();
    return !langs.empty() && langs.front() == "ja" ? SmfFileDataObj::kKflnShiftJis : SmfFileDataObj::kKflnLatin1;
}

const char* SmfFileDataCtr::getEncodeFromLocalize() {
    return getDataKindFromLocalize() == SmfFileDataObj::kKflnShiftJis ? foundation::kCharsetShiftJis
                                                                      : foundation::kCharsetLatin1;
}

SmfFileDataObj* SmfFileDataCtr::searchTgSmfFileDataObj(std::uint64_t kind) {
    for (auto& o : dataInfo_)
        if (o.dataKind == kind) return &o;
    return nullptr;
}

SmfFileDataObj& SmfFileDataCtr::getTgSmfFileDataObj(std::uint64_t kind) {
    if (auto* o = searchTgSmfFileDataObj(kind)) return *o;
    return dataInfo_.emplace_back(kind);
}

bool SmfFileDataCtr::isTgDataExistence(std::uint64_t kind) { return searchTgSmfFileDataObj(kind) != nullptr; }

bool SmfFileDataCtr::isTgDataExistence(std::uint64_t kind, int valueKind) {
    const auto* o = searchTgSmfFileDataObj(kind);
    return o != nullptr && !(valueKind == 0 ? o->songName : o->performer).empty();
}

std::size_t SmfFileDataCtr::cnvVariableLength(std::uint32_t value, std::uint8_t* dst) {
    std::uint8_t groups[4];
    std::size_t n = 0;
    do {
        groups[n++] = static_cast<std::uint8_t>(value & 0x7f);
        value >>= 7;
    } while (value != 0 && n < 4);
    for (std::size_t i = 0; i < n; ++i) dst[i] = static_cast<std::uint8_t>(groups[n - 1 - i] | (i + 1 < n ? 0x80 : 0));
    return n;
}

std::string SmfFileDataCtr::removeFurigana(std::string text) {
    auto cut = [&](char open, char close) {
        const auto a = text.find(open), b = text.find(close);
        if (a == std::string::npos || b == std::string::npos) return false;
        const auto from = std::min(a, b), to = std::max(a, b);
        text.erase(from, to - from + 1);
        return true;
    };
    while (cut('[', ']')) {
    }
    cut('(', ')');
    return text;
}

// ---- Reading ----

void SmfFileDataCtr::anaKfText(const std::string& bytes, bool forTrackChunk) {
    if (bytes.size() <= 3) return;
    if (bytes.compare(0, 4, "KFhd") == 0) anaKfhdData(bytes, forTrackChunk);
    if (bytes.compare(0, 4, "KFln") == 0) anaKflnData(bytes, forTrackChunk);
}

void SmfFileDataCtr::anaKfhdData(const std::string& bytes, bool forTrackChunk) {
    auto* existing = searchTgSmfFileDataObj(SmfFileDataObj::kKfhd);
    if (existing != nullptr && !existing->isTrackChunkInfoHeader) return;
    const auto text = foundation::convertCharset(bytes, "ASCII", "UTF-8");
    if (!text) return;
    const auto fields = split(*text, ':');
    auto& rec = getTgSmfFileDataObj(SmfFileDataObj::kKfhd);
    rec.performer = fields.size() >= 11 ? fields[10] : std::string();
    rec.isTrackChunkInfoHeader = forTrackChunk;
}

void SmfFileDataCtr::anaKflnData(const std::string& bytes, bool forTrackChunk) {
    if (bytes.size() < 7) return;
    const std::string lang = bytes.substr(5, 2);
    const LangRow* row = lang == "L1" ? &kLangTable[0] : lang == "JP" ? &kLangTable[1] : nullptr;
    if (row == nullptr) return;
    auto* existing = searchTgSmfFileDataObj(row->kind);
    if (existing != nullptr && !existing->isTrackChunkInfoHeader) return;
    const auto text = foundation::convertCharset(bytes, row->charset, "UTF-8");
    if (!text) return;
    const auto fields = split(*text, ':');
    auto& rec = getTgSmfFileDataObj(row->kind);
    rec.songName = fields.size() >= 3 ? fields[2] : std::string();
    rec.performer = fields.size() >= 7 ? fields[6] : std::string();
    rec.isTrackChunkInfoHeader = forTrackChunk;
}

int SmfFileDataCtr::anaTkChunkSongInfo(FileDataCtr& f, std::uint64_t end) {
    const std::uint64_t top = f.readPt();
    if (smfFormatType_ == 0) {
        if (walk(f, end, false, [&](std::uint8_t type, const std::string& d, std::uint64_t) {
                if (type == 0x01) anaKfText(d, true);
                return 0;
            }) < 0)
            return -1;
        f.setReadPt(top);
    }
    if (isTgDataExistence(SmfFileDataObj::kTrackName, 0)) return 1;
    return walk(f, end, false, [&](std::uint8_t type, const std::string& d, std::uint64_t) {
        if (type != 0x03) return 0;
        const auto name = foundation::convertCharset(d, "ASCII", "UTF-8");
        if (name && !name->empty()) getTgSmfFileDataObj(SmfFileDataObj::kTrackName).songName = *name;
        return 1;
    });
}

int SmfFileDataCtr::anaKfihChunkSongInfo(FileDataCtr& f, std::uint64_t end) {
    return walk(f, end, true, [&](std::uint8_t type, const std::string& d, std::uint64_t) {
        if (type == 0x01) anaKfText(d, false);
        return 0;
    });
}

void SmfFileDataCtr::chooseResults(std::uint64_t readKind) {
    songName_.clear();
    performer_.clear();
    const auto* asked = searchTgSmfFileDataObj(readKind);
    const auto* latin = searchTgSmfFileDataObj(SmfFileDataObj::kKflnLatin1);
    const auto* track = searchTgSmfFileDataObj(SmfFileDataObj::kTrackName);
    const auto* kfhd = searchTgSmfFileDataObj(SmfFileDataObj::kKfhd);
    const bool jp = readKind == SmfFileDataObj::kKflnShiftJis;
    if (asked != nullptr && !asked->songName.empty())
        songName_ = removeAll(jp ? removeFurigana(asked->songName) : asked->songName, '/');
    else if (latin != nullptr && !latin->songName.empty())
        songName_ = removeAll(latin->songName, '/');
    else if (track != nullptr)
        songName_ = track->songName;
    if (asked != nullptr && !asked->performer.empty())
        performer_ = jp ? removeFurigana(asked->performer) : asked->performer;
    else if (latin != nullptr && !latin->performer.empty())
        performer_ = latin->performer;
    else if (kfhd != nullptr && !kfhd->performer.empty())
        performer_ = kfhd->performer;
}

bool SmfFileDataCtr::getSongInfo(const std::filesystem::path& path, std::uint64_t readKind) {
    dataInfo_.clear();
    songName_.clear();
    performer_.clear();
    auto f = FileDataCtr::initWithFilePath(path);
    if (!f) return false;
    std::uint16_t format = kUnknownFormat;
    if (!readHeaderChunk(*f, format)) return false;
    smfFormatType_ = format;
    while (!f->isEndOfFile()) {
        auto head = f->getDataWithLen(8);
        if (!head) {
            dataInfo_.clear();
            return false;
        }
        const std::uint64_t size = std::uint64_t{(*head)[4]} << 24 | std::uint64_t{(*head)[5]} << 16 |
                                   std::uint64_t{(*head)[6]} << 8 | (*head)[7];
        const std::uint64_t top = f->readPt();
        const std::uint64_t end = std::min(top + size, f->fileSize());
        int r = 1;
        if (std::memcmp(head->data(), "MTrk", 4) == 0)
            r = anaTkChunkSongInfo(*f, end);
        else if (std::memcmp(head->data(), "KFIH", 4) == 0)
            r = anaKfihChunkSongInfo(*f, end);
        if (r < 0) {
            dataInfo_.clear();
            return false;
        }
        f->setReadPt(top + size);
    }
    f->endCtrFile();
    chooseResults(readKind);
    return true;
}

// ---- Writing ----

namespace {

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void putBe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}

}  // namespace

bool SmfFileDataCtr::chgSongInfo(const std::filesystem::path& path, const std::filesystem::path& writeFlPath,
                                 std::uint64_t writeKind) {
    // What to write, in which language, representable in its encoding.
    if (songName_.empty() && performer_.empty()) return false;
    const LangRow* row = rowOfKind(writeKind);
    if (row == nullptr || writeKind == 0) return false;
    const auto encName = foundation::convertCharset(songName_, "UTF-8", row->charset);
    const auto encPerf = foundation::convertCharset(performer_, "UTF-8", row->charset);
    if (!encName || !encPerf) return false;

    auto f = FileDataCtr::initWithFilePath(path);
    if (!f) return false;
    std::uint16_t format = kUnknownFormat;
    if (!readHeaderChunk(*f, format) || format != 0) return false;

    // Finds the "KFIH" chunk and in it a "KFln" text of the kind's language.
    std::uint64_t kfihSizePos = 0, kfihSize = 0, kflnPos = 0, kflnSize = 0;
    std::string oldText;
    bool haveKfln = false;
    while (!f->isEndOfFile()) {
        auto head = f->getDataWithLen(8);
        if (!head) return false;
        const std::uint64_t size = be32(*head, 4), top = f->readPt();
        if (std::memcmp(head->data(), "KFIH", 4) == 0) {
            if (kfihSizePos == 0) {
                kfihSizePos = top - 4;
                kfihSize = size;
            }
            if (!haveKfln) {
                const std::uint64_t end = std::min(top + size, f->fileSize());
                const int r = walk(*f, end, true, [&](std::uint8_t type, const std::string& d, std::uint64_t at) {
                    if (type != 0x01 || d.size() < 7 || d.compare(0, 4, "KFln") != 0) return 0;
                    const std::string lang = d.substr(5, 2);
                    for (const auto& lr : kLangTable) {
                        if (lang == lr.id && lr.kind == writeKind) {
                            haveKfln = true;
                            kflnPos = at;
                            kflnSize = f->readPt() - at;
                            kfihSizePos = top - 4;
                            kfihSize = size;
                            oldText = d;
                            return 2;
                        }
                    }
                    return 0;
                });
                if (r < 0) return false;
            }
        }
        f->setReadPt(top + size);
    }
    f->endCtrFile();

    // The source in memory, the rewritten file built beside it.
    std::vector<std::uint8_t> src;
    {
        auto all = FileDataCtr::initWithFilePath(path);
        if (!all) return false;
        while (!all->isEndOfFile()) {
            auto d = all->getDataWithLen(
                static_cast<std::size_t>(std::min<std::uint64_t>(FileDataCtr::kCacheBytes, all->fileSize() - all->readPt())));
            if (!d) return false;
            src.insert(src.end(), d->begin(), d->end());
        }
    }
    auto makeKfln = [&](std::vector<std::string> fields) {
        const std::size_t target = performer_.empty() ? 3 : 7;
        while (fields.size() < target) fields.push_back(fields.empty() ? "KFln" : fields.size() == 1 ? row->id : "");
        if (!songName_.empty()) fields[2] = *encName;
        if (!performer_.empty()) fields[6] = *encPerf;
        std::string text;
        for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? ":" : "") + fields[i];
        std::vector<std::uint8_t> ev{0x00, 0xFF, 0x01};
        std::uint8_t vl[4];
        const std::size_t n = cnvVariableLength(static_cast<std::uint32_t>(text.size()), vl);
        ev.insert(ev.end(), vl, vl + n);
        ev.insert(ev.end(), text.begin(), text.end());
        return ev;
    };
    std::vector<std::uint8_t> out;
    if (kfihSizePos != 0) {
        const std::size_t dataTop = static_cast<std::size_t>(kfihSizePos + 4);
        out.assign(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(dataTop));
        std::vector<std::uint8_t> ev;
        std::size_t resume = dataTop;
        if (!haveKfln) {
            ev = makeKfln({});
        } else {
            out.insert(out.end(), src.begin() + static_cast<std::ptrdiff_t>(dataTop),
                       src.begin() + static_cast<std::ptrdiff_t>(kflnPos));
            // The old text's fields, in its own encoding, keep what we do not replace.
            const auto decoded = foundation::convertCharset(oldText, row->charset, "UTF-8");
            std::vector<std::string> fields;
            if (decoded)
                for (const auto& field : split(*decoded, ':'))
                    fields.push_back(foundation::convertCharset(field, "UTF-8", row->charset).value_or(""));
            ev = makeKfln(fields);
            resume = static_cast<std::size_t>(kflnPos + kflnSize);
        }
        out.insert(out.end(), ev.begin(), ev.end());
        out.insert(out.end(), src.begin() + static_cast<std::ptrdiff_t>(resume), src.end());
        const std::uint64_t newSize = ev.size() + kfihSize - (haveKfln ? kflnSize : 0);
        putBe32(out, static_cast<std::size_t>(kfihSizePos), static_cast<std::uint32_t>(newSize));
    } else {
        out = src;
        const std::vector<std::uint8_t> ev = makeKfln({});
        const std::size_t sizePos = out.size() + 4;
        out.insert(out.end(), {'K', 'F', 'I', 'H', 0, 0, 0, 0});
        out.insert(out.end(), ev.begin(), ev.end());
        out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
        putBe32(out, sizePos, static_cast<std::uint32_t>(ev.size() + 4));
    }
    // The output must exist; it is written from its start and cut to what was written.
    const int fd = ::open(writeFlPath.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t w = ::write(fd, out.data() + done, out.size() - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    return ::close(fd) == 0 && done == out.size();
}

}  // namespace nw::instrument
