// The edit-menu items of the part, phrase and section cells, in the order
// the menu shows them, from what the cell and the clipboard hold. The cells
// build their menus from these lists and dispatch by item. Any thread
// (plain values).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nw::mainscreen::cells {

enum class CellMenuItem {
    Cut,
    Copy,
    Paste,
    Insert,
    Delete,
    Clear,
    Edit,
    Create,
    PianoRoll,
    Save,
    SwitchToInstApp,
};

// The item's title as the menu shows it ("Cut", "Piano Roll", ...).
std::string cellMenuItemTitle(CellMenuItem item);
std::vector<std::string> cellMenuTitles(const std::vector<CellMenuItem>& items);

struct TrackMenuInput {
    bool trackPastable = false;       // the clipboard holds a part
    bool usingInstrumentApp = false;  // the part hosts an instrument app
};
std::vector<CellMenuItem> trackMenuItems(const TrackMenuInput& in);

struct PhraseMenuInput {
    std::int32_t state = 0;      // the cell's PhraseButtonState (0 = empty)
    bool slotValid = false;      // the slot holds a phrase (isValid)
    bool hasPhraseFile = false;  // a preset phrase (phraseFile set)
    bool phrasePastable = false; // the clipboard holds a phrase
};
std::vector<CellMenuItem> phraseMenuItems(const PhraseMenuInput& in);

struct SectionMenuInput {
    bool sectionOrChordSetPastable = false;  // the clipboard holds a section or a chord set
    bool sectionCreatable = false;           // isSectionCreatable
    bool forChordAssist = false;             // a cell of the chord-assist screen's strip
};
std::vector<CellMenuItem> sectionMenuItems(const SectionMenuInput& in);

}  // namespace nw::mainscreen::cells
