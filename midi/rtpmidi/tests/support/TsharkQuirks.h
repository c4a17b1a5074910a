// Journal constructs that tshark 4.0's RTP-MIDI dissector misreads although
// they follow RFC 6295 byte for byte, so that it calls the packet malformed:
//  - chapter N holding two or more note logs and OFFBITS (the smallest case:
//    LEN 2, LOW = HIGH, one OFFBITS byte);
//  - chapter Q with S = 1: it takes that bit for T and reads three bytes of
//    TIMETOOLS that are not there;
//  - chapter X with more than one log: it decodes the first alone and reads
//    the rest as invalid data.
// Tests that let tshark judge whole streams accept "malformed" only on frames
// that hold one of these; on any other frame it is a fault of ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nw::rtpmidi::testing {

// packet: a whole RTP-MIDI packet (12-byte RTP header first).
inline bool tsharkMisreadsJournal(const std::vector<std::uint8_t>& f) {
    if (f.size() < 13 || (f[12] & 0x40) == 0) return false;
    std::size_t pos = 13;
    std::size_t len = f[12] & 0x0F;
    if ((f[12] & 0x80) != 0) {
        if (f.size() < 14) return false;
        len = (len << 8) | f[13];
        pos = 14;
    }
    std::size_t j = pos + len;
    if (j + 3 > f.size()) return false;
    const std::uint8_t header = f[j];
    j += 3;
    bool quirk = false;
    if ((header & 0x40) != 0 && j + 2 <= f.size()) {  // system journal
        const std::uint8_t flags = f[j];
        const std::size_t end = j + static_cast<std::size_t>((flags & 3) << 8 | f[j + 1]);
        std::size_t k = j + 2;
        if ((flags & 0x10) != 0 && k < end) {  // Q (D and V are never written by us)
            quirk = quirk || (f[k] & 0x80) != 0;
            k += (f[k] & 0x10) != 0 ? 3 : 1;
        }
        if ((flags & 0x04) != 0) {  // X: count the logs
            int logs = 0;
            while (k < end && end <= f.size()) {
                const std::uint8_t h = f[k++];
                if ((h & 0x20) != 0) ++k;                            // COUNT
                if ((h & 0x10) != 0) while (k < end && (f[k++] & 0x80) != 0) {}  // FIRST
                if ((h & 0x08) != 0) while (k < end && (f[k++] & 0x80) == 0) {}  // DATA
                ++logs;
            }
            quirk = quirk || logs > 1;
        }
        j = end;
    }
    for (std::size_t c = j; (header & 0x20) != 0 && c + 3 <= f.size();) {  // channel journals
        const std::size_t length = static_cast<std::size_t>((f[c] & 3) << 8 | f[c + 1]);
        const std::uint8_t toc = f[c + 2];
        std::size_t k = c + 3;
        if ((toc & 0x80) != 0) k += 3;
        if ((toc & 0x40) != 0 && k < f.size()) k += 1 + 2 * ((f[k] & 0x7Fu) + 1);
        if ((toc & 0x10) != 0) k += 2;
        if ((toc & 0x08) != 0 && k + 1 < f.size()) {
            const std::uint8_t low = f[k + 1] >> 4, high = f[k + 1] & 15;
            quirk = quirk || ((f[k] & 0x7F) >= 2 && !(low == 15 && high <= 1));
        }
        if (length == 0) break;
        c += length;
    }
    return quirk;
}

}  // namespace nw::rtpmidi::testing
