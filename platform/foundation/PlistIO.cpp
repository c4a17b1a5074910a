#include "platform/foundation/PlistIO.h"

#include <plist/plist.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BinaryPlistWriter.h"

namespace nw::plist {

namespace {

// Deeper nesting than this is refused: no document of ours comes close, and
// the conversions below recurse.
constexpr int kMaxDepth = 512;
// A parsed document may take this much memory at most (nodes and the bytes of
// strings and data, counted once per reference); ours stay far below it.
constexpr std::uint64_t kMaxExpandedBytes = std::uint64_t{256} << 20;
constexpr std::uint64_t kNodeCost = 64;

struct NodeFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

bool setError(PlistError* out, PlistError e) {
    if (out) *out = e;
    return false;
}

// --- Value -> libplist -------------------------------------------------------

plist_t toNode(const Value& v, int depth, PlistError& err) {
    if (depth > kMaxDepth) {
        err = PlistError::Malformed;
        return nullptr;
    }
    switch (v.type()) {
        case Value::Type::Null:
            err = PlistError::Unsupported;
            return nullptr;
        case Value::Type::Bool:
            return plist_new_bool(*v.asBool() ? 1 : 0);
        case Value::Type::Integer:
            // The int64's bit pattern: negative numbers become 8-byte integers.
            return plist_new_uint(static_cast<std::uint64_t>(*v.asInteger()));
        case Value::Type::Real:
            return plist_new_real(*v.asReal());
        case Value::Type::String:
            // libplist's strings end at a NUL; refuse rather than cut one short.
            if (v.asString()->find('\0') != std::string::npos) {
                err = PlistError::Unsupported;
                return nullptr;
            }
            return plist_new_string(v.asString()->c_str());
        case Value::Type::Data: {
            const Data& d = *v.asData();
            return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
        }
        case Value::Type::Date: {
            double s = v.asDate()->secondsSinceReferenceDate;
            if (!std::isfinite(s) || std::fabs(s) > 2.0e9) {
                err = PlistError::Unsupported;
                return nullptr;
            }
            double whole = std::floor(s);
            auto usec = static_cast<std::int32_t>(std::lround((s - whole) * 1e6));
            auto sec = static_cast<std::int32_t>(whole);
            if (usec >= 1000000) {
                ++sec;
                usec -= 1000000;
            }
            return plist_new_date(sec, usec);
        }
        case Value::Type::Uid:
            return plist_new_uid(v.asUid()->index);
        case Value::Type::Array: {
            plist_t a = plist_new_array();
            for (const Value& e : *v.asArray()) {
                plist_t n = toNode(e, depth + 1, err);
                if (!n) {
                    plist_free(a);
                    return nullptr;
                }
                plist_array_append_item(a, n);
            }
            return a;
        }
        case Value::Type::Dictionary: {
            plist_t d = plist_new_dict();
            for (const auto& [key, e] : *v.asDictionary()) {
                plist_t n = toNode(e, depth + 1, err);
                if (!n) {
                    plist_free(d);
                    return nullptr;
                }
                if (key.find('\0') != std::string::npos) {
                    plist_free(n);
                    plist_free(d);
                    err = PlistError::Unsupported;
                    return nullptr;
                }
                plist_dict_set_item(d, key.c_str(), n);
            }
            return d;
        }
    }
    err = PlistError::Unsupported;
    return nullptr;
}

// --- libplist -> Value -------------------------------------------------------

// libplist keeps whether an integer was 16 bytes wide only internally; its XML
// writer shows it by printing the pattern unsigned. Only patterns with the top
// bit set can be either, so only those are checked.
bool isWideXmlInteger(plist_t node) {
    Node arr(plist_new_array());
    plist_array_append_item(arr.get(), plist_copy(node));
    char* xml = nullptr;
    std::uint32_t len = 0;
    plist_to_xml(arr.get(), &xml, &len);
    if (!xml) return true;
    bool wide = std::strstr(xml, "<integer>-") == nullptr;
    std::free(xml);
    return wide;
}

std::optional<Value> fromNode(plist_t node, int depth, bool xml, PlistError& err) {
    if (!node || depth > kMaxDepth) {
        err = PlistError::Malformed;
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            if (xml && (u >> 63) != 0 && isWideXmlInteger(node)) {
                err = PlistError::WideInteger;
                return std::nullopt;
            }
            return Value(static_cast<long long>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            std::uint64_t len = 0;
            const char* s = plist_get_string_ptr(node, &len);
            return Value(s ? std::string(s, len) : std::string());
        }
        case PLIST_DATA: {
            char* p = nullptr;
            std::uint64_t len = 0;
            plist_get_data_val(node, &p, &len);
            Data d(reinterpret_cast<std::uint8_t*>(p), reinterpret_cast<std::uint8_t*>(p) + (p ? len : 0));
            std::free(p);
            return Value(std::move(d));
        }
        case PLIST_DATE: {
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return Value(Date{static_cast<double>(sec) + static_cast<double>(usec) / 1e6});
        }
        case PLIST_UID: {
            std::uint64_t u = 0;
            plist_get_uid_val(node, &u);
            return Value(Uid{u});
        }
        case PLIST_ARRAY: {
            Array a;
            a.reserve(plist_array_get_size(node));
            // Walk with an iterator: plist_array_get_item(i) on a parsed array
            // walks the list from its head each time, which made large
            // archives take seconds to read.
            plist_array_iter it = nullptr;
            plist_array_new_iter(node, &it);
            for (;;) {
                plist_t item = nullptr;
                plist_array_next_item(node, it, &item);
                if (!item) break;
                auto e = fromNode(item, depth + 1, xml, err);
                if (!e) {
                    std::free(it);
                    return std::nullopt;
                }
                a.push_back(std::move(*e));
            }
            std::free(it);
            return Value(std::move(a));
        }
        case PLIST_DICT: {
            Dictionary d;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!item) {
                    std::free(key);
                    break;
                }
                std::string k = key ? key : "";
                std::free(key);
                auto e = fromNode(item, depth + 1, xml, err);
                if (!e) {
                    std::free(it);
                    return std::nullopt;
                }
                d.insert_or_assign(std::move(k), std::move(*e));
            }
            std::free(it);
            return Value(std::move(d));
        }
        default:
            err = PlistError::Malformed;
            return std::nullopt;
    }
}

