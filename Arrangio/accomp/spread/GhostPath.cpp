// The ghost path parser (GhostPath.h).
#include "Arrangio/accomp/spread/GhostPath.h"

#include <cstring>

#include "Arrangio/accomp/Providers.h"

namespace Arrangio::accomp {

namespace {

// Parses the path in a Ghst chunk into an AliasEntry with the help of three word tables. The path
// is split at its last style extension: the part up to there is looked up in the file catalogue,
// and what follows must be either nothing or exactly a section, a kind and the ghost ending. A
// failed step gives an invalid entry, so no half-filled result gets out. Extensions are compared
// without regard to case, section and kind words exactly.
struct Word {
    std::uint8_t value, length;
    const char* text;
};

// Extensions: value 1 is the ghost ending, 2..8 the style files.
constexpr Word acc_btExtensionDataTbl[8] = {{1, 3, "gst"}, {2, 3, "sty"}, {3, 3, "sst"}, {4, 3, "pcs"},
                                            {5, 3, "pst"}, {6, 3, "prs"}, {7, 3, "bcs"}, {8, 3, "fps"}};
// The values become bSect, so they must stay the header's section indexes. Numbers 0..15 form
// groups of four, which acc_BGetDefSectNewNum relies on.
constexpr Word acc_btSectDataTbl[20] = {
    {0, 6, "Main A"},      {1, 6, "Main B"},      {2, 6, "Main C"},      {3, 6, "Main D"},
    {4, 10, "Fill In AA"}, {5, 10, "Fill In BB"}, {6, 10, "Fill In CC"}, {7, 10, "Fill In DD"},
    {8, 7, "Intro A"},     {9, 7, "Intro B"},     {10, 7, "Intro C"},    {11, 7, "Intro D"},
    {12, 8, "Ending A"},   {13, 8, "Ending B"},   {14, 8, "Ending C"},   {15, 8, "Ending D"},
    {16, 10, "Fill In AB"}, {17, 10, "Fill In BA"}, {18, 10, "Fill In CD"}, {19, 10, "Fill In DC"}};
// The values equal the GhostKind constants 0..3 and are stored in bKind unchanged. The two-letter
// words are followed by two track digits, so a kind always takes four characters.
constexpr Word acc_btGstDataTbl[4] = {{0, 4, "MTrk"}, {1, 4, "CASM"}, {2, 2, "tr"}, {3, 2, "ct"}};

constexpr std::size_t kPathCapacity = 1024;

std::uint8_t lower(std::uint8_t c) { return c >= 'A' && c <= 'Z' ? std::uint8_t(c - 'A' + 'a') : c; }

// Only p is lowered, so text must be given in lower case.
bool sameLowered(const std::uint8_t* p, const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (lower(p[i]) != std::uint8_t(text[i])) return false;
    return true;
}

// The value of the first of `count` entries whose characters begin `text`
// (`left` bytes readable), 255 when none does; exact comparison.
template <std::size_t N>
std::uint8_t acc_BSeekWordType(const Word (&table)[N], const std::uint8_t* text, std::size_t left,
                               std::uint8_t& length) {
    // The length test comes before memcmp so that nothing past the `left` readable bytes is
    // compared.
    for (const Word& w : table)
        if (w.length <= left && std::memcmp(text, w.text, w.length) == 0) {
            length = w.length;
            return w.value;
        }
    length = 0;
    return 255;
}

bool separator(std::uint8_t c) { return c == '/' || c == '\\'; }

bool digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

AliasEntry acc_PSGetGhostInfo(const std::uint8_t* chunk, std::size_t available) {
    const AliasEntry invalid{0xFFFF, 255, 255, kGhostInvalid};
    if (!chunk || available < 8 || std::memcmp(chunk, "Ghst", 4) != 0) return invalid;
    const std::size_t length = (std::size_t(chunk[4]) << 24) | (std::size_t(chunk[5]) << 16) |
                               (std::size_t(chunk[6]) << 8) | chunk[7];
    // The first test cannot wrap because available is at least 8 here. The minimum of 4 keeps the
    // search start below from wrapping, and the upper limit leaves room for the key's terminator.
    if (length > available - 8 || length < 4 || length >= kPathCapacity) return invalid;
    const std::uint8_t* path = chunk + 8;
    // 1. The style file's extension, searched backwards.
    std::size_t dot = length;
    // The first i is length - 4, the last place where a dot and three letters fit: with length 12
    // it is 8, and bytes 9..11 are read. A trailing ".gst" has value 1 and is passed over.
    for (std::size_t i = length - 4 + 1; i-- > 0;) {
        if (path[i] != '.') continue;
        bool style = false;
        for (const Word& w : acc_btExtensionDataTbl)
            style = style || (w.value >= 2 && sameLowered(path + i + 1, w.text, 3));
        if (style) {
            dot = i;
            break;
        }
    }
    if (dot == length) return invalid;
    const std::size_t after = dot + 4;
    // 2. The style's file ID from the catalogue.
    const FileCatalogue* catalogue = acc_PGetFileCatalogue();
    char key[kPathCapacity];
    std::memcpy(key, path, after);
    key[after] = 0;
    const std::int32_t id = catalogue ? catalogue->idOf(key) : -1;
    // 0xFFFF stands for no file in hFileID, so it cannot serve as an ID.
    if (id < 0 || id >= 0xFFFF) return invalid;
    AliasEntry e{std::uint16_t(id), 255, 255, kGhostStyle};
    // 3. The style itself.
    if (after == length) return e;
    // 4. <section>/<kind>.gst
    if (!separator(path[after])) return invalid;
    std::uint8_t nameLength = 0;
    const std::uint8_t s = acc_BSeekWordType(acc_btSectDataTbl, path + after + 1, length - after - 1, nameLength);
    // The 10 is two separators, four kind characters and ".gst". For "/Main A/tr05.gst" that is 6
    // + 10 = 16 characters. This equality also keeps the reads through kind inside the path.
    if (s == 255 || length != after + nameLength + 10) return invalid;
    const std::uint8_t* kind = path + after + 1 + nameLength + 1;
    if (!separator(kind[-1])) return invalid;
    std::uint8_t wordLength = 0;
    const std::uint8_t k = acc_BSeekWordType(acc_btGstDataTbl, kind, 4, wordLength);
    if (k == 255) return invalid;
    e.bSect = s;
    e.bKind = k;
    if (k == kGhostTrkSeq || k == kGhostTrkCtab) {
        if (!digit(kind[2]) || !digit(kind[3])) return invalid;
        const int track = (kind[2] - '0') * 10 + (kind[3] - '0');
        // "tr05" gives track 5 and "tr15" is the highest; "tr16" makes the whole reference
        // invalid.
        if (track > 15) return invalid;
        e.bTrk = std::uint8_t(track);
    }
    if (kind[4] != '.' || !sameLowered(kind + 5, "gst", 3)) return invalid;
    return e;
}

// A section field may name one track's data and a track field a whole section's, as long as
// sequences and channel tables are not mixed.
bool acc_OGhostKindSuits(std::uint8_t field, std::uint8_t parsed) {
    switch (field) {
        case kGhostSectSeq:
        case kGhostTrkSeq: return parsed == kGhostSectSeq || parsed == kGhostTrkSeq || parsed == kGhostStyle;
        case kGhostSectCtab:
        case kGhostTrkCtab: return parsed == kGhostSectCtab || parsed == kGhostTrkCtab || parsed == kGhostStyle;
        case kGhostStyle: return parsed <= kGhostStyle;
        default: return false;
    }
}

}  // namespace Arrangio::accomp
