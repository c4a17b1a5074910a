// The style model and the CASM chunk family: an independent reader in Python
// agrees field for field, the writer's own forms store back byte for byte,
// and the file versions convert as the version table says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "Arrangio/styleconv/SmfStyle.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

using namespace Arrangio::styleconv;
using nw::testing::hexBytes;
using nw::testing::writeFile;

namespace {

// Puts the four id characters and a big-endian 32-bit length in front of the body. The length
// leaves out its own 8 bytes, and no padding follows an odd body: 300 bytes give 00 00 01 2C.
// Calls nest, so inner lengths come out right by themselves.
Bytes chunk(const char* id, const Bytes& body) {
    const auto n = std::uint32_t(body.size());
    Bytes c = {std::uint8_t(id[0]), std::uint8_t(id[1]), std::uint8_t(id[2]), std::uint8_t(id[3]),
               std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)};
    for (auto b : body) c.push_back(b);
    return c;
}

// Gives the characters without a terminator or a length, so a meta event needs its length byte
// written in front by hand.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Format 0, one track, 0x01E0 = 480 ticks per quarter note.
const Bytes kHeader = chunk("MThd", hexBytes("0000 0001 01E0"));

// A track in the writer's own form: running status between channel events,
// the status again after meta and SysEx events.
Bytes patternTrack(const char* version) {
    // The version must have exactly four characters, because the byte 04 in front of it is fixed.
    // Pairs such as 0A 40 and 3C 00 carry no status and continue the one before. The delta 83 60
    // is 3 * 128 + 96 = 480 ticks, one quarter note.
    return chunk("MTrk", cat({hexBytes("00 FF 06 04"), text(version), hexBytes("00 FF 03 04"), text("Test"),
                              hexBytes("00 F0 05 7E 7F 09 01 F7 00 B0 07 64 00 0A 40 00 FF 06 06"), text("Main A"),
                              hexBytes("00 90 3C 64 00 40 64 83 60 3C 00 00 40 00 00 FF 06 06"), text("Main B"),
                              hexBytes("00 99 24 64 60 24 00 00 FF 2F 00")}));
}

// Bodies of every channel-table form.
const Bytes kCtb2Short = hexBytes("01 50 69 61 6E 6F 20 20 20 0A 80 0F FF 03 FF FF FF FF 02 08 1E 5A"
                                  " 01 02 06 00 7F 03  00 01 07 10 70 01  02 00 05 20 60 00  85 01 00 18 3C 64 00");
// Generated notes with two pairs: after the 46 fixed bytes come 02, the length 00 30 = 48, and
// then (60,100) and (64,80). The zones have bit 7 set in their table byte.
const Bytes kCtb2Pairs = hexBytes("02 42 61 73 73 20 20 20 20 0B 00 0F FF 03 FF FF FF FF 05 0A 00 7F"
                                  " 00 83 07 00 7F 04  00 83 07 00 7F 04  00 83 07 00 7F 04  00 00 00 00 00 01 02 00 30 3C 64 40 50");
// The short table form with one zone, 27 bytes long and ending in 00 for no generated notes.
const Bytes kCtabPlain = hexBytes("03 44 72 75 6D 73 20 20 20 09 00 00 FF 00 00 00 00 FF 00 00  01 02 06 00 7F 03 00");
// The same form with one generated pair: 20 bytes of head, 6 of zone, 01, the length 00 10 = 16
// and the pair (48,64), 31 bytes in all.
const Bytes kCtabPairs = hexBytes("04 47 75 69 74 20 20 20 20 0C 00 08 01 01 02 03 04 05 07 13  00 04 0B 10 70 02 01 00 10 30 40");
// The longest body, 57 bytes: 47 up to and including the count, 2 for the length and four pairs of
// 2. The last pair is (128,0), a value above the range of MIDI notes that must come through
// unchanged.
const Bytes kCtb2Full = hexBytes("05 53 74 72 20 20 20 20 20 0D 80 0F FF 03 FF FF FF FF 00 00 00 7F"
                                 " 00 00 07 00 7F 01  00 00 07 00 7F 01  00 00 07 00 7F 01  00 00 00 00 00 01 01 00 18 3C 64 40 50 43 30 80 00");

