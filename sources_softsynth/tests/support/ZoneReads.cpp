#include "sources_softsynth/tests/support/ZoneReads.h"

#include "sources_softsynth/WaveTableFormat.h"

#include <algorithm>

using namespace nwtbl;

namespace nwtest {

void ForEachZone(const VCE_LIB& lib, const std::function<void(const ZoneReads&)>& check) {
    const PVD_C& pvd = lib.pvd;
    for (int bank = 0; bank < kBanks; ++bank)
        for (int program = 0; program < kPrograms; ++program)
            for (int lsb = 0; lsb < 128; ++lsb) {
                const uint8_t* v = pvd.LookupMapped(bank, program, lsb);
                if (!v) continue;
                for (int s = 0; s < v[kVceElementCount]; ++s) {
                    const uint8_t* e = pvd.Element(rd16(v + kVoiceHeader + s * kSlotSize + kSlotElement));
                    for (int j = 0; e && j < e[kElmWaveCount]; ++j) {
                        const uint8_t* we = pvd.Wave(e, j);
                        const uint8_t* a = pvd.KeyRange(we);
                        FoundWave found;
                        if (lib.wd.FindWave(rd16(we + kWeList), we[kWeNoteLow], we[kWeVelLow], &found) != 0) continue;
                        int pan = (e[kElmPan] & 0x7F) + (a[kKrPan] & 0x7F) + found.wave[kWrPan] - 128;
                        int shift = e[kElmShift] & 0x7F;
                        check({v, e, found.wave, std::clamp(pan, 1, 127), v[kVceLevel1] + e[kElmLevel],
                               a[kKrFollow] & 7, static_cast<int8_t>(a[kKrCentre]), shift < 64 ? shift : shift - 128});
                    }
                }
            }
}

}  // namespace nwtest
