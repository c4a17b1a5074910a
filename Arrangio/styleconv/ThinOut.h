// The thin-out run once over a finished render: controller, program-change,
// pitch-bend and RPN/NRPN data-entry events that repeat a value already in
// force are deleted. The values in force are kept per channel (and per
// parameter number for RPN/NRPN) in tables set up at the start of each pass.
//
// One render at a time: the tables belong to the render that runs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Arrangio/styleconv/Smf.h"

namespace Arrangio::styleconv {

class ThinOutTables {
public:
    ThinOutTables();

    // initialSetup: the render wrote the initial setup events, so their
    // values are in force from the start. allCC: data entry LSBs count.
    Result thinoutSameEvent(CTrk* track, bool initialSetup, bool allCC);

    void initializeLastData(bool initialSetup);
    void initializeNrpnInfo(bool initialSetup);
    void updateNrpnInfo(std::uint8_t status, std::uint8_t ch, std::uint8_t controller, std::uint8_t value);
    bool evaDataEntryForRpnNrpn(std::uint8_t status, std::uint8_t ch, std::uint8_t controller, std::uint8_t value,
                                bool write);
    bool existEffectiveDataEntry(const std::vector<CEvnt*>& list, std::size_t position, std::uint8_t selector);
    void backupNrpnInfo();
    void restoreNrpnInfo();

    static const std::array<std::uint8_t, 128> m_initCc;

private:
    enum Kind { kNrpn = 0, kRpn = 1 };
    std::uint16_t& info(unsigned first, unsigned second, unsigned ch, Kind kind) {
        return (*m_nrpnInfo)[((first * 128 + second) * 16 + ch) * 2 + kind];
    }

    bool allCC_ = false;
    std::uint8_t m_lastCC[128][16];
    std::uint16_t m_lastPB[16];
    std::uint8_t m_lastPC[16];
    bool m_bChangeBSel[16];
    std::uint8_t m_lastNrpn[16][2], m_lastRpn[16][2];
    std::uint8_t m_lastNrpn_bk[16][2], m_lastRpn_bk[16][2];
    // Every parameter number directly: [first][second][channel][kind].
    std::unique_ptr<std::array<std::uint16_t, 128 * 128 * 16 * 2>> m_nrpnInfo;
};

}  // namespace Arrangio::styleconv