// Two sections: the first has two names, mixes both table forms and adds a patch for channel 3,
// the channel of kCtabPlain; the second has one name and the table with all four pairs. A change
// here also changes the texts that the reader test looks for.
Bytes fixtureCasm() {
    return chunk("CASM", cat({chunk("CSEG", cat({chunk("Sdec", text("Main A,Main B")), chunk("Ctb2", kCtb2Short),
                                                 chunk("Ctb2", kCtb2Pairs), chunk("Ctab", kCtabPlain),
                                                 chunk("Ctab", kCtabPairs), chunk("Cntt", hexBytes("03 85"))})),
                              chunk("CSEG", cat({chunk("Sdec", text("Intro A")), chunk("Ctb2", kCtb2Full)}))}));
}

// The records as the independent reader prints them.
std::string describe(const CSmfStyle& style) {
    // The text must match the Python reader character for character, so a change to any format
    // string here needs the same change there.
    std::ostringstream out;
    char buf[256];
    for (const auto& s : style.getSectionList()) {
        out << "CSEG";
        for (const auto& n : s->nameList()) out << " [" << n << "]";
        out << "\n";
        for (const auto& t : s->getCtabDataList()) {
            std::uint8_t id[4], inst[8], root[2], types[5], ccLen[2], nLen[2];
            // Each size says how much room its buffer has before the call, so it must agree with
            // the array declared above it.
            std::size_t n4 = 4, n8 = 8, n2 = 2, n5 = 5, c2 = 2, l2 = 2;
            t->getChunkId(id, n4);
            t->getInstName(inst, n8);
            t->getTrkSwByRoot(root, n2);
            t->getTrkSwByChordType(types, n5);
            t->getNgenCCLength(ccLen, c2);
            t->getNgenLength(nLen, l2);
            std::uint8_t trk, part, edit, sr, st, lo, hi, app, cc, ccNote, ccVelo, ngen;
            t->getTrkNo(trk); t->getPart(part); t->getPartEdit(edit); t->getSourceChordRoot(sr);
            t->getSourceChordType(st); t->getLowerSplitPoint(lo); t->getUpperSplitPoint(hi); t->getAppendRoot(app);
            t->getNgenCC(cc); t->getNgenCCNote(ccNote); t->getNgenCCVelo(ccVelo); t->getNgen(ngen);
            // The precisions in %.4s and %.8s are needed, not cosmetic: the id and the instrument
            // name fill their arrays without a terminator, and plain %s would read past them.
            std::snprintf(buf, sizeof buf, "%.4s trk=%d inst=%.8s part=%d edit=%d roots=%02X%02X types=%02X%02X%02X%02X%02X"
                          " src=%d/%d split=%d-%d", id, trk, inst, part, edit, root[0], root[1], types[0], types[1],
                          types[2], types[3], types[4], sr, st, lo, hi);
            out << buf;
            // A Ctab body stores a single zone and the model answers with it for all three, so the
            // Python reader repeats its one zone three times to match.
            for (unsigned z = 0; z < 3; ++z) {
                std::uint8_t v[6];
                t->getNtr(z, v[0]); t->getNttOnBass(z, v[1]); t->getHighestKey(z, v[2]);
                t->getLowLimit(z, v[3]); t->getHighLimit(z, v[4]); t->getRtr(z, v[5]);
                std::snprintf(buf, sizeof buf, " z%u=%d,%d,%d,%d,%d,%d", z, v[0], v[1], v[2], v[3], v[4], v[5]);
                out << buf;
            }
            // Both lengths come as two bytes, high byte first: 00 18 gives 24.
            std::snprintf(buf, sizeof buf, " append=%d cc=%d,%d,%d,%d ngen=%d len=%d pairs=", app, cc,
                          (ccLen[0] << 8) | ccLen[1], ccNote, ccVelo, ngen, (nLen[0] << 8) | nLen[1]);
            out << buf;
            for (unsigned i = 0; i < t->ngenCount(); ++i) {
                std::uint8_t note, velo;
                t->getNgenNote(i, note);
                t->getNgenVelo(i, velo);
                out << "(" << int(note) << "," << int(velo) << ")";
            }
            out << "\n";
        }
        // Patches are printed after all tables, whatever their order in the chunk; the Python
        // reader collects them in a list of their own for the same reason.
        for (const auto& p : s->getCnttDataList()) {
            std::uint8_t trk, b;
            p->getTrkNo(trk);
            p->getNttOnBass(b);
            out << "Cntt trk=" << int(trk) << " ntt=" << int(b) << "\n";
        }
    }
    return out.str();
}

// An independent reader of the chunk layout.
const char* kPythonReader = R"(
import sys, struct
d = open(sys.argv[1], 'rb').read()
def chunks(b, p, end):
    while p + 8 <= end:
        cid = b[p:p+4].decode('latin-1'); n = struct.unpack('>I', b[p+4:p+8])[0]
        yield cid, b[p+8:p+8+n]; p += 8 + n
