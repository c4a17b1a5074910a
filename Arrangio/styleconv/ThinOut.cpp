/*
 * Drops events from a track that would set a channel to a value it already has. thinoutSameEvent
 * resets the tables, walks the events in order against the last values of each channel, marks the
 * repeats and then erases them. NRPN and RPN need more: selectors are tracked per channel, data
 * entries are compared with a value table, and a selector stays just when a look-ahead finds a
 * data entry that changes something.
 */
#include "Arrangio/styleconv/ThinOut.h"

#include <cstring>

namespace Arrangio::styleconv {

const std::array<std::uint8_t, 128> ThinOutTables::m_initCc = [] {
    std::array<std::uint8_t, 128> t{};
    // These values count as already sent when initialSetup is on; controllers not listed start at
    // 0. A first controller 7 of 100 is then dropped as a repeat.
    t[7] = 100;
    t[10] = 64;
    t[11] = 127;
    for (int c = 71; c <= 74; ++c) t[c] = 64;
    t[91] = 40;
    for (int c = 98; c <= 101; ++c) t[c] = 127;
    return t;
}();

ThinOutTables::ThinOutTables() : m_nrpnInfo(std::make_unique<std::array<std::uint16_t, 128 * 128 * 16 * 2>>()) {
    initializeLastData(false);
    initializeNrpnInfo(false);
}

void ThinOutTables::initializeLastData(bool initialSetup) {
    // 128 lies outside the 7-bit data range, so without initial setup the first value of a
    // controller differs and counts as new. 128 for programs and 0x8000 for bends work the same
    // way.
    for (int c = 0; c < 128; ++c)
        for (int ch = 0; ch < 16; ++ch) m_lastCC[c][ch] = initialSetup ? m_initCc[c] : 128;
    if (initialSetup) m_lastCC[0][8] = m_lastCC[0][9] = 127;
    for (int ch = 0; ch < 16; ++ch) {
        m_lastPB[ch] = initialSetup ? 8192 : 0x8000;
        m_lastPC[ch] = initialSetup ? 0 : 128;
        m_bChangeBSel[ch] = false;
    }
}

void ThinOutTables::initializeNrpnInfo(bool initialSetup) {
    // 127 in either half of a selector means that no parameter is selected.
    std::memset(m_lastNrpn, 127, sizeof m_lastNrpn);
    std::memset(m_lastRpn, 127, sizeof m_lastRpn);
    for (unsigned first = 0; first < 128; ++first) {
        for (unsigned second = 0; second < 128; ++second) {
            // The high byte holds the value from controller 6, the low byte that from 38. No 7-bit
            // value gives a high byte of 0x80, so a first controller 6 counts as a change.
            std::uint16_t rpn = 0x8000, nrpn = 0x8000;
            if (initialSetup) {
                rpn = 0;
                if (second == 0) {
                    if (first == 0) rpn = 0x0200;
                    else if (first == 1 || first == 2) rpn = 0x4000;
                    else if (first == 5) rpn = 0x0100;
                }
                nrpn = (second == 1 || second == 48 || second == 49) ? 0x4000 : second == 26 ? 0x6400 : 0;
            }
            for (unsigned ch = 0; ch < 16; ++ch) {
                info(first, second, ch, kRpn) = rpn;
                info(first, second, ch, kNrpn) = nrpn;
            }
        }
    }
}

void ThinOutTables::updateNrpnInfo(std::uint8_t status, std::uint8_t ch, std::uint8_t controller, std::uint8_t value) {
    if (status != 0xB0 || ch > 15) return;
    if (controller == 98 || controller == 99) {
        // Choosing one kind clears the other, so at most one kind is selected on a channel and a
        // data entry has one target.
        m_lastRpn[ch][0] = m_lastRpn[ch][1] = 127;
        m_lastNrpn[ch][controller == 98 ? 0 : 1] = value;
    } else if (controller == 100 || controller == 101) {
        m_lastNrpn[ch][0] = m_lastNrpn[ch][1] = 127;
        m_lastRpn[ch][controller == 100 ? 0 : 1] = value;
    }
}

bool ThinOutTables::evaDataEntryForRpnNrpn(std::uint8_t status, std::uint8_t ch, std::uint8_t controller,
                                           std::uint8_t value, bool write) {
    if (status != 0xB0 || ch > 15) return false;
    std::uint16_t* stored = nullptr;
    if (m_lastNrpn[ch][0] != 127 && m_lastNrpn[ch][1] != 127)
        stored = &info(m_lastNrpn[ch][0] & 0x7F, m_lastNrpn[ch][1] & 0x7F, ch, kNrpn);
    else if (m_lastRpn[ch][0] != 127 && m_lastRpn[ch][1] != 127)
        stored = &info(m_lastRpn[ch][0] & 0x7F, m_lastRpn[ch][1] & 0x7F, ch, kRpn);
    else
        return false;
    // Each controller replaces its own half: with 0x0200 stored, controller 6 with value 3 gives
    // 0x0300, and controller 38 with value 5 gives 0x0205.
    std::uint16_t value16 = 0;
    if (controller == 6) value16 = std::uint16_t((value << 8) | (*stored & 0xFF));
    else if (controller == 38 && allCC_) value16 = std::uint16_t((*stored & 0xFF00) | value);
    else return false;
    if (value16 == *stored || !write) return value16 != *stored;
    *stored = value16;
    return true;
}

void ThinOutTables::backupNrpnInfo() {
    // The look-ahead moves only the selectors; it never writes the value
    // table, so the selectors are all there is to save.
    std::memcpy(m_lastNrpn_bk, m_lastNrpn, sizeof m_lastNrpn);
    std::memcpy(m_lastRpn_bk, m_lastRpn, sizeof m_lastRpn);
}

void ThinOutTables::restoreNrpnInfo() {
    std::memcpy(m_lastNrpn, m_lastNrpn_bk, sizeof m_lastNrpn);
    std::memcpy(m_lastRpn, m_lastRpn_bk, sizeof m_lastRpn);
}

// Plays the following controllers forward without writing values, until a data entry would change
// one, the same selector comes again, or the other kind takes over.
bool ThinOutTables::existEffectiveDataEntry(const std::vector<CEvnt*>& list, std::size_t position,
                                            std::uint8_t selector) {
    bool answer = false;
    backupNrpnInfo();
    const bool rpnSelector = selector == 100 || selector == 101;
    for (std::size_t i = position + 1; i < list.size(); ++i) {
        const CEvnt& e = *list[i];
        if (e.getStatus() != 0xB0) continue;
        const std::uint8_t cc = e.post(0), value = e.post(1), ch = e.getCh();
        if (cc == selector) break;
        const bool nrpnEvent = cc == 98 || cc == 99, rpnEvent = cc == 100 || cc == 101;
        updateNrpnInfo(0xB0, ch, cc, value);
        if (rpnSelector ? nrpnEvent : rpnEvent) break;
        if ((cc == 6 || (cc == 38 && allCC_)) && evaDataEntryForRpnNrpn(0xB0, ch, cc, value, false)) {
            answer = true;
            break;
        }
    }
    // Each way out of the loop passes here, so the selectors are back as the main walk left them.
    restoreNrpnInfo();
    return answer;
}

Result ThinOutTables::thinoutSameEvent(CTrk* track, bool initialSetup, bool allCC) {
    if (!track) return fail(1);
    allCC_ = allCC;
    initializeLastData(initialSetup);
    initializeNrpnInfo(initialSetup);
    // Walk a copy of the list; deleting from the track does not disturb it.
    std::vector<CEvnt*> list;
    list.reserve(track->getEvntList().size());
    for (const auto& e : track->getEvntList()) list.push_back(e.get());
    // Marks by position. Erasing waits until the walk is over, because the look-ahead still reads
    // the pointers in list.
    std::vector<bool> remove(list.size(), false);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CEvnt& e = *list[i];
        const std::uint8_t status = e.getStatus();
        if (status == 0xF0 || status == 0xF7 || status == 0xFF) continue;
        const std::uint8_t ch = e.getCh() & 0x0F, d1 = e.post(0), d2 = e.post(1);
        bool keep = true;
        switch (status) {
        case 0xB0: {
            const std::uint8_t cc = d1 & 0x7F;
            if (cc == 0 || cc == 32) {
                keep = d2 != m_lastCC[cc][ch];
                if (keep) {
                    m_lastCC[cc][ch] = d2;
                    // A bank change takes effect with the next program change, so that one must
                    // stay even if its number is the same.
                    m_bChangeBSel[ch] = true;
                }
            } else if (cc == 6) {
                keep = evaDataEntryForRpnNrpn(status, ch, cc, d2, true);
            } else if (cc == 38) {
                keep = allCC_ && evaDataEntryForRpnNrpn(status, ch, cc, d2, true);
            } else if (cc == 84) {
                keep = true;
            } else if (cc >= 98 && cc <= 101) {
                // The selector must be updated first, because the look-ahead starts from the
                // current selector state.
                updateNrpnInfo(status, ch, cc, d2);
                keep = existEffectiveDataEntry(list, i, cc) && d2 != m_lastCC[cc][ch];
            } else {
                keep = d2 != m_lastCC[cc][ch];
                if (keep) m_lastCC[cc][ch] = d2;
            }
            break;
        }
        case 0xC0:
            keep = m_bChangeBSel[ch] || d1 != m_lastPC[ch];
            if (keep) {
                m_lastPC[ch] = d1;
                m_bChangeBSel[ch] = false;
            }
            break;
        case 0xE0: {
            // A bend with a first data byte of 128 or more ends the pass.
            if (d1 >= 0x80) {
                i = list.size();
                continue;
            }
            // The first byte holds the low seven bits: bytes 0 and 64 give 64 * 128 = 8192, the
            // centre.
            const std::uint16_t bend = std::uint16_t(d1 | ((d2 & 0x7F) << 7));
            keep = bend != m_lastPB[ch];
            if (keep) m_lastPB[ch] = bend;
            break;
        }
        default:  // notes and pressures
            break;
        }
        if (!keep) remove[i] = true;
    }
    auto& events = track->getEvntList();
    std::size_t index = 0;
    // index advances for kept and erased events alike, which keeps it in step with remove.
    for (auto it = events.begin(); it != events.end(); ++index) {
        if (remove[index]) it = events.erase(it);
        else ++it;
    }
    return kOk;
}

}  // namespace Arrangio::styleconv
