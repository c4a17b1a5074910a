/*
 * Holds the marker texts and writes the blank header from which a style load starts.
 * acc_PWriteFreshHeader copies its default section names out of the same table, so the first
 * kSectionCount texts must stay in section-number order. The loader matches markers against the
 * whole table.
 */
#include "Arrangio/accomp/load/StyleImage.h"

#include <new>

namespace Arrangio::accomp {

const SectMarkerName acc_btSectMarkerName[kMarkerCount] = {
    {6, "Main A"},     {6, "Main B"},     {6, "Main C"},     {6, "Main D"},     {10, "Fill In AA"},
    {10, "Fill In BB"}, {10, "Fill In CC"}, {10, "Fill In DD"}, {7, "Intro A"},    {7, "Intro B"},
    {7, "Intro C"},    {7, "Intro D"},    {8, "Ending A"},   {8, "Ending B"},   {8, "Ending C"},
    {8, "Ending D"},   {10, "Fill In AB"}, {10, "Fill In BA"}, {10, "Fill In CD"}, {10, "Fill In DC"},
    {7, "Triplet"},    {3, "DVN"},        {4, "SInt"},       {6, "Break "},     {5, "Solo "},
};

StyleHeader* acc_PWriteFreshHeader(void* at) {
    std::memset(at, 0, kHeaderSize);
    auto* h = new (at) StyleHeader{};
    h->lMagic = kStyleMagic;
    h->lTotalSize = static_cast<std::int32_t>(kHeaderSize);
    h->lISetupOfs = 3072;
    h->bBeatNumer = 4;
    h->bBeatDenom = 2;
    h->bBeatClocks = 24;
    h->bBeat32nd = 8;
    h->lTempo = 500000;
    h->hTimeBase = kEngineTimeBase;
    // 255 means that no default section or priority has been chosen yet; the track loader tests
    // the priority for it before setting a default.
    h->bDefMainSect = h->bDefMainPri = 255;
    h->bDefIntroSect = h->bDefIntroPri = 255;
    h->bDefEndingSect = h->bDefEndingPri = 255;
    h->bDefFillSect = h->bDefFillPri = 255;
    for (int s = 0; s < kSectionCount; ++s)
        std::memcpy(h->btSectName[s], acc_btSectMarkerName[s].text, acc_btSectMarkerName[s].length);
    h->hSmallPartFlg = 0xFF00;
    std::memset(h->reserved472, 0xFF, sizeof h->reserved472);
    h->hRvcePartFlg = 0xFF00;
    h->reserved495 = 0xFF;
    h->hStylePathID = 0xFFFF;
    h->reserved504 = -1;
    return h;
}

}  // namespace Arrangio::accomp