def table(cid, b):
    trk, inst, part, edit = b[0], b[1:9].decode('latin-1'), b[9], b[10]
    roots, types, sr, st = b[11:13].hex().upper(), b[13:18].hex().upper(), b[18], b[19]
    if cid == 'Ctb2':
        lo, hi = b[20], b[21]; zones = [b[22+6*z:28+6*z] for z in range(3)]
        app = b[40]; cc = (b[41], struct.unpack('>H', b[42:44])[0], b[44], b[45]); rest = b[46:]; base = 47
    else:
        lo, hi = 0, 127; zones = [b[20:26]] * 3; app = 0; cc = (0, 0, 0, 0); rest = b[26:]; base = 27
    ngen = rest[0]; ln = 0; pairs = []
    if len(b) > base:
        ln = struct.unpack('>H', rest[1:3])[0]
        pairs = [(rest[3+2*i], rest[4+2*i]) for i in range((len(b) - base - 2) // 2)]
    s = '%s trk=%d inst=%s part=%d edit=%d roots=%s types=%s src=%d/%d split=%d-%d' % (cid, trk, inst, part, edit, roots, types, sr, st, lo, hi)
    for z in range(3): s += ' z%d=%s' % (z, ','.join(str(x) for x in zones[z]))
    s += ' append=%d cc=%d,%d,%d,%d ngen=%d len=%d pairs=%s' % ((app,) + cc + (ngen, ln, ''.join('(%d,%d)' % p for p in pairs)))
    return s
for cid, body in chunks(d, 0, len(d)):
    if cid != 'CASM': continue
    for sid, seg in chunks(body, 0, len(body)):
        out, patches = [], []
        for kid, k in chunks(seg, 0, len(seg)):
            if kid == 'Sdec': names = ''.join(' [%s]' % n for n in k.decode('latin-1').split(',') if n)
            elif kid in ('Ctab', 'Ctb2'): out.append(table(kid, k))
            elif kid == 'Cntt': patches.append('Cntt trk=%d ntt=%d' % (k[0], k[1]))
        print('CSEG' + names)
        for line in out + patches: print(line)
)";

}  // namespace

