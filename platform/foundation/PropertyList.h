// The property-list value: what user defaults, keyed archives and JSON-like
// dictionaries hold. Integers are signed 64-bit; an unsigned 32-bit value such
// as 0xFFFFFFFE is simply a non-negative int64. A Uid is the object reference
// of keyed archives; it only appears inside an archive's own structure.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nw::plist {

using Data = std::vector<std::uint8_t>;

// Seconds since 2001-01-01 00:00:00 UTC, as property lists store dates.
struct Date {
    double secondsSinceReferenceDate = 0.0;
    bool operator==(const Date&) const = default;
};

// A keyed archive's reference to an entry of its "$objects" table.
struct Uid {
    std::uint64_t index = 0;
    bool operator==(const Uid&) const = default;
};

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary, Uid };

    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned u) : v_(static_cast<std::int64_t>(u)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(Data d) : v_(std::move(d)) {}
    Value(Date d) : v_(d) {}
    Value(Array a) : v_(std::move(a)) {}
    Value(Dictionary d) : v_(std::move(d)) {}
    Value(Uid u) : v_(u) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Typed reads: nullptr / nullopt when the value is of another type.
    const bool* asBool() const { return std::get_if<bool>(&v_); }
    const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&v_); }
    const double* asReal() const { return std::get_if<double>(&v_); }
    const std::string* asString() const { return std::get_if<std::string>(&v_); }
    const Data* asData() const { return std::get_if<Data>(&v_); }
    const Date* asDate() const { return std::get_if<Date>(&v_); }
    const Array* asArray() const { return std::get_if<Array>(&v_); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&v_); }
    const Uid* asUid() const { return std::get_if<Uid>(&v_); }
    Array* asArray() { return std::get_if<Array>(&v_); }
    Dictionary* asDictionary() { return std::get_if<Dictionary>(&v_); }

    // Numeric reads that accept integer, real and bool alike (as a number
    // object answers intValue / doubleValue / boolValue).
    std::optional<std::int64_t> integerValue() const;
    std::optional<double> realValue() const;
    std::optional<bool> boolValue() const;

    // Dictionary member, or nullptr when this is no dictionary or lacks the key.
    const Value* find(const std::string& key) const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Date, Array, Dictionary, Uid> v_;
};

}  // namespace nw::plist
