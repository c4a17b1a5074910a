// nw-style save: a style loaded by the engine and written back out by the
// engine's saver (the full save, or with --pattern the pattern save with the
// style's own setup events, its name and channel tables), through a buffer of a given size that is emptied every
// time it fills; the chunk length records are patched in at the end and the
// file is written atomically.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Arrangio/accomp/frame/Kernel.h"
#include "Arrangio/accomp/Port.h"
#include "Arrangio/accomp/Providers.h"
#include "Arrangio/accomp/save/Saver.h"
#include "Arrangio/styleconv/BounceObject.h"
#include "platform/foundation/AtomicFile.h"
#include "tools/nw-style/Commands.h"

namespace nw_style {
namespace {

namespace ac = Arrangio::accomp;

int failWith(const std::string& line) { return nw::tools::failure(kSpec, line); }

std::string hex(std::int64_t status) {
    char text[32];
    std::snprintf(text, sizeof text, "status 0x%08X", unsigned(std::uint32_t(status)));
    return text;
}

// The map numbers of "0,6,…" (at most 20, each 0..19); the rest of the
// order is 255.
std::optional<std::array<std::uint8_t, 20>> parseOrder(const std::string& text) {
    std::array<std::uint8_t, 20> order;
    order.fill(255);
    std::size_t n = 0, at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const auto v = nw::tools::parseInteger(text.substr(at, comma - at), 0, 19);
        if (!v || n == order.size()) return std::nullopt;
        order[n++] = std::uint8_t(*v);
        at = comma + 1;
    }
    return order;
}

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The events of the style's first track before its first section marker
// (the pattern save's setup events) without the style name, and the name
// (the first 32 bytes of its track name event); empty when the file does not
// read so.
struct StyleSetup {
    std::vector<std::uint8_t> events;
    std::uint8_t name[32] = {};
};

StyleSetup setupEvents(const std::vector<std::uint8_t>& file) {
    StyleSetup out;
    if (file.size() < 22 || std::memcmp(file.data(), "MThd", 4) != 0) return {};
    const std::size_t track = 8 + std::size_t(be32(file.data() + 4));
    if (track + 8 > file.size() || std::memcmp(file.data() + track, "MTrk", 4) != 0) return {};
    const std::uint8_t* const begin = file.data() + track + 8;
    const std::uint8_t* const end = begin + std::min<std::size_t>(be32(file.data() + track + 4), file.size() - track - 8);
    const std::uint8_t* p = begin;
    const std::uint8_t* from = begin;  // the next bytes to keep
    std::uint8_t running = 0;
    const auto quantity = [&](std::uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4 && p < end; ++i) {
            v = (v << 7) | (*p & 0x7F);
            if (!(*p++ & 0x80)) return true;
        }
        return false;
    };
    while (p < end) {
        const std::uint8_t* event = p;
        std::uint32_t delta = 0, n = 0;
        if (!quantity(delta) || p >= end) break;
        std::uint8_t status = *p & 0x80 ? *p++ : running;
        if (status >= 0x80 && status < 0xF0) {
            running = status;
            p += (status & 0xE0) == 0xC0 ? 1 : 2;
            continue;
        }
        if (status == 0xFF) {
            if (p >= end) break;
            const std::uint8_t type = *p++;
            if (!quantity(n) || n > std::size_t(end - p)) break;
            const bool section = type == 0x06 && n >= 4 && std::memcmp(p, "SInt", 4) != 0 && std::memcmp(p, "DVN", 3) != 0;
            if (section) {
                out.events.insert(out.events.end(), from, event);
                return out;
            }
            if (type == 0x03 && delta == 0) {
                // The name goes with the request; the events around it stay.
                std::memcpy(out.name, p, std::min<std::size_t>(n, sizeof out.name));
                out.events.insert(out.events.end(), from, event);
                from = p + n;
            }
            p += n;
            continue;
        }
        if (status != 0xF0 && status != 0xF7) break;
        running = 0;
        if (!quantity(n) || n > std::size_t(end - p)) break;
        p += n;
    }
    return {};
}

