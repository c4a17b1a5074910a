// Test helper: sets every archived field of a model to a value other than its
// default, through the setters, so that an archive holds every key.
#pragma once

#include "model/ModelManager.h"

namespace nw::model::testing {

// A value of the same kind that differs from `def`.
inline plist::Value differentFrom(const plist::Value& def, int salt) {
    if (auto b = def.asBool()) return plist::Value(!*b);
    if (auto i = def.asInteger()) return plist::Value(static_cast<long long>(*i == 0xFFFFFFFF ? 0xFFFFFFFE : *i + 1 + salt));
    if (auto d = def.asReal()) return plist::Value(*d + 0.5 + salt);
    if (def.asString() || def.isNull()) return plist::Value("text " + std::to_string(salt));
    if (auto a = def.asArray()) {
        plist::Array list = *a;
        if (!list.empty() && list[0].asDictionary()) {
            // A chord slot: slot 1 becomes a slash chord at a syncopated time.
            list[1] = plist::Dictionary{{"isValid", true}, {"root", 4}, {"type", 3}, {"isThru", false},
                                        {"onChord", 7}, {"time", 0.75}};
        } else if (!list.empty() && list[0].asBool()) {
            list[static_cast<std::size_t>(salt) % list.size()] = false;
        } else {
            std::reverse(list.begin(), list.end());
        }
        return list;
    }
    return def;
}

template <class M>
void makeEveryArchivedFieldDiffer(M& m, int salt = 0) {
    for (const auto& f : M::fields()) {
        if (!f.archived()) continue;
        plist::Value def = std::visit([](const auto& mem) { return toValue(mem.def); }, f.member);
        plist::Value v = differentFrom(def, salt);
        if (f.keyPath == "smfData") {
            // Each model's bytes differ: equal data blobs are written by
            // libplist's binary writer in an order that is not stable.
            static unsigned serial = 0;
            ++serial;
            v = plist::Data{0x4D, 0x54, 0x68, 0x64, static_cast<std::uint8_t>(serial >> 8), static_cast<std::uint8_t>(serial)};
        }
        if (f.keyPath == "activeFileInfo") v = plist::Dictionary{{"fileName", "Song"}, {"location", 2}};
        if (f.keyPath == "midiPortMaps")
            v = plist::Array{plist::Dictionary{{"name", "Port"}, {"input", 0}, {"output", -1}, {"connected", true}}};
        Fields::assignValue(m, f, &v);
    }
}

// Every archived field of every model of a project.
inline void makeEveryArchivedFieldDiffer(Project& p) {
    makeEveryArchivedFieldDiffer(*p.commonModel());
    makeEveryArchivedFieldDiffer(*p.effectModel());
    int salt = 0;
    for (auto& s : p.sectionModelArray()) makeEveryArchivedFieldDiffer(*s, salt++ % 5);
    for (auto& t : p.trackModelArray()) makeEveryArchivedFieldDiffer(*t, salt++ % 5);
    for (auto& ph : p.phraseModelArray()) makeEveryArchivedFieldDiffer(*ph, salt++ % 5);
    for (auto& b : p.songPhraseModelArray()) makeEveryArchivedFieldDiffer(*b, salt++ % 5);
}

}  // namespace nw::model::testing
