/*
 * Holds the screens' shared, unsaved state in one process-wide struct and answers questions that
 * combine it with the models from ModelManager. Screens write the state through small setters;
 * queries about dragging, the edit target and current objects read it back along with the selected
 * view. The edit target is cached, so updateCurrentEditTarget() must run after a view or phrase
 * change before code that depends on it. The remaining helpers convert units and turn indexes into
 * image or spoken names, using the device class, the language or the time signature where needed.
 */
#include "model/AppUtility.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/PreferredLanguages.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace nw::model {

namespace {
// In the index fields -1 means none. playingSection has no such state: it starts at 0 and its
// setter refuses negatives. The playingPhrase list spells out eight values; if kTrackCount grew,
// the added parts would start at 0, which is a real phrase index, unless the list grew too.
struct UiState {
    std::int64_t playingPhrase[kTrackCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::int64_t playingSection = 0;
    std::int64_t reservedSection = -1;
    std::int64_t selectedSongPhrase = -1;
    std::int64_t draggedSection = -1;
    std::int64_t draggedTrack = -1;
    std::int32_t editTarget = kEditTargetPart;
    bool balloonShowing = false;
    bool mixdownStartArmed = false;
    bool sectionLoadConfirmation = true;
    bool directPhraseClear = true;
};
UiState& ui() {
    static UiState state;
    return state;
}
ModelManager& mm() { return ModelManager::sharedManager(); }

// N comes from the array itself, so the bound follows the table when names are added. With twelve
// names, index 11 gives the last and 12 gives nullopt.
template <std::size_t N>
std::optional<std::string> pick(const char* const (&table)[N], std::int64_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) return std::nullopt;
    return std::string(table[index]);
}

std::int32_t timeSigNumber(bool numerator) {
    // These 4/4 values stand if the lookup leaves its outputs unwritten.
    std::int32_t nume = 4, deno = 4;
    ModelManager::timeSignatureAtIndex(mm().commonModel().commonTimeSig(), &nume, &deno);
    return numerator ? nume : deno;
}
}  // namespace

std::int64_t playingPhraseOfTrack(std::int64_t track) {
    return track >= 0 && track < kTrackCount ? ui().playingPhrase[track] : -1;
}
void setPlayingPhraseOfTrack(std::int64_t phrase, std::int64_t track) {
    if (track >= 0 && track < kTrackCount) ui().playingPhrase[track] = phrase;
}
std::int64_t playingSectionIndex() { return ui().playingSection; }
void setPlayingSectionIndex(std::int64_t section) {
    if (section >= 0 && section < kSectionCount) ui().playingSection = section;
}
std::int64_t reservedSectionIndex() { return ui().reservedSection; }
void setReservedSectionIndex(std::int64_t section) {
    if (section < kSectionCount) ui().reservedSection = section;
}
std::int64_t selectedSongPhraseIndex() { return ui().selectedSongPhrase; }
void setSelectedSongPhraseIndex(std::int64_t index) { ui().selectedSongPhrase = index; }
std::int64_t draggedSectionIndex() { return ui().draggedSection; }
void setDraggedSectionIndex(std::int64_t index) { ui().draggedSection = index; }
std::int64_t draggedTrackIndex() { return ui().draggedTrack; }
void setDraggedTrackIndex(std::int64_t index) { ui().draggedTrack = index; }
bool isBalloonShowing() { return ui().balloonShowing; }
void setBalloonShowing(bool showing) { ui().balloonShowing = showing; }
bool isMixdownStartArmed() { return ui().mixdownStartArmed; }
void setMixdownStartArmed(bool armed) { ui().mixdownStartArmed = armed; }
void setSectionLoadConfirmationEnabled(bool enabled) { ui().sectionLoadConfirmation = enabled; }
bool isDirectPhraseClear() { return ui().directPhraseClear; }
void setDirectPhraseClear(bool direct) { ui().directPhraseClear = direct; }

bool isJapaneseLanguage() {
    // Only the first preferred language counts, and it is matched by prefix, so "ja-JP" qualifies.
    // An empty list means not Japanese.
    static const bool japanese = [] {
        const auto languages = foundation::preferredLanguages();
        return !languages.empty() && languages.front().rfind("ja", 0) == 0;
    }();
    return japanese;
}

namespace {
DeviceClass& deviceClassSetting() {
    static DeviceClass device = DeviceClass::Tablet;
    return device;
}
}  // namespace

DeviceClass deviceClass() { return deviceClassSetting(); }
void setDeviceClass(DeviceClass device) { deviceClassSetting() = device; }
bool isPhone() { return deviceClass() != DeviceClass::Tablet; }
bool isShortPhoneScreen() { return deviceClass() == DeviceClass::ShortPhone; }

void deviceScaledSize(double& width, double& height) {
    if (!isPhone()) return;
    width /= 2.0;
    height /= 2.0;
}