// The stored image of the loaded style into `file`; the reason it failed,
// or empty.
std::string saveStoredImage(long buffer, std::vector<std::uint8_t>& file) {
    ac::StyleSaveRequest request;
    const std::int64_t estimate = ac::acc_SLStyleBlkSizeToFFS(&request);
    if (estimate <= 0) return "the style does not fit the save copy";
    std::vector<std::uint8_t> out(std::size_t(buffer > 0 ? buffer : estimate));
    request.buffer = out.data();
    request.bufferSize = std::int64_t(out.size());
    ac::acc_SLSaveIniStyleToFFS(&request);
    for (std::size_t calls = 0;; ++calls) {
        const std::int64_t total = ac::acc_SLSaveStyleToFFS(&request);
        if (total < 0) {
            ac::acc_SLStopSaveStyleToFFS(&request);
            return "the stored image cannot be written";
        }
        // A call may stop short of a full buffer: take what it wrote.
        const std::size_t n = std::size_t(ac::acc_LSaveGetWrittenSize()) - file.size();
        file.insert(file.end(), out.begin(), out.begin() + std::ptrdiff_t(n));
        if (total > 0) break;
        if (calls > file.size() + 16) return "the saver makes no progress";
    }
    ac::acc_SLSaveEndStyleToFFS();
    return {};
}

// The loaded style as a style file into `file` (the pattern save with
// `order`); the reason it failed, or empty.
std::string saveStyleFile(const std::vector<std::uint8_t>& style, long division, long buffer,
                          const std::optional<std::array<std::uint8_t, 20>>& order, std::vector<std::uint8_t>& file) {
    ac::StyleSaveRequest request;
    const std::int64_t estimate = ac::acc_SLStyleBlkSizeToFD(&request);
    if (estimate <= 0) return "the style does not fit the save copy";
    std::vector<std::uint8_t> out(std::size_t(buffer > 0 ? buffer : estimate));
    request.buffer = out.data();
    request.bufferSize = std::int64_t(out.size());
    ac::my_acc_oSetDivision(std::uint16_t(division));
    const StyleSetup setup = setupEvents(style);
    std::memcpy(request.styleName, setup.name, sizeof request.styleName);
    ac::acc_SLSaveIniStyleToFD(&request);
    // Every call either completes or fills the buffer; a save never needs
    // more calls than it has bytes.
    for (std::size_t calls = 0;; ++calls) {
        const std::int64_t total =
            order ? ac::acc_SLSavePatternToFD(&request, order->data(), setup.events.data(),
                                              std::int64_t(setup.events.size()), true)
                  : ac::acc_SLSaveStyleToFD(&request);
        if (total < 0) {
            ac::acc_SLStopSaveStyleToFD();
            return division == 0 ? "division 0" : "the style cannot be written";
        }
        const std::size_t n = total > 0 ? std::size_t(total) - file.size() : out.size();
        file.insert(file.end(), out.begin(), out.begin() + std::ptrdiff_t(n));
        if (total > 0) break;
        if (calls > file.size() + 16) return "the saver makes no progress";
    }
    ac::acc_SLSaveEndStyleToFD();
    if (!ac::acc_OSavePatchDiskWrite(file.data(), std::int64_t(file.size()))) return "a chunk length lies outside the file";
    return {};
}

// The preset styles and the catalogue given on the command line.
class CommandLinePresets : public ac::PresetTable {
public:
    std::map<std::uint16_t, std::vector<std::uint8_t>> styles;
    const std::uint8_t* styleBytes(std::uint16_t number, std::size_t& size) const override {
        const auto it = styles.find(number);
        if (it == styles.end()) return nullptr;
        size = it->second.size();
        return it->second.data();
    }
};

class CommandLineCatalogue : public ac::FileCatalogue {
public:
    std::map<std::string, std::uint16_t> ids;
    std::int64_t pathOf(std::uint16_t fileId, char* path, std::size_t capacity) const override {
        for (const auto& [name, id] : ids)
            if (id == fileId && name.size() < capacity) {
                std::memcpy(path, name.c_str(), name.size() + 1);
                return std::int64_t(name.size());
            }
        return -1;
    }
    std::int32_t idOf(const char* path) const override {
        const auto it = ids.find(path);
        return it == ids.end() ? -1 : it->second;
    }
};

// "KEY=VALUE" split at its last '='; nullopt without one or with either side empty.
std::optional<std::pair<std::string, std::string>> keyValue(const std::string& text) {
    const std::size_t eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return std::nullopt;
    return std::pair{text.substr(0, eq), text.substr(eq + 1)};
}