std::uint64_t readBigEndian(const std::uint8_t* p, unsigned n) {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Length of a binary object whose count sits in the marker's low nibble, or
// in the integer object after it when that nibble is 0xF.
bool objectCount(const std::uint8_t* b, std::size_t end, std::uint64_t at, std::uint64_t& count,
                 std::uint64_t& payload) {
    count = b[at] & 0x0F;
    payload = at + 1;
    if (count != 0x0F) return true;
    if (payload >= end || (b[payload] & 0xF0) != 0x10) return false;
    unsigned width = 1u << (b[payload] & 0x0F);
    if (width > 8 || payload + 1 + width > end) return false;
    count = readBigEndian(b + payload + 1, width);
    payload += 1 + width;
    return true;
}

// The references of a binary container object: `n` object references of
// `refSize` bytes from `at` (a dictionary's keys, then its values). False for
// an object that holds none, or whose references run past the table (which
// libplist refuses anyway).
bool containerRefs(const std::uint8_t* b, std::size_t end, std::uint64_t off, unsigned refSize, std::uint64_t& at,
                   std::uint64_t& n) {
    const unsigned kind = b[off] >> 4;
    if (kind != 0xA && kind != 0xC && kind != 0xD) return false;
    std::uint64_t count = 0;
    if (!objectCount(b, end, off, count, at)) return false;
    if (count > (end - at) / refSize) return false;
    n = kind == 0xD ? 2 * count : count;
    if (n > (end - at) / refSize) return false;
    return true;
}

// What one binary object costs once libplist has parsed it and we converted
// it: a node, plus the bytes of a string or data.
std::uint64_t expandedCost(const std::uint8_t* b, std::size_t end, std::uint64_t off) {
    const unsigned kind = b[off] >> 4;
    std::uint64_t count = 0, payload = 0;
    if ((kind == 0x4 || kind == 0x5 || kind == 0x6) && objectCount(b, end, off, count, payload)) {
        // UTF-16 comes back as up to three UTF-8 bytes per unit.
        return kNodeCost + std::min<std::uint64_t>(count, end) * (kind == 0x6 ? 3 : 1);
    }
    return kNodeCost;
}

// libplist 2.2 parses binary containers recursively and copies an object
// once for every reference to it, so a small hostile file could overflow the
// stack (deep nesting) or ask for gigabytes (one large object referenced from
// many places). Walks the object graph from the top without recursion and
// refuses nesting deeper than we convert, references that loop, and a graph
// whose expanded size passes kMaxExpandedBytes.
PlistError checkBinaryGraph(const std::uint8_t* b, std::size_t end, unsigned offsetSize, unsigned refSize,
                            std::uint64_t count, std::uint64_t top, std::uint64_t table) {
    if (refSize < 1 || refSize > 8 || top >= count) return PlistError::None;
    auto offsetOf = [&](std::uint64_t i) { return readBigEndian(b + table + i * offsetSize, offsetSize); };
    enum : std::uint8_t { Unseen, Open, Done };
    std::vector<std::uint8_t> state(count, Unseen);
    std::vector<std::uint32_t> height(count, 0);  // levels of containers from here down
    std::vector<std::uint64_t> cost(count, 0);
    struct Frame {
        std::uint64_t obj, at, n, next;
    };
    std::vector<Frame> stack;
    // Levels of nesting the conversion takes (fromNode's depth 0 to kMaxDepth).
    const std::size_t maxLevels = kMaxDepth + 1;

    auto open = [&](std::uint64_t i) {
        const std::uint64_t off = offsetOf(i);
        state[i] = Open;
        Frame f{i, 0, 0, 0};
        if (off >= 8 && off < end) {
            cost[i] = expandedCost(b, end, off);
            if (!containerRefs(b, end, off, refSize, f.at, f.n)) f.n = 0;
        } else {
            cost[i] = kNodeCost;
        }
        stack.push_back(f);
    };
    open(top);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.n) {
            const std::uint64_t done = f.obj;
            state[done] = Done;
            height[done] += 1;
            stack.pop_back();
            if (!stack.empty()) {
                const std::uint64_t parent = stack.back().obj;
                height[parent] = std::max(height[parent], height[done]);
                cost[parent] = std::min(cost[parent] + cost[done], kMaxExpandedBytes + 1);
                if (cost[parent] > kMaxExpandedBytes) return PlistError::Malformed;
            }
            continue;
        }
        const std::uint64_t child = readBigEndian(b + f.at + f.next * refSize, refSize);
        ++f.next;
        if (child >= count) continue;  // libplist refuses it
        if (state[child] == Open) return PlistError::Malformed;
        if (state[child] == Done) {
            if (stack.size() + height[child] > maxLevels) return PlistError::Malformed;
            const std::uint64_t parent = f.obj;
            height[parent] = std::max(height[parent], height[child]);
            cost[parent] = std::min(cost[parent] + cost[child], kMaxExpandedBytes + 1);
            if (cost[parent] > kMaxExpandedBytes) return PlistError::Malformed;
            continue;
        }
        if (stack.size() >= maxLevels) return PlistError::Malformed;
        open(child);
    }
    return cost[top] > kMaxExpandedBytes ? PlistError::Malformed : PlistError::None;
}