std::string deviceImageName(const std::string& name) {
    switch (deviceClass()) {
        case DeviceClass::Tablet: return "ipad_" + name;
        case DeviceClass::Phone: {
            // The taller phones have their own art where the bundle holds it.
            const std::string tall = "iphone5_" + name;
            // With the error_code overload a file system error counts as "no such file" and falls
            // through to the "iphone_" name instead of throwing.
            std::error_code ec;
            if (std::filesystem::is_regular_file(foundation::resourceDirectory() / "images" / tall, ec)) return tall;
            return "iphone_" + name;
        }
        case DeviceClass::ShortPhone: break;
    }
    return "iphone_" + name;
}

std::optional<std::string> noteValueIconImageName(std::int64_t index, bool white) {
    static const char* const kNames[] = {"1", "2", "4", "8", "16", "32", "4tri", "8tri", "16tri", "32tri"};
    if (index < 1 || index > 10) return std::nullopt;
    // Index is 1-based. On a tablet, index 7 in white picks kNames[6], giving
    // "ipad_nw_icon_w_note4tri.png". The upper limit of 10 must match the table's length.
    return deviceImageName(std::string(white ? "nw_icon_w_note" : "nw_icon_note") + kNames[index - 1] + ".png");
}

std::optional<std::string> pitchClassSpokenName(std::int64_t pitchClass) {
    static const char* const kNames[] = {"C", "C Sharp", "D", "D Sharp", "E", "F",
                                         "F Sharp", "G", "G Sharp", "A", "A Sharp", "B"};
    return pick(kNames, pitchClass);
}

std::optional<std::string> noteNumberSpokenName(std::int64_t note) {
    static const char* const kOctaves[] = {"Minus Two", "Minus One", "Zero", "One",   "Two",  "Three",
                                           "Four",      "Five",      "Six",  "Seven", "Eight"};
    // Eleven octaves of twelve notes cover 0..131. This check is what allows both lookups below to
    // be dereferenced: note 61 gives pitch class 1 and octave entry 5, "C Sharp Three".
    if (note < 0 || note > 131) return std::nullopt;
    return *pitchClassSpokenName(note % 12) + " " + *pick(kOctaves, note / 12);
}

std::optional<std::string> trackColorSpokenName(std::int64_t color) {
    static const char* const kNames[] = {"Pink", "Purple", "Blue", "Green", "Lime", "Yellow", "Orange", "Red", "Gray"};
    return pick(kNames, color);
}

// Both language tables must keep the same order, since one index serves either. Entries 1..10 also
// line up with the icons of noteValueIconImageName(), while 0 is "Off" and has no icon.
std::optional<std::string> noteLengthSpokenName(std::int64_t index) {
    static const char* const kEnglish[] = {"Off",       "Whole Note",           "Half Note",        "Quarter Note",
                                           "8th Note",  "16th Note",            "32nd Note",        "Quarter Note Triplet",
                                           "8th Note Triplet", "16th Note Triplet", "32nd Note Triplet"};
    static const char* const kJapanese[] = {"Off", "全音符", "二分音符", "四分音符", "八分音符", "16分音符",
                                            "32分音符", "四分三連", "八分三連", "16分三連", "32分三連"};
    return isJapaneseLanguage() ? pick(kJapanese, index) : pick(kEnglish, index);
}

// These run from shortest to longest and have no "Off" entry, so the indexes are not
// interchangeable with noteLengthSpokenName(): 3 is "Dotted 32nd Note" here but "Quarter Note"
// there.
std::optional<std::string> delayNoteLengthSpokenName(std::int64_t index) {
    static const char* const kEnglish[] = {"32nd Note Triplet", "32nd Note",        "16th Note Triplet",
                                           "Dotted 32nd Note",  "16th Note",        "8th Note Triplet",
                                           "Dotted 16th Note",  "8th Note",         "Quarter Note Triplet",
                                           "Dotted 8th Note",   "Quarter Note",     "Dotted Quarter Note"};
    static const char* const kJapanese[] = {"32分三連", "32分音符", "16分三連", "付点32分", "16分音符", "八分三連",
                                            "付点16分", "八分音符", "四分三連", "付点八分", "四分音符", "付点四分"};
    return isJapaneseLanguage() ? pick(kJapanese, index) : pick(kEnglish, index);
}

double measuresFromBeats(double beats) {
    // A beat is a quarter note whatever the signature: a 6/8 measure is 6 / 8 * 4 = 3 beats, so 12
    // beats are 4 measures. Without the cast, 6 / 8 would be integer division and give 0.
    return beats / (static_cast<double>(timeSigNumber(true)) / timeSigNumber(false) * 4.0);
}
double beatsFromMeasures(double measures) { return measures * 4.0 * timeSigNumber(true) / timeSigNumber(false); }

