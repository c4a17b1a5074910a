// Writes captured datagrams as a pcap file (link type 228: IPv4 packets
// without a link header, UDP inside) for tshark.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace nw::rtpmidi::testing {

struct CapturedDatagram {
    std::uint16_t from = 0, to = 0;
    std::vector<std::uint8_t> bytes;
};

inline bool writePcap(const std::string& path, const std::vector<CapturedDatagram>& datagrams) {
    std::ofstream f(path, std::ios::binary);
    auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f.put(static_cast<char>(v >> (8 * i)));
    };
    auto le16 = [&](std::uint16_t v) {
        f.put(static_cast<char>(v));
        f.put(static_cast<char>(v >> 8));
    };
    le32(0xa1b2c3d4);
    le16(2);
    le16(4);
    le32(0);
    le32(0);
    le32(65535);
    le32(228);
    std::uint32_t t = 0;
    for (const auto& d : datagrams) {
        std::vector<std::uint8_t> ip(28, 0);
        const std::uint32_t total = static_cast<std::uint32_t>(28 + d.bytes.size());
        ip[0] = 0x45;
        ip[2] = static_cast<std::uint8_t>(total >> 8);
        ip[3] = static_cast<std::uint8_t>(total);
        ip[8] = 64;
        ip[9] = 17;
        for (int k : {12, 16}) {
            ip[k] = 127;
            ip[k + 3] = 1;
        }
        std::uint32_t sum = 0;
        for (int i = 0; i < 20; i += 2) sum += static_cast<std::uint32_t>(ip[i] << 8 | ip[i + 1]);
        while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
        ip[10] = static_cast<std::uint8_t>(~sum >> 8);
        ip[11] = static_cast<std::uint8_t>(~sum);
        ip[20] = static_cast<std::uint8_t>(d.from >> 8);
        ip[21] = static_cast<std::uint8_t>(d.from);
        ip[22] = static_cast<std::uint8_t>(d.to >> 8);
        ip[23] = static_cast<std::uint8_t>(d.to);
        const std::uint32_t udp = static_cast<std::uint32_t>(8 + d.bytes.size());
        ip[24] = static_cast<std::uint8_t>(udp >> 8);
        ip[25] = static_cast<std::uint8_t>(udp);
        le32(++t);
        le32(0);
        le32(total);
        le32(total);
        f.write(reinterpret_cast<const char*>(ip.data()), static_cast<std::streamsize>(ip.size()));
        f.write(reinterpret_cast<const char*>(d.bytes.data()), static_cast<std::streamsize>(d.bytes.size()));
    }
    return static_cast<bool>(f);
}

}  // namespace nw::rtpmidi::testing