// libplist 2.2 has more blind spots on damaged or foreign binary input, so the
// object table is checked first (a table that does not make sense is left for
// libplist to refuse):
//   - a 16-byte integer (marker 0x14) is read as its low 8 bytes, with no
//     public trace of the width: WideInteger;
//   - a string with a NUL character makes its accessors abort the process on
//     an assertion: Malformed;
//   - deep nesting, looping references and shared objects that expand past
//     all bounds (checkBinaryGraph): Malformed.
PlistError checkBinaryObjects(const std::uint8_t* b, std::size_t size) {
    if (size < 8 + 32) return PlistError::None;
    const std::size_t end = size - 32;
    const std::uint8_t* trailer = b + end;
    unsigned offsetSize = trailer[6];
    std::uint64_t count = readBigEndian(trailer + 8, 8);
    std::uint64_t table = readBigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || table >= end) return PlistError::None;
    if (count > (end - table) / offsetSize) return PlistError::None;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t off = readBigEndian(b + table + i * offsetSize, offsetSize);
        if (off < 8 || off >= end) continue;
        const std::uint8_t marker = b[off];
        if (marker == 0x14) return PlistError::WideInteger;
        const unsigned kind = marker >> 4;
        if (kind != 0x5 && kind != 0x6) continue;
        std::uint64_t chars = 0, payload = 0;
        if (!objectCount(b, end, off, chars, payload)) continue;
        const std::uint64_t unit = kind == 0x5 ? 1 : 2;
        if (chars > (end - payload) / unit) continue;
        for (std::uint64_t c = 0; c < chars; ++c) {
            const std::uint8_t* p = b + payload + c * unit;
            if (p[0] == 0 && (unit == 1 || p[1] == 0)) return PlistError::Malformed;
        }
    }
    return checkBinaryGraph(b, end, offsetSize, trailer[7], count, readBigEndian(trailer + 16, 8), table);
}

