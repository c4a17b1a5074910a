/*
 * Turns one collected message into text by looking up each byte's high and low half: 0x3C becomes
 * "3C".
 */
#include "midi/MidiMessageCollector.h"

namespace nw::midi {

std::string MidiMessageCollector::hex(const Message& m) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(m.size() * 3);
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (i > 0) out += ' ';
        out += digits[m[i] >> 4];
        out += digits[m[i] & 0x0F];
    }
    return out;
}

}  // namespace nw::midi
