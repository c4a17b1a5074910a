/*
 * Loads a SoundFont 2 file into sample data, instruments, presets and sample headers. Read checks
 * the RIFF frame, finds the lists and their sub-chunks, then walks the fixed-size records.
 * Instruments and presets share readZones, which follows bag records to generators and passes each
 * to applyGen. The chunks are views into the file buffer, and what goes into the result is copied
 * out of them.
 */
#include "Sf2Reader.h"

#include <algorithm>
#include <cstring>

#include "platform/foundation/AtomicFile.h"

namespace sf2 {

// Gives the value of a generator that a zone leaves out. Reading does not fill these in: a zone's
// set flags tell what the file really stated. Here -1 stands for no override, as 0 is a valid key.
int32_t DefaultGen(int g) {
    switch (g) {
    case FilterFc: return 13500;
    case DelayModLfo: case DelayVibLfo: case DelayModEnv: case AttackModEnv: case HoldModEnv: case DecayModEnv:
    case ReleaseModEnv: case DelayVolEnv: case AttackVolEnv: case HoldVolEnv: case DecayVolEnv:
    case ReleaseVolEnv: return -12000;
    case Keynum: case Velocity: case RootKey: return -1;
    case ScaleTuning: return 100;
    default: return 0;
    }
}

namespace {

// Points into the loaded file and owns nothing, so it is valid only while that buffer lives.
struct Chunk {
    const uint8_t* p = nullptr;
    uint32_t size = 0;
};

// The top byte is widened to unsigned first, because shifting it as an int could reach the sign
// bit.
uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A name that fills all 20 bytes has no terminating zero, so the length is limited as well.
std::string name20(const uint8_t* p) {
    size_t n = 0;
    while (n < 20 && p[n]) ++n;
    std::string s(reinterpret_cast<const char*>(p), n);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Finds sub-chunks of a LIST body by id.
bool findChunks(const uint8_t* p, uint32_t size, const char* id, Chunk* out) {
    uint32_t at = 0;
    while (at + 8 <= size) {
        uint32_t len = u32(p + at + 4);
        // Subtracting from the space left, which the loop condition makes at least 8, avoids the
        // wrap-around that adding a huge length could cause.
        if (len > size - at - 8) return false;
        if (std::memcmp(p + at, id, 4) == 0) {
            *out = {p + at + 8, len};
            return true;
        }
        // Chunks are padded to an even size, and the length leaves the pad byte out: a length of 5
        // moves on by 14.
        at += 8 + len + (len & 1);
    }
    return false;
}

bool findList(const uint8_t* p, uint32_t size, const char* type, Chunk* out) {
    uint32_t at = 0;
    while (at + 12 <= size) {
        uint32_t len = u32(p + at + 4);
        if (len > size - at - 8) return false;
        // A list's length includes its four-byte type, so the body handed back starts 12 bytes in
        // and is 4 shorter.
        if (std::memcmp(p + at, "LIST", 4) == 0 && len >= 4 && std::memcmp(p + at + 8, type, 4) == 0) {
            *out = {p + at + 12, len - 4};
            return true;
        }
        at += 8 + len + (len & 1);
    }
    return false;
}

void applyGen(Zone& z, uint16_t oper, const uint8_t* amount) {
    if (oper == KeyRange) {
        z.keyLo = amount[0];
        z.keyHi = amount[1];
        z.set[oper] = true;
    } else if (oper == VelRange) {
        z.velLo = amount[0];
        z.velHi = amount[1];
        z.set[oper] = true;
    } else if (oper < GenCount) {
        // Indices and sample modes are unsigned: 40000 must not turn negative. Other amounts are
        // signed, so 0xFF38 is -200. Operators from GenCount up are ignored.
        z.gen[oper] = (oper == InstrumentId || oper == SampleId || oper == SampleModes)
                          ? static_cast<int32_t>(u16(amount))
                          : static_cast<int16_t>(u16(amount));
        z.set[oper] = true;
    }
}

// Reads the zones of records [first, last) of a bag table; a first zone
// without its terminal generator (instrument or sample) is the global zone.
bool readZones(const Chunk& bag, const Chunk& gen, const Chunk& mod, uint32_t first, uint32_t last, int terminal,
               Zone* global, std::vector<Zone>* zones) {
    uint32_t bags = bag.size / 4, gens = gen.size / 4, mods = mod.size / 10;
    // A zone ends where the next bag record begins, so the record at last must exist too, though
    // it is no zone of this owner.
    if (last >= bags || first > last) return false;
    for (uint32_t b = first; b < last; ++b) {
        uint32_t g0 = u16(bag.p + 4 * b), g1 = u16(bag.p + 4 * b + 4);
        uint32_t m0 = u16(bag.p + 4 * b + 2), m1 = u16(bag.p + 4 * b + 6);
        if (g0 > g1 || g1 > gens || m0 > m1 || m1 > mods) return false;
        Zone z;
        z.modulators = static_cast<int>(m1 - m0);
        for (uint32_t g = g0; g < g1; ++g) applyGen(z, u16(gen.p + 4 * g), gen.p + 4 * g + 2);
        // A zone without its terminal generator is kept only if it comes first; a later one is
        // dropped.
        if (z.set[terminal]) zones->push_back(z);
        else if (b == first) *global = z;
    }
    return true;
}

}  // namespace

// Expects an empty result: the sample data is replaced, but the other lists are appended to. After
// a failure it may hold what was read up to then.
bool Read(const std::string& path, SoundFont* out, std::string* error) {
    auto fail = [&](const char* why) {
        *error = path + ": " + why;
        return false;
    };
    auto read = nw::foundation::readRegularFile(path, error);
    if (!read) return false;
    const std::vector<uint8_t>& file = *read;
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) || std::memcmp(file.data() + 8, "sfbk", 4))
        return fail("not a SoundFont 2 file");
    // The RIFF length counts the form type; one below 4 is no SoundFont (and
    // would wrap the body length around).
    uint64_t declared = std::min<uint64_t>(u32(file.data() + 4), file.size() - 8);
    if (declared < 4) return fail("not a SoundFont 2 file");
    uint32_t riff = static_cast<uint32_t>(declared - 4);
    const uint8_t* body = file.data() + 12;
    Chunk sdta, pdta, smpl;
    if (!findList(body, riff, "sdta", &sdta) || !findList(body, riff, "pdta", &pdta)) return fail("missing lists");
    if (!findChunks(sdta.p, sdta.size, "smpl", &smpl)) return fail("no sample data");
    Chunk phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
    if (!findChunks(pdta.p, pdta.size, "phdr", &phdr) || !findChunks(pdta.p, pdta.size, "pbag", &pbag) ||
        !findChunks(pdta.p, pdta.size, "pmod", &pmod) || !findChunks(pdta.p, pdta.size, "pgen", &pgen) ||
        !findChunks(pdta.p, pdta.size, "inst", &inst) || !findChunks(pdta.p, pdta.size, "ibag", &ibag) ||
        !findChunks(pdta.p, pdta.size, "imod", &imod) || !findChunks(pdta.p, pdta.size, "igen", &igen) ||
        !findChunks(pdta.p, pdta.size, "shdr", &shdr))
        return fail("missing preset data chunks");
    // An empty chunk has no sample to copy (and no buffer to copy into).
    if (smpl.size < 2) return fail("no sample data");
    // Counts whole 16-bit samples, so an odd last byte is left out.
    out->data.resize(smpl.size / 2);
    std::memcpy(out->data.data(), smpl.p, out->data.size() * 2);