// Both sides read the same bytes, the model from memory and the script from the file, and each
// prints its records as text. A layout mistake would have to be made twice in the same way to
// pass.
TEST(StyleModel, IndependentReaderAgreesFieldForField) {
    NW_REQUIRE_PYTHON();
    nw::testing::TestHome home;
    const Bytes style = cat({kHeader, patternTrack("DVN2"), fixtureCasm()});
    writeFile(home.tmp() / "fixture.sty", style);
    CSmfStyle model;
    ASSERT_EQ(model.load(style), 0u);
    ASSERT_EQ(model.getSectionList().size(), 2u);
    const auto r = nw::testing::runPython(kPythonReader, {(home.tmp() / "fixture.sty").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(describe(model), r.out);
    // Fixed samples guard against two readers that agree on nothing at all, such as two empty
    // outputs. Here 0x0A is part 10 and 0x80 is edit 128.
    EXPECT_NE(r.out.find("Ctb2 trk=1 inst=Piano    part=10 edit=128"), std::string::npos) << r.out;
    // The bytes 3C 64 40 50 43 30 80 00 of kCtb2Full, read in twos.
    EXPECT_NE(r.out.find("ngen=1 len=24 pairs=(60,100)(64,80)(67,48)(128,0)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Cntt trk=3 ntt=133"), std::string::npos) << r.out;
}

// Byte equality holds because the fixture is already in the form the writer chooses, for instance
// in its use of running status. Another valid file could come back with other bytes and the same
// content.
TEST(StyleModel, WritersOwnFormsStoreBackByteForByte) {
    const Bytes style = cat({kHeader, patternTrack("DVN2"), fixtureCasm()});
    CSmfStyle model;
    ASSERT_EQ(model.load(style), 0u);
    Bytes stored;
    ASSERT_EQ(model.store(stored), 0u);
    EXPECT_EQ(stored, style);
    // Repeats the round trip through the class that knows versions, whose store may touch the
    // patches. Version 2 must leave the Cntt of the fixture alone.
    CSmfStyleDecorator versioned;
    ASSERT_EQ(versioned.load(style), 0u);
    ASSERT_EQ(versioned.fileVersion(), 2);
    ASSERT_EQ(versioned.store(stored), 0u);
    EXPECT_EQ(stored, style) << "version 2 keeps its patches as they are";
    // A section without names is left out; none at all writes a zero-length CASM.
    model.getSection(0)->clearNameList();
    model.getSection(1)->clearNameList();
    ASSERT_EQ(model.store(stored), 0u);
    // The last 8 bytes are the id and a zero length. The sections are still in the model; without
    // names they are just not written.
    EXPECT_EQ(Bytes(stored.end() - 8, stored.end()), chunk("CASM", {}));
    // A chunk id the writer does not know fails the store and leaves nothing.
    model.getSection(0)->setNameList({"Main A"});
    // The section got its name back first, because one without names is skipped and the bad id
    // would then go unnoticed.
    model.getSection(0)->getCtabDataList()[0]->setChunkId(reinterpret_cast<const std::uint8_t*>("Cxxx"), 4);
    EXPECT_TRUE(failed(model.store(stored)));
    // The buffer still held the previous successful store, so being empty now proves that the
    // failure cleared it.
    EXPECT_TRUE(stored.empty());
}

TEST(StyleModel, ReaderEdgeCases) {
    struct Case { const char* what; Bytes casm; bool ok; };
    // Each case places a correct header and track before the CASM, so the outcome depends on the
    // CASM alone. Empty containers differ by level: a zero-length CASM is a style without
    // sections, a zero-length CSEG is an error. The Ctb2 case announces 0x64 = 100 bytes and
    // supplies 3.
    const Case cases[] = {
        {"MTrk inside a CSEG", chunk("CASM", chunk("CSEG", cat({chunk("Sdec", text("Main A")), chunk("MTrk", hexBytes("00"))}))), false},
        {"unknown id inside a CSEG", chunk("CASM", chunk("CSEG", chunk("Zzzz", hexBytes("00")))), false},
        {"foreign chunk in CASM", chunk("CASM", chunk("Ctab", kCtabPlain)), false},
        {"zero-length CSEG", chunk("CASM", chunk("CSEG", {})), false},
        {"Ctb2 body past the data", chunk("CASM", chunk("CSEG", cat({hexBytes("43746232 00000064"), hexBytes("00 01 02")}))), false},
        {"chunk code missing from the table", chunk("CASM", chunk("CSEG", hexBytes("43415344 00000000"))), false},
        {"empty CASM", chunk("CASM", {}), true},
    };
    for (const auto& c : cases) {
        CSmfStyle model;
        const Bytes style = cat({kHeader, patternTrack("DVN2"), c.casm});
        EXPECT_EQ(model.load(style.data(), style.size()) == 0, c.ok) << c.what;
    }
    // A Ctb2 whose length claims more than the data.
    Bytes cut = cat({kHeader, patternTrack("DVN2"), fixtureCasm()});
    // The last table ends together with its CSEG and the CASM, so dropping 3 bytes makes all three
    // lengths point past the end.
    cut.resize(cut.size() - 3);
    CSmfStyle model;
    EXPECT_TRUE(failed(model.load(cut.data(), cut.size())));
}

TEST(StyleModel, OneSectionImageReadsAndShrinksItsCtb2) {
    // The converter's image for a one-note body (layout fixed by the converter).
    const Bytes body = hexBytes("00 90 3C 64 60 80 3C 00 00 FF 2F 00");
    // The track holds two further markers besides the section name, DVN2 and SInt; the version has
    // to come from the first of them.
    const Bytes mtrk = chunk("MTrk", cat({hexBytes("00 FF 58 04 04 02 18 08 00 FF 06 04"), text("DVN2"), hexBytes("00 FF 03 08"),
                                          text("My Style"), hexBytes("00 FF 06 04"), text("SInt"),
                                          hexBytes("00 F0 05 7E 7F 09 01 F7 00 FF 06 06"), text("Main A"), body}));
    // 57 bytes: 47 up to and including a zero count, then a zero length and four empty pairs.
    const Bytes ctb2 = hexBytes("00 6E 6F 20 6E 61 6D 65 20 08 00 0F FF 03 FF FF FF FF 00 00 00 7F"
                                " 01 00 07 00 7F 00 01 00 07 00 7F 00 01 00 07 00 7F 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00");
    const Bytes image = cat({chunk("MThd", hexBytes("0000 0001 01E0")), mtrk,
                             chunk("CASM", chunk("CSEG", cat({chunk("Sdec", text("Main A")), chunk("Ctb2", ctb2)})))});
    CSmfStyleDecorator model;
    ASSERT_EQ(model.load(image), 0u);
    EXPECT_EQ(model.fileVersion(), 2);
    ASSERT_EQ(model.getSectionList().size(), 1u);
    const CSection& s = *model.getSection(0);
    EXPECT_EQ(s.nameList(), std::vector<std::string>{"Main A"});
    ASSERT_EQ(s.getCtabDataList().size(), 1u);
    const CCtabData& t = *s.getCtabDataList()[0];
    std::uint8_t part = 0, roots[2], types[5];
    // In and out sizes for the two switch arrays, 2 and 5 bytes long.
    std::size_t n2 = 2, n5 = 5;
    t.getPart(part);
    t.getTrkSwByRoot(roots, n2);
    t.getTrkSwByChordType(types, n5);
    EXPECT_EQ(part, 8);
    EXPECT_EQ(Bytes(roots, roots + 2), hexBytes("0F FF"));
    EXPECT_EQ(Bytes(types, types + 5), hexBytes("03 FF FF FF FF"));
    EXPECT_EQ(t.ngenCount(), 4) << "the NGEN length and four empty pairs are read";
    Bytes stored;
    ASSERT_EQ(model.store(stored), 0u);
    // The MThd chunk takes 8 + 6 = 14 bytes, so this is the offset where the CASM begins. Up to
    // there the stored file must equal the image.
    const std::size_t midi = 14 + mtrk.size();
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + std::ptrdiff_t(midi)), Bytes(image.begin(), image.begin() + std::ptrdiff_t(midi)));
    // ngen is 0, so the table is written back without its generated notes.
    const Bytes shrunk(ctb2.begin(), ctb2.begin() + 47);
    // The table loses the length and the four pairs, 2 + 8 = 10 bytes, going from 57 to 47.
    // Building the chunks anew also checks that the CSEG and CASM lengths shrink with it.
    EXPECT_EQ(Bytes(stored.begin() + std::ptrdiff_t(midi), stored.end()),
              chunk("CASM", chunk("CSEG", cat({chunk("Sdec", text("Main A")), chunk("Ctb2", shrunk)}))));
}

