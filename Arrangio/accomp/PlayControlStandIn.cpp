/*
 * Holds the current and next style headers. A finished load points both into the work area, and
 * readers get the current one through a tempo check.
 */
#include "Arrangio/accomp/PlayControlStandIn.h"

namespace Arrangio::accomp {

StyleHeader* acc_psHeader = nullptr;
StyleHeader* acc_psNewHeader = nullptr;
std::uint8_t acc_bSectSet = 0;

void acc_VInitModule() {
    acc_psHeader = nullptr;
    acc_psNewHeader = nullptr;
}

void acc_VSaveInitModule() {}
void acc_VInitSpreadStyle() {}
void acc_VSetSectSet(std::uint8_t set) { acc_bSectSet = set; }

void acc_VStyleLoadEnd(std::uint8_t, std::uint8_t* workArea) {
    // Nothing is copied, so the work area must outlive both pointers.
    auto* h = reinterpret_cast<StyleHeader*>(workArea + kWexAreaSize);
    acc_psNewHeader = h;
    acc_psHeader = h;
}

std::uint8_t acc_BGetSectSelectStandIn() { return 0; }

const StyleHeader* loadedHeader() {
    const StyleHeader* h = acc_psHeader;
    return h && h->lTempo != 0 ? h : nullptr;
}

}  // namespace Arrangio::accomp
