// Keyed archiving of a field table. Writing: a field marked Always is written
// every time (nil included), one marked UnlessDefault only when it differs
// from its default, a transient one never; integers as 64-bit integers (the
// unsigned 32-bit component codes too), switches as booleans, beats as
// doubles, the chord-assist volume as a float, everything else as an object.
// Reading: every field is set through its setter, to the archived value when
// the archive holds the key and to its default otherwise (transient fields
// too), so a key missing from an older file reads back as the default.
#pragma once

#include "model/ModelFields.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace nw::model {

struct Coding {
    template <class M>
    static void encode(const M& m, foundation::KeyedArchiver& coder, const FieldTable<M>& table) {
        for (const Field<M>& f : table) {
            if (!f.archived()) continue;
            if (f.write == Write::UnlessDefault && Fields::isDefault(m, f)) continue;
            std::visit([&](const auto& mem) { put(coder, mem.ref(const_cast<M&>(m)), f.key); }, f.member);
        }
    }

    template <class M>
    static void decode(M& m, foundation::KeyedUnarchiver& coder, const FieldTable<M>& table) {
        for (const Field<M>& f : table) {
            std::visit([&](const auto& mem) {
                auto value = mem.def;
                if (f.archived() && coder.containsValueForKey(f.key)) take(coder, f.key, value, mem.def);
                m.assign(mem.ref(m), std::move(value), f.keyPath.c_str());
            }, f.member);
        }
    }

private:
    using Archiver = foundation::KeyedArchiver;
    using Unarchiver = foundation::KeyedUnarchiver;

    static void put(Archiver& c, bool v, const std::string& k) { c.encodeBool(v, k); }
    static void put(Archiver& c, std::int64_t v, const std::string& k) { c.encodeInt64(v, k); }
    static void put(Archiver& c, std::uint32_t v, const std::string& k) { c.encodeInt64(static_cast<std::int64_t>(v), k); }
    static void put(Archiver& c, double v, const std::string& k) { c.encodeDouble(v, k); }
    static void put(Archiver& c, float v, const std::string& k) { c.encodeFloat(v, k); }
    static void put(Archiver& c, const OptString& v, const std::string& k) { c.encodeString(v, k); }
    static void put(Archiver& c, const OptData& v, const std::string& k) { c.encodeData(v, k); }
    static void put(Archiver& c, const plist::Array& v, const std::string& k) { c.encodeValue(plist::Value(v), k); }
    static void put(Archiver& c, const OptDictionary& v, const std::string& k) {
        if (v) c.encodeValue(plist::Value(*v), k);
        else c.encodeNil(k);
    }

    static void take(Unarchiver& c, const std::string& k, bool& out, bool) { out = c.decodeBool(k); }
    static void take(Unarchiver& c, const std::string& k, std::int64_t& out, std::int64_t) { out = c.decodeInt64(k); }
    static void take(Unarchiver& c, const std::string& k, std::uint32_t& out, std::uint32_t) {
        // A component code is the low 32 bits of what the file holds.
        out = static_cast<std::uint32_t>(c.decodeInt64(k));
    }
    static void take(Unarchiver& c, const std::string& k, double& out, double) { out = c.decodeDouble(k); }
    static void take(Unarchiver& c, const std::string& k, float& out, float) { out = c.decodeFloat(k); }
    static void take(Unarchiver& c, const std::string& k, OptString& out, const OptString&) { out = c.decodeString(k); }
    static void take(Unarchiver& c, const std::string& k, OptData& out, const OptData&) { out = c.decodeData(k); }
    // A list written as nil reads as the default list, as a missing one does.
    static void take(Unarchiver& c, const std::string& k, plist::Array& out, const plist::Array& def) {
        auto list = c.decodeValueArray(k);
        out = list ? std::move(*list) : def;
    }
    static void take(Unarchiver& c, const std::string& k, OptDictionary& out, const OptDictionary&) {
        out = c.decodeValueDictionary(k);
    }
};

}  // namespace nw::model
