// The 35 numbered places of the main screen and the container each view
// goes into. Any thread (plain values).
#pragma once

#include <cstdint>

namespace nw::mainscreen {

enum MainViewIndex : std::int64_t {
    kMainViewBackground = 0,
    kMainViewFrameImage = 1,
    kMainViewFrameBarImage = 2,
    kMainViewSectionEditFrameBarImage = 3,
    kMainViewTransportTool = 4,
    kMainViewViewSelection = 5,
    kMainViewTrack = 6,
    kMainViewPhraseSubMenu = 7,
    kMainViewSectionSubMenu = 8,
    kMainViewEffectSubMenu = 9,
    kMainViewChordInfo = 10,
    kMainViewSection = 11,
    kMainViewKeyboard = 12,
    kMainViewPhrase = 13,
    kMainViewPhraseSelect = 14,
    kMainViewPhraseEditRemix = 15,
    kMainViewPhraseEditChord = 16,
    kMainViewPhraseVoice = 17,
    kMainViewPhraseEditOther = 18,
    kMainViewPhraseSave = 19,
    kMainViewPartVoice = 20,
    kMainViewPartEdit = 21,
    kMainViewSectionSelect = 22,
    kMainViewSectionEditChord = 23,
    kMainViewSectionEditOther = 24,
    kMainViewSectionSave = 25,
    kMainViewSong = 26,
    kMainViewMixer = 27,
    kMainViewEffectConnect = 28,
    kMainViewEffectVarChoRev = 29,
    kMainViewPianoRoll = 30,
    kMainViewRec = 31,
    kMainViewAudioChordAssist = 32,
    kMainViewProjectConfig = 33,
    kMainViewAppConfig = 34,
};

inline constexpr std::int64_t kMainViewPlaceCount = 35;

inline constexpr bool isMainViewPlace(std::int64_t place) { return place >= 0 && place < kMainViewPlaceCount; }

// Where a place's view lives: the controller's root view, the background of
// place 0, or the transport bar's settings balloon.
enum class PlaceContainer { Root, Background, ConfigBalloon };

// Places outside 0..34 have no container; callers check isMainViewPlace first.
constexpr PlaceContainer placeContainer(std::int64_t place) {
    if (place == kMainViewBackground || (place >= kMainViewPianoRoll && place <= kMainViewAudioChordAssist)) {
        return PlaceContainer::Root;
    }
    if (place == kMainViewProjectConfig || place == kMainViewAppConfig) return PlaceContainer::ConfigBalloon;
    return PlaceContainer::Background;
}

}  // namespace nw::mainscreen
