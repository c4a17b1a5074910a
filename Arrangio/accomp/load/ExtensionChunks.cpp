// The chunks that replace or extend parts of a style: the containers (Rsec
// replacement sections, Rtrk sections built from remapped channels with their
// Tdec track list, Rvce revoice data, WEXc one-touch settings), Ghst
// references to another style's data, and FNRc pad data.
//
// A container only reads its length; the chunks inside it are read by the
// chunk checker while the container's bytes are counted down, and its last
// byte ends it (acc_VEndContainer).
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include <cctype>
#include <cstring>

#include "Arrangio/accomp/load/LoaderState.h"
#include "Arrangio/accomp/frame/SystemStubs.h"

namespace Arrangio::accomp {

// Replacement list of the open container. An entry with a section of 255 is empty, and the two
// cursors below walk the list from index 0.
ChgSectEntry acc_SChgSectData[kSectionCount];
// Cursors to the next entry that awaits a sequence and the next that awaits a channel table. They
// move separately, so one section can have its sequence while its table is still due.
// acc_bGetChgSect becomes 255 once the section list has been read.
std::uint8_t acc_bChgSeqCnt = 0, acc_bChgCtabCnt = 0, acc_bGetChgSect = 0;

namespace {

// Set in stored references so that a ghost reference can be told from a plain image offset.
constexpr std::uint32_t kGhostBit = 0x80000000u;

// Returns null for an index that is out of range, empty or behind a gap, so loops can run until
// null. With sections {3, 255, 7}, entryAt(2) is null although entry 2 is filled, because the list
// ends at index 1.
ChgSectEntry* entryAt(std::uint8_t i) {
    if (i >= kSectionCount || acc_SChgSectData[i].section >= kSectionCount) return nullptr;
    // The list ends at the first empty entry.
    for (std::uint8_t j = 0; j < i; ++j)
        if (acc_SChgSectData[j].section >= kSectionCount) return nullptr;
    return &acc_SChgSectData[i];
}

// The last valid entry's index + 1.
std::uint8_t listLength() {
    std::uint8_t n = 0;
    while (n < kSectionCount && acc_SChgSectData[n].section < kSectionCount) ++n;
    return n;
}

// Can be entered again when the input runs out inside the length field. The resets therefore sit
// under step 0, and a second entry goes straight on collecting the length.
std::uint8_t openContainer(ContainerKind kind) {
    if (acc_bLoadChunkStep == 0) {
        acc_bKinouNum = kind;
        if (kind == kRsec || kind == kRtrk) {
            acc_bChgSeqCnt = acc_bChgCtabCnt = 0;
            acc_bGetChgSect = 0;
        } else if (kind == kWEXc) {
            // 255 lies past the end of the list, so nextSeqEntry() gives null throughout a WEXc
            // container.
            acc_bChgSeqCnt = 255;
        }
        acc_bLoadChunkStep = 1;
    }
    if (!collect(4)) return kLoadInputEnd;
    acc_lKinouLenCnt = be32(acc_bLoadStyleWk);
    // With no bytes to count down there is no last byte to trigger acc_VEndContainer, so an empty
    // container is closed here and none of the end steps run.
    if (acc_lKinouLenCnt == 0) {
        acc_bKinouNum = kNoContainer;
        acc_VClearChgSectData();
    }
    return chunkDone();
}

// Reads a chunk's 4-byte length, then its body into the collection buffer:
// true when the body is there, `status` set otherwise (0 for an empty chunk,
// which ends at once).
bool collectText(std::uint8_t& status) {
    // Preset for both collect() calls below: false from either means the input ran out, and the
    // caller returns this status to be called again later.
    status = kLoadInputEnd;
    if (acc_bLoadChunkStep == 0) {
        if (!collect(4)) return false;
        acc_lChunkLength = be32(acc_bLoadStyleWk);
        if (acc_lChunkLength == 0) {
            status = chunkDone();
            return false;
        }
        // Longer texts than the collection buffer holds are refused, never cut.
        if (acc_lChunkLength > kCollectSize) {
            status = raise(kLoadFormatError);
            return false;
        }
        // Restarts the count so that the body overwrites the four length bytes and starts at
        // acc_bLoadStyleWk[0]. collectTable in the channel-table loader keeps an 8-byte head in
        // front instead.
        acc_lLoadDataCount = 0;
        acc_bLoadChunkStep = 1;
    }
    return collect(acc_lChunkLength);
}

// Compares exactly n characters and does not stop at a zero byte, so the caller must have checked
// that n bytes are there.
bool sameLetters(const std::uint8_t* a, const char* b, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i)
        if (std::tolower(a[i]) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The section name (0..19) at `text`, letter case ignored; -1 none.
int sectionNameNoCase(const std::uint8_t* text, std::int64_t length, std::int64_t& nameLength) {
    // The first match in table order wins, and nameLength is written only on a match.
    for (int s = 0; s < kSectionCount; ++s) {
        const SectMarkerName& m = acc_btSectMarkerName[s];
        if (length >= m.length && sameLetters(text, m.text, m.length)) {
            nameLength = m.length;
            return s;
        }
    }
    return -1;
}

bool separator(std::uint8_t c) { return c == '\\' || c == '/'; }

// The end of a text without its trailing zero bytes.
std::int64_t trimmed(const std::uint8_t* text, std::int64_t n) {
    while (n > 0 && text[n - 1] == 0) --n;
    return n;
}

// A kind of -1 means the text is not a usable reference; section and track then have no meaning.
struct GhostPath {
    int kind = -1;  // 0 whole style, 1 section sequence, 2 section table, 3 track sequence, 4 track table
    int section = 0, track = 0;
};

// Accepts either a path that ends in a style extension, or one followed by a section folder and an
// eight-character file name. For example, "x.sty/NAME/tr05.gst", with NAME a section name, gives
// kind 3 and track 5. Any other form returns kind -1.
GhostPath acc_LGhostPathCheck(std::int64_t length, const std::uint8_t* text) {
    static constexpr const char* kStyleExtensions[] = {".STY", ".SST", ".PCS", ".PST", ".PRS", ".BCS", ".FPS"};
    GhostPath g;
    const std::int64_t n = trimmed(text, length);
    // Keeps the end of the last extension found, so an extension-like part earlier in the path
    // does not cut it short.
    std::int64_t end = -1;
    for (std::int64_t i = 0; i + 4 <= n; ++i)
        for (const char* ext : kStyleExtensions)
            if (sameLetters(text + i, ext, 4)) end = i + 4;
    if (end < 0) return g;
    if (end == n) {
        g.kind = 0;
        return g;
    }
    // Skips whatever follows the extension, up to the separator before the section folder.
    std::int64_t p = end;
    while (p < n && !separator(text[p])) ++p;
    if (p >= n) return g;
    ++p;
    std::int64_t nameLength = 0;
    const int s = sectionNameNoCase(text + p, n - p, nameLength);
    if (s < 0) return g;
    p += nameLength;
    while (p < n && !separator(text[p])) ++p;
    if (p >= n) return g;
    ++p;
    // A four-character file name and ".GST", then the end of the text.
    if (n - p != 8 || !sameLetters(text + p + 4, ".GST", 4)) return g;
    const std::uint8_t* f = text + p;
    // Reads the two digits after "tr" or "ct". A value of 16 or more fails, so "tr16" leaves kind
    // at -1 and the reference is dropped.
    auto number = [&](int& nn) {
        if (!std::isdigit(f[2]) || !std::isdigit(f[3])) return false;
        nn = (f[2] - '0') * 10 + (f[3] - '0');
        return nn < 16;
    };
    g.section = s;
    if (sameLetters(f, "MTrk", 4)) g.kind = 1;
    else if (sameLetters(f, "CASM", 4)) g.kind = 2;
    else if (sameLetters(f, "tr", 2) && number(g.track)) g.kind = 3;
    else if (sameLetters(f, "ct", 2) && number(g.track)) g.kind = 4;
    return g;
}

// Packs the list index into bits 24-30 and the source channel into bits 20-23. For example,
// 0x80012340 with entry 2 and channel 5 becomes 0x82512340. The fields are ORed in, so the offset
// in ref has to fit in the low 20 bits.
std::int32_t withEntry(std::uint32_t ref, int entry, int channel) {
    return static_cast<std::int32_t>(ref | (std::uint32_t(entry & 0x7F) << 24) | (std::uint32_t(channel & 15) << 20));
}

// A ghost-only style: the header and the init-setup block a first MTrk
// would have written.
std::uint8_t ghostFrame() {
    // Runs when nothing has been loaded yet. A style that already has its header skips this step.
    if (acc_lLoadStyleTotalSize == 0) {
        if (acc_lStyleBufRem <= std::int64_t(kISetupBlockSize)) return raise(kLoadFull);
        acc_lStyleBufRem = static_cast<std::int64_t>(kImageCapacity) - std::int64_t(kHeaderSize);
        acc_lLoadStyleTotalSize = static_cast<std::int64_t>(kHeaderSize);
        acc_PWriteFreshHeader(acc_psLoadStyleHeader);
        acc_hStyleFormat = 0;
        acc_hStyleNtrks = 1;
        acc_hStyleDivision = kEngineTimeBase;
        acc_lMeasureTime = 4u * kEngineTimeBase;
    }
    // Equality means that nothing follows the header yet. Otherwise the init-setup block is not
    // written a second time.
    if (acc_lLoadStyleTotalSize == std::int64_t(kHeaderSize)) {
        // The extra byte leaves room for the padding that the next line may add to bring the block
        // to an even offset.
        if (acc_lStyleBufRem < std::int64_t(kISetupBlockSize) + 1) return raise(kLoadFull);
        if (offsetOf(acc_pbLoadStyleBuf) & 1) putByte(0);
        acc_lISetupAddress = acc_pbLoadStyleBuf;
        const std::uint8_t r = acc_VWriteISetupInit();
        if (r) return r;
        acc_bLoadGmOnFlag = 127;
        resetBankSelect();
        std::memset(acc_btNtOnBuf, 0, sizeof acc_btNtOnBuf);
        clearDeltaTimeState();
        acc_bLoadStyleRdStatus = acc_bLoadStyleWrStatus = 255;
    }
    return 0;
}

void clearTrackRefs(std::int32_t (&refs)[kTrackCount]) {
    for (auto& r : refs) r = 0;
}

// Section s takes a ghost sequence.
void ghostSectionSeq(StyleHeader* h, int s, std::int32_t ref, bool offerDefault) {
    // The section-wide reference replaces all per-track ones, so those are cleared and cannot
    // point at older sequences.
    h->ltSectSeqOfs[s] = ref;
    clearTrackRefs(h->ltTrkSeqOfs[s]);
    h->lSectExistFlg |= 1u << s;
    h->btSectMeasure[s] = 0;
    if (offerDefault) acc_VWriteDefaultSect(static_cast<std::uint8_t>(s));
}

void ghostSectionCtab(StyleHeader* h, int s, std::int32_t ref) {
    h->ltSectCtabOfs[s] = ref;
    clearTrackRefs(h->ltTrkCtabOfs[s]);
}

bool existsOrAliased(const StyleHeader* h, int s) { return ((h->lSectExistFlg | h->lAliasFlg) >> s) & 1; }

// Records ghost reference c (bit 31 set) by kind and container.
void recordGhost(const GhostPath& g, std::uint32_t c) {
    // Inside Rsec and Rtrk the target sections come from the replacement list and the section in
    // the path is not used. Elsewhere the path itself names the target.
    StyleHeader* h = acc_psLoadStyleHeader;
    const bool rsec = acc_bKinouNum == kRsec, rtrk = acc_bKinouNum == kRtrk;
    // Kinds 1 to 4 serve only entry 0 of the list. Kind 0 walks the whole list.
    ChgSectEntry* first = entryAt(0);
    // Every listed track of entry e (index i) gets `ref` through `slot`.
    auto eachTrack = [&](ChgSectEntry& e, int i, std::int32_t (StyleHeader::*table)[kSectionCount][kTrackCount]) {
        // The low four bits of a tracks byte are the destination track and the high four the
        // source channel: 0x52 fills track 2 and records channel 5 in the reference.
        for (int k = 0; k < e.count; ++k)
            (h->*table)[e.section][e.tracks[k] & 15] = withEntry(c, i, e.tracks[k] >> 4);
    };
    switch (g.kind) {
        case 0:
            if (rsec || rtrk) {
                const std::uint8_t n = listLength();
                for (std::uint8_t i = 0; i < n; ++i) {
                    ChgSectEntry& e = acc_SChgSectData[i];
                    if (rsec) {
                        ghostSectionSeq(h, e.section, withEntry(c, i, 0), true);
                        ghostSectionCtab(h, e.section, withEntry(c, i, 0));
                    } else {
                        eachTrack(e, i, &StyleHeader::ltTrkSeqOfs);
                        eachTrack(e, i, &StyleHeader::ltTrkCtabOfs);
                        h->lSectExistFlg |= 1u << e.section;
                    }
                }
                // Marks every entry as served in both respects, so the container's end finds
                // nothing to remove or to fill with empty data.
                acc_bChgSeqCnt = acc_bChgCtabCnt = n;
            } else {
                // A whole-style ghost outside Rsec and Rtrk starts again from a fresh header. The
                // offset is stored without the ghost bit, and 0xFFFFF sets the alias bit of all 20
                // sections.
                acc_PWriteFreshHeader(h);
                h->lStyleGhostOfs = static_cast<std::int32_t>(c & ~kGhostBit);
                h->lAliasFlg = 0xFFFFF;
            }
            return;
        case 1:
        case 3:
            if (rtrk) {
                if (!first) return;
                eachTrack(*first, 0, &StyleHeader::ltTrkSeqOfs);
                h->lSectExistFlg |= 1u << first->section;
                // -1 is not an offset. It makes the entry nonzero, which is how acc_VChkDefSect
                // recognises a section that has a sequence.
                if (g.kind == 3 && h->ltSectSeqOfs[first->section] == 0) h->ltSectSeqOfs[first->section] = -1;
            } else if (rsec) {
                if (!first) return;
                ghostSectionSeq(h, first->section, static_cast<std::int32_t>(c), g.kind == 1);
            } else if (g.kind == 1) {
                ghostSectionSeq(h, g.section, static_cast<std::int32_t>(c), true);
            } else {
                // No remapping applies here, so the track number also serves as the source
                // channel.
                h->ltTrkSeqOfs[g.section][g.track] = withEntry(c, 0, g.track);
                if (h->ltSectSeqOfs[g.section] == 0) h->ltSectSeqOfs[g.section] = -1;
                h->lSectExistFlg |= 1u << g.section;
                return;
            }
            // Entry 0 now has its sequence, so the end of the container starts its clean-up at
            // entry 1.
            acc_bChgSeqCnt = 1;
            return;
        case 2:
        case 4: {
            int s = g.section;
            if (rtrk) {
                if (!first) return;
                s = first->section;
                eachTrack(*first, 0, &StyleHeader::ltTrkCtabOfs);
            } else if (rsec) {
                if (!first) return;
                s = first->section;
                ghostSectionCtab(h, s, static_cast<std::int32_t>(c));
            } else {
                if (!existsOrAliased(h, s)) return;  // a table for no section: dropped
                if (g.kind == 2) ghostSectionCtab(h, s, static_cast<std::int32_t>(c));
                else h->ltTrkCtabOfs[s][g.track] = withEntry(c, 0, g.track);
            }
            h->lAliasFlg |= 1u << s;
            if (rsec || rtrk) acc_bChgCtabCnt = 1;
            return;
        }
        default: return;
    }
}

// Removes section s: what an Rsec named but gave no sequence.
void removeSection(StyleHeader* h, std::uint8_t s) {
    // The sequence reference must be cleared before the default is chosen again below, because
    // acc_VChkDefSect looks for nonzero references and could pick s once more.
    h->lSectExistFlg &= ~(1u << s);
    h->lAliasFlg &= ~(1u << s);
    h->ltSectSeqOfs[s] = 0;
    h->ltSectCtabOfs[s] = 0;
    h->btSectMeasure[s] = 0;
    clearTrackRefs(h->ltTrkSeqOfs[s]);
    clearTrackRefs(h->ltTrkCtabOfs[s]);
    std::uint8_t* priority;
    const std::uint8_t* def = groupDefault(s, priority);
    if (def && *def == s) acc_VChkDefSect(s);
}

std::uint8_t endRsec() {
    StyleHeader* h = acc_psLoadStyleHeader;
    // Entries from the sequence cursor onward received no sequence. With three sections listed and
    // two sequences read, the third is removed.
    for (std::uint8_t i = acc_bChgSeqCnt; ChgSectEntry* e = entryAt(i); ++i) removeSection(h, e->section);
    // A missing table only clears the table references; it does not remove the section.
    for (std::uint8_t i = acc_bChgCtabCnt; ChgSectEntry* e = entryAt(i); ++i) {
        h->ltSectCtabOfs[e->section] = 0;
        clearTrackRefs(h->ltTrkCtabOfs[e->section]);
        acc_VChkAliasFlg(e->section, 255, 1);
    }
    return 0;
}

// Unlike Rsec, an Rtrk does not remove what was listed but not supplied. The listed tracks get
// empty data and the section's other tracks keep theirs.
std::uint8_t endRtrk() {
    StyleHeader* h = acc_psLoadStyleHeader;
    static constexpr std::uint8_t kEmpty[12] = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    for (std::uint8_t i = acc_bChgSeqCnt; ChgSectEntry* e = entryAt(i); ++i) {
        if (!reserve(12)) return kLoadFull;
        // Taken after the reservation and before the write, while the output cursor still stands
        // at the start of the chunk. All tracks of the entry share this one copy.
        const std::int32_t at = offsetOf(acc_pbLoadStyleBuf);
        put(kEmpty, 12);
        for (int k = 0; k < e->count; ++k) h->ltTrkSeqOfs[e->section][e->tracks[k] & 15] = at;
        if (h->ltSectSeqOfs[e->section] == 0) h->ltSectSeqOfs[e->section] = -1;
        if (e->count > 0) acc_VChkAliasFlg(e->section, e->tracks[0] & 15, 0);
    }
    for (std::uint8_t i = acc_bChgCtabCnt; ChgSectEntry* e = entryAt(i); ++i) {
        if (!reserve(1)) return kLoadFull;
        const std::int32_t at = offsetOf(acc_pbLoadStyleBuf);
        // A lone 0xFF is the end mark of a table block, so these tracks point at a block without
        // records.
        putByte(0xFF);
        for (int k = 0; k < e->count; ++k) h->ltTrkCtabOfs[e->section][e->tracks[k] & 15] = at;
    }
    return 0;
}

}  // namespace

// Section 255 is what empties an entry for entryAt(). Every path that closes a container must come
// through here, or the next one would start with old entries.
void acc_VClearChgSectData() {
    for (auto& e : acc_SChgSectData) {
        e.section = 255;
        std::memset(e.tracks, 0xFF, sizeof e.tracks);
        e.count = 0;
    }
    acc_bChgSeqCnt = acc_bChgCtabCnt = acc_bGetChgSect = 0;
}

ChgSectEntry* nextSeqEntry() { return entryAt(acc_bChgSeqCnt); }
// Callers test this for null before they run the Rsec and Rtrk table writers, which index the list
// with the cursor unchecked and advance it when they finish.
ChgSectEntry* nextCtabEntry() { return entryAt(acc_bChgCtabCnt); }

std::uint8_t acc_VEndContainer() {
    // A chunk still open (or a chunk ID half read) runs past its container.
    if (acc_bLoadStylePart != kPartChunkCheck || acc_lLoadDataCount != 0) return raise(kLoadFormatError);
    std::uint8_t r = 0;
    switch (acc_bKinouNum) {
        case kRsec: r = endRsec(); break;
        case kRtrk: r = endRtrk(); break;
        case kWEXc: rst_HEndLoadConv_Dat_WEX(); break;
        default: break;
    }
    acc_bKinouNum = kNoContainer;
    acc_lKinouLenCnt = 0;
    // Has to follow the end routines, which still read the list and both cursors. It also runs
    // when they return an error.
    acc_VClearChgSectData();
    return r;
}

// Picks the highest section with a sequence in the group of four that holds s. For s = 6 the group
// starts at 4 and the order is 7, 6, 5, 4. If none has a sequence, default and priority stay 255.
void acc_VChkDefSect(std::uint8_t s) {
    std::uint8_t* priority;
    std::uint8_t* def = groupDefault(s, priority);
    if (!def) return;
    const StyleHeader* h = acc_psLoadStyleHeader;
    const int group = s / 4 * 4;
    *def = 255;
    *priority = 255;
    for (int c = group + 3; c >= group; --c) {
        if (h->ltSectSeqOfs[c] != 0) {
            *def = static_cast<std::uint8_t>(c);
            return;
        }
    }
}

// Expects a cleared list, since entries after the last name found are left as they were.
void acc_VRsecSectionCheck(const std::uint8_t* text, std::int64_t length) {
    std::uint8_t n = 0;
    for (std::int64_t pos = 0; pos < length;) {
        std::int64_t nameLength = 0;
        const int s = sectionNameAt(text + pos, length - pos, nameLength);
        if (s < 0) {
            ++pos;
            continue;
        }
        // A section named twice takes two entries and so awaits two sequences. Names beyond the
        // list's capacity are passed over.
        if (n < kSectionCount) acc_SChgSectData[n++].section = static_cast<std::uint8_t>(s);
        pos += nameLength;
        if (pos < length && text[pos] == ',') ++pos;
    }
    // Set even when no name was found, so that the next Sdec in the container is no longer taken
    // as the section list.
    acc_bGetChgSect = 255;
}

void acc_VTdecSectionCheck(const std::uint8_t* text, std::int64_t length) {
    // Accepts exactly two digits with a value from 0 to 15, and checks the text's end before
    // reading them.
    auto digits = [&](std::int64_t at, int& v) {
        if (at + 2 > length || !std::isdigit(text[at]) || !std::isdigit(text[at + 1])) return false;
        v = (text[at] - '0') * 10 + (text[at + 1] - '0');
        return v < 16;
    };
    std::uint8_t entry = 0;
    for (std::int64_t pos = 0; pos < length; ++entry) {
        std::int64_t nameLength = 0;
        const int s = sectionNameAt(text + pos, length - pos, nameLength);
        if (s < 0) {
            ++pos;
            continue;
        }
        // Groups belong to the section name before them, so the search stops at the next comma.
        std::int64_t end = pos + nameLength;
        while (end < length && text[end] != ',') ++end;
        // Groups ";trNN-trMM": track NN of the section from channel MM.
        for (std::int64_t p = pos + nameLength; p + 10 <= end; ++p) {
            int track, channel;
            if (text[p] != ';' || text[p + 1] != 't' || text[p + 2] != 'r' || !digits(p + 3, track) ||
                text[p + 5] != '-' || text[p + 6] != 't' || text[p + 7] != 'r' || !digits(p + 8, channel))
                continue;
            if (entry >= kSectionCount) continue;
            ChgSectEntry& e = acc_SChgSectData[entry];
            if (e.count >= 16) continue;  // groups past the 16th are ignored
            e.section = static_cast<std::uint8_t>(s);
            // The source channel goes into the high four bits: ";tr02-tr05" stores 5 * 16 + 2 =
            // 0x52, the form that the sequence and table code unpacks.
            e.tracks[e.count++] = static_cast<std::uint8_t>(channel * 16 + track);
        }
        pos = end < length ? end + 1 : end;
    }
    acc_bGetChgSect = 255;
}

std::uint8_t acc_BLoadStyleRsecChunk() { return openContainer(kRsec); }
std::uint8_t acc_BLoadStyleRtrkChunk() { return openContainer(kRtrk); }
std::uint8_t acc_BLoadStyleWEXChunk() { return openContainer(kWEXc); }

std::uint8_t acc_BLoadStyleTdecChunk() {
    std::uint8_t status;
    // An empty Tdec already ends in collectText, so it leaves acc_bGetChgSect unchanged.
    if (!collectText(status)) return status;
    acc_VTdecSectionCheck(acc_bLoadStyleWk, acc_lChunkLength);
    return chunkDone();
}

std::uint8_t acc_BLoadStyleGhostChunk() {
    std::uint8_t status;
    if (!collectText(status)) return status;
    const std::int64_t length = acc_lChunkLength;
    // The path is judged before anything is written, so a dropped reference leaves the output and
    // the header as they were.
    const GhostPath g = acc_LGhostPathCheck(length, acc_bLoadStyleWk);
    if (g.kind < 0) return chunkDone();  // no ghost: dropped
    // Must come before the offset is taken below, because it can write the init-setup block and so
    // move the output cursor.
    std::uint8_t r = ghostFrame();
    if (r) return r;
    if (!reserve(length + 8)) return kLoadFull;
    // Points at the "Ghst" head that is written next, so a reader of the reference finds the
    // chunk's ID and length before the path text.
    const std::uint32_t c = static_cast<std::uint32_t>(offsetOf(acc_pbLoadStyleBuf)) | kGhostBit;
    const std::uint8_t head[8] = {'G', 'h', 's', 't', static_cast<std::uint8_t>(length >> 24),
                                  static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 8),
                                  static_cast<std::uint8_t>(length)};
    put(head, 8);
    put(acc_bLoadStyleWk, length);
    // Done last, so the header gets no reference to a chunk that did not fit.
    recordGhost(g, c);
    return chunkDone();
}

// Pad data belongs to a service outside the loader; in this system it gives
// no buffer, so the chunk's bytes are consumed and dropped.
std::uint8_t acc_BLoadStyleMFPChunk() {
    if (acc_bLoadChunkStep == 0) {
        if (!collect(4)) return kLoadInputEnd;
        // The body is skipped and not collected, so kCollectSize does not limit the length of this
        // chunk.
        acc_lSkipCount = be32(acc_bLoadStyleWk);
        acc_bLoadChunkStep = 1;
    }
    if (!skip()) return kLoadInputEnd;
    return chunkDone();
}

}  // namespace Arrangio::accomp
