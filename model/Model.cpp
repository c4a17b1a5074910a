/*
 * Keeps the observer registrations in the order they were made and delivers changes to those whose
 * key path matches exactly. List replacements store first, call didStore, and build a change
 * record only when the key is observed; report then calls the observers on the caller's stack.
 */
#include "model/Model.h"

#include <algorithm>
#include <cstring>

namespace nw::model {

void Model::addObserver(ModelObserver* observer, const std::string& keyPath, OptString context) {
    registrations_.push_back({observer, keyPath, std::move(context)});
}

void Model::removeObserver(ModelObserver* observer, const std::string& keyPath) {
    for (auto it = registrations_.rbegin(); it != registrations_.rend(); ++it) {
        if (it->observer == observer && it->keyPath == keyPath) {
            // base() of a reverse iterator points one element further on, so stepping first makes
            // erase hit the match itself.
            registrations_.erase(std::next(it).base());
            return;
        }
    }
}

bool Model::isObserved(const char* keyPath) const {
    return std::any_of(registrations_.begin(), registrations_.end(),
                       [&](const Registration& r) { return r.keyPath == keyPath; });
}

bool Model::replaceListEntry(plist::Array& list, std::size_t index, plist::Value value, const char* keyPath) {
    if (index >= list.size()) return false;
    plist::Value old = std::move(list[index]);
    list[index] = std::move(value);
    didStore(keyPath);
    if (isObserved(keyPath)) {
        ModelChange change;
        change.kind = ChangeKind::Replacement;
        // Both values travel as one-entry lists, unlike the bare values assign reports.
        change.newValue = plist::Array{list[index]};
        change.oldValue = plist::Array{std::move(old)};
        change.index = index;
        report(keyPath, change);
    }
    return true;
}

void Model::report(const char* keyPath, const ModelChange& change) {
    // An observer may register or remove observers while it is told (a nested
    // change does), so walk a snapshot of the registrations for this key.
    std::vector<Registration> targets;
    // Copies keep their context strings valid if registrations_ changes; an observer removed
    // during the walk still hears this change.
    for (const Registration& r : registrations_)
        if (r.keyPath == keyPath) targets.push_back(r);
    const std::string path(keyPath);
    for (const Registration& r : targets)
        r.observer->observeValueForKeyPath(path, *this, change, r.context ? &*r.context : nullptr);
}

}  // namespace nw::model
