// The observable base of every model class. A model knows nothing of who
// watches it: each property setter stores the value and then tells the
// observers registered for that key path, synchronously, even when the value
// did not change (the sequencer and the main screen rely on hearing a re-set).
// Main thread only; no model is locked.
#pragma once

#include "platform/foundation/Archiving.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nw::model {

using OptString = std::optional<std::string>;
using OptData = std::optional<plist::Data>;
using OptDictionary = std::optional<plist::Dictionary>;

// What kind of change an observer is told about (the key-value numbering).
enum class ChangeKind { Setting = 1, Insertion = 2, Removal = 3, Replacement = 4 };

// One reported change: the new and the old value as property-list values (nil
// is a null value); `index` is the slot of a replaced list entry.
struct ModelChange {
    ChangeKind kind = ChangeKind::Setting;
    plist::Value newValue;
    plist::Value oldValue;
    std::optional<std::size_t> index;
};

// The classes that report to ModelManagerDelegate, in its order of dispatch.
enum class ModelClass { AppModel, CommonModel, EffectModel, TrackModel, SectionModel, PhraseModel,
                        SongPhraseModel, Other };

class Model;

class ModelObserver {
public:
    virtual ~ModelObserver() = default;
    // `context` is the one given at registration (nullptr for none).
    virtual void observeValueForKeyPath(const std::string& keyPath, Model& model, const ModelChange& change,
                              const std::string* context) = 0;
};

// Plain conversions of field values to the values a change record carries.
inline plist::Value toValue(bool v) { return plist::Value(v); }
inline plist::Value toValue(std::int64_t v) { return plist::Value(static_cast<long long>(v)); }
inline plist::Value toValue(std::uint32_t v) { return plist::Value(static_cast<long long>(v)); }
inline plist::Value toValue(double v) { return plist::Value(v); }
inline plist::Value toValue(float v) { return plist::Value(static_cast<double>(v)); }
inline plist::Value toValue(const plist::Array& v) { return plist::Value(v); }
inline plist::Value toValue(const OptString& v) { return v ? plist::Value(*v) : plist::Value(); }
inline plist::Value toValue(const OptData& v) { return v ? plist::Value(*v) : plist::Value(); }
inline plist::Value toValue(const OptDictionary& v) { return v ? plist::Value(*v) : plist::Value(); }

class Model : public foundation::Archivable {
public:
    Model() = default;
    // A model's identity is what observers register on: copying one is never
    // meant (values move between models through copyModel).
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    virtual ~Model() = default;

    virtual ModelClass modelClass() const = 0;

    // Registers `observer` for one key path; the same pair may be added more
    // than once and then hears every change once per registration.
    void addObserver(ModelObserver* observer, const std::string& keyPath, OptString context = std::nullopt);
    // Removes one registration of the pair (the latest made).
    void removeObserver(ModelObserver* observer, const std::string& keyPath);
    bool isObserved(const char* keyPath) const;

protected:
    friend struct Fields;
    friend struct Coding;

    // The setter body every property shares: store, then report.
    template <class T>
    void assign(T& field, T value, const char* keyPath) {
        if (!isObserved(keyPath)) {
            field = std::move(value);
            didStore(keyPath);
            return;
        }
        T old = std::move(field);
        field = std::move(value);
        didStore(keyPath);
        ModelChange change;
        change.newValue = toValue(field);
        change.oldValue = toValue(old);
        report(keyPath, change);
    }

    void report(const char* keyPath, const ModelChange& change);

    // The observable list access every list property shares: replaces entry
    // `index` of `list` (the property at `keyPath`) and reports one
    // Replacement at that index. False, with nothing changed or told, past
    // the list's end.
    bool replaceListEntry(plist::Array& list, std::size_t index, plist::Value value, const char* keyPath);

    // Called after every store through the setter path, before any report; a
    // class that publishes a field to other threads refreshes its copy here.
    virtual void didStore(const char* /*keyPath*/) {}

private:
    struct Registration {
        ModelObserver* observer;
        std::string keyPath;
        OptString context;
    };
    std::vector<Registration> registrations_;
};

}  // namespace nw::model

// Declares a property: the getter `name()`, the setter `setName(value)` that
// goes through Model::assign, and the member `name_`.
#define NW_MODEL_PROPERTY(Type, name, Name)                                         \
public:                                                                             \
    const Type& name() const { return name##_; }                                    \
    void set##Name(Type value) { assign(name##_, std::move(value), #name); }        \
                                                                                    \
private:                                                                            \
    Type name##_{};