std::int64_t saturatingInt64(double value) {
    // NaN fails both range comparisons below and would otherwise reach the cast, which is
    // undefined for it.
    if (std::isnan(value)) return 0;
    // 2^63 is the first double past the range.
    if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    // Unlike the upper limit, -2^63 is exactly representable in both types, so it may pass to the
    // cast and only smaller values are clamped.
    if (value < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// Rounding comes before the conversion, which truncates: 0.999 beats is 239.76 ticks and becomes
// 240, not 239.
std::int64_t ticksFromBeats(double beats) { return saturatingInt64(std::round(beats * 240.0)); }

namespace {
// A live slot index, or -1 (no model) for anything outside 0..count-1.
std::int32_t liveSlot(std::int64_t index, std::int64_t count) {
    // The range is tested on the 64-bit value before narrowing; otherwise an index such as 2^32
    // could wrap to 0 and select the first slot.
    return index >= 0 && index < count ? static_cast<std::int32_t>(index) : -1;
}
}  // namespace

PhraseModel* currentPhraseModel() { return mm().phraseModelAtIndex(liveSlot(mm().appModel().crPhrase(), kPhraseCount)); }
TrackModel* currentTrackModel() { return mm().trackModelAtIndex(liveSlot(mm().appModel().crTrack(), kTrackCount)); }
SectionModel* currentSectionModel() {
    return mm().sectionModelAtIndex(liveSlot(mm().appModel().crSection(), kSectionCount));
}
SongPhraseModel* currentSongPhraseModel() {
    const std::int64_t i = selectedSongPhraseIndex();
    return i >= 0 && i < kSongPhraseCount ? mm().songPhraseModelAtIndex(static_cast<std::int32_t>(i)) : nullptr;
}

// Phrases are numbered track + section * 8, so the remainder is the track: phrase 19 is track 3 of
// section 2. A song block supplies its own track, or 0 when none is selected.
std::int64_t currentTargetTrack() {
    switch (ui().editTarget) {
        case kEditTargetStylePhrase:
        case kEditTargetMidiData: return mm().appModel().crPhrase() % 8;
        case kEditTargetSongBlock: {
            const SongPhraseModel* block = currentSongPhraseModel();
            return block ? block->trackNumber() : 0;
        }
        default: return mm().appModel().crTrack();
    }
}

void updateCurrentEditTarget() {
    const std::int64_t view = standin::ViewStates::selectedView();
    // View 6 has to be tested first, because the next condition would also match it and choose the
    // part.
    if (view == 6) {
        ui().editTarget = kEditTargetSongBlock;
    } else if (view < 0 || view > 2) {
        ui().editTarget = kEditTargetPart;
    } else {
        const PhraseModel* phrase = currentPhraseModel();
        // A missing or invalid phrase, or one without a phrase file, is treated as MIDI data.
        ui().editTarget = phrase && phrase->isValid() && phrase->phraseFile() ? kEditTargetStylePhrase : kEditTargetMidiData;
    }
}
std::int32_t currentEditTarget() { return ui().editTarget; }
bool isEditTargetMidiData() { return ui().editTarget == kEditTargetMidiData || ui().editTarget == kEditTargetSongBlock; }

// With nothing dragged (-1) any section may start a drag; once section 3 is being dragged, only 3
// gets true.
bool canDragSectionOnSongView(std::int64_t section) {
    return standin::ViewStates::selectedView() == 6 && (draggedSectionIndex() == -1 || draggedSectionIndex() == section);
}
bool canDragSectionOnPhraseView(std::int64_t section) {
    return standin::ViewStates::selectedView() == 0 && (draggedSectionIndex() == -1 || draggedSectionIndex() == section);
}
bool isDraggingSectionInPhraseView() { return draggedSectionIndex() != -1 && standin::ViewStates::selectedView() == 0; }
namespace {
bool phraseOrSongView() {
    const std::int64_t view = standin::ViewStates::selectedView();
    return view == 0 || view == 6;
}
}  // namespace
bool canDragTrack(std::int64_t track) {
    return phraseOrSongView() && (draggedTrackIndex() == -1 || draggedTrackIndex() == track);
}
bool isDraggingTrack() { return draggedTrackIndex() != -1 && phraseOrSongView(); }

// A section outside the range counts as empty, and so does a slot without a model. Section 3
// checks phrases 24 to 31 and stops at the first valid one.
bool isSectionEmpty(std::int64_t section) {
    if (section < 0 || section >= kSectionCount) return true;
    for (std::int64_t t = 0; t < kTrackCount; ++t)
        if (const PhraseModel* p = mm().phraseModelAtIndex(static_cast<std::int32_t>(phraseIndexOfTrack(t, section))))
            if (p->isValid()) return false;
    return true;
}

// A missing "onChord" entry and one that yields no integer both give -1.
std::int64_t chordOnChordValue(const plist::Dictionary& chordSlot) {
    auto it = chordSlot.find("onChord");
    if (it == chordSlot.end()) return -1;
    return it->second.integerValue().value_or(-1);
}

bool isInterAppAudioTrack(const TrackModel& track) { return track.interAppAudioManufacturer() != 0xFFFFFFFFu; }

// True as soon as one track has its voice link off, provided confirmation is enabled. Tracks
// without a model are skipped, so if every existing track is linked the answer is false.
bool needsSectionLoadConfirmation() {
    if (!ui().sectionLoadConfirmation) return false;
    for (std::int32_t t = 0; t < kTrackCount; ++t)
        if (const TrackModel* m = mm().trackModelAtIndex(t))
            if (!m->voiceLink()) return true;
    return false;
}

}  // namespace nw::model
