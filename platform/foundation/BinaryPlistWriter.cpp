/*
 * Serialises a property-list value in two passes. number() walks the value depth first, gives
 * objects their places in objects_ and collects container references in refs_; write() then emits
 * the header, the objects, the offset table and the trailer. Numbering must finish first, because
 * the width of a reference depends on the total object count. The tables hold pointers and views
 * into the caller's value, which must stay unchanged during the call. A value this writer does not
 * handle ends the first pass with nullopt, before any output exists.
 */
#include "platform/foundation/BinaryPlistWriter.h"

#include <bit>
#include <cmath>
#include <limits>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace nw::plist {

namespace {

// Markers of the binary format's object kinds.
constexpr std::uint8_t kFalse = 0x08, kTrue = 0x09, kInt = 0x10, kReal = 0x20, kData = 0x40, kAscii = 0x50,
                       kUtf16 = 0x60, kUid = 0x80, kArray = 0xA0, kDict = 0xD0;

// Bytes a reference, an offset or an integer's value needs (libplist's sizes:
// 3 is one of them; an integer's 3 becomes 4 where it is written).
unsigned neededBytes(std::uint64_t v) {
    // The bounds are exclusive: 255 takes 1 byte, 256 takes 2, 65536 takes 3, and anything from
    // 2^32 up takes 8.
    if (v < (1ull << 8)) return 1;
    if (v < (1ull << 16)) return 2;
    if (v < (1ull << 24)) return 3;
    if (v < (1ull << 32)) return 4;
    return 8;
}

// True when `s` is well-formed UTF-8 (no overlong form, no surrogate, nothing
// past U+10FFFF); appends its UTF-16 code units to `out` when `out` is given.
bool utf8ToUtf16(std::string_view s, std::vector<std::uint16_t>* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        // The lead byte ranges below leave out 0xC0 and 0xC1, which could only begin overlong
        // forms, 0xF5 and up, which would pass U+10FFFF, and continuation bytes without a lead.
        const unsigned c = p[i];
        std::uint32_t cp = 0;
        std::size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            len = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            len = 4;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end of the
        // text is refused and not read past.
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Two-byte forms need no overlong test, as a lead of 0xC2 already gives at least 0x80.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (out) {
            if (cp >= 0x10000) {
                // Splits a code point into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
                // high bits give 0xD83D and low ten bits 0xDE00.
                out->push_back(static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                out->push_back(static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                out->push_back(static_cast<std::uint16_t>(cp));
            }
        }
        i += len;
    }
    return true;
}

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Good for one run() only: the tables keep their entries and the output buffer is moved out at the
// end.
class Writer {
public:
    explicit Writer(int maxDepth) : maxDepth_(maxDepth) {}

    std::optional<Data> run(const Value& root) {
        if (root.type() != Value::Type::Array && root.type() != Value::Type::Dictionary) return std::nullopt;
        // The root is numbered before anything else, which makes it object 0, as the trailer
        // states.
        if (!number(root, 0)) return std::nullopt;
        return write();
    }

private:
    // One object of the table: a value, or a dictionary key (`key` set).
    struct Object {
        // Exactly one of value and key is set, and object() tests key first.
        const Value* value = nullptr;
        const std::string* key = nullptr;
        std::size_t firstRef = 0;  // a container's references in refs_ (keys, then values)
    };

    // Gives `v` its object number, depth first, or finds the number of an
    // equal scalar or string written before. False when the value is one this
    // writer leaves to libplist.
    bool number(const Value& v, int depth, std::uint32_t* index = nullptr) {
        using T = Value::Type;
        // The root has depth 0, so with maxDepth 2 a value two levels below it passes and one
        // three levels below is refused.
        if (depth > maxDepth_) return false;
        std::uint32_t found = 0;
        switch (v.type()) {
            case T::Null:
            case T::Date:
                return false;
            case T::Bool:
                // Each scalar type has its own map, so true and the integer 1 stay two objects
                // though both have the bits 1.
                found = once(bools_, *v.asBool() ? 1 : 0, v);
                break;
            case T::Integer:
                // A negative integer is handled as its 64-bit two's complement, so -1 has all bits
                // set and is written in 8 bytes.
                found = once(integers_, static_cast<std::uint64_t>(*v.asInteger()), v);
                break;
            case T::Real:
                // Comparing bit patterns keeps 0.0 and -0.0 apart and lets identical NaNs meet,
                // neither of which == would do.
                found = once(reals_, std::bit_cast<std::uint64_t>(*v.asReal()), v);
                break;
            case T::Uid:
                // libplist keeps only the low 32 bits of a wider one.
                if (v.asUid()->index > 0xFFFFFFFFu) return false;
                found = once(uids_, v.asUid()->index, v);
                break;
            case T::String: {
                const std::string& s = *v.asString();
                if (!writable(s)) return false;
                found = onceString(strings_, s, Object{&v, nullptr, 0});
                break;
            }
            case T::Data: {
                // libplist merges equal data only when their node addresses
                // hash alike, so no other writer can match its bytes there.
                const Data& d = *v.asData();
                if (!data_.emplace(reinterpret_cast<const char*>(d.data()), d.size()).second) return false;
                found = add(Object{&v, nullptr, 0});
                break;
            }
            case T::Array: {
                // The container takes its number before its children. It is reached by index
                // afterwards, because adding children can move the vector's storage.
                found = add(Object{&v, nullptr, 0});
                const Array& a = *v.asArray();
                // References are gathered locally because nested containers append to refs_
                // meanwhile. For [[1], 2] the inner array stores {2} first, then the outer one
                // stores {1, 3} as an unbroken run starting at 1.
                std::vector<std::uint32_t> refs(a.size());
                for (std::size_t i = 0; i < a.size(); ++i)
                    if (!number(a[i], depth + 1, &refs[i])) return false;
                objects_[found].firstRef = refs_.size();
                refs_.insert(refs_.end(), refs.begin(), refs.end());
                break;
            }
            case T::Dictionary: {
                found = add(Object{&v, nullptr, 0});
                const Dictionary& d = *v.asDictionary();
                // Keys fill the first half and values the second, while numbers are given in turn.
                // As the root, {a: 1, b: 2} numbers a, 1, b, 2 as 1 to 4 and stores 1, 3, 2, 4.
                std::vector<std::uint32_t> refs(2 * d.size());
                std::size_t i = 0;
                for (const auto& [k, e] : d) {
                    if (!writable(k)) return false;
                    refs[i] = onceString(keys_, k, Object{nullptr, &k, 0});
                    if (!number(e, depth + 1, &refs[d.size() + i])) return false;
                    ++i;
                }
                objects_[found].firstRef = refs_.size();
                refs_.insert(refs_.end(), refs.begin(), refs.end());
                break;
            }
        }
        if (index) *index = found;
        return true;
    }

    // The ASCII test comes first, so plain text skips the decoder. Passing here is what lets
    // text() ignore the decoder's result later.
    static bool writable(const std::string& s) {
        return s.find('\0') == std::string::npos && (isAscii(s) || utf8ToUtf16(s, nullptr));
    }

    std::uint32_t add(const Object& o) {
        objects_.push_back(o);
        return static_cast<std::uint32_t>(objects_.size() - 1);
    }
    // One lookup serves both cases: a new entry starts with a placeholder that is replaced once
    // add() has given the number. add() touches only objects_, so the iterator stays valid.
    std::uint32_t once(std::unordered_map<std::uint64_t, std::uint32_t>& seen, std::uint64_t bits, const Value& v) {
        auto [it, fresh] = seen.try_emplace(bits, 0);
        if (fresh) it->second = add(Object{&v, nullptr, 0});
        return it->second;
    }
    // The map keeps a view of `s`, not a copy, so `s` must outlive the numbering; callers pass
    // strings held by the value being written.
    std::uint32_t onceString(std::unordered_map<std::string_view, std::uint32_t>& seen, const std::string& s,
                             const Object& o) {
        auto [it, fresh] = seen.try_emplace(std::string_view(s), 0);
        if (fresh) it->second = add(o);
        return it->second;
    }

    void bigEndian(std::uint64_t v, unsigned bytes) {
        // Writes the highest byte first: 0x1234 in 2 bytes comes out as 12 34.
        for (unsigned i = bytes; i-- > 0;) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // The marker's low bits hold the base-two logarithm of the size, so 3 bytes cannot be
    // expressed and become 4. For example, 300 is written as 11 01 2C.
    void integer(std::uint64_t v) {
        unsigned size = neededBytes(v);
        if (size == 3) size = 4;
        out_.push_back(static_cast<std::uint8_t>(kInt | std::countr_zero(size)));
        bigEndian(v, size);
    }
    // A marker with its count in the low nibble, or 0xF and the count after it.
    void marker(std::uint8_t kind, std::uint64_t count) {
        // A count of 14 still fits the nibble; ASCII text of 15 characters starts with 5F 10 0F,
        // the count following as an integer object.
        out_.push_back(static_cast<std::uint8_t>(kind | (count < 15 ? count : 0x0F)));
        if (count >= 15) integer(count);
    }
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    void text(const std::string& s) {
        if (isAscii(s)) {
            marker(kAscii, s.size());
            bytes(s.data(), s.size());
            return;
        }
        // The buffer is reused from string to string to save allocations, so it must be emptied
        // first. The count written is in UTF-16 units, not bytes: U+1F600 counts as 2.
        units_.clear();
        utf8ToUtf16(s, &units_);
        marker(kUtf16, units_.size());
        for (std::uint16_t u : units_) bigEndian(u, 2);
    }
    void references(std::size_t first, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) bigEndian(refs_[first + i], refSize_);
    }

    // Writes one object without recursion: a container emits only its references, as its children
    // have their own places in objects_.
    void object(const Object& o) {
        using T = Value::Type;
        if (o.key) return text(*o.key);
        const Value& v = *o.value;
        switch (v.type()) {
            case T::Bool:
                out_.push_back(*v.asBool() ? kTrue : kFalse);
                return;
            case T::Integer:
                return integer(static_cast<std::uint64_t>(*v.asInteger()));
            case T::Real: {
                // A finite real past a float's range never fits one (and
                // the conversion would be undefined).
                const double d = *v.asReal();
                // Infinities and NaN pass this test. An infinity then equals its float and takes 4
                // bytes, while NaN fails the equality and takes 8; 0.5 takes 4 and 0.1 takes 8.
                const bool fits = !std::isfinite(d) || std::fabs(d) <= std::numeric_limits<float>::max();
                const float f = fits ? static_cast<float>(d) : 0.0f;
                if (fits && static_cast<double>(f) == d) {
                    out_.push_back(kReal | 2);
                    bigEndian(std::bit_cast<std::uint32_t>(f), 4);
                } else {
                    out_.push_back(kReal | 3);
                    bigEndian(std::bit_cast<std::uint64_t>(d), 8);
                }
                return;
            }
            case T::Uid: {
                const std::uint64_t u = v.asUid()->index;
                unsigned size = neededBytes(u);
                if (size == 3) size = 4;
                // Unlike an integer's marker, a UID's holds the size less one, so 4 bytes give
                // 0x83.
                out_.push_back(static_cast<std::uint8_t>(kUid | (size - 1)));
                bigEndian(u, size);
                return;
            }
            case T::String:
                return text(*v.asString());
            case T::Data: {
                const Data& d = *v.asData();
                marker(kData, d.size());
                bytes(d.data(), d.size());
                return;
            }
            case T::Array:
                marker(kArray, v.asArray()->size());
                return references(o.firstRef, v.asArray()->size());
            case T::Dictionary:
                marker(kDict, v.asDictionary()->size());
                return references(o.firstRef, 2 * v.asDictionary()->size());
            // number() refuses both kinds, so neither gets as far as this switch.
            case T::Null:
            case T::Date:
                return;
        }
    }

    std::optional<Data> write() {
        // Taken from the count, not the highest number: 256 objects use 2-byte references although
        // the last one is 255.
        refSize_ = neededBytes(objects_.size());
        // Serves only to reserve memory: 8 bytes of header, 32 of trailer, the references and a
        // guess of 12 per object. A low guess costs a reallocation, not correctness.
        std::size_t estimate = 8 + 32 + refs_.size() * refSize_ + objects_.size() * 12;
        for (const Object& o : objects_)
            if (o.value && o.value->asData()) estimate += o.value->asData()->size();
        out_.reserve(estimate);
        static constexpr char kMagic[] = "bplist00";
        bytes(kMagic, 8);
        std::vector<std::uint64_t> offsets(objects_.size());
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            // Offsets count from the start of the output, header included, so the root's is 8.
            offsets[i] = out_.size();
            object(objects_[i]);
        }
        const std::uint64_t table = out_.size();
        // The table lies after all the objects, so a width that holds its position holds each
        // object's offset too.
        const unsigned offsetSize = neededBytes(table);
        out_.reserve(out_.size() + offsets.size() * offsetSize + 32);
        for (std::uint64_t off : offsets) bigEndian(off, offsetSize);
        // The trailer is 32 bytes: six zeros, two width bytes and three 8-byte numbers.
        out_.insert(out_.end(), 6, 0);
        out_.push_back(static_cast<std::uint8_t>(offsetSize));
        out_.push_back(static_cast<std::uint8_t>(refSize_));
        bigEndian(objects_.size(), 8);
        bigEndian(0, 8);  // the root is object 0
        bigEndian(table, 8);
        return std::move(out_);
    }

    int maxDepth_;
    std::vector<Object> objects_;
    std::vector<std::uint32_t> refs_;
    std::unordered_map<std::uint64_t, std::uint32_t> bools_, integers_, reals_, uids_;
    std::unordered_map<std::string_view, std::uint32_t> strings_, keys_;
    std::unordered_set<std::string_view> data_;
    std::vector<std::uint16_t> units_;
    unsigned refSize_ = 1;
    Data out_;
};

}  // namespace

std::optional<Data> writeBinaryPlist(const Value& root, int maxDepth) { return Writer(maxDepth).run(root); }

}  // namespace nw::plist
