// What the phrase and section cells show for their playing state (the
// numbers of mainscreen/PlaybackButtonStates.h): which image, the labels,
// the ready and chain icons; the phrase images of a part colour and the
// place of the preset and remix markers. Any thread (plain values).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nw::mainscreen::cells {

enum class CellImage {
    Keep,     // leave the image shown
    Disabled, // "nw_phrase_none.png"
    Off,
    On,
    OnStop,
};

struct PhraseCellLook {
    CellImage image = CellImage::Keep;
    bool labelsShown = true;  // name and measure labels
    bool readyShown = false;
};
// 0 empty, 1 idle, 2 active stopped, 3 waiting, 4 playing; any other value
// shows the labels, hides the ready icon and keeps the image.
PhraseCellLook phraseCellLook(std::int32_t state);
// The image a colour change shows again: nothing in state 0, the state's
// image in 1 to 4, the kept image otherwise.
CellImage phraseImageAfterColorChange(std::int32_t state);

struct SectionCellLook {
    CellImage image = CellImage::Off;
    bool readyShown = false;
};
// 0 idle, 1 last played, 2 waiting, 3 playing; any other value the off image.
SectionCellLook sectionCellLook(std::int32_t state);
// The chain icon shows while the section plays in chain play with a next
// chain section from 0 to 25.
bool sectionChainIconShown(std::int32_t state, bool chainPlay, std::int64_t nextChainSection);

struct PhraseColorImages {
    std::string off, on, onStop;
};
// The three images of part colour 0 to 8 ("ipad_nw_phrase1_off.png" ... on
// a tablet, "iphone_..." on every phone); empty names for another colour;
// nothing for -1 (the images stay).
std::optional<PhraseColorImages> phraseColorImages(std::int64_t colorIndex, bool tablet);

struct LockIconPlacement {
    double x = 0;
    bool presetShown = false, remixShown = false;
    double presetY = 0, remixY = 0;  // meaningful only when shown
};
// The preset marker for a phrase with a phrase file, the remix marker for
// one with a remix variation of 0 or more; both stacked, either one alone in
// the middle place. Sizes as tablet / phone.
LockIconPlacement lockIconPlacement(bool slotValid, bool hasPhraseFile, std::int64_t remixVariation,
                                    std::int64_t remix2Variation, bool tablet);

}  // namespace nw::mainscreen::cells
