#include "instrument/LinkErrorCodes.h"

namespace nw::instrument {

std::uint32_t oxaResultToLinkError(std::int32_t moduleResult, std::uint64_t errorNumber) {
    if (moduleResult == 12) return kLinkErrCancelled;
    if (moduleResult == 10005) return errorNumber <= 0x7F ? 0x12000000u | static_cast<std::uint32_t>(errorNumber) : 0x02000003u;
    switch (moduleResult) {
        case 10001: return 0x02000001;
        case 10002: return 0x02000002;
        case 10003: return 0x02000003;
        case 10004: return 0x02000016;
        case 10006: return 0x02000018;
        case 10007: return 0x02000019;
        case 10008: return 0x0200001A;
        case 10009: return 0x0200001B;
        default: return 0x02000003;
    }
}

std::uint32_t kfpResultToLinkError(std::uint64_t clientResult, std::uint64_t r) {
    constexpr std::uint32_t kOther = 0x03000003;
    if (clientResult == 16) {
        switch (r) {
            case 1: return 0x03000001;
            case 4: return 0x03000002;
            case 5: return 0x03000027;
            case 6: return 0x03000028;
            case 7: return 0x03000029;
            case 8: return 0x0300002A;
            case 17: return 0x0300002B;
            case 18: return 0x0300002C;
            case 80: return 0x0300004F;
            case 112: return 0x03000050;
            default: break;
        }
        const auto v = static_cast<std::uint32_t>(r);
        if (r >= 32 && r <= 37) return 0x03000000u | (v + 13);
        if (r >= 48 && r <= 65) return 0x03000000u | (v + 3);
        if (r >= 67 && r <= 76) return 0x03000000u | (v + 2);
        return kOther;
    }
    switch (clientResult) {
        case 2: return 0x03000001;
        case 10: return 0x03000024;
        case 11: return 0x03000002;
        case 12: return 0x03000025;
        case 13: return 0x03000026;
        case 15: return 0x03000002;
        default: return kOther;  // 14, 17 and anything unknown
    }
}

}  // namespace nw::instrument