TEST(StyleModel, VersionDetection) {
    const Bytes casmCtab = chunk("CASM", chunk("CSEG", cat({chunk("Sdec", text("Main A")), chunk("Ctab", kCtabPlain)})));
    // Differs from casmCtab in the Cntt chunk alone, the one thing that separates version 1 from
    // version 0.
    const Bytes casmCntt =
        chunk("CASM", chunk("CSEG", cat({chunk("Sdec", text("Main A")), chunk("Ctab", kCtabPlain), chunk("Cntt", hexBytes("03 85"))})));
    const Bytes noMarker = chunk("MTrk", hexBytes("00 90 3C 64 00 FF 2F 00"));
    // Five characters that begin like a version marker, for checking that the match is on the
    // exact text and not on a prefix.
    const Bytes longMarker = chunk("MTrk", cat({hexBytes("00 FF 06 05"), text("DVN2x"), hexBytes("00 FF 2F 00")}));
    // The marker sits at tick 0x60 = 96, behind a note, so the search may not stop at the start of
    // the track.
    const Bytes lateMarker = chunk("MTrk", cat({hexBytes("00 90 3C 64 60 FF 06 04"), text("DVN1"), hexBytes("00 FF 2F 00")}));
    // The version is checked after failed loads too, where it is expected to read 2.
    struct Case { const char* what; Bytes data; Result code; std::uint8_t version; };
    // DVN1 stands for two versions: without a Cntt the style is version 0, with one it is version
    // 1. A missing marker is an error just when there is a CASM; a plain MIDI file without either
    // loads as version 2.
    const Case cases[] = {
        {"DVN2", cat({kHeader, patternTrack("DVN2"), casmCtab}), 0, 2},
        {"DVN1 without Cntt", cat({kHeader, patternTrack("DVN1"), casmCtab}), 0, 0},
        {"DVN1 with Cntt", cat({kHeader, patternTrack("DVN1"), casmCntt}), 0, 1},
        {"marker later in the track", cat({kHeader, lateMarker, casmCtab}), 0, 0},
        {"no CASM, no marker", cat({kHeader, noMarker}), 0, 2},
        {"CASM without a marker", cat({kHeader, noMarker, casmCtab}), 0x80000032, 2},
        {"only a five-character marker", cat({kHeader, longMarker, casmCtab}), 0x80000032, 2},
    };
    for (const auto& c : cases) {
        CSmfStyleDecorator model;
        EXPECT_EQ(model.load(c.data.data(), c.data.size()), c.code) << c.what;
        EXPECT_EQ(model.fileVersion(), c.version) << c.what;
    }
    CSmfStyleDecorator model;
    // The vector overload moves the inner code one hex digit to the left and puts a 2 behind it:
    // 0x80000032 becomes 0x80000322.
    EXPECT_EQ(model.load(cat({kHeader, noMarker, casmCtab})), 0x80000322u);
    // Version 1: the patch's table byte reaches all three zones of its channel.
    ASSERT_EQ(model.load(cat({kHeader, patternTrack("DVN1"), casmCntt})), 0u);
    // Channel 3 is the one named by both kCtabPlain and the patch. The table came with 0x02, so
    // reading 0x85 shows that loading copied the patch byte over it.
    const CCtabData* t = model.getSection(0)->getCtabData(3);
    ASSERT_TRUE(t);
    for (unsigned z = 0; z < 3; ++z) {
        std::uint8_t b = 0;
        t->getNttOnBass(z, b);
        EXPECT_EQ(b, 0x85);
    }
}