    uint32_t nInst = inst.size / 22;
    // The last record is a terminator, not an instrument; it supplies the end of the one before
    // it. Offset 42 is the next record's bag index, 22 + 20. Presets work alike with 38-byte
    // records, and the final sample header is skipped too.
    for (uint32_t i = 0; i + 1 < nInst; ++i) {
        Instrument ins;
        ins.name = name20(inst.p + 22 * i);
        if (!readZones(ibag, igen, imod, u16(inst.p + 22 * i + 20), u16(inst.p + 22 * i + 42), SampleId,
                       &ins.global, &ins.zones))
            return fail("bad instrument zones");
        out->instruments.push_back(std::move(ins));
    }
    uint32_t nPre = phdr.size / 38;
    for (uint32_t i = 0; i + 1 < nPre; ++i) {
        const uint8_t* h = phdr.p + 38 * i;
        Preset p;
        p.name = name20(h);
        p.program = u16(h + 20);
        p.bank = u16(h + 22);
        if (!readZones(pbag, pgen, pmod, u16(h + 24), u16(h + 38 + 24), InstrumentId, &p.global, &p.zones))
            return fail("bad preset zones");
        out->presets.push_back(std::move(p));
    }
    uint32_t nSmp = shdr.size / 46;
    for (uint32_t i = 0; i + 1 < nSmp; ++i) {
        const uint8_t* h = shdr.p + 46 * i;
        SampleHeader s;
        s.name = name20(h);
        s.start = u32(h + 20);
        s.end = u32(h + 24);
        s.loopStart = u32(h + 28);
        s.loopEnd = u32(h + 32);
        s.rate = u32(h + 36);
        s.pitch = h[40];
        // The correction is a signed byte: 0xFB is -5.
        s.correction = static_cast<int8_t>(h[41]);
        s.link = u16(h + 42);
        s.type = u16(h + 44);
        out->samples.push_back(s);
    }
    return true;
}

}  // namespace sf2
