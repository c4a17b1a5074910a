// PartRpn: a part's registered and non-registered parameter number state. It
// collects controllers 6, 38 and 96-101 and turns completed selections into
// part parameter writes. Render thread only.
#pragma once

#include <cstdint>

class PART_C;

class PartRpn {
public:
    void Init(PART_C* part);
    // Controllers 6, 38, 96-101, and 127 for the null selection; others do
    // nothing.
    void Control(int number, int value);

    uint8_t nrpnMsb() const { return nrpnMsb_; }
    uint8_t nrpnLsb() const { return nrpnLsb_; }
    uint8_t rpnMsb() const { return rpnMsb_; }
    uint8_t rpnLsb() const { return rpnLsb_; }
    uint8_t flags() const { return flags_; }

private:
    enum : uint8_t {
        kNrpnLsbSeen = 0x02,
        kNrpnMsbSeen = 0x04,
        kNrpnSelected = 0x08,
        kRpnLsbSeen = 0x20,
        kRpnMsbSeen = 0x40,
        kRpnSelected = 0x80,
    };
    void Reset();
    void Nrpn(bool msb, int v);
    void Rpn(bool msb, int v);
    void DataMsb(int v);
    void DataLsb(int v);
    void Step(int delta);
    void SendLsbPair(int lsbRow, int rpn);
    void DrumNrpn(int v);
    bool RpnOn() const;
    bool NrpnOn() const;

    PART_C* part_ = nullptr;
    uint8_t nrpnMsb_ = 0x7F, nrpnLsb_ = 0x7F, rpnMsb_ = 0x7F, rpnLsb_ = 0x7F;
    uint8_t dataMsb_ = 0xFF, dataLsb_ = 0xFF;
    uint8_t flags_ = 0;
};