TEST(StyleModel, ConversionsFollowTheVersionTable) {
    // Zones: ntr 2 / table 3 with on-bass, ntr 0 / table 4, ntr 1 / table 1 with on-bass.
    const Bytes ctb2 = hexBytes("03 44 72 75 6D 73 20 20 20 09 00 00 FF 00 00 00 00 FF 00 00 00 7F"
                                " 02 83 06 00 7F 03  00 04 07 00 7F 01  01 81 07 00 7F 02  00 00 00 00 00 00 00");
    // Keeps the first 20 bytes of kCtabPlain, channel and name included, and replaces the zone
    // with rule 0 and table byte 3. The final 00 means no generated notes.
    const Bytes ctab = cat({Bytes(kCtabPlain.begin(), kCtabPlain.begin() + 20), hexBytes("00 03 06 00 7F 03 00")});
    auto load = [](const Bytes& style, CSmfStyleDecorator& m) { return m.load(style); };
    // Reads the first table of the first section and returns the rule and the whole table byte, so
    // a wrong on-bass flag shows up as well as a wrong number.
    auto zone = [](const CSmfStyleDecorator& m, unsigned z) {
        const CCtabData& t = *m.getSection(0)->getCtabDataList()[0];
        std::uint8_t ntr = 0, ntt = 0;
        t.getNtr(z, ntr);
        t.getNttOnBass(z, ntt);
        return std::pair<int, int>(ntr, ntt);
    };
    // Gives an empty string unless the call reports exactly four bytes, so a missing marker fails
    // the comparison plainly.
    auto marker = [](const CSmfStyleDecorator& m) {
        char b[4] = {};
        std::size_t n = 4;
        m.getDvnVerEvnt(reinterpret_cast<std::uint8_t*>(b), &n);
        return std::string(b, n == 4 ? 4 : 0);
    };
    // The id has no terminator, hence the explicit length of 4.
    auto id = [](const CSmfStyleDecorator& m) {
        return std::string(reinterpret_cast<const char*>(m.getSection(0)->getCtabDataList()[0]->chunkIdBytes()), 4);
    };
    // Used by the first two blocks. Each loads it into a new model, since a conversion changes the
    // model in place.
    const Bytes v2 = cat({kHeader, patternTrack("DVN2"), chunk("CASM", chunk("CSEG", cat({chunk("Sdec", text("Main A")), chunk("Ctb2", ctb2)})))});
    {
        CSmfStyleDecorator m;
        ASSERT_EQ(load(v2, m), 0u);
        // Version 3 does not exist. The checks after it make sure that the request is refused
        // before a zone or the version is touched.
        EXPECT_TRUE(failed(m.convertByFileVersion(3)));
        EXPECT_EQ(m.fileVersion(), 2);
        EXPECT_EQ(zone(m, 0), std::pair(2, 0x83)) << "a refused conversion changes nothing";
        ASSERT_EQ(m.convertByFileVersion(1), 0u);
        EXPECT_EQ(m.fileVersion(), 1);
        EXPECT_EQ(zone(m, 0), std::pair(0, 0x81)) << "rule 2 becomes rule 0 with table 1, flag kept";
        EXPECT_EQ(zone(m, 1), std::pair(0, 0x04));
        // Versions 0 and 1 share this marker, so it cannot tell them apart; the patches written by
        // store do that.
        EXPECT_EQ(marker(m), "DVN1");
        EXPECT_EQ(id(m), "Ctab");
        Bytes stored;
        ASSERT_EQ(m.store(stored), 0u);
        EXPECT_EQ(m.getSection(0)->getCnttDataList().size(), 1u) << "version 1 stores a patch per table";
    }
    {
        CSmfStyleDecorator m;
        ASSERT_EQ(load(v2, m), 0u);
        // Going to 0 also changes the numbering, and no result keeps bit 7. The order of steps
        // shows in zone 0: 0x83 is renumbered to 4, then rule 2 turns it into rule 0 with table 1.
        // With the rule first it would be 0x81, and the renumbering would make that 3.
        ASSERT_EQ(m.convertByFileVersion(0), 0u);
        EXPECT_EQ(m.fileVersion(), 0);
        EXPECT_EQ(zone(m, 0), std::pair(0, 0x01)) << "3 with on-bass becomes 4, then rule 2 gives table 1";
        EXPECT_EQ(zone(m, 1), std::pair(0, 0x03)) << "table 4 becomes 3";
        EXPECT_EQ(zone(m, 2), std::pair(1, 0x03)) << "table 1 with on-bass becomes 3";
        EXPECT_EQ(id(m), "Ctab");
    }
    {
        // DVN1 and no Cntt, so this loads as version 0, where the 3 in the zone is read in the
        // older numbering.
        const Bytes v0 = cat({kHeader, patternTrack("DVN1"), chunk("CASM", chunk("CSEG", cat({chunk("Sdec", text("Main A")), chunk("Ctab", ctab)})))});
        CSmfStyleDecorator m;
        ASSERT_EQ(load(v0, m), 0u);
        ASSERT_EQ(m.fileVersion(), 0);
        ASSERT_EQ(m.convertByFileVersion(2), 0u);
        // The reverse of the step down to 0, in which table 1 with the flag became 3.
        EXPECT_EQ(zone(m, 0), std::pair(0, 0x81)) << "NTT-bass 3 is table 1 on bass";
        EXPECT_EQ(marker(m), "DVN2");
        EXPECT_EQ(id(m), "Ctb2");
        EXPECT_EQ(m.fileVersion(), 2);
    }
    {
        // The same table with a patch for its channel, which makes it version 1. Loading puts 0x83
        // into all three zones in place of the 3 stored in the table.
        const Bytes v1 = cat({kHeader, patternTrack("DVN1"),
                              chunk("CASM", chunk("CSEG", cat({chunk("Sdec", text("Main A")), chunk("Ctab", ctab), chunk("Cntt", hexBytes("03 83"))})))});
        CSmfStyleDecorator m;
        ASSERT_EQ(load(v1, m), 0u);
        ASSERT_EQ(m.fileVersion(), 1);
        ASSERT_EQ(m.convertByFileVersion(0), 0u);
        EXPECT_EQ(zone(m, 1), std::pair(0, 0x04)) << "fifth-table 3 is NTT-bass 4";
        // The patches have to go: version 0 keeps the DVN1 marker, and a Cntt left in the file
        // would make it load as version 1.
        EXPECT_TRUE(m.getSection(0)->getCnttDataList().empty());
        EXPECT_EQ(marker(m), "DVN1");
    }
    {
        const Bytes v1 = cat({kHeader, patternTrack("DVN1"),
                              chunk("CASM", chunk("CSEG", cat({chunk("Sdec", text("Main A")), chunk("Ctab", ctab), chunk("Cntt", hexBytes("03 83"))})))});
        CSmfStyleDecorator m;
        ASSERT_EQ(load(v1, m), 0u);
        // Unlike the way to version 0, the table bytes stay as they are, because versions 1 and 2
        // use the same numbering. What changes is the chunk id, the marker and the patches, which
        // are dropped now that the tables carry the bytes.
        ASSERT_EQ(m.convertByFileVersion(2), 0u);
        EXPECT_EQ(zone(m, 1), std::pair(0, 0x83)) << "1 to 2 keeps the table numbers";
        EXPECT_EQ(id(m), "Ctb2");
        EXPECT_TRUE(m.getSection(0)->getCnttDataList().empty());
        EXPECT_EQ(marker(m), "DVN2");
    }
    {
        const Bytes v0 = cat({kHeader, patternTrack("DVN1"), chunk("CASM", chunk("CSEG", cat({chunk("Sdec", text("Main A")), chunk("Ctab", ctab)})))});
        CSmfStyleDecorator m;
        ASSERT_EQ(load(v0, m), 0u);
        // From 0 to 1 the bytes are renumbered, 3 becoming 0x81, while marker and chunk id are
        // already right.
        ASSERT_EQ(m.convertByFileVersion(1), 0u);
        EXPECT_EQ(m.fileVersion(), 1);
        EXPECT_EQ(zone(m, 1), std::pair(0, 0x81));
        EXPECT_EQ(id(m), "Ctab");
        EXPECT_TRUE(m.getSection(0)->getCnttDataList().empty()) << "patches appear only when stored";
        Bytes stored;
        ASSERT_EQ(m.store(stored), 0u);
        // Storing changes the model itself: the patch is added to the section and not just to the
        // output.
        EXPECT_EQ(m.getSection(0)->getCnttDataList().size(), 1u);
        CSmfStyleDecorator again;
        ASSERT_EQ(again.load(stored), 0u);
        // The stored patch is what makes this load as version 1; the same file without it would be
        // version 0.
        EXPECT_EQ(again.fileVersion(), 1);
    }
}

