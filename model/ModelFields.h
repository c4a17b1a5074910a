// Field tables: each model class lists its fields once (key path, archive key,
// when the key is written, default), and reset, copy, encode and decode walk
// that list in its order. Every write goes through Model::assign, so a load, a
// paste, an undo or a reset notifies exactly like a user edit.
#pragma once

#include "model/Model.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace nw::model {

// When encodeWithCoder writes a field's key.
enum class Write {
    Always,         // every time, nil included
    UnlessDefault,  // only when the value differs from the default
    Transient,      // never archived
};

template <class M, class T>
struct Member {
    std::function<T&(M&)> ref;
    T def;
};

template <class M>
using AnyMember = std::variant<Member<M, bool>, Member<M, std::int64_t>, Member<M, std::uint32_t>,
                               Member<M, double>, Member<M, float>, Member<M, OptString>,
                               Member<M, OptData>, Member<M, plist::Array>, Member<M, OptDictionary>>;

template <class M>
struct Field {
    std::string keyPath;
    std::string key;  // empty for a transient field
    Write write;
    AnyMember<M> member;

    bool archived() const { return write != Write::Transient; }
};

template <class M>
using FieldTable = std::vector<Field<M>>;

// A table row for a plain member.
template <class M, class T, class D>
Field<M> field(const char* keyPath, const char* key, Write write, T M::*ptr, D def) {
    return Field<M>{keyPath, key ? key : "", write,
                    Member<M, T>{[ptr](M& m) -> T& { return m.*ptr; }, T(def)}};
}

// The operations over a table; a friend of Model so that it may use the
// setters' common body.
struct Fields {
    // Sets every field `pick` accepts to its default, through the setter path.
    template <class M, class Pick>
    static void reset(M& m, const FieldTable<M>& table, Pick pick) {
        for (const Field<M>& f : table) {
            if (!pick(f)) continue;
            std::visit([&](const auto& mem) { m.assign(mem.ref(m), mem.def, f.keyPath.c_str()); }, f.member);
        }
    }

    // Copies every field `pick` accepts from `src` into `dst` through the setter path.
    template <class M, class Pick>
    static void copy(const M& src, M& dst, const FieldTable<M>& table, Pick pick) {
        for (const Field<M>& f : table) {
            if (!pick(f)) continue;
            std::visit([&](const auto& mem) {
                auto value = mem.ref(const_cast<M&>(src));
                dst.assign(mem.ref(dst), std::move(value), f.keyPath.c_str());
            }, f.member);
        }
    }

    // Stores the defaults directly, without notification (construction).
    template <class M>
    static void initialise(M& m, const FieldTable<M>& table) {
        for (const Field<M>& f : table)
            std::visit([&](const auto& mem) { mem.ref(m) = mem.def; }, f.member);
    }

    // Sets one field from a property-list value through the setter path; a
    // value of the wrong type sets the default instead. Used by decoding.
    template <class M>
    static void assignValue(M& m, const Field<M>& f, const plist::Value* v);

    // The field's current value as a property-list value.
    template <class M>
    static plist::Value valueOf(const M& m, const Field<M>& f) {
        return std::visit([&](const auto& mem) { return toValue(mem.ref(const_cast<M&>(m))); }, f.member);
    }

    // Whether the field holds its default.
    template <class M>
    static bool isDefault(const M& m, const Field<M>& f) {
        return std::visit([&](const auto& mem) { return mem.ref(const_cast<M&>(m)) == mem.def; }, f.member);
    }
};

namespace detail {
inline bool fromValue(const plist::Value& v, bool& out) {
    auto b = v.boolValue();
    if (b) out = *b;
    return b.has_value();
}
inline bool fromValue(const plist::Value& v, std::int64_t& out) {
    auto i = v.integerValue();
    if (i) out = *i;
    return i.has_value();
}
inline bool fromValue(const plist::Value& v, std::uint32_t& out) {
    auto i = v.integerValue();
    if (i) out = static_cast<std::uint32_t>(*i);
    return i.has_value();
}
inline bool fromValue(const plist::Value& v, double& out) {
    auto d = v.realValue();
    if (d) out = *d;
    return d.has_value();
}
inline bool fromValue(const plist::Value& v, float& out) {
    auto d = v.realValue();
    if (d) out = static_cast<float>(*d);
    return d.has_value();
}
inline bool fromValue(const plist::Value& v, OptString& out) {
    if (v.isNull()) { out.reset(); return true; }
    if (auto s = v.asString()) { out = *s; return true; }
    return false;
}
inline bool fromValue(const plist::Value& v, OptData& out) {
    if (v.isNull()) { out.reset(); return true; }
    if (auto d = v.asData()) { out = *d; return true; }
    return false;
}
inline bool fromValue(const plist::Value& v, plist::Array& out) {
    if (auto a = v.asArray()) { out = *a; return true; }
    return false;
}
inline bool fromValue(const plist::Value& v, OptDictionary& out) {
    if (v.isNull()) { out.reset(); return true; }
    if (auto d = v.asDictionary()) { out = *d; return true; }
    return false;
}
}  // namespace detail

template <class M>
void Fields::assignValue(M& m, const Field<M>& f, const plist::Value* v) {
    std::visit([&](const auto& mem) {
        auto value = mem.def;
        if (v && !detail::fromValue(*v, value)) value = mem.def;
        m.assign(mem.ref(m), std::move(value), f.keyPath.c_str());
    }, f.member);
}

// Common picks for reset and copy.
inline constexpr auto allFields = [](const auto&) { return true; };
inline constexpr auto archivedFields = [](const auto& f) { return f.archived(); };

}  // namespace nw::model
