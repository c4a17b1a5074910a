/*
 * Lists the voices a wave-table image maps and reads through the data behind them, adding the
 * bytes into one sum. The first pass goes by msb, program and lsb, prints a line per voice and
 * descends from its slots to elements, wave entries and sample data. Drum voices met on the way
 * are noted, and a second pass prints their sounding notes. PVD_C answers the voice lookups and
 * WD_C the wave lookups, both bound to the same library bytes beforehand.
 */
#include "sources_softsynth/WaveTableDump.h"

#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/WaveTableFormat.h"

using namespace nwtbl;

namespace {

// Reads the first and the last byte the oscillator would read for one channel
// of a wave. No bound check of its own: PrepareWaveTable vouched for the
// range, and a walk over damaged tables under ASan shows that it did.
uint64_t touchWave(const TgWaveConfig& cfg, const uint8_t* w, size_t addressField) {
    uint32_t address = rd32(w + addressField);
    int width = FormatWidth(w[kWrFormat]);
    // An unknown format code has no sample width, so no sample address can be formed and nothing
    // is read.
    if (!width) return 0;
    uint64_t start = rd32(w + kWrStart), loop = rd32(w + kWrLoop), end = rd32(w + kWrEnd);
    uint64_t loopLen = end - loop;
    uint64_t first = 2ull * address + start * width;
    // Reaches one sample beyond the loop length, which counts as at least 1. With address 100,
    // width 2, loop 10 and end 20 this is 200 + 21 * 2 = 242, so byte 241 is read, the last of
    // sample 20.
    uint64_t last = 2ull * address + (loop + (loopLen ? loopLen : 1) + 1) * width;
    return cfg.waveData[first] + cfg.waveData[last - 1];
}

uint64_t touchBlock(const uint8_t* b, size_t n) {
    uint64_t s = 0;
    // A null block adds 0, so callers can pass lookup results straight in.
    if (b)
        for (size_t i = 0; i < n; ++i) s += b[i];
    return s;
}

uint64_t walkVoice(const TgWaveConfig& cfg, const PVD_C& pvd, const WD_C& wd, const uint8_t* voice,
                   int* elements) {
    uint64_t sum = static_cast<uint64_t>(pvd.VoiceFlags(voice));
    *elements = voice[kVceElementCount];
    for (int s = 0; s < voice[kVceElementCount]; ++s) {
        const uint8_t* e = pvd.Element(rd16(voice + kVoiceHeader + s * kSlotSize + kSlotElement));
        if (!e) continue;
        for (int j = 0; j < e[kElmWaveCount]; ++j) {
            const uint8_t* w = pvd.Wave(e, j);
            sum += touchBlock(pvd.BlockA(e, w), kBlockASize) + touchBlock(pvd.BlockB(e, w), kBlockBSize) +
                   touchBlock(pvd.BlockC(e, w), kBlockCSize) + touchBlock(pvd.BlockD(e, w), kBlockDSize);
            // Covers the whole zone record: the key-range record is its start, and the element
            // sub-record follows at byte 16.
            sum += touchBlock(pvd.KeyRange(w), kZoneSize);
            if (const uint8_t* sub = pvd.ElementSub(w)) sum += touchBlock(pvd.Curve(rd16(sub + kSubPanCurve)), kCurveSize);
            FoundWave found;
            // Searches with the lowest note and velocity of the entry's window, so one wave per
            // entry is touched, not the whole list.
            if (wd.FindWave(rd16(w + kWeList), w[kWeNoteLow], w[kWeVelLow], &found) == 0) {
                sum += touchWave(cfg, found.wave, kWrAddress0);
                if (rd32(found.wave + kWrAddress1)) sum += touchWave(cfg, found.wave, kWrAddress1);
                if (found.companion) sum += touchWave(cfg, found.companion, kWrAddress0);
            }
        }
    }
    sum += touchBlock(pvd.VelocityCurve(voice), kCurveSize) + touchBlock(pvd.SubRecord(voice), kSubRecordSize);
    return sum;
}

}  // namespace

uint64_t DumpWaveTable(const TgWaveConfig& cfg, std::ostream& out) {
    PVD_C pvd;
    WD_C wd;
    pvd.BindImage(cfg.voiceLibrary, cfg.voiceLibraryLength);
    wd.Init(0, cfg.voiceLibrary, cfg.voiceLibraryLength);
    uint64_t sum = 0;
    struct Kit {
        int msb, lsb, program, entry;
    };
    Kit kits[256];
    int kitCount = 0;
    for (int msb = 0; msb < kBanks; ++msb) {
        for (int program = 0; program < kPrograms; ++program) {
            if (!pvd.IsMapped(msb, program, 255)) continue;
            for (int lsb = 0; lsb < 128; ++lsb) {
                int entry = pvd.EntryOf(msb, program, lsb);
                if (entry < 0) continue;
                const uint8_t* voice = pvd.LookupMapped(msb, program, lsb);
                int elements = 0;
                sum += walkVoice(cfg, pvd, wd, voice, &elements);
                out << msb << ' ' << lsb << ' ' << program << " \"" << pvd.Name(entry) << "\" elements " << elements
                    << (voice[kVceFlags] & 1 ? " drum" : "") << '\n';
                // Drum voices beyond the 256th are still walked and listed here, but get no note
                // listing below.
                if ((voice[kVceFlags] & 1) && kitCount < 256) kits[kitCount++] = {msb, lsb, program, entry};
            }
        }
    }
    for (int k = 0; k < kitCount; ++k) {
        const Kit& kit = kits[k];
        const uint8_t* voice = pvd.LookupMapped(kit.msb, kit.program, kit.lsb);
        out << "kit " << kit.msb << ' ' << kit.lsb << ' ' << kit.program << " \"" << pvd.Name(kit.entry) << "\"\n";
        // Notes 13 to 91 are the 79 records of 24 bytes that make up a drum table.
        for (int note = 13; note <= 91; ++note) {
            SelectedElement sel[kMaxElementsPerVoice];
            int n = pvd.SelectElements(voice, note, 100, TgCondition {}, sel, kMaxElementsPerVoice);
            const uint8_t* data = pvd.DrumKeyRecord(voice, note);
            // Read before the test for silence, so records of notes without elements are touched
            // too.
            sum += touchBlock(data, 24);
            if (n == 0) continue;
            out << "  note " << note << " elements " << n;
            if (data) out << " level " << int(data[2]) << " pan " << int(data[4]) << " group " << int(data[3]);
            out << '\n';
        }
    }
    return sum;
}
