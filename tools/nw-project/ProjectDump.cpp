/*
 * Prints a project as text, one record per line: a label, an index where there are several, then
 * key=value pairs read through each model's own field table. dumpProject walks the model in a
 * fixed order, fields() lists one object's archived fields, and text() turns each value into
 * characters by its type. Sections and parts keep their line even when the object is absent, while
 * phrases and blocks appear only when valid, so their indexes can jump.
 */
#include "tools/nw-project/ProjectDump.h"

#include <cstdio>
#include <sstream>

namespace nw::tools {
namespace {

std::string text(const plist::Value& v) {
    std::ostringstream out;
    if (v.isNull()) {
        out << "nil";
    } else if (auto b = v.asBool()) {
        out << (*b ? "YES" : "NO");
    } else if (auto i = v.asInteger()) {
        out << *i;
    } else if (auto d = v.asReal()) {
        char buf[32];
        // Six significant digits with trailing zeros dropped, so a length of 16.0 prints as 16.
        std::snprintf(buf, sizeof buf, "%g", *d);
        out << buf;
    } else if (auto s = v.asString()) {
        out << '"' << *s << '"';
    } else if (auto data = v.asData()) {
        out << "<" << data->size() << " bytes>";
    } else if (auto a = v.asArray()) {
        bool scalars = true;
        // One nested array or dictionary is enough to reduce the whole array to its entry count,
        // which keeps the record on a readable line. An empty array counts as scalar and prints
        // [].
        for (const auto& e : *a) scalars = scalars && !e.asArray() && !e.asDictionary();
        if (!scalars) {
            out << "[" << a->size() << " entries]";
        } else {
            out << "[";
            for (std::size_t i = 0; i < a->size(); ++i) out << (i ? "," : "") << text((*a)[i]);
            out << "]";
        }
    } else if (auto dict = v.asDictionary()) {
        out << "{";
        bool first = true;
        for (const auto& [k, e] : *dict) {
            out << (first ? "" : ",") << k << "=" << text(e);
            first = false;
        }
        out << "}";
    } else {
        out << "?";
    }
    return out.str();
}

// Each pair brings its own leading space, so callers write the label without one.
template <class M>
void fields(const M& m, std::ostream& out) {
    for (const auto& f : M::fields())
        if (f.archived()) out << " " << f.keyPath << "=" << text(model::Fields::valueOf(m, f));
}

std::size_t validChords(const model::SectionModel& s) {
    std::size_t n = 0;
    // A slot whose isValid is absent or has no boolean reading counts as not valid.
    for (const auto& slot : s.sectionChords())
        if (const plist::Value* v = slot.find("isValid"); v && v->boolValue().value_or(false)) ++n;
    return n;
}

}  // namespace

void dumpProject(const model::Project& project, std::ostream& out) {
    out << "common";
    if (project.commonModel()) fields(*project.commonModel(), out);
    else out << " none";
    out << "\n";
    for (std::size_t i = 0; i < project.sectionModelArray().size(); ++i) {
        out << "section " << i;
        if (const model::SectionModel* s = project.section(i)) {
            fields(*s, out);
            // Added by hand because an array of chord dictionaries prints only its size, which
            // says nothing about how many are in use.
            out << " validChords=" << validChords(*s);
        } else {
            out << " none";
        }
        out << "\n";
    }
    for (std::size_t i = 0; i < project.trackModelArray().size(); ++i) {
        out << "part " << i;
        if (const model::TrackModel* t = project.track(i)) fields(*t, out);
        else out << " none";
        out << "\n";
    }
    for (std::size_t i = 0; i < project.phraseModelArray().size(); ++i) {
        const model::PhraseModel* p = project.phrase(i);
        if (!p || !p->isValid()) continue;
        out << "phrase " << i;
        fields(*p, out);
        out << "\n";
    }
    for (std::size_t i = 0; i < project.songPhraseModelArray().size(); ++i) {
        const model::SongPhraseModel* b = project.songPhrase(i);
        if (!b || !b->isValid()) continue;
        out << "block " << i;
        fields(*b, out);
        out << "\n";
    }
}

}  // namespace nw::tools
