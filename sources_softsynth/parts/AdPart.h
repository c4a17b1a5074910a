// ADP_C, the A/D input part. This system has no audio input behind it: the
// part keeps its parameters (ADP_PRM_TBL), answers reads, computes its output
// attenuation and feeds its mix settings to the resources; it plays no notes.
// Render thread only.
#pragma once

#include "sources_softsynth/parts/Part.h"

#include <array>
#include <cstddef>
#include <cstdint>

class UTG_C;

inline constexpr int kAdpRows = 38;
inline constexpr int kAdpCells = 101;
inline constexpr int kAdpPartNumber = 17;

class ADP_C {
public:
    ADP_C() = default;
    ~ADP_C();  // out of line: the tests' build forgets the part's tap records there
    ADP_C(const ADP_C&) = delete;
    ADP_C& operator=(const ADP_C&) = delete;
    void InitAdp(UTG_C* main, int partNumber = kAdpPartNumber);
    // family 0 program change, 1 control change, 2 A/D address 10 00 xx,
    // 3 items of address 11, 4 the row itself.
    int AdpMsg(int family, int number, int value);
    int GetAdpPrm(int family, int number) const;
    // Check, write and apply one row; -1 when refused.
    int SetAdpPrm(int row, int value);
    int GetPrm(int row) const;
    int InitPrm(int row, int kind);
    int receiveChannel() const { return GetPrm(12); }
    int attenuation() const { return cells_[100]; }

    UTG_C* main = nullptr;
    const char* name = "";

private:
    int RowOf(int family, int number) const;
    int Write(int row, int value);
    void Apply(int row);
    void Level();

    std::array<uint8_t, kAdpCells> cells_ {};
};
