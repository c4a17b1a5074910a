// App-wide helpers every screen uses, and the transient UI state they keep
// (never saved): the playing and reserved sections, each part's playing
// phrase, the selected song block, drag state, the edit target and a few
// flags; the device class with its image names and sizes; index and unit
// conversions; spoken names for accessibility labels; shortcuts to the
// current part, phrase, section and block. Main thread only. What of this reaches the sequencer hub or the
// cloud lives in model/store/StoreUtility.h.
#pragma once

#include "model/ModelManager.h"

#include <cstdint>
#include <optional>
#include <string>

namespace nw::model {

// What the keyboard, recording and the sequencer undo address.
enum EditTarget : std::int32_t { kEditTargetPart = 0, kEditTargetStylePhrase = 1, kEditTargetMidiData = 2,
                                 kEditTargetSongBlock = 3 };

// Stand-in until the main screen lands (it owns the shown view): the view
// type shown, as the main screen numbers them (0 phrase view, 1 phrase
// select, 2 phrase edit, 6 song screen).
namespace standin {
struct ViewStates {
    static std::int64_t& selectedView() {
        static std::int64_t view = 0;
        return view;
    }
};
}  // namespace standin

// UI state.
std::int64_t playingPhraseOfTrack(std::int64_t track);                 // -1 outside parts 0..7
void setPlayingPhraseOfTrack(std::int64_t phrase, std::int64_t track);  // parts 0..7 only
std::int64_t playingSectionIndex();
void setPlayingSectionIndex(std::int64_t section);  // 0..25 only; anything else keeps the value
std::int64_t reservedSectionIndex();
void setReservedSectionIndex(std::int64_t section);  // up to 25; so -1 clears it
std::int64_t selectedSongPhraseIndex();
void setSelectedSongPhraseIndex(std::int64_t index);
std::int64_t draggedSectionIndex();
void setDraggedSectionIndex(std::int64_t index);
std::int64_t draggedTrackIndex();
void setDraggedTrackIndex(std::int64_t index);
bool isBalloonShowing();
void setBalloonShowing(bool showing);
bool isMixdownStartArmed();
void setMixdownStartArmed(bool armed);
void setSectionLoadConfirmationEnabled(bool enabled);
bool isDirectPhraseClear();
void setDirectPhraseClear(bool direct);

// Device and language.
inline bool isSystemVersionBelow7() { return false; }
bool isJapaneseLanguage();  // kept from the first call

// The device class the screens lay themselves out for: one process-wide value.
// The app runs as a tablet (a desktop window has a tablet's room); widget
// tests set a phone class before they build a widget, so that the phone
// layouts are built and checked too. Main thread only.
enum class DeviceClass { Tablet, Phone, ShortPhone };
DeviceClass deviceClass();
void setDeviceClass(DeviceClass device);
bool isPhone();             // either phone class
bool isShortPhoneScreen();  // the phone whose long side is 480 points

// Tablet: sizes unchanged. Phones: both halved.
void deviceScaledSize(double& width, double& height);
// "ipad_" + name on a tablet; on a phone that is not the short one,
// "iphone5_" + name when that file is in the bundle's images/ folder; else
// "iphone_" + name.
std::string deviceImageName(const std::string& name);
// The image name of a note-length icon (1..10), nullopt for another index.
std::optional<std::string> noteValueIconImageName(std::int64_t index, bool white);

// Spoken names; nullopt past each table's end (or below 0).
std::optional<std::string> pitchClassSpokenName(std::int64_t pitchClass);
std::optional<std::string> noteNumberSpokenName(std::int64_t note);
std::optional<std::string> trackColorSpokenName(std::int64_t color);
std::optional<std::string> noteLengthSpokenName(std::int64_t index);
std::optional<std::string> delayNoteLengthSpokenName(std::int64_t index);

// Indexes and units. The conversions to integers saturate and give 0 for NaN.
inline std::int64_t phraseIndexOfTrack(std::int64_t track, std::int64_t section) { return track + section * 8; }
inline std::int64_t trackOfPhraseIndex(std::int64_t phrase) { return phrase % 8; }
inline std::int64_t sectionOfPhraseIndex(std::int64_t phrase) { return phrase / 8; }
double measuresFromBeats(double beats);
double beatsFromMeasures(double measures);
inline double beatsFromTicks(std::int64_t ticks) { return static_cast<double>(ticks) / 240.0; }
std::int64_t ticksFromBeats(double beats);  // nearest, halves away from zero
// A double as an int64: saturating, 0 for NaN.
std::int64_t saturatingInt64(double value);

// Current objects (nullptr when the settings point nowhere).
PhraseModel* currentPhraseModel();
TrackModel* currentTrackModel();
SectionModel* currentSectionModel();
SongPhraseModel* currentSongPhraseModel();
std::int64_t currentTargetTrack();
void updateCurrentEditTarget();
std::int32_t currentEditTarget();
bool isEditTargetMidiData();

// Dragging.
bool canDragSectionOnSongView(std::int64_t section);
bool canDragSectionOnPhraseView(std::int64_t section);
bool isDraggingSectionInPhraseView();
bool canDragTrack(std::int64_t track);
bool isDraggingTrack();

// Model queries.
bool isSectionEmpty(std::int64_t section);
std::int64_t chordOnChordValue(const plist::Dictionary& chordSlot);
bool isInterAppAudioTrack(const TrackModel& track);
bool needsSectionLoadConfirmation();

}  // namespace nw::model
