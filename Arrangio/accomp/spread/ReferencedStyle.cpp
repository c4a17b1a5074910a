// Loading a referenced style for spreading: its bytes come from the preset
// table (the style number in bits 1..13 of its file ID) and go through the
// loader's file-data path into the given work area, without spreading of
// their own. The loader's state of the style being spread is put back
// afterwards, so its getters still describe that load.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include <tuple>

#include "Arrangio/accomp/load/LoaderState.h"
#include "Arrangio/accomp/Providers.h"
#include "Arrangio/accomp/spread/Spread.h"

namespace Arrangio::accomp {
namespace {

// What a nested load changes of the load that ran before it.
auto loaderState() {
    return std::tie(acc_pbLoadWorkTop, acc_psLoadStyleHeader, acc_pbLoadStyleBuf, acc_lStyleBufRem,
                    acc_lLoadStyleTotalSize, acc_shLoadStyleNum, acc_bDVNVer, acc_bLoadOkNg, acc_bLoadStyleFlag,
                    acc_bLoadErrFlg, acc_bLoadStylePart, acc_bCnttCopy, acc_lISetupAddress);
}

}  // namespace

bool acc_oLoadStyle(std::uint8_t* area, std::uint16_t fileId) {
    const PresetTable* table = acc_PGetPresetTable();
    if (!area || !table || fileId == 0xFFFF) return false;
    std::size_t size = 0;
    const std::uint8_t* bytes = table->styleBytes(std::uint16_t((fileId >> 1) & 0x1FFF), size);
    if (!bytes || size == 0 || size > std::size_t(INT64_MAX)) return false;
    const auto before = std::apply([](auto&... v) { return std::make_tuple(v...); }, loaderState());
    StyleLoadInfo info{fileId, area, 0, nullptr};
    StyleLoadRequest request{&info, bytes, std::int64_t(size), 0};
    acc_VStyleLoadInit(&info);
    const bool loaded = acc_SLLoadChgStyle(&request) == 0 && acc_bLoadStyleFlag == kLoadInputEnd;
    loaderState() = before;
    if (!loaded) return false;
    auto* h = reinterpret_cast<StyleHeader*>(area + kWexAreaSize);
    h->hStylePathID = fileId;
    acc_sSpread.acc_psReadStyle = h;
    return true;
}

}  // namespace Arrangio::accomp
