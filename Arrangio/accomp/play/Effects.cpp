// Effect senders, drum set-up and the play object's notice hooks.
#include "Arrangio/accomp/play/Effects.h"

#include <cstring>

#include "Arrangio/accomp/chord/ChordChange.h"
#include "Arrangio/accomp/frame/Mixer.h"
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/tracks/TrackControllers.h"

namespace Arrangio::accomp {
namespace {

// Marks a byte that a block leaves out. As the last argument of the send and store calls it means
// "no second byte", so one value is sent or stored instead of a pair.
constexpr std::uint8_t kUnset = 0xFF;
// Start of each insertion block inside the effect data. The starts lie 0x48 bytes apart, which is
// the bound storeIns checks offsets against.
constexpr int kInsBlock[2] = {0x80, 0xC8};

void sendCodes(const std::uint64_t* codes, std::uint64_t n) { mix_LSndPrmMultiCode(codes, n, kMixDestination, kMixSource); }

// The offset sits in bits 8 to 15 and the value in bits 0 to 7: offset 0x42 with value 5 gives
// 0x02014205.
std::uint64_t varCode(std::uint8_t o, std::uint8_t v) { return 0x02010000u | (std::uint64_t(o) << 8) | v; }
// Same packing, with the block number in bits 16 to 23: block 1, offset 2, value 5 gives
// 0x03010205.
std::uint64_t insCode(int b, std::uint8_t o, std::uint8_t v) {
    return 0x03000000u | (std::uint64_t(b) << 16) | (std::uint64_t(o) << 8) | v;
}

void sendVar(std::uint8_t o, std::uint8_t v) {
    const std::uint64_t c = varCode(o, v);
    sendCodes(&c, 1);
}
void sendVarPair(std::uint8_t o, std::uint8_t v, std::uint8_t w) {
    const std::uint64_t c[2] = {varCode(o, v), varCode(std::uint8_t(o + 1), w)};
    sendCodes(c, 2);
}

// One effect's type pair, the defaults of its return, pan (and send), then
// every byte of its range that is set.
void sendBlockSettings(const std::uint8_t* d, std::uint8_t typeAt, std::uint8_t first, std::uint8_t last,
                       std::uint8_t tailFirst, std::uint8_t tailLast, const std::uint8_t* defaultsAt,
                       const std::uint8_t* defaults, int defaultCount) {
    sendVarPair(typeAt, d[typeAt], d[typeAt + 1]);
    // The defaults cover exactly the offsets that the loops below would skip as unset. With
    // d[0x0C] unset, 0x40 goes out here and nothing more for 0x0C, so an offset never gets both
    // its default and a block value.
    for (int i = 0; i < defaultCount; ++i)
        if (d[defaultsAt[i]] == kUnset) sendVar(defaultsAt[i], defaults[i]);
    for (int o = first; o <= last; ++o)
        if (d[o] != kUnset) sendVar(std::uint8_t(o), d[o]);
    for (int o = tailFirst; o <= tailLast; ++o)
        if (d[o] != kUnset) sendVar(std::uint8_t(o), d[o]);
}

// The type pair goes first, then its parameters. Most values go through the sendVarPrmFn hook, so
// the installed hook decides whether they reach the mixer or are only stored.
void setVarPrm(const std::uint8_t* d, PlayObject* po) {
    if (d[0x40] != kUnset) po->sendVarPrmFn(0x40, d[0x40], d[0x41], po);
    for (int o = 0x42; o <= 0x54; o += 2)
        if (d[o] != kUnset) po->sendVarPrmFn(std::uint8_t(o), d[o], d[o + 1], po);
    // These bytes bypass the hook, so the store and the dspStage test are repeated here. Keep both
    // in step with acc_VPlayObjSendVarPrm.
    for (int o = 0x56; o <= 0x5B; ++o) {
        if (d[o] == kUnset) continue;
        acc_sEffectData[o] = d[o];
        if (po->dspStage == 0) sendVar(std::uint8_t(o), d[o]);
    }
    for (int o = 0x70; o <= 0x75; ++o)
        if (d[o] != kUnset) po->sendVarPrmFn(std::uint8_t(o), d[o], kUnset, po);
}

// Offsets 2 to 12 and 32 to 37 are single bytes, 48 to 66 are two-byte values. A pair with only
// its second byte unset is passed on as a single value, because kUnset then arrives as w.
void setInsPrm(const std::uint8_t* d, PlayObject* po) {
    for (std::uint8_t b = 0; b < 2; ++b) {
        const std::uint8_t* blk = d + kInsBlock[b];
        if (blk[0] != kUnset) po->sendInsPrmFn(b, 0, blk[0], blk[1], po);
        for (int o = 2; o <= 12; ++o)
            if (blk[o] != kUnset) po->sendInsPrmFn(b, std::uint8_t(o), blk[o], kUnset, po);
        for (int o = 32; o <= 37; ++o)
            if (blk[o] != kUnset) po->sendInsPrmFn(b, std::uint8_t(o), blk[o], kUnset, po);
        for (int o = 48; o <= 66; o += 2)
            if (blk[o] != kUnset) po->sendInsPrmFn(b, std::uint8_t(o), blk[o], blk[o + 1], po);
    }
}

void storeVar(std::uint8_t o, std::uint8_t v, std::uint8_t w) {
    if (o >= kEffectDataSize) return;
    acc_sEffectData[o] = v;
    if (w != kUnset && o + 1 < kEffectDataSize) acc_sEffectData[o + 1] = w;
}

// False means the address lies outside the two blocks and nothing was stored; the sender then
// sends nothing either. The bound keeps a write to block 0 from spilling into block 1.
bool storeIns(std::uint8_t b, std::uint8_t o, std::uint8_t v, std::uint8_t w) {
    if (b > 1 || o >= 0x48) return false;
    std::uint8_t* blk = acc_sEffectData + kInsBlock[b];
    blk[o] = v;
    if (w != kUnset && o + 1 < 0x48) blk[o + 1] = w;
    return true;
}

}  // namespace

// The effect values in force, laid out like the blocks passed in as d. The store helpers update it
// byte by byte, acc_VPlayObjRenewEffectData replaces it whole, and acc_VPlayObjSendAllDspPrm
// compares against it.
std::uint8_t acc_sEffectData[kEffectDataSize];

// Sends the blocks at 0x00 and 0x20 straight to the mixer, without the parameter hooks and without
// updating acc_sEffectData.
void acc_VSendDspSysExAll(const std::uint8_t* d, PlayObject*) {
    if (!d) return;
    static constexpr std::uint8_t reverbAt[2] = {0x0C, 0x0D}, reverbDefaults[2] = {0x40, 0x40};
    static constexpr std::uint8_t chorusAt[3] = {0x2C, 0x2D, 0x2E}, chorusDefaults[3] = {0x40, 0x40, 0x00};
    sendBlockSettings(d, 0x00, 0x02, 0x0D, 0x10, 0x15, reverbAt, reverbDefaults, 2);
    sendBlockSettings(d, 0x20, 0x22, 0x2E, 0x30, 0x35, chorusAt, chorusDefaults, 3);
}
void acc_VSendDspSysExDummy(const std::uint8_t*, PlayObject*) {}

void acc_VSetDspPrm(const std::uint8_t* d, PlayObject* po) {
    if (!d) return;
    setVarPrm(d, po);
    setInsPrm(d, po);
}
void acc_VSetDspPrmDummy(const std::uint8_t*, PlayObject*) {}
// The mixer's effect switch-over and bar trigger produce no output here.
void acc_VPlayDspPrm(const std::uint8_t*, PlayObject*) { mix_LSetEffMixPrm(); }
void acc_VPlayDspPrmDummy(const std::uint8_t*, PlayObject*) {}
void acc_VSendDspBarTrigger(const std::uint8_t*, PlayObject*) { mix_LSetEffMixPrm(); }
void acc_VSendDspBarTriggerDummy(const std::uint8_t*, PlayObject*) {}

// Switches the insertion parts off, applies the current track switches again, then sends
// controller 120 (all sound off) on channels 8 to 15. For channel 8 the code is 0xB8780000.
void acc_VSetMuteInsPart(const std::uint8_t*, PlayObject*) {
    acc_VPartObjAllPartSetInsEffectPartOn(0);
    acc_VTrkObjAllTrkChgOnOff(acc_LTrkObjGetOnTrk());
    for (std::uint8_t ch = 8; ch < 16; ++ch) {
        const std::uint64_t code = 0xB0000000u | (std::uint64_t(ch) << 24) | (120u << 16);
        mix_LSndPrmInCode(code, kMixDestination, kMixSource);
    }
}
void acc_VSetMuteInsPartDummy(const std::uint8_t*, PlayObject*) {}
// Undoes the part switch-off of acc_VSetMuteInsPart: 0xFF00 sets the bits of parts 8 to 15.
void acc_VPlayObjClrMuteInsPart() { acc_VPartObjAllPartSetInsEffectPartOn(0xFF00); }

// The value is stored before the stage test, so acc_sEffectData stays current even while a
// non-zero dspStage holds the output back. A null po counts as stage 0.
void acc_VPlayObjSendVarPrm(std::uint8_t o, std::uint8_t v, std::uint8_t w, PlayObject* po) {
    storeVar(o, v, w);
    if (po && po->dspStage != 0) return;
    if (w == kUnset) sendVar(o, v);
    else sendVarPair(o, v, w);
}
void acc_VPlayObjSendVarPrmMemOnly(std::uint8_t o, std::uint8_t v, std::uint8_t w, PlayObject*) { storeVar(o, v, w); }

void acc_VPlayObjSendInsPrm(std::uint8_t b, std::uint8_t o, std::uint8_t v, std::uint8_t w, PlayObject* po) {
    if (!storeIns(b, o, v, w) || (po && po->dspStage != 0)) return;
    if (w == kUnset) {
        const std::uint64_t c = insCode(b, o, v);
        sendCodes(&c, 1);
    } else {
        const std::uint64_t c[2] = {insCode(b, o, v), insCode(b, std::uint8_t(o + 1), w)};
        sendCodes(c, 2);
    }
}
void acc_VPlayObjSendInsPrmMemOnly(std::uint8_t b, std::uint8_t o, std::uint8_t v, std::uint8_t w, PlayObject*) {
    storeIns(b, o, v, w);
}

// What differs between a block and the values in force; a byte the block
// leaves unset is sent as the tone generator's default (0 in this build).
void acc_VPlayObjSendAllDspPrm(const std::uint8_t* d, PlayObject* po) {
    if (!d) return;
    const auto or0 = [](std::uint8_t v) -> std::uint8_t { return v == kUnset ? 0 : v; };
    // If the first byte of a pair is unset, the whole pair goes out as 0, 0, whatever the second
    // byte holds. The second argument is never kUnset here, so both bytes are always stored and
    // sent.
    for (int o = 0x42; o <= 0x54; o += 2)
        if (d[o] != acc_sEffectData[o] || d[o + 1] != acc_sEffectData[o + 1])
            po->sendVarPrmFn(std::uint8_t(o), or0(d[o]), d[o] == kUnset ? 0 : or0(d[o + 1]), po);
    for (int o = 0x70; o <= 0x75; ++o)
        if (d[o] != acc_sEffectData[o]) po->sendVarPrmFn(std::uint8_t(o), or0(d[o]), kUnset, po);
    // The type bytes at offsets 0 and 1 are not compared here; setInsPrm is what passes them on.
    for (std::uint8_t b = 0; b < 2; ++b) {
        const std::uint8_t* blk = d + kInsBlock[b];
        const std::uint8_t* now = acc_sEffectData + kInsBlock[b];
        for (int o = 2; o <= 11; ++o)
            if (blk[o] != now[o]) po->sendInsPrmFn(b, std::uint8_t(o), or0(blk[o]), kUnset, po);
        for (int o = 32; o <= 37; ++o)
            if (blk[o] != now[o]) po->sendInsPrmFn(b, std::uint8_t(o), or0(blk[o]), kUnset, po);
    }
}

// Copies unset marks too. Call it after acc_VPlayObjSendAllDspPrm for the same block, since once
// the copy is made no difference is left to send. The source must hold kEffectDataSize bytes and
// must not overlap the array.
void acc_VPlayObjRenewEffectData(const std::uint8_t* d) {
    if (d) std::memcpy(acc_sEffectData, d, kEffectDataSize);
}

// Walks a byte stream up to an 0xFF or the end. The low nibble of a controller message picks the
// track object, but partMask and the outgoing channel use that track's part, so data can leave on
// another channel than it was written for.
void acc_VPlayObjReadDrumSetupDataSub(const std::uint8_t* p, const std::uint8_t* end, std::uint16_t partMask) {
    while (p && p < end && *p != 0xFF) {
        const std::uint8_t b = *p;
        if ((b & 0xF0) == 0xB0 && end - p >= 3) {
            TrackObject& t = acc_sTrackObject[b & 0x0F];
            if (p[1] == 99) acc_VTrkObjSetNrpnMsb(&t, p[2]);
            else if (p[1] == 98) acc_VTrkObjSetNrpnLsb(&t, p[2]);
            else if (p[1] == 6 && t.ctab && t.part && (partMask & (1u << t.part->channel))) {
                // The parameter number comes from the track object, so the 99 and 98 messages must
                // precede the 6 they belong to. Other numbers than 0x14 to 0x1F are dropped.
                const std::uint8_t msb = t.trkData[36];
                if (msb >= 0x14 && msb <= 0x1F)
                    acc_VSendNrpnData(std::uint8_t(0xB0 | t.part->channel), msb, t.trkData[37], p[2]);
            }
            p += 3;
        } else if (b == 0xF0 && end - p >= 2) {
            // The length counts the bytes after itself, including a closing 0xF7.
            const std::uint8_t len = p[1];
            const std::uint8_t* body = p + 2;
            if (end - body >= len && len >= 7 && body[0] == 0x43 && (body[1] & 0xF0) == 0x10 && body[2] == 0x4C &&
                body[3] >= 0x30 && body[3] <= 0x3F && (partMask & (1u << (body[3] & 0x0F)))) {
                // Each data byte becomes its own code with a rising address. The body 43 10 4C 38
                // 24 02 50 40 F7 gives 0x38240250 and 0x38240340, then stops at F7.
                for (int i = 6, a = body[5]; i < len && body[i] != 0xF7 && a <= 15; ++i, ++a) {
                    const std::uint64_t c =
                        (std::uint64_t(body[3]) << 24) | (std::uint64_t(body[4]) << 16) | (std::uint64_t(a) << 8) | body[i];
                    sendCodes(&c, 1);
                }
            }
            // A length that runs past the end finishes the walk instead of moving p beyond the
            // buffer.
            p = end - body >= len ? body + len : end;
        } else {
            ++p;
        }
    }
}

// The rhythm parts take their drum set-up from the style's drum-setup data.
void acc_VPlayObjSendDrumSetupData(const StyleHeader* h) {
    // The offset counts from the header itself; zero or less means there is nothing to send.
    if (!h || h->lDSetupOfs <= 0 || std::size_t(h->lDSetupOfs) >= kImageCapacity) return;
    const auto* base = reinterpret_cast<const std::uint8_t*>(h);
    acc_VPlayObjReadDrumSetupDataSub(base + h->lDSetupOfs, base + kImageCapacity, (1u << 8) | (1u << 9));
}

// Not a no-op despite its name: it points acc_lWEXHeaderPtr at the area that ends where the new
// header begins, or at null without a header, and takes over the main section.
void acc_VWEXTriggerDummy(PlayObject* po) {
    acc_lWEXHeaderPtr = acc_psNewHeader ? reinterpret_cast<std::uint8_t*>(acc_psNewHeader) - kWexAreaSize : nullptr;
    po->wexSect = po->mainSect;
}
// Runs once per arming, then puts the plain trigger back in its own hook.
void acc_VWEXTriggerStyChg(PlayObject* po) {
    acc_VWEXTriggerDummy(po);
    po->wexStyChgTriggerFn = acc_VWEXTriggerDummy;
}
// Also one-shot, but leaves acc_lWEXHeaderPtr as it was and only follows the section.
void acc_VWEXTriggerSectChg(PlayObject* po) {
    po->wexSect = po->mainSect;
    po->wexSectChgTriggerFn = acc_VWEXTriggerDummy;
}
std::int64_t acc_LCancelPrmLockDummy(std::uint64_t) { return 0; }
void acc_VSendStyChgDummy(PlayObject*) {}
void acc_VPlayPartAllOn(PlayObject*) {
    acc_hPnlPlayPartFlg = 0xFF00;
    acc_VPartObjAllPartSetPanelPartOn(acc_hPnlPlayPartFlg);
}
void acc_VPlayPartAllOnDummy(PlayObject*) {}

void acc_VPlayObjSetEffectOut(PlayObject* po) { po->sendDspSysExFn = acc_VSendDspSysExAll; }
void acc_VPlayObjClrEffectOut(PlayObject* po) { po->sendDspSysExFn = acc_VSendDspSysExDummy; }
void acc_VPlayObjSetDspOut(PlayObject* po) {
    po->setMuteInsPartFn = acc_VSetMuteInsPart;
    po->setDspPrmFn = acc_VSetDspPrm;
    po->playDspPrmFn = acc_VPlayDspPrm;
    po->sendDspBarTriggerFn = acc_VSendDspBarTrigger;
    po->sendVarPrmFn = acc_VPlayObjSendVarPrm;
}
// The four block hooks become no-ops, while sendVarPrmFn still stores, so acc_sEffectData keeps
// following the values. The insertion hook has its own switch, acc_VPlayObjClrDspPrmOut.
void acc_VPlayObjClrDspOut(PlayObject* po) {
    po->setMuteInsPartFn = acc_VSetMuteInsPartDummy;
    po->setDspPrmFn = acc_VSetDspPrmDummy;
    po->playDspPrmFn = acc_VPlayDspPrmDummy;
    po->sendDspBarTriggerFn = acc_VSendDspBarTriggerDummy;
    po->sendVarPrmFn = acc_VPlayObjSendVarPrmMemOnly;
}
void acc_VPlayObjSetDspPrmOut(PlayObject* po) { po->sendInsPrmFn = acc_VPlayObjSendInsPrm; }
void acc_VPlayObjClrDspPrmOut(PlayObject* po) { po->sendInsPrmFn = acc_VPlayObjSendInsPrmMemOnly; }

}  // namespace Arrangio::accomp
