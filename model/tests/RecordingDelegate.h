// A test delegate standing in for the main screen or the sequencer hub: it
// writes every call it receives as one line into a shared log.
#pragma once

#include "model/ModelManager.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace nw::model::testing {

// Turns model change notifications into text lines, such as `hub track[3] someKey 100->80`, so
// that a test can compare a run of them as strings. The overrides drop the model reference and
// hand a model word, the key and an index to add, which formats old and new value through show and
// appends the line to the log. The log is shared: delegates given the same vector interleave their
// lines in call order, and the name at the front tells them apart.
inline std::string show(const plist::Value& v) {
    // Default stream formatting applies to reals: 32.0 prints as 32, just like the integer, and
    // digits past the sixth are rounded away.
    std::ostringstream out;
    // Arrays show their length and data its byte count, so two arrays of equal length log the same
    // text.
    if (v.isNull()) out << "nil";
    else if (auto b = v.asBool()) out << (*b ? "YES" : "NO");
    else if (auto i = v.asInteger()) out << *i;
    else if (auto d = v.asReal()) out << *d;
    else if (auto s = v.asString()) out << '"' << *s << '"';
    else if (auto a = v.asArray()) out << "[" << a->size() << "]";
    else if (v.asData()) out << "<data " << v.asData()->size() << ">";
    else out << "{...}";
    return out.str();
}

class RecordingDelegate : public ModelManagerDelegate {
public:
    RecordingDelegate(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : name_(std::move(name)), log_(std::move(log)) {}

    void observeValueForKeyOfAppModel(const std::string& key, AppModel&, const ModelChange& c) override {
        add("app", key, -1, c);
    }
    void observeValueForKeyOfCommonModel(const std::string& key, CommonModel&, const ModelChange& c) override {
        add("common", key, -1, c);
    }
    void observeValueForKeyOfEffectModel(const std::string& key, EffectModel&, const ModelChange& c) override {
        add("effect", key, -1, c);
    }
    void observeValueForKeyOfTrackModel(const std::string& key, TrackModel&, std::int64_t i,
                                        const ModelChange& c) override {
        add("track", key, i, c);
    }
    void observeValueForKeyOfSectionModel(const std::string& key, SectionModel&, std::int64_t i,
                                          const ModelChange& c) override {
        add("section", key, i, c);
    }
    void observeValueForKeyOfPhraseModel(const std::string& key, PhraseModel&, std::int64_t i,
                                         const ModelChange& c) override {
        add("phrase", key, i, c);
    }
    void observeValueForKeyOfSongPhraseModel(const std::string& key, SongPhraseModel&, std::int64_t i,
                                             const ModelChange& c) override {
        add("block", key, i, c);
    }

private:
    void add(const char* model, const std::string& key, std::int64_t index, const ModelChange& c) {
        std::ostringstream line;
        line << name_ << " " << model;
        // Index 0 is a real track or section and is printed; -1 from the models without an index
        // leaves the brackets out.
        if (index >= 0) line << "[" << index << "]";
        line << " " << key << " " << show(c.oldValue) << "->" << show(c.newValue);
        // A plain set keeps the short line. Other kinds append the enum's number, so renumbering
        // ChangeKind changes the expected lines.
        if (c.kind != ChangeKind::Setting) line << " kind " << static_cast<int>(c.kind);
        if (c.index) line << " at " << *c.index;
        log_->push_back(line.str());
    }

    std::string name_;
    std::shared_ptr<std::vector<std::string>> log_;
};

}  // namespace nw::model::testing
