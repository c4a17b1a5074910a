/*
 * Builds, archives, copies and clears a phrase slot from one table that ties each member to a
 * property path, an archive key, a write rule and a default. The constructor, the coder methods,
 * copyModel and clear all walk that table, so a new field needs its entry there to take part in
 * any of them. copyModel and clear pass a filter that leaves out the fields whose order or refill
 * they handle themselves. copyModel also switches observing on the shared ModelManager, so it
 * affects more than the two phrases.
 */
#include "model/PhraseModel.h"

#include "model/ModelCoding.h"

#include "model/ModelManager.h"

namespace nw::model {

// The parentheses select count and value, giving 16 true entries; a braced list could be taken as
// two elements.
plist::Array PhraseModel::defaultRemixPosition() { return plist::Array(kRemixSwitches, plist::Value(true)); }

// The table is built on the first call and then shared by all phrases. The second string is the
// key in saved files, so renaming one cuts the field off from files already written.
const FieldTable<PhraseModel>& PhraseModel::fields() {
    using M = PhraseModel;
    using I = std::int64_t;
    constexpr Write A = Write::Always, D = Write::UnlessDefault;
    static const FieldTable<M> table{
        field("isValid", "CODE_KEY_IS_VALID", D, &M::isValid_, false),
        field("phraseFile", "CODE_KEY_FILE_PATH", A, &M::phraseFile_, OptString{}),
        field("smfData", "CODE_KEY_SMF_DATA", A, &M::smfData_, OptData{}),
        field("phraseName", "CODE_KEY_PHRASE_NAME", A, &M::phraseName_, OptString{"new phrase"}),
        field("category", "CODE_KEY_CATEGORY", D, &M::category_, I{0}),
        field("transpose", "CODE_KEY_TRANSPOSE", D, &M::transpose_, I{0}),
        field("playMode", "CODE_KEY_PLAY_MODE", D, &M::playMode_, I{0}),
        field("phraseLength", "CODE_KEY_PHRASE_LENGTH", D, &M::phraseLength_, 16.0),
        field("remixType", "CODE_KEY_REMIX_TYPE", D, &M::remixType_, I{3}),
        field("remixVariation", "CODE_KEY_REMIX_VARIATION", D, &M::remixVariation_, I{-1}),
        field("remixPosition", "CODE_KEY_REMIX_POSITION", A, &M::remixPosition_, defaultRemixPosition()),
        field("remix2Type", "CODE_KEY_REMIX2_TYPE", D, &M::remix2Type_, I{3}),
        field("remix2Variation", "CODE_KEY_REMIX2_VARIATION", D, &M::remix2Variation_, I{-1}),
        field("remix2Position", "CODE_KEY_REMIX2_POSITION", A, &M::remix2Position_, defaultRemixPosition()),
        field("phraseVceMSB", "CODE_KEY_BANKMSB", D, &M::phraseVceMSB_, I{0}),
        field("phraseVceLSB", "CODE_KEY_BANKLSB", D, &M::phraseVceLSB_, I{0}),
        field("phraseVcePgm", "CODE_KEY_PROGRAM", D, &M::phraseVcePgm_, I{0}),
        field("chordType", "CODE_KEY_CHORD_TYPE", D, &M::chordType_, I{0}),
        field("chordRetrigger", "CODE_KEY_CHORD_RETRIGG", D, &M::chordRetrigger_, false),
        field("chordHighKey", "CODE_KEY_CHORD_HIKEY", D, &M::chordHighKey_, I{7}),
        field("chordHighLimit", "CODE_KEY_CHORD_HILIMIT", D, &M::chordHighLimit_, I{127}),
        field("chordLowLimit", "CODE_KEY_CHORD_LOLIMIT", D, &M::chordLowLimit_, I{0}),
        field("sourceChordIsThru", "CODE_KEY_CHORD_SOURCE_THRU", D, &M::sourceChordIsThru_, false),
        field("sourceChordRoot", "CODE_KEY_CHORD_SOURCE_ROOT", D, &M::sourceChordRoot_, I{0}),
        field("sourceChordType", "CODE_KEY_CHORD_SOURCE_TYPE", D, &M::sourceChordType_, I{0}),
        field("phraseVersion", "CODE_KEY_PHRASE_VERSION", A, &M::phraseVersion_, I{0}),
    };
    return table;
}

PhraseModel::PhraseModel() { Fields::initialise(*this, fields()); }

void PhraseModel::encodeWithCoder(foundation::KeyedArchiver& coder) const { Coding::encode(*this, coder, fields()); }

void PhraseModel::initWithCoder(foundation::KeyedUnarchiver& coder) { Coding::decode(*this, coder, fields()); }

void PhraseModel::copyModel(PhraseModel& target) const {
    // The invalidation reaches no delegate but still marks the project edited.
    // We put the notification switch back as we found it: a caller that had
    // silenced the delegates (a song-block paste, the recorder) stays silent.
    ModelManager& manager = ModelManager::sharedManager();
    const bool wasObserving = manager.isObserving();
    manager.disableObserving();
    target.setIsValid(false);
    // Observing is restored before the fields are copied, so only the invalidation is silenced;
    // the copy and the final setIsValid run under the caller's own setting.
    if (wasObserving) manager.enableObserving();

    // isValid is the first entry of the table. Without the filter a valid source would mark the
    // target valid while the later fields still held their old values.
    Fields::copy(*this, target, fields(), [](const Field<PhraseModel>& f) { return f.keyPath != "isValid"; });
    target.setIsValid(isValid_);
}

void PhraseModel::clear() {
    Fields::reset(*this, fields(), [](const Field<PhraseModel>& f) {
        return f.keyPath != "remixPosition" && f.keyPath != "remix2Position";
    });
    // The helper appends, so the list must be emptied first; otherwise a full list of 16 would
    // grow to 32.
    remixPosition_.clear();
    addDefaultRemixPosition(0);
    remix2Position_.clear();
    addDefaultRemixPosition(1);
}

// Picks the list by number and leaves the pointer null for any other value, which ends the call.
// What the list already holds is kept, so a caller wanting exactly 16 entries clears it
// beforehand.
void PhraseModel::addDefaultRemixPosition(int which) {
    plist::Array* list = which == 0 ? &remixPosition_ : which == 1 ? &remix2Position_ : nullptr;
    if (!list) return;
    for (int i = 0; i < kRemixSwitches; ++i) list->emplace_back(true);
}

}  // namespace nw::model
