/*
 * Supplies the fixed tables behind the view selector and the three sub-menu bars, and picks one by
 * bar type. The item numbers run on from one bar to the next, so an item number alone tells which
 * bar it belongs to. The button lists, background images and item ranges are chosen by separate
 * switches on the same type, so a new bar needs a case in each.
 */
#include "mainscreen/bars/BarItems.h"

namespace nw::mainscreen {

const std::vector<BarItem>& viewSelectionItems() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<BarItem> items = {
        {0, "nw_selectbtn_PHRASE_VIEW", "Phrase View", "フレーズ ビュー"},
        {1, "nw_selectbtn_PHRASE_SELECT", "Phrase Select", "フレーズ セレクト"},
        {2, "nw_selectbtn_PHRASE_EDIT", "Phrase Edit", "フレーズ エディット"},
        {3, "nw_selectbtn_PART_VOICE", "Part Voice Select", "パート ボイス セレクト"},
        {4, "nw_selectbtn_PART_EDIT", "Part Edit", "パート エディット"},
        {5, "nw_selectbtn_OTHER_SECTION", "Section Edit", "セクション エディット"},
        {6, "nw_selectbtn_OTHER_SONG", "Song", "ソング"},
        {7, "nw_selectbtn_OTHER_MIXER", "Mixer", "ミキサー"},
        {8, "nw_selectbtn_OTHER_EFFECT", "Effect", "エフェクト"},
    };
    return items;
}

const std::vector<BarItem>& subMenuItems(std::int32_t type) {
    static const std::vector<BarItem> phraseEdit = {
        {0, "nw_btn_EDIT_REMIX", "Phrase Edit Remix", "フレーズ エディット リミックス"},
        {1, "nw_btn_EDIT_CHORD", "Phrase Edit Chord", "フレーズ エディット コード"},
        {2, "nw_btn_EDIT_VOICE", "Phrase Edit Voice Select", "フレーズ エディット ボイス セレクト"},
        {3, "nw_btn_EDIT_OTHER", "Phrase Edit Other", "フレーズ エディット アザー"},
        {4, "nw_btn_EDIT_SAVE", "Phrase Edit Save", "フレーズ エディット セーブ"},
    };
    // Five buttons but only four numbered items: the chord-assist entry's -1 lies outside every
    // bar's range, so contains() is false for it.
    static const std::vector<BarItem> sectionEdit = {
        {5, "nw_btn_EDIT_SELECT", "Section Edit Select", "セクション エディット セレクト"},
        {6, "nw_btn_EDIT_CHORD", "Section Edit Chord", "セクション エディット コード"},
        {7, "nw_btn_EDIT_OTHER", "Section Edit Other", "セクション エディット アザー"},
        {8, "nw_btn_EDIT_SAVE", "Section Edit Save", "セクション エディット セーブ"},
        {-1, "nw_btn_EDIT_ACA", "Section Edit Chord Assist", "セクション エディット コード アシスト"},
    };
    static const std::vector<BarItem> effect = {
        {9, "nw_btn_EFFECT_CONNECT", "Effect Connect", "エフェクト コネクト"},
        {10, "nw_btn_EFFECT_VAR", "Effect Variation", "エフェクト バリエーション"},
        {11, "nw_btn_EFFECT_CHO", "Effect Chorus", "エフェクト コーラス"},
        {12, "nw_btn_EFFECT_REV", "Effect Reverb", "エフェクト リバーブ"},
    };
    // A lasting empty list, so an unknown type can also return a reference.
    static const std::vector<BarItem> none;
    switch (type) {
    case 0: return phraseEdit;
    case 1: return sectionEdit;
    case 2: return effect;
    default: return none;
    }
}

std::string subMenuBackgroundImage(std::int32_t type) {
    switch (type) {
    // These names include the extension, unlike the button stems above.
    case 0: return "nw_bgmenu_PHRASE_EDIT.png";
    case 1: return "nw_bgmenu_SECTION_EDIT.png";
    case 2: return "nw_bgmenu_EFFECT.png";
    default: return "";
    }
}

ItemRange subMenuItemRange(std::int32_t type) {
    switch (type) {
    case 0: return {0, 4};
    // Must be kept in step with the item numbers in the tables above.
    case 1: return {5, 8};
    case 2: return {9, 12};
    // The default range ends before it starts, so contains() is false for any item.
    default: return {};
    }
}

// The result is a string of its own, copied from the table's text.
std::string accessibilityLabel(const BarItem& item, bool japanese) { return japanese ? item.japanese : item.english; }

}  // namespace nw::mainscreen