// Sets the providers for one load and puts the ones before back.
struct ProvidersInUse {
    const ac::PresetTable* table;
    const ac::FileCatalogue* catalogue;
    ProvidersInUse(const ac::PresetTable* t, const ac::FileCatalogue* c)
        : table(ac::acc_PSetPresetTable(t)), catalogue(ac::acc_PSetFileCatalogue(c)) {}
    ~ProvidersInUse() {
        ac::acc_PSetPresetTable(table);
        ac::acc_PSetFileCatalogue(catalogue);
    }
    ProvidersInUse(const ProvidersInUse&) = delete;
    ProvidersInUse& operator=(const ProvidersInUse&) = delete;
};

}  // namespace

int save(const nw::tools::Args& a) {
    if (a.size() < 3) return nw::tools::usageError(kSpec, "save needs STYLE and OUT.sty");
    long division = 1920, buffer = 0;
    std::optional<std::array<std::uint8_t, 20>> order;
    bool ffs = false, records = false, spread = false;
    std::vector<std::pair<std::uint16_t, std::string>> presetFiles;
    CommandLinePresets presets;
    CommandLineCatalogue catalogue;
    for (std::size_t i = 3; i < a.size(); ++i) {
        const bool hasValue = i + 1 < a.size();
        if (a[i] == "--division" && hasValue) {
            const auto v = nw::tools::parseInteger(a[++i], 0, 32767);
            if (!v) return nw::tools::usageError(kSpec, "--division takes 0 to 32767");
            division = *v;
        } else if (a[i] == "--buffer" && hasValue) {
            const auto v = nw::tools::parseInteger(a[++i], 1, 64L * 1024 * 1024);
            if (!v) return nw::tools::usageError(kSpec, "--buffer takes 1 to 67108864 bytes");
            buffer = *v;
        } else if (a[i] == "--ffs") {
            ffs = true;
        } else if (a[i] == "--records") {
            records = true;
        } else if (a[i] == "--spread") {
            spread = true;
        } else if (a[i] == "--preset" && hasValue) {
            const auto kv = keyValue(a[++i]);
            const auto number = kv ? nw::tools::parseInteger(kv->first, 0, 8191) : std::nullopt;
            if (!number) return nw::tools::usageError(kSpec, "--preset takes NUMBER=FILE, NUMBER 0 to 8191");
            presetFiles.emplace_back(std::uint16_t(*number), kv->second);
        } else if (a[i] == "--catalogue" && hasValue) {
            const auto kv = keyValue(a[++i]);
            const auto id = kv ? nw::tools::parseInteger(kv->second, 0, 65534) : std::nullopt;
            if (!id) return nw::tools::usageError(kSpec, "--catalogue takes PATH=ID, ID 0 to 65534");
            catalogue.ids[kv->first] = std::uint16_t(*id);
        } else if (a[i] == "--pattern" && hasValue) {
            order = parseOrder(a[++i]);
            if (!order) return nw::tools::usageError(kSpec, "--pattern takes up to 20 map numbers 0 to 19, separated by ','");
        } else {
            return nw::tools::usageError(kSpec, "unknown save option '" + a[i] + "'");
        }
    }
    std::string error;
    const auto style = nw::tools::readInputFile(a[1], &error);
    if (!style) return failWith(error);
    for (const auto& [number, path] : presetFiles) {
        auto bytes = nw::tools::readInputFile(path, &error);
        if (!bytes) return failWith(error);
        presets.styles[number] = std::move(*bytes);
    }
    std::vector<std::uint8_t> file;
    {
        std::lock_guard lock(Arrangio::styleconv::bounce::renderMutex());
        const ProvidersInUse providers(&presets, &catalogue);
        ac::initMyKernel();
        ac::initMyItron();
        ac::initMyCantor8();
        const std::int64_t size = std::int64_t(style->size());
        const std::int64_t loaded = ac::my_acc_oLoadStyleInBlocks(style->data(), size, size, spread ? 127 : 0);
        if (loaded != 0) return failWith(a[1] + ": load refused, " + hex(loaded));
        const std::string failed = ffs ? saveStoredImage(buffer, file) : saveStyleFile(*style, division, buffer, order, file);
        if (!failed.empty()) return failWith(a[1] + ": save refused, " + failed);
    }
    if (!nw::foundation::writeFileAtomically(a[2], file, &error)) return failWith(error);
    // The chunk length records the save left: the file offset of each
    // length field and the length patched there.
    for (int i = 0; records && i < ac::acc_BSaveGetDiskWriteNum(); ++i)
        std::printf("record %lld %lld\n", static_cast<long long>(ac::acc_LSaveGetDiskWriteAddress(i)),
                    static_cast<long long>(ac::acc_LSaveGetDiskWriteData(i)));
    return 0;
}

}  // namespace nw_style
