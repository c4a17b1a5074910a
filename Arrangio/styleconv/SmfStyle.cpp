/*
 * Reads and writes style files, which are MIDI files with a CASM chunk of channel tables after the
 * tracks, and moves them between file versions 0, 1 and 2. CSmfStyle handles the bytes: one CSEG
 * chunk becomes one CSection, holding names, Ctab or Ctb2 records and Cntt records.
 * CSmfStyleDecorator works on top of it, deriving the version from a marker event in the tracks
 * and the presence of Cntt records, then keeping sections, marker and version in step. The version
 * must be known before the note-transposition data is copied, so load settles it first. Result
 * codes nest outwards, and styleLoadFailure reads them back into text.
 */
#include "Arrangio/styleconv/SmfStyle.h"

#include <cstring>

namespace Arrangio::styleconv {
namespace {

// Reads fields of a chunk body in order; every read is bounded by the data end.
struct Cursor {
    const std::uint8_t* d;
    std::size_t len;
    // A reference to the caller's position, so reading through the cursor also advances the chunk
    // reader.
    std::size_t& pos;
    bool take(std::size_t n, const std::uint8_t*& at) {
        // All or nothing: if fewer than n bytes are left, neither pos nor at changes.
        if (!bytesLeft(len, pos, n)) return false;
        at = d + pos;
        pos += n;
        return true;
    }
    bool byte(std::uint8_t& v) {
        const std::uint8_t* at = nullptr;
        if (!take(1, at)) return false;
        v = *at;
        return true;
    }
};

// A chunk's length and its end, refusing a zero length or a body past the data.
Result chunkBody(const CChunkBase& base, const std::uint8_t* d, std::size_t len, std::size_t& pos, std::size_t& end) {
    std::uint32_t length = 0;
    if (const Result r = base.getChunkLength(d, len, pos, length)) return nest(r, 2);
    if (length == 0) return fail(3);
    if (!bytesLeft(len, pos, length)) return fail(4);
    // Cannot wrap, because bytesLeft has just shown that the body fits in the data.
    end = pos + length;
    return kOk;
}

void appendCode(Bytes& out, std::uint8_t type) { out.insert(out.end(), CChunkBase::codeOfType(type), CChunkBase::codeOfType(type) + 4); }

// Fills in the length that openChunk left as zeros. start must be the value openChunk returned for
// the same buffer. The 8 header bytes do not count: a chunk from 0 to 20 gets the length 12,
// written big-endian as 00 00 00 0C.
void closeChunk(Bytes& out, std::size_t start) {
    const std::uint32_t length = std::uint32_t(out.size() - start - 8);
    out[start + 4] = std::uint8_t(length >> 24);
    out[start + 5] = std::uint8_t(length >> 16);
    out[start + 6] = std::uint8_t(length >> 8);
    out[start + 7] = std::uint8_t(length);
}

std::size_t openChunk(Bytes& out, std::uint8_t type) {
    // An index rather than a pointer, so it stays valid when out grows.
    const std::size_t start = out.size();
    appendCode(out, type);
    out.insert(out.end(), 4, 0);
    return start;
}

}  // namespace

// Picks a text from the steps packed into r, one per four bits with the outermost step lowest. It
// expects the code of CSmfStyleDecorator::load(bytes). A file without a version marker gives the
// steps 2, 2, 3, which is the bad marker text; a header chunk of the wrong length gives 2, 1, 5,
// 3, the MThd text.
const char* styleLoadFailure(Result r) {
    // The steps from the outermost: load(bytes), load(pointer), then the
    // model's chunk loop (CSmfStyle::load) or the decorator's own steps.
    unsigned steps[8] = {}, n = 0;
    // The mask drops the top bit, leaving 31 bits and so at most eight steps.
    for (Result rest = r & 0x7FFFFFFFu; rest && n < 8; rest >>= 4) steps[n++] = rest & 0xF;
    // Running out of memory may be caught at any depth and nested further, so its step is looked
    // for at each position before the others are interpreted.
    for (unsigned i = 0; i < n; ++i)
        if (steps[i] == (kOutOfMemory & 0xF)) return "out of memory";
    if (n == 0) return "no failure";
    if (steps[0] == 1) return "no data";
    // A step of 2 means that the pointer overload failed; the texts below need at least two steps
    // inside it.
    if (n < 3 || steps[0] != 2) return "unreadable style data";
    if (steps[1] == 2) return "a bad file version marker";
    if (steps[1] == 3) return "channel tables that cannot be converted";
    switch (steps[2]) {
    case 1: return "no data";
    case 4: return n > 3 && steps[3] == 3 ? "a chunk of unknown type" : "a chunk header cut short";
    case 5: return "a bad header chunk (MThd)";
    case 6: return "a bad track chunk (MTrk)";
    case 7: return "a bad channel-table chunk (CASM)";
    case 9: return "a bad chunk";
    default: return "unreadable style data";
    }
}

// ---- CSmfStyle: loading and storing ----

Result CSmfStyle::load(const Bytes& bytes) {
    if (bytes.empty()) return fail(1);
    const Result r = load(bytes.data(), bytes.size());
    return r ? nest(r, 2) : kOk;
}

Result CSmfStyle::load(const std::uint8_t* b, std::size_t len) try {
    if (!b || len == 0) return fail(1);
    // Tracks and sections are replaced together, so that no channel tables of an earlier style
    // remain beside new tracks.
    tracks_.clear();
    sections_.clear();
    std::size_t pos = 0;
    Result result = kOk;
    while (pos < len) {
        std::uint8_t type = kChunkNoType;
        Result r = getChunkType(b, len, pos, type);
        if (r) return nest(r, 4);
        // A reader that succeeds leaves pos at the end of its chunk, where the next type code
        // begins. Several CASM chunks add to the same section list, and other types that
        // getChunkType accepts are skipped whole.
        if (type == kChunkMThd) result = (r = getHeaderChunk(b, len, pos)) ? nest(r, 5) : kOk;
        else if (type == kChunkMTrk) result = (r = getInitialSetup(b, len, pos)) ? nest(r, 6) : kOk;
        else if (type == kChunkCASM) result = (r = getCtabAssemblyChunk(b, len, pos, sections_)) ? nest(r, 7) : kOk;
        else result = (r = getUnsupportedChunk(b, len, pos)) ? nest(r, 9) : kOk;
        if (result) return result;
    }
    return result;
} catch (...) {
    return kOutOfMemory;  // see Result.h
}

// Builds the three parts apart and joins them only when all have succeeded; a failing step leaves
// bytes empty. Without sections the result is a plain MIDI file.
Result CSmfStyle::store(Bytes& bytes) const try {
    bytes.clear();
    Bytes mthd, mtrk, casm;
    if (const Result r = setMThdChunk(mthd)) return nest(r, 4);
    if (const Result r = setMTrkChunk(mtrk, tracks_)) return nest(r, 5);
    if (const Result r = setCtabAssemblyChunk(casm, sections_)) return nest(r, 6);
    bytes = std::move(mthd);
    bytes.insert(bytes.end(), mtrk.begin(), mtrk.end());
    bytes.insert(bytes.end(), casm.begin(), casm.end());
    return kOk;
} catch (...) {
    return kOutOfMemory;  // see Result.h
}

// ---- CASM readers ----

Result CSmfStyle::getCtabAssemblyChunk(const std::uint8_t* d, std::size_t len, std::size_t& pos,
                                       SectionList& sections) const {
    if (!d) return fail(1);
    std::uint32_t length = 0;
    if (const Result r = getChunkLength(d, len, pos, length)) return nest(r, 2);
    // A CASM that claims more than the data holds ends with the data.
    const std::size_t end = bytesLeft(len, pos, length) ? pos + length : len;
    Result result = kOk;
    while (pos < end) {
        std::uint8_t type = kChunkNoType;
        if (const Result r = getChunkType(d, len, pos, type)) return nest(r, 6);
        // A CASM may contain CSEG chunks only. Moving pos to the end first leaves it at a chunk
        // boundary despite the failure.
        if (type != kChunkCSEG) {
            pos = end;
            return fail(8);
        }
        if ((result = getCtabSegmentChunk(d, len, pos, sections))) return nest(result, 7);
    }
    // A CSEG is bounded by the data, not by the CASM around it, so pos may have gone past end; the
    // CASM's own length decides where the next chunk starts.
    pos = end;
    return result;
}

Result CSmfStyle::getCtabSegmentChunk(const std::uint8_t* d, std::size_t len, std::size_t& pos,
                                      SectionList& sections) const {
    if (!d) return fail(1);
    std::size_t end = 0;
    if (const Result r = chunkBody(*this, d, len, pos, end)) return r;
    // The section joins the list before its parts are read, so a failure further on leaves a
    // partly filled section there.
    sections.push_back(std::make_unique<CSection>());
    CSection& s = *sections.back();
    while (pos < end) {
        std::uint8_t type = kChunkNoType;
        if (const Result r = getChunkType(d, len, pos, type)) return nest(r, 6);
        Result r = kOk;
        switch (type) {
        case kChunkSdec: if ((r = getSectionDeclarationChunk(d, len, pos, s))) return nest(r, 7); break;
        // Ctab and Ctb2 share one reader; the flag selects the longer layout with split points and
        // three separate zones. Records are added in file order, the order in which they are
        // written back.
        case kChunkCtab: if ((r = getCtabChunk(d, len, pos, s, false))) return nest(r, 8); break;
        case kChunkCtb2: if ((r = getCtabChunk(d, len, pos, s, true))) return nest(r, 9); break;
        case kChunkCntt: if ((r = getNttChunk(d, len, pos, s))) return nest(r, 10); break;
        default:
            pos = end;
            return fail(11);
        }
    }
    pos = end;
    return kOk;
}

Result CSmfStyle::getSectionDeclarationChunk(const std::uint8_t* d, std::size_t len, std::size_t& pos,
                                             CSection& s) const {
    if (!d) return fail(1);
    std::size_t end = 0;
    if (const Result r = chunkBody(*this, d, len, pos, end)) return r;
    // The whole body is the name text; setNameList divides it into names.
    s.setNameList(d + pos, end - pos);
    pos = end;
    return kOk;
}

// Reads one channel table. Both forms start with the same 20 bytes (1 + 8 + 1 + 1 + 2 + 5 + 1 +
// 1). Ctab goes on with one 6-byte zone, Ctb2 with 2 split points, 3 zones of 6 bytes and 6 more
// bytes. With the ngen byte, the shortest body is 27 bytes for Ctab and 47 for Ctb2.
Result CSmfStyle::getCtabChunk(const std::uint8_t* d, std::size_t len, std::size_t& pos, CSection& s,
                               bool ctb2) const {
    if (!d) return fail(1);
    // pos is just past the type code here, so the code starts four bytes back. The position is
    // taken before chunkBody moves pos over the length.
    const std::size_t idAt = pos - 4;
    std::size_t end = 0;
    if (const Result r = chunkBody(*this, d, len, pos, end)) return r;
    // Held locally until complete: when a field is missing, the record is dropped and the section
    // stays as it was.
    auto rec = std::make_unique<CCtabData>();
    rec->setChunkId(d + idAt, 4);
    Cursor c{d, len, pos};
    const std::uint8_t* at = nullptr;
    std::uint8_t v = 0;
    // The common group.
    const unsigned commonStep = ctb2 ? 8 : 7;
    if (!c.byte(v)) return nest(fail(2), commonStep);
    rec->setTrkNo(v);
    if (!c.take(8, at)) return nest(fail(2), commonStep);
    rec->setInstName(at, 8);
    if (!c.byte(v)) return nest(fail(2), commonStep);
    rec->setPart(v);
    if (!c.byte(v)) return nest(fail(2), commonStep);
    rec->setPartEdit(v);
    if (!c.take(2, at)) return nest(fail(2), commonStep);
    rec->setTrkSwByRoot(at, 2);
    if (!c.take(5, at)) return nest(fail(2), commonStep);
    rec->setTrkSwByChordType(at, 5);
    if (!c.byte(v)) return nest(fail(2), commonStep);
    rec->setSourceChordRoot(v);
    if (!c.byte(v)) return nest(fail(2), commonStep);
    rec->setSourceChordType(v);
    unsigned ngenStep = 9;
    if (ctb2) {
        if (!c.byte(v)) return nest(fail(2), 9);
        rec->setLowerSplitPoint(v);
        if (!c.byte(v)) return nest(fail(2), 10);
        rec->setUpperSplitPoint(v);
        // Each zone takes six bytes in the order that writeZone uses; a change to one must be made
        // in both.
        for (unsigned z = 0; z < 3; ++z) {
            if (!c.take(6, at)) return nest(fail(3), 11);
            rec->setNtr(z, at[0]);
            rec->setNttOnBass(z, at[1]);
            rec->setHighestKey(z, at[2]);
            rec->setLowLimit(z, at[3]);
            rec->setHighLimit(z, at[4]);
            rec->setRtr(z, at[5]);
        }
        if (!c.byte(v)) return nest(fail(2), 12);
        rec->setAppendRoot(v);
        // One controller byte, two length bytes, then note and velocity.
        if (!c.take(5, at)) return nest(fail(2), 13);
        rec->setNgenCC(at[0]);
        rec->setNgenCCLength(at + 1, 2);
        rec->setNgenCCNote(at[3]);
        rec->setNgenCCVelo(at[4]);
        ngenStep = 14;
    } else {
        // One zone group for all three zones.
        if (!c.take(6, at)) return nest(fail(2), 8);
        // The same six bytes go into all three zones, so code working on records need not tell the
        // two forms apart.
        for (unsigned z = 0; z < 3; ++z) {
            rec->setNtr(z, at[0]);
            rec->setNttOnBass(z, at[1]);
            rec->setHighestKey(z, at[2]);
            rec->setLowLimit(z, at[3]);
            rec->setHighLimit(z, at[4]);
            rec->setRtr(z, at[5]);
        }
    }
    // The generated-note group: ngen, then a length and pairs while the chunk lasts.
    if (!c.byte(v)) return nest(fail(2), ngenStep);
    rec->setNgen(v);
    // The chunk may end right after the ngen byte; that is how writeNgen stores a record without
    // generated notes.
    if (pos < end) {
        if (!c.take(2, at)) return nest(fail(2), ngenStep);
        rec->setNgenLength(at, 2);
        // A record has four slots, so pairs beyond the fourth are ignored. With three pairs, the
        // loop stops when pos reaches end.
        for (unsigned slot = 0; slot < 4 && pos < end; ++slot) {
            if (!c.take(2, at)) break;
            rec->setNgenNote(slot, at[0]);
            rec->setNgenVelo(slot, at[1]);
        }
    }
    // Passes over surplus bytes, and also brings pos back if a short chunk made the fields run
    // beyond it.
    pos = end;
    // The section's list owns the record from here on.
    s.addCtabData(rec.release());
    return kOk;
}

// The body needs two bytes, the track number and the table value; anything after them is skipped.
Result CSmfStyle::getNttChunk(const std::uint8_t* d, std::size_t len, std::size_t& pos, CSection& s) const {
    if (!d) return fail(1);
    std::size_t end = 0;
    if (const Result r = chunkBody(*this, d, len, pos, end)) return r;
    auto rec = std::make_unique<CCnttData>();
    Cursor c{d, len, pos};
    std::uint8_t v = 0;
    if (!c.byte(v)) return nest(fail(2), 5);
    rec->setTrkNo(v);
    if (!c.byte(v)) return nest(fail(2), 6);
    rec->setNttOnBass(v);
    pos = end;
    s.addCnttData(rec.release());
    return kOk;
}

// ---- CASM writers ----

Result CSmfStyle::setCtabAssemblyChunk(Bytes& out, const SectionList& sections) const {
    // No sections means no CASM chunk at all, not an empty one.
    if (sections.empty()) return kOk;
    Bytes chunk;
    const std::size_t start = openChunk(chunk, kChunkCASM);
    for (const auto& s : sections) {
        // A section without names is left out. If that applies to all of them, a CASM of length 0
        // is written, which getCtabAssemblyChunk reads back as no sections.
        if (!s || s->nameList().empty()) continue;
        if (const Result r = setCtabSegmentChunk(chunk, *s)) return nest(r, 7);
    }
    closeChunk(chunk, start);
    out.insert(out.end(), chunk.begin(), chunk.end());
    return kOk;
}

// Writes the names first, then the channel tables in list order, then the Cntt records. The
// segment is built in its own buffer, so a failure adds nothing to out.
Result CSmfStyle::setCtabSegmentChunk(Bytes& out, const CSection& s) const {
    Bytes chunk;
    const std::size_t start = openChunk(chunk, kChunkCSEG);
    setSectionDeclarationChunk(chunk, s);
    for (const auto& t : s.getCtabDataList()) {
        // The record's own type selects the layout, so one segment may mix both forms. A null
        // record gets no type and fails as step 8.
        const std::uint8_t type = t ? t->chunkType() : kChunkNoType;
        Result r = kOk;
        if (type == kChunkCtb2) r = setCtb2Chunk(chunk, t.get());
        else if (type == kChunkCtab) r = setCtabChunk(chunk, t.get());
        else return fail(8);
        if (r) return nest(r, 9);
    }
    for (const auto& p : s.getCnttDataList())
        if (const Result r = setCnttChunk(chunk, p.get())) return nest(r, 10);
    closeChunk(chunk, start);
    out.insert(out.end(), chunk.begin(), chunk.end());
    return kOk;
}

Result CSmfStyle::setSectionDeclarationChunk(Bytes& out, const CSection& s) const {
    const std::size_t start = openChunk(out, kChunkSdec);
    Bytes names;
    s.getNameList(names);
    out.insert(out.end(), names.begin(), names.end());
    closeChunk(out, start);
    return kOk;
}

namespace {

// Writes the 20 bytes shared by Ctab and Ctb2, in the order in which getCtabChunk reads them.
void writeCommon(Bytes& out, const CCtabData& r) {
    std::uint8_t v = 0, buf[8];
    // Set to the field's width before each call and used afterwards as the number of bytes to
    // copy, hence the reset to 2 and 5 below. The layout has no separators, so a field of another
    // width would shift all that follow.
    std::size_t n = 8;
    r.getTrkNo(v);
    out.push_back(v);
    r.getInstName(buf, n);
    out.insert(out.end(), buf, buf + n);
    r.getPart(v);
    out.push_back(v);
    r.getPartEdit(v);
    out.push_back(v);
    n = 2;
    r.getTrkSwByRoot(buf, n);
    out.insert(out.end(), buf, buf + n);
    n = 5;
    r.getTrkSwByChordType(buf, n);
    out.insert(out.end(), buf, buf + n);
    r.getSourceChordRoot(v);
    out.push_back(v);
    r.getSourceChordType(v);
    out.push_back(v);
}

// Writes the six bytes of zone z, 0 to 2, in the order getCtabChunk expects.
void writeZone(Bytes& out, const CCtabData& r, unsigned z) {
    std::uint8_t v[6];
    r.getNtr(z, v[0]);
    r.getNttOnBass(z, v[1]);
    r.getHighestKey(z, v[2]);
    r.getLowLimit(z, v[3]);
    r.getHighLimit(z, v[4]);
    r.getRtr(z, v[5]);
    out.insert(out.end(), v, v + 6);
}

// Writes the closing group of both table forms. Two note pairs take 1 + 2 + 2 * 2 = 7 bytes.
void writeNgen(Bytes& out, const CCtabData& r) {
    std::uint8_t ngen = 0, buf[2];
    r.getNgen(ngen);
    out.push_back(ngen);
    // Without generated notes the chunk ends after the ngen byte; the reader recognises this by
    // having reached the chunk's end.
    if (ngen == 0 || r.ngenCount() == 0) return;
    std::size_t n = 2;
    r.getNgenLength(buf, n);
    out.insert(out.end(), buf, buf + 2);
    for (unsigned i = 0; i < r.ngenCount(); ++i) {
        std::uint8_t note = 0, velo = 0;
        r.getNgenNote(i, note);
        r.getNgenVelo(i, velo);
        out.push_back(note);
        out.push_back(velo);
    }
}

}  // namespace

Result CSmfStyle::setCtb2Chunk(Bytes& out, const CCtabData* r) const {
    if (!r) return fail(1);
    const std::size_t start = openChunk(out, kChunkCtb2);
    writeCommon(out, *r);
    std::uint8_t v = 0;
    r->getLowerSplitPoint(v);
    out.push_back(v);
    r->getUpperSplitPoint(v);
    out.push_back(v);
    // All three zones are written separately here, unlike in a Ctab chunk.
    for (unsigned z = 0; z < 3; ++z) writeZone(out, *r, z);
    r->getAppendRoot(v);
    out.push_back(v);
    std::uint8_t buf[2];
    std::size_t n = 2;
    r->getNgenCC(v);
    out.push_back(v);
    r->getNgenCCLength(buf, n);
    out.insert(out.end(), buf, buf + 2);
    r->getNgenCCNote(v);
    out.push_back(v);
    r->getNgenCCVelo(v);
    out.push_back(v);
    writeNgen(out, *r);
    closeChunk(out, start);
    return kOk;
}

Result CSmfStyle::setCtabChunk(Bytes& out, const CCtabData* r) const {
    if (!r) return fail(1);
    const std::size_t start = openChunk(out, kChunkCtab);
    writeCommon(out, *r);
    // A record read from a Ctab chunk has three equal zones and loses nothing here; differences in
    // zones 0 and 2 of other records are not stored.
    writeZone(out, *r, 1);  // the middle zone stands for all three
    writeNgen(out, *r);
    closeChunk(out, start);
    return kOk;
}

// The body is two bytes, so the whole chunk takes 10 with its header.
Result CSmfStyle::setCnttChunk(Bytes& out, const CCnttData* r) const {
    if (!r) return fail(1);
    const std::size_t start = openChunk(out, kChunkCntt);
    std::uint8_t v = 0;
    r->getTrkNo(v);
    out.push_back(v);
    r->getNttOnBass(v);
    out.push_back(v);
    closeChunk(out, start);
    return kOk;
}

// ---- CTrkDecorator ----

namespace {

// FF 06 is the marker event of a MIDI file; both the version tag and the section names are stored
// in such events.
bool isMarker(const CEvnt& e) { return e.getStatus() == 0xFF && e.getMetaType() == 0x06; }

}  // namespace

// Adds a version marker without looking for an existing one, so check with getDvnVerEvnt first, as
// copyPatternData does. insertEvnt places it behind other events already at time 0.
Result CTrkDecorator::insertDvnVerEvnt(CTrk& t, const std::uint8_t* text, std::size_t n) {
    if (!text || n != 4) return fail(1);
    auto e = std::make_unique<CEvnt>();
    e->setStatus(0xFF);
    e->setMetaType(0x06);
    e->setTime(0);
    e->setData(text, 4);
    t.insertEvnt(e.release());
    return kOk;
}

// Sets kind to 1 for DVN1, 2 for DVN2 and 0 for anything else. The match covers the whole text:
// DVN1 followed by a further character gives 0.
Result CTrkDecorator::isDvnMaker(const std::uint8_t* text, std::size_t n, int* kind) {
    if (!text || n == 0 || !kind) return fail(1);
    *kind = 0;
    if (n == 4 && std::memcmp(text, "DVN1", 4) == 0) *kind = 1;
    if (n == 4 && std::memcmp(text, "DVN2", 4) == 0) *kind = 2;
    return kOk;
}

// n goes in as the room in out, at least 4, and comes back as 4 when a marker is found or 0 when
// there is none. Both cases return kOk, so callers must look at n. The first version marker in the
// track wins.
Result CTrkDecorator::getDvnVerEvnt(const CTrk& t, std::uint8_t* out, std::size_t* n) {
    if (!out || !n) return fail(1);
    if (*n < 4) return fail(2);
    *n = 0;
    for (const auto& e : t.getEvntList()) {
        if (!isMarker(*e) || e->data().empty()) continue;
        int kind = 0;
        isDvnMaker(e->data().data(), e->data().size(), &kind);
        if (kind == 1 || kind == 2) {
            std::memcpy(out, e->data().data(), 4);
            *n = 4;
            return kOk;
        }
    }
    return kOk;
}

// Overwrites the text of the first version marker in place, keeping its position and time. Unlike
// the getter it fails when there is none, which lets the caller go on to the next track.
Result CTrkDecorator::setDvnVerEvnt(CTrk& t, const std::uint8_t* text, std::size_t n) {
    if (!text || n == 0) return fail(1);
    for (const auto& e : t.getEvntList()) {
        if (!isMarker(*e) || e->data().empty() || e->data().size() > n) continue;
        int kind = 0;
        isDvnMaker(e->data().data(), e->data().size(), &kind);
        if (kind == 1 || kind == 2) {
            const Result r = e->setData(text, n);
            return r ? nest(r, 8) : kOk;
        }
    }
    return fail(6);
}

// Rewrites short section markers to the full names: MA becomes Main A and FBA becomes Fill In BA.
// The full names do not match a short form themselves, so a second run changes nothing.
Result CTrkDecorator::unifySectionFillMaker(CTrk& t) {
    static const std::pair<const char*, const char*> kForms[] = {
        {"IA", "Intro A"},       {"IB", "Intro B"},       {"IC", "Intro C"},       {"MA", "Main A"},
        {"MB", "Main B"},        {"MC", "Main C"},        {"MD", "Main D"},        {"EA", "Ending A"},
        {"EB", "Ending B"},      {"EC", "Ending C"},      {"Fill AA", "Fill In AA"}, {"FAA", "Fill In AA"},
        {"Fill BB", "Fill In BB"}, {"FBB", "Fill In BB"}, {"Fill CC", "Fill In CC"}, {"FCC", "Fill In CC"},
        {"Fill DD", "Fill In DD"}, {"FDD", "Fill In DD"}, {"Fill AB", "Fill In AB"}, {"FAB", "Fill In AB"},
        {"Fill BA", "Fill In BA"}, {"FBA", "Fill In BA"}, {"Fill CD", "Fill In CD"}, {"FCD", "Fill In CD"},
        {"Fill DC", "Fill In DC"}, {"FDC", "Fill In DC"}};
    for (const auto& e : t.getEvntList()) {
        if (!isMarker(*e) || e->data().empty()) continue;
        // The payload has no terminating zero, so it is copied into a string before comparing.
        const std::string text(e->data().begin(), e->data().end());
        for (const auto& [form, full] : kForms) {
            // Compares the beginning only, with regard to case, and the whole text is then
            // replaced: a marker MA 2 also becomes Main A.
            if (text.rfind(form, 0) != 0) continue;
            const Result r = e->setData(reinterpret_cast<const std::uint8_t*>(full), std::strlen(full));
            if (r) return nest(r, 8);
            break;
        }
    }
    return kOk;
}

// ---- CSmfStyleDecorator ----

Result CSmfStyleDecorator::load(const Bytes& bytes) {
    if (bytes.empty()) return fail(1);
    const Result r = load(bytes.data(), bytes.size());
    return r ? nest(r, 2) : kOk;
}

Result CSmfStyleDecorator::load(const std::uint8_t* b, std::size_t len) try {
    if (const Result r = CSmfStyle::load(b, len)) return nest(r, 1);
    // A file without channel tables has nothing to convert and loads even without a version
    // marker.
    if (sections_.empty()) return kOk;
    // Must come before the copy below, which acts on version 1 only and so depends on fileVersion_
    // being current.
    if (const Result r = resetFileVersion()) return nest(r, 2);
    if (const Result r = copyNttFromCnttToCtabAll()) return nest(r, 3);
    return kOk;
} catch (...) {
    return kOutOfMemory;  // see Result.h
}

// Not const, because it first refreshes the Cntt records of a version 1 style from the channel
// tables; otherwise edits made in the tables since loading would be missing from them in the file.
Result CSmfStyleDecorator::store(Bytes& bytes) try {
    bytes.clear();
    if (const Result r = copyNttFromCtabToCnttAll()) return nest(r, 1);
    if (const Result r = CSmfStyle::store(bytes)) return nest(r, 2);
    return kOk;
} catch (...) {
    return kOutOfMemory;  // see Result.h
}

Result CSmfStyleDecorator::getFileVersion(std::uint8_t* out) const {
    if (!out) return fail(1);
    *out = fileVersion_;
    return kOk;
}

// Derives the version from the marker and the sections: DVN2 is 2; DVN1 is 1 if there are Cntt
// records and 0 if not. Any other outcome, including no marker, is a failure and leaves
// fileVersion_ unchanged.
Result CSmfStyleDecorator::resetFileVersion() {
    std::uint8_t marker[4];
    std::size_t n = 4;
    if (const Result r = getDvnVerEvnt(marker, &n)) return nest(r, 1);
    if (n == 4 && std::memcmp(marker, "DVN1", 4) == 0) {
        bool cntt = false;
        isCnttData(cntt);
        fileVersion_ = cntt ? 1 : 0;
        return kOk;
    }
    if (n == 4 && std::memcmp(marker, "DVN2", 4) == 0) {
        fileVersion_ = 2;
        return kOk;
    }
    return fail(3);
}

// One section with a Cntt record is enough to make the answer true.
Result CSmfStyleDecorator::isCnttData(bool& flag) const {
    flag = false;
    for (const auto& s : sections_)
        if (s && !s->getCnttDataList().empty()) flag = true;
    return kOk;
}

Result CSmfStyleDecorator::getDvnVerEvnt(std::uint8_t* out, std::size_t* n) const {
    if (!out || !n) return fail(1);
    // n is both capacity and result, so the capacity is saved before n is reset.
    const std::size_t capacity = *n;
    *n = 0;
    for (const auto& t : tracks_) {
        if (!t) continue;
        std::size_t got = capacity;
        if (CTrkDecorator::getDvnVerEvnt(*t, out, &got) == 0) {
            *n = got;
            return kOk;
        }
    }
    return nest(fail(2), 3);
}

// Tries the tracks in order and stops at the first one in which a version marker could be
// replaced; it does not add a marker.
Result CSmfStyleDecorator::setDvnVerEvnt(const std::uint8_t* text, std::size_t n) {
    if (!text || n == 0) return fail(1);
    for (const auto& t : tracks_)
        if (t && CTrkDecorator::setDvnVerEvnt(*t, text, n) == 0) return kOk;
    return nest(fail(2), 3);
}

// Applies f to the sections in order and stops at the first failure, reported as step 2. Sections
// handled before that keep their changes.
template <typename F>
Result CSmfStyleDecorator::eachSection(F f) {
    for (const auto& s : sections_) {
        if (!s) continue;
        if (const Result r = f(*s)) return nest(r, 2);
    }
    return kOk;
}

// After loading a version 1 style, copies the separate Cntt values into the channel tables.
// Versions 0 and 2 need no copy.
Result CSmfStyleDecorator::copyNttFromCnttToCtabAll() {
    if (fileVersion_ != 1) return kOk;
    return eachSection([](CSection& s) { return CSectionDecorator::copyNttFromCnttToCtab(s); });
}

// The reverse of the copy made on loading, done just before storing.
Result CSmfStyleDecorator::copyNttFromCtabToCnttAll() {
    if (fileVersion_ != 1) return kOk;
    return eachSection([](CSection& s) { return CSectionDecorator::copyNttFromCtabToCntt(s); });
}

// Converts in stages: transposition data, version marker, table form, and last the version number.
// From 2 to 0 the tables are turned back into bass flags, the NTR values reduced, the marker set
// to DVN1 and Ctb2 records made into Ctab. A failure may leave some sections converted while
// fileVersion_ still holds the old number.
Result CSmfStyleDecorator::convertByFileVersion(std::uint8_t target) {
    const std::uint8_t from = fileVersion_;
    if (target == from) return kOk;
    // The outer step names the version being left: 4 for 2, 3 for 1 and 2 for 0.
    if (target > 2) return nest(fail(1), from == 2 ? 4 : from == 1 ? 3 : 2);
    Result r = kOk;
    if (from == 2) {
        if (target == 1) r = eachSection([](CSection& s) { return CSectionDecorator::convertFromNtr3ToNtr1(s, 1); });
        else {
            r = eachSection([](CSection& s) { return CSectionDecorator::convertFromNtt5thTableToNttBass(s); });
            if (!r) r = eachSection([](CSection& s) { return CSectionDecorator::convertFromNtr3ToNtr1(s, 0); });
        }
        if (r) return nest(r, 4);
    } else if (from == 1) {
        if (target == 0) r = eachSection([](CSection& s) { return CSectionDecorator::convertFromNtt5thTableToNttBass(s); });
        if (r) return nest(r, 3);
    } else {
        r = eachSection([](CSection& s) { return CSectionDecorator::convertFromNttBassToNtt5thTable(s); });
        if (r) return nest(r, 2);
    }
    if (target == 0 || target == 1) {
        if ((r = setDvnVerEvnt(reinterpret_cast<const std::uint8_t*>("DVN1"), 4))) return nest(r, 6);
        // Only version 2 uses Ctb2, so a change between 0 and 1 leaves the table form alone.
        if (from == 2 && (r = eachSection([](CSection& s) { return CSectionDecorator::convertFromCtb2ChunkToCtabChunk(s); })))
            return nest(r, 7);
        // Returns before the Cntt lists are cleared, as version 1 is the one that uses them; store
        // fills them from the channel tables.
        if (target == 1) {
            fileVersion_ = 1;
            return kOk;
        }
    } else {
        if ((r = setDvnVerEvnt(reinterpret_cast<const std::uint8_t*>("DVN2"), 4))) return nest(r, 8);
        if (from <= 1 && (r = eachSection([](CSection& s) { return CSectionDecorator::convertFromCtabChunkToCtb2Chunk(s); })))
            return nest(r, 9);
    }
    // Cntt records left in a version 0 style would make it load as version 1 next time, since both
    // carry the marker DVN1.
    for (const auto& s : sections_)
        if (s) s->clearCnttDataList();
    fileVersion_ = target;
    return kOk;
}

// Replaces the tracks with one merged track of copies from smf; the sections are not touched. smf
// must be a different object, because tracks_ is emptied before its tracks are read.
Result CSmfStyleDecorator::copyPatternData(const CSmf& smf, std::uint8_t version) {
    if (smf.getTrkList().empty()) return fail(1);
    tracks_.clear();
    auto merged = std::make_unique<CTrk>();
    // Events are merged by time, and at equal times those of an earlier track come first.
    for (const auto& t : smf.getTrkList()) {
        if (!t) return fail(5);
        *merged << *t;
    }
    // A version above 2 leaves the markers as they are.
    if (version <= 2) {
        const std::uint8_t* text = reinterpret_cast<const std::uint8_t*>(version == 2 ? "DVN2" : "DVN1");
        std::uint8_t marker[4];
        std::size_t n = 4;
        // n comes back as 4 if the merged track already has a version marker and 0 if not, which
        // decides between replacing and inserting.
        CTrkDecorator::getDvnVerEvnt(*merged, marker, &n);
        const Result r = n == 4 ? CTrkDecorator::setDvnVerEvnt(*merged, text, 4)
                                : CTrkDecorator::insertDvnVerEvnt(*merged, text, 4);
        if (r) return nest(r, version == 2 ? 8 : 7);
    }
    if (const Result r = CTrkDecorator::unifySectionFillMaker(*merged)) return nest(r, 9);
    tracks_.push_back(std::move(merged));
    head_.format = 0;
    head_.trackCount = 1;
    // The event times are copied unscaled, so the division they are measured in must come along.
    head_.division = smf.getHead().division;
    return kOk;
}

// Gives the events before limit as raw bytes, without the MThd and MTrk headers, so the result is
// not a complete MIDI file.
Result CSmfStyleDecorator::storeSetupData(Bytes& bytes, std::uint64_t limit) const {
    bytes.clear();
    const Result r = setMTrkChunkForImportSEQ(bytes, tracks_, limit);
    return r ? nest(r, 4) : kOk;
}

// Puts note-offs ahead of note-ons at the same tick in each track; null entries are passed over.
Result CSmfStyleDecorator::sortEventListNoteOnOff() {
    for (const auto& t : tracks_)
        if (t) t->sortEventWithNoteOnOff();
    return kOk;
}

}  // namespace Arrangio::styleconv