// libplist frees a parsed tree recursively, so an XML document nested deeply
// enough (a few megabytes of "<array>") overflows the stack once parsed.
// Counts the nesting of array and dict elements first, outside comments and
// character data; deeper than we convert is Malformed.
PlistError checkXmlNesting(const std::uint8_t* b, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(b), size);
    auto skipPast = [&](std::size_t from, std::string_view close) {
        const std::size_t at = text.find(close, from);
        return at == std::string_view::npos ? size : at + close.size();
    };
    auto isName = [&](std::string_view name, std::size_t at) {
        if (text.compare(at, name.size(), name) != 0) return false;
        const std::size_t after = at + name.size();
        if (after >= size) return false;
        const char c = text[after];
        return c == '>' || c == '/' || std::isspace(static_cast<unsigned char>(c));
    };
    std::size_t depth = 0;
    for (std::size_t i = text.find('<'); i != std::string_view::npos && i < size; i = text.find('<', i)) {
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipPast(i + 4, "-->");
            continue;
        }
        if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipPast(i + 9, "]]>");
            continue;
        }
        const std::size_t end = skipPast(i + 1, ">");
        const bool closing = i + 1 < size && text[i + 1] == '/';
        const std::size_t name = i + (closing ? 2 : 1);
        const bool container = isName("array", name) || isName("dict", name);
        const bool selfClosing = end <= size && end >= 2 && text[end - 2] == '/';
        i = end;
        if (!container || selfClosing) continue;
        if (closing) {
            if (depth > 0) --depth;
        } else if (++depth > static_cast<std::size_t>(kMaxDepth) + 1) {
            return PlistError::Malformed;
        }
    }
    return PlistError::None;
}

}  // namespace

const char* toString(PlistError error) {
    switch (error) {
        case PlistError::None: return "no error";
        case PlistError::ReadFailed: return "the file could not be read";
        case PlistError::WriteFailed: return "the file could not be written";
        case PlistError::Malformed: return "not a valid property list";
        case PlistError::WideInteger: return "an integer wider than 64 bits";
        case PlistError::Unsupported: return "a value a property list cannot hold";
    }
    return "unknown error";
}

std::optional<Data> serialize(const Value& value, Format format, PlistError* error) {
    if (format == Format::Binary) {
        // The same bytes as plist_to_bin, without the copy into libplist's
        // nodes; what the writer leaves aside takes the path below.
        if (auto bytes = writeBinaryPlist(value, kMaxDepth)) {
            if (error) *error = PlistError::None;
            return bytes;
        }
    }
    return serializeThroughLibplist(value, format, error);
}

std::optional<Data> serializeThroughLibplist(const Value& value, Format format, PlistError* error) {
    PlistError err = PlistError::None;
    Node root(toNode(value, 0, err));
    if (!root) {
        setError(error, err);
        return std::nullopt;
    }
    char* out = nullptr;
    std::uint32_t len = 0;
    if (format == Format::Binary) {
        plist_to_bin(root.get(), &out, &len);
    } else {
        plist_to_xml(root.get(), &out, &len);
    }
    if (!out || len == 0) {
        std::free(out);
        setError(error, PlistError::Unsupported);
        return std::nullopt;
    }
    Data d(reinterpret_cast<std::uint8_t*>(out), reinterpret_cast<std::uint8_t*>(out) + len);
    std::free(out);
    if (error) *error = PlistError::None;
    return d;
}

std::optional<Value> parse(const std::uint8_t* bytes, std::size_t size, PlistError* error) {
    if (!bytes || size == 0 || size > std::numeric_limits<std::uint32_t>::max()) {
        setError(error, PlistError::Malformed);
        return std::nullopt;
    }
    const bool binary = size >= 8 && std::memcmp(bytes, "bplist00", 8) == 0;
    {
        PlistError check = binary ? checkBinaryObjects(bytes, size) : checkXmlNesting(bytes, size);
        if (check != PlistError::None) {
            setError(error, check);
            return std::nullopt;
        }
    }
    plist_t raw = nullptr;
    const auto* chars = reinterpret_cast<const char*>(bytes);
    if (binary) {
        plist_from_bin(chars, static_cast<std::uint32_t>(size), &raw);
    } else {
        plist_from_xml(chars, static_cast<std::uint32_t>(size), &raw);
    }
    Node root(raw);
    if (!root) {
        setError(error, PlistError::Malformed);
        return std::nullopt;
    }
    PlistError err = PlistError::None;
    auto v = fromNode(root.get(), 0, !binary, err);
    if (!v) {
        setError(error, err);
        return std::nullopt;
    }
    if (error) *error = PlistError::None;
    return v;
}

bool writeFile(const std::filesystem::path& path, const Value& value, Format format, PlistError* error) {
    auto bytes = serialize(value, format, error);
    if (!bytes) return false;
    if (!nw::foundation::writeFileAtomically(path, *bytes)) return setError(error, PlistError::WriteFailed);
    if (error) *error = PlistError::None;
    return true;
}

std::optional<Value> readFile(const std::filesystem::path& path, PlistError* error) {
    auto bytes = nw::foundation::readWholeFile(path);
    if (!bytes) {
        setError(error, PlistError::ReadFailed);
        return std::nullopt;
    }
    return parse(*bytes, error);
}

}  // namespace nw::plist
