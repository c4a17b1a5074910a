// The default channel-table set: eight "Ctb2" records (body length 47) for
// source channels 8-15, used for a section without a block of its own, and the
// loader's 16 default records made from it (channel c takes the record of
// channel 8 + c mod 8 with its own channel number) for the channels a CSEG
// gives no table. partEdit is 0 in all of them, so their tracks stay silent.
#include <array>

#include "Arrangio/accomp/load/LoaderState.h"
#include "Arrangio/accomp/Tables.h"

namespace Arrangio::accomp {
namespace {


struct DefaultChannel {
    char name[9];
    std::uint8_t typeSwitch0;
    std::uint8_t zone[6];
};

constexpr DefaultChannel kDefaults[8] = {
    {"Rhythm1 ", 0x07, {0x01, 0x00, 0x06, 0x00, 0x7F, 0x01}},
    {"Rhythm2 ", 0x07, {0x01, 0x00, 0x06, 0x00, 0x7F, 0x01}},
    {"Bass    ", 0x03, {0x00, 0x81, 0x03, 0x1C, 0x7F, 0x04}},
    {"Chord1  ", 0x03, {0x00, 0x02, 0x07, 0x00, 0x7F, 0x03}},
    {"Chord2  ", 0x03, {0x01, 0x02, 0x07, 0x00, 0x7F, 0x01}},
    {"Pad     ", 0x03, {0x00, 0x02, 0x07, 0x00, 0x7F, 0x01}},
    {"Phrase1 ", 0x03, {0x00, 0x01, 0x07, 0x00, 0x7F, 0x01}},
    {"Phrase2 ", 0x03, {0x01, 0x01, 0x07, 0x00, 0x7F, 0x01}},
};

constexpr void defaultRecord(std::uint8_t* r, int channel, const DefaultChannel& d) {
    const char id[4] = {'C', 't', 'b', '2'};
    for (int i = 0; i < 4; ++i) r[i] = static_cast<std::uint8_t>(id[i]);
    r[4] = r[5] = r[6] = 0;
    r[7] = 47;
    r[8] = static_cast<std::uint8_t>(channel);
    for (int i = 0; i < 8; ++i) r[9 + i] = static_cast<std::uint8_t>(d.name[i]);
    r[17] = static_cast<std::uint8_t>(8 + channel % 8);  // part
    r[18] = 0;                                             // partEdit
    r[19] = 0x0F;
    r[20] = 0xFF;  // every root
    r[21] = d.typeSwitch0;
    r[22] = r[23] = r[24] = r[25] = 0xFF;
    r[26] = 0;  // source root C
    r[27] = 2;  // source type
    r[28] = 0;
    r[29] = 127;
    for (int z = 0; z < 3; ++z)
        for (int i = 0; i < 6; ++i) r[30 + 6 * z + i] = d.zone[i];
    for (int i = 48; i < kDefaultRecordSize; ++i) r[i] = 0;
}

constexpr std::array<std::uint8_t, kCtabDefaultSize> makeCtabDefault() {
    std::array<std::uint8_t, kCtabDefaultSize> a{};
    for (int c = 8; c < 16; ++c) defaultRecord(a.data() + (c - 8) * kDefaultRecordSize, c, kDefaults[c - 8]);
    a[8 * kDefaultRecordSize] = 0xFF;  // end of the set
    return a;
}

constexpr std::array<std::array<std::uint8_t, kCtabRecordSize>, 16> makeCtb2Default() {
    std::array<std::array<std::uint8_t, kCtabRecordSize>, 16> d{};
    for (int c = 0; c < 16; ++c) defaultRecord(d[c].data(), c, kDefaults[c % 8]);
    return d;
}

}  // namespace

constinit const std::array<std::uint8_t, kCtabDefaultSize> acc_btCtabDefault = makeCtabDefault();
constinit const std::array<std::array<std::uint8_t, kCtabRecordSize>, 16> acc_ctb2Default = makeCtb2Default();

}  // namespace Arrangio::accomp
