/*
 * Builds, archives, copies and resets a section by walking one static field table that pairs each
 * member with its archive key, write mode and default. A field added to that table is therefore
 * taken up by all of these paths. The chord list gets special care in clear(), which refills it by
 * hand.
 */
#include "model/SectionModel.h"

#include "model/ModelCoding.h"

namespace nw::model {

SectionChord defaultSectionChord(int slot) {
    // isValid is stored as an integer but isThru as a boolean. No "onChord" entry is made, so
    // readers must accept its absence.
    return SectionChord{{"isValid", plist::Value(slot == 0 ? 1 : 0)},
                        {"root", plist::Value(0)},
                        {"type", plist::Value(0)},
                        {"isThru", plist::Value(false)},
                        {"time", plist::Value(slot)}};
}

plist::Array SectionModel::defaultSectionChords() {
    plist::Array slots;
    slots.reserve(kSectionChordSlots);
    for (int i = 0; i < kSectionChordSlots; ++i) slots.emplace_back(defaultSectionChord(i));
    return slots;
}

const FieldTable<SectionModel>& SectionModel::fields() {
    using M = SectionModel;
    using I = std::int64_t;
    constexpr Write A = Write::Always, D = Write::UnlessDefault;
    // Built once, on the first call; the default chord list inside it is computed then and kept
    // for the whole run.
    static const FieldTable<M> table{
        field("sectionName", "CODE_KEY_SECTION_NAME", A, &M::sectionName_, OptString{}),
        field("sectionChords", "CODE_KEY_SECTION_CHORDS", A, &M::sectionChords_, defaultSectionChords()),
        field("sectionLength", "CODE_KEY_SECTION_LENGTH", D, &M::sectionLength_, 16.0),
        field("timeSignature", "CODE_KEY_SECTION_TIMESIGNATURE", D, &M::timeSignature_, I{17}),
        field("category", "CODE_KEY_CATEGORY", D, &M::category_, I{6}),
        field("version", "CODE_KEY_VERSION", A, &M::version_, I{0}),
    };
    return table;
}

SectionModel::SectionModel() { Fields::initialise(*this, fields()); }

void SectionModel::encodeWithCoder(foundation::KeyedArchiver& coder) const { Coding::encode(*this, coder, fields()); }

void SectionModel::initWithCoder(foundation::KeyedUnarchiver& coder) { Coding::decode(*this, coder, fields()); }

void SectionModel::copyModel(SectionModel& target) const { Fields::copy(*this, target, fields(), allFields); }

void SectionModel::clear() {
    // Emptying must come first because the refill appends: on a full list it would give 256 slots
    // instead of 128. The filter then keeps the reset from assigning and reporting the list again.
    sectionChords_.clear();
    addDefaultSectionChords();
    Fields::reset(*this, fields(), [](const Field<SectionModel>& f) { return f.keyPath != "sectionChords"; });
}

void SectionModel::addDefaultSectionChords() {
    for (int i = 0; i < kSectionChordSlots; ++i) sectionChords_.emplace_back(defaultSectionChord(i));
}

bool SectionModel::replaceObjectInSectionChordsAtIndex(std::size_t index, SectionChord chord) {
    return replaceListEntry(sectionChords_, index, plist::Value(std::move(chord)), "sectionChords");
}

}  // namespace nw::model
