// SectionModel: one section of a project: its name, its chord progression as
// 128 chord slots (one per beat), its length in beats, and the attributes that
// matter when it is saved as section content (time signature, category,
// version). A SectionChord is a dictionary per slot with "isValid", "root",
// "type", "isThru", an optional "onChord" and "time".
#pragma once

#include "model/Model.h"
#include "model/ModelFields.h"

namespace nw::model {

using SectionChord = plist::Dictionary;

inline constexpr int kSectionChordSlots = 128;

// The default slot i: valid only for slot 0, root 0, type 0, not thru, at beat i.
SectionChord defaultSectionChord(int slot);

class SectionModel : public Model {
public:
    SectionModel();
    ModelClass modelClass() const override { return ModelClass::SectionModel; }

    std::string archiveClassName() const override { return "SectionModel"; }
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    // Name, chords, length, time signature, category and version, in that
    // order, through the target's setters. The target gets its own list.
    void copyModel(SectionModel& target) const;
    // Refills the chord list in place (no report), then resets the rest
    // through the setters.
    void clear();
    // Appends the 128 default slots to the existing list.
    void addDefaultSectionChords();

    // The slot editors' path: replaces the dictionary of slot `index` and
    // reports one Replacement of "sectionChords" with that index. An index
    // outside the list changes nothing and answers false.
    bool replaceObjectInSectionChordsAtIndex(std::size_t index, SectionChord chord);

    static const FieldTable<SectionModel>& fields();
    static plist::Array defaultSectionChords();

    NW_MODEL_PROPERTY(OptString, sectionName, SectionName)
    NW_MODEL_PROPERTY(plist::Array, sectionChords, SectionChords)  // SectionChord dictionaries
    NW_MODEL_PROPERTY(double, sectionLength, SectionLength)
    NW_MODEL_PROPERTY(std::int64_t, timeSignature, TimeSignature)
    NW_MODEL_PROPERTY(std::int64_t, category, Category)
    NW_MODEL_PROPERTY(std::int64_t, version, Version)
};

}  // namespace nw::model
