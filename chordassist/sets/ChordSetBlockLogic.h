// The plain rules of a chord-set block, without widgets: the block states,
// the tags of its parts, the chord set a block works on, the tap that fills
// an empty block from the playback position, the play band of a tap, the
// edit menu's items and its cut, copy, paste and delete through the app's
// clipboard, and the texts the block shows and speaks. Main thread only (the
// clipboard is the main thread's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace nw::chordassist {

// 0 empty (the chord set is disabled), 1 set, 2 selected, 3 selected and
// playing. The screen sets 2 and 3.
enum ChordSetBlockState : std::int64_t {
    kChordSetBlockStateEmpty = 0,
    kChordSetBlockStateSet = 1,
    kChordSetBlockStateSelected = 2,
    kChordSetBlockStatePlaying = 3,
};

// View tags: the block's labels, and the block itself (base + its index 0..25).
inline constexpr int kChordSetBlockRangeLabelTag = 2801;
inline constexpr int kChordSetBlockLengthLabelTag = 2802;
inline constexpr int kChordSetBlockTagBase = 2810;

// A new chord set covers at most this many measures.
inline constexpr std::int64_t kNewChordSetMeasures = 4;

// Edit-menu actions, in menu order.
inline constexpr const char* kChordSetCutAction = "cut";
inline constexpr const char* kChordSetCopyAction = "copy";
inline constexpr const char* kChordSetPasteAction = "paste";
inline constexpr const char* kChordSetDeleteAction = "delete";

struct ChordSetBlockMenuItem {
    std::string title;   // "Cut", "Copy", "Paste", "Delete"
    std::string action;  // one of the actions above
};

class ChordSetBlockLogic {
public:
    // The chord set of `index` in the record's "chordSet" list; nullptr when
    // the record is missing, has no such list or the list is shorter.
    static plist::Dictionary* chordSetAtIndex(plist::Dictionary* record, std::int64_t index);
    static const plist::Dictionary* chordSetAtIndex(const plist::Dictionary* record, std::int64_t index);

    // 1 when the chord set's "enabled" is YES, else 0 (also for none).
    static ChordSetBlockState stateOfChordSet(const plist::Dictionary* chordSet);

    // The range a tap on an empty block makes: position = the playback
    // measure, length = min(4, measures left); nullopt when the song has no
    // measures or the playback measure is negative or not below the count.
    struct Range {
        std::int64_t position = 0;
        std::int64_t length = 0;
    };
    static std::optional<Range> rangeForNewChordSet(std::int64_t measureCount, std::int64_t playbackMeasure);
    // Fills chord set `index` of the record from the playback measure
    // ("enabled" YES, "position", "length"); false and nothing changed when
    // rangeForNewChordSet gives none or the set is missing.
    static bool createChordSet(plist::Dictionary* record, std::int64_t index, std::int64_t playbackMeasure);

    // The line (points from the block's top) at or below which a tap on a
    // set block starts playback: 75 on a tablet, 40 on a phone.
    static double playbackBandTop(bool phone);
    static bool isPlaybackTap(double y, bool phone) { return y >= playbackBandTop(phone); }

    // No items for an empty block; else Cut, Copy, Paste (only while the
    // clipboard holds a chord set), Delete.
    static std::vector<ChordSetBlockMenuItem> menuItems(ChordSetBlockState state, bool chordSetPastable);

    // The clipboard actions on chord set `index` of the record. Copy puts the
    // set and its section chords (chordDataOfChordSet) on the clipboard, and
    // answers false when the set does not fit the song; paste takes the
    // clipboard's position and length ("enabled" YES) and answers whether it
    // did; delete sets "enabled" NO and keeps position and length.
    static bool copyChordSet(const plist::Dictionary* record, std::int64_t index);
    static bool pasteChordSet(plist::Dictionary* record, std::int64_t index);
    static bool deleteChordSet(plist::Dictionary* record, std::int64_t index);

    // The block's texts: the number ("%d", index + 1), the range ("%d - %d",
    // first and last measure from 1), the length ("LENGTH : %d") and the
    // accessibility label (English or Japanese).
    static std::string numberText(std::int64_t index);
    static std::string rangeText(const plist::Dictionary* chordSet);
    static std::string lengthText(const plist::Dictionary* chordSet);
    static std::string accessibilityLabel(ChordSetBlockState state, const plist::Dictionary* chordSet,
                                          bool japanese);
};

}  // namespace nw::chordassist