TEST(StyleModel, PatternCopyAndSectionNames) {
    CSmf source;
    // Format 1 with a tempo track and a pattern track. The markers mix short, long and already
    // final spellings, all at tick 0, so the test sees both the renaming and the order within one
    // tick.
    const Bytes file = cat({chunk("MThd", hexBytes("0001 0002 0060")), chunk("MTrk", hexBytes("00 FF 51 03 07 A1 20 00 FF 2F 00")),
                            chunk("MTrk", cat({hexBytes("00 90 3C 64 00 FF 06 03"), text("FBA"), hexBytes("00 FF 06 07"),
                                               text("Fill BA"), hexBytes("00 FF 06 02"), text("ID"), hexBytes("00 FF 06 03"),
                                               text("MAx"), hexBytes("00 FF 06 07"), text("Break A"), hexBytes("60 80 3C 00 00 FF 2F 00")}))});
    ASSERT_EQ(source.load(file), 0u);
    CSmfStyleDecorator m;
    // Merges the source tracks into one and adds the marker for the version passed, here 2. The
    // header follows: format 0 and one track, with the division taken over from the source.
    ASSERT_EQ(m.copyPatternData(source, 2), 0u);
    ASSERT_EQ(m.getTrkList().size(), 1u);
    EXPECT_EQ(m.getHead().format, 0);
    EXPECT_EQ(m.getHead().trackCount, 1);
    EXPECT_EQ(m.getHead().division, 0x60);
    std::vector<std::string> markers;
    for (const auto& e : m.getTrk(0)->getEvntList())
        if (e->getStatus() == 0xFF && e->getMetaType() == 6) markers.emplace_back(e->data().begin(), e->data().end());
    // FBA and Fill BA are two spellings of one section and end up equal, MAx becomes Main A, and
    // ID and Break A pass unchanged.
    EXPECT_EQ(markers, (std::vector<std::string>{"Fill In BA", "Fill In BA", "ID", "Main A", "Break A", "DVN2"}))
        << "the marker goes after the events already at time 0";
    // The tempo event of the first source track stays ahead of the notes and markers of the
    // second, although all are at tick 0.
    EXPECT_EQ(m.getTrk(0)->getEvntList().front()->getMetaType(), 0x51) << "earlier source tracks first at a tick";
    CSmf empty;
    // A source without tracks is refused with a code.
    EXPECT_EQ(m.copyPatternData(empty, 2), 0x80000001u);
}

