/*
 * Maps a cell's playing state, colour and preset or remix data to plain descriptions of what to
 * show. The look functions are pure switches over the state, and phraseImageAfterColorChange
 * reuses phraseCellLook so that both agree on the image.
 */
#include "mainscreen/cells/CellStates.h"

#include "mainscreen/PlaybackButtonStates.h"

namespace nw::mainscreen::cells {

PhraseCellLook phraseCellLook(std::int32_t state) {
    switch (state) {
        case kPhraseButtonEmpty: return {CellImage::Disabled, false, false};
        case kPhraseButtonIdle: return {CellImage::Off, true, false};
        case kPhraseButtonActiveStopped: return {CellImage::OnStop, true, false};
        // Waiting shares the off image with idle; only the ready flag tells them apart.
        case kPhraseButtonWaiting: return {CellImage::Off, true, true};
        case kPhraseButtonPlaying: return {CellImage::On, true, false};
        default: return {CellImage::Keep, true, false};
    }
}

CellImage phraseImageAfterColorChange(std::int32_t state) {
    // Without this test the empty state would yield the Disabled image instead of Keep.
    if (state == kPhraseButtonEmpty) return CellImage::Keep;
    return phraseCellLook(state).image;
}

SectionCellLook sectionCellLook(std::int32_t state) {
    switch (state) {
        case kSectionButtonLastPlayed: return {CellImage::OnStop, false};
        case kSectionButtonWaiting: return {CellImage::Off, true};
        case kSectionButtonPlaying: return {CellImage::On, false};
        default: return {CellImage::Off, false};
    }
}

bool sectionChainIconShown(std::int32_t state, bool chainPlay, std::int64_t nextChainSection) {
    return state == kSectionButtonPlaying && chainPlay && nextChainSection >= 0 && nextChainSection <= 25;
}

std::optional<PhraseColorImages> phraseColorImages(std::int64_t colorIndex, bool tablet) {
    // This must precede the range test, which would also catch -1 and return empty names instead
    // of nothing.
    if (colorIndex == -1) return std::nullopt;
    if (colorIndex < 0 || colorIndex > 8) return PhraseColorImages{};
    // File names count from 1, so colour 0 on a phone gives "iphone_nw_phrase1_off.png".
    const std::string stem =
        std::string(tablet ? "ipad" : "iphone") + "_nw_phrase" + std::to_string(colorIndex + 1);
    return PhraseColorImages{stem + "_off.png", stem + "_on.png", stem + "_on_stop.png"};
}

LockIconPlacement lockIconPlacement(bool slotValid, bool hasPhraseFile, std::int64_t remixVariation,
                                    std::int64_t remix2Variation, bool tablet) {
    const bool preset = slotValid && hasPhraseFile;
    // Either variation is enough, but an invalid slot hides both markers.
    const bool remix = slotValid && (remixVariation >= 0 || remix2Variation >= 0);
    LockIconPlacement place{tablet ? 32.0 : 24.0, preset, remix, 0, 0};
    const double middle = tablet ? 46 : 37;
    // On a tablet the pair sits at 41 and 55, and a single marker at 46.
    if (preset && remix) {
        place.presetY = tablet ? 41 : 32;
        place.remixY = tablet ? 55 : 43;
    } else {
        // Both get the middle place, since the shown flags decide which one is used.
        place.presetY = middle;
        place.remixY = middle;
    }
    return place;
}

}  // namespace nw::mainscreen::cells
