/*
 * Builds each cell's menu by appending items in display order, with conditions deciding which
 * optional ones join. The order of the push_back calls is therefore the order on screen, and
 * moving one moves the menu entry. The item lists can then be turned into titles by
 * cellMenuTitles, one call per item.
 */
#include "mainscreen/cells/CellMenus.h"

#include "mainscreen/PlaybackButtonStates.h"

namespace nw::mainscreen::cells {

std::string cellMenuItemTitle(CellMenuItem item) {
    switch (item) {
        case CellMenuItem::Cut: return "Cut";
        case CellMenuItem::Copy: return "Copy";
        case CellMenuItem::Paste: return "Paste";
        case CellMenuItem::Insert: return "Insert";
        case CellMenuItem::Delete: return "Delete";
        case CellMenuItem::Clear: return "Clear";
        case CellMenuItem::Edit: return "Edit";
        case CellMenuItem::Create: return "Create";
        case CellMenuItem::PianoRoll: return "Piano Roll";
        case CellMenuItem::Save: return "Save";
        case CellMenuItem::SwitchToInstApp: return "Switch to Inst App";
    }
    // Reached only by a value outside the enumerators; it gives an empty title.
    return {};
}

std::vector<std::string> cellMenuTitles(const std::vector<CellMenuItem>& items) {
    std::vector<std::string> titles;
    titles.reserve(items.size());
    // Title i belongs to item i, so an index into the titles also finds the item.
    for (CellMenuItem item : items) titles.push_back(cellMenuItemTitle(item));
    return titles;
}

std::vector<CellMenuItem> trackMenuItems(const TrackMenuInput& in) {
    std::vector<CellMenuItem> items{CellMenuItem::Copy};
    if (in.trackPastable) items.push_back(CellMenuItem::Paste);
    items.push_back(CellMenuItem::Clear);
    items.push_back(CellMenuItem::Edit);
    if (in.usingInstrumentApp) items.push_back(CellMenuItem::SwitchToInstApp);
    return items;
}

std::vector<CellMenuItem> phraseMenuItems(const PhraseMenuInput& in) {
    std::vector<CellMenuItem> items;
    // Cut, Copy, Delete and Paste follow the button state, while the items further down follow the
    // slot, so the two inputs are tested separately.
    const bool occupied = in.state != kPhraseButtonEmpty;
    if (occupied) {
        items.push_back(CellMenuItem::Cut);
        items.push_back(CellMenuItem::Copy);
        items.push_back(CellMenuItem::Delete);
    }
    if (!occupied && in.phrasePastable) items.push_back(CellMenuItem::Paste);
    // Piano Roll and Create exclude each other, and a phrase file rules out both. An idle cell
    // with a valid slot and no file gets Cut, Copy, Delete, Piano Roll, Save; with a file it loses
    // Piano Roll.
    if (!in.hasPhraseFile && in.slotValid) items.push_back(CellMenuItem::PianoRoll);
    if (!in.hasPhraseFile && !in.slotValid) items.push_back(CellMenuItem::Create);
    if (in.slotValid) items.push_back(CellMenuItem::Save);
    return items;
}

std::vector<CellMenuItem> sectionMenuItems(const SectionMenuInput& in) {
    std::vector<CellMenuItem> items{CellMenuItem::Cut, CellMenuItem::Copy};
    if (in.sectionOrChordSetPastable) items.push_back(CellMenuItem::Paste);
    items.push_back(CellMenuItem::Insert);
    items.push_back(CellMenuItem::Delete);
    items.push_back(CellMenuItem::Clear);
    if (in.sectionCreatable) items.push_back(CellMenuItem::Create);
    // The chord-assist strip gets the same list without Save.
    if (!in.forChordAssist) items.push_back(CellMenuItem::Save);
    return items;
}

}  // namespace nw::mainscreen::cells