TEST(StyleModel, DamagedStylesFailWithoutReadingOutsideTheData) {
    // DVN1 with the patch in the fixture makes this version 1, so loading also runs the step that
    // copies patch bytes into the tables, on top of the plain parsing.
    const Bytes good = cat({kHeader, patternTrack("DVN1"), fixtureCasm()});
    // Cuts the file at each length, which puts the end inside every header, length and body once.
    // The results do not matter here, just that each load returns.
    for (std::size_t n = 1; n <= good.size(); ++n) {
        CSmfStyleDecorator m;
        m.load(good.data(), n);
    }
    // Fixed for the same reason as in any random test here: a failing round can be run again with
    // the same bytes.
    std::mt19937 random(11);
    for (int round = 0; round < 4000; ++round) {
        Bytes bad = good;
        // One to four bytes change per round, anywhere in the file, chunk ids and lengths
        // included.
        for (int k = 0; k < 1 + round % 4; ++k) bad[random() % bad.size()] = std::uint8_t(random());
        CSmfStyleDecorator m;
        if (m.load(bad.data(), bad.size()) == 0) {
            Bytes out;
            m.store(out);
            // Targets 0, 1 and 2 take turns. The conversion runs on the model as store left it,
            // which for version 1 may include patches added there, and its result is ignored
            // because a damaged style may be refused.
            m.convertByFileVersion(std::uint8_t(round % 3));
        }
    }
}
