// The level-dependent effects: a compressor, a harmonic enhancer and a noise
// gate, second settings of the compressor and the enhancer, and a gate that
// mutes the output after a hold time of silence (auto-off). The auto-off
// gates of all instances share one silence counter.
#include "uEffect/com/up_com.h"
#include "uEffect/families/up_envelope.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

// Runs six level-dependent variants on one program image, with the differences made by the
// coefficients and addresses written at run time. dispatch turns the variant number into a
// Handler, then starts the effect, applies one parameter or refreshes the output level. The same
// parameter index means different things to different handlers, so the helpers take the Handler or
// are called only from the matching branch. The auto-off gate also keeps a deferred call running,
// whose polls share gSilenceCounter between instances.
constexpr uint32_t kInitCoefficients[] = {0x40000012, 0x4000000A, 0x00000035};
const ProgramImage<2> kImage{{}, {2, 3}};

#define ROW0 {65, 66, 68, 69, 43, 163, 163, 163, 163, 164, 163, 163, 163, 163, 163, 163}, \
             {19, 15, 121, 7, 127, 0, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0}, {0, 0, 79, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}
#define ROW1 {6, 51, 93, 163, 163, 163, 163, 163, 163, 164, 163, 163, 163, 163, 163, 163}, \
             {58, 127, 127, 0, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0}, {28, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}
#define ROW2 {65, 66, 68, 43, 163, 163, 163, 163, 163, 164, 163, 163, 163, 163, 163, 163}, \
             {19, 15, 97, 127, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0}, {0, 0, 55, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}
// ROW2 with two additions that poll reads: parameter 4, the hold time, and parameter 15, the on
// switch.
#define ROW3 {65, 66, 68, 43, 1458, 163, 163, 163, 163, 164, 163, 163, 163, 163, 163, 1459}, \
             {19, 15, 97, 127, 15, 0, 0, 0, 0, 127, 0, 0, 0, 0, 0, 1}, {0, 0, 55, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}

// The position of a row is its variant number, so the order must agree with the cases in
// handlerOf.
constexpr VariantParams kVariants[6] = {{0x5300, ROW0}, {0x5100, ROW1}, {0x5400, ROW2},
                                      {0xAB00, ROW0}, {0xAC00, ROW1}, {0x5408, ROW3}};
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kLevelExtra);

// Indexed by the auto-off gate's parameter 1; poll caps the index at 15, the last entry.
constexpr uint8_t kHoldValueTable[16] = {27, 30, 33, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 46, 48, 52};

constexpr uint16_t kAttackSlots[3] = {56, 54, 55};
constexpr uint16_t kReleaseSlots[4] = {23, 26, 28, 25};
constexpr uint16_t kSecondOrderA[5] = {17, 13, 14, 15, 16};
constexpr uint16_t kSecondOrderB[5] = {9, 5, 6, 7, 8};
constexpr uint16_t kFirstOrderA[3] = {43, 44, 45};
constexpr uint16_t kFirstOrderB[3] = {46, 47, 48};

// The auto-off gates' silence counter, one for the whole library. Signed, so
// that a hold time of 0 (limit -5) mutes at the first silent poll.
int16_t gSilenceCounter = 0;

enum class Handler { None, Compressor, Enhancer, Gate, SecondCompressor, SecondEnhancer, AutoOffGate };
// A variant outside 0 to 5 maps to None, which makes dispatch return without writing anything.
Handler handlerOf(const Prm* p) {
    switch (p->variant) {
    case 0: return Handler::Compressor;
    case 1: return Handler::Enhancer;
    case 2: return Handler::Gate;
    case 3: return Handler::SecondCompressor;
    case 4: return Handler::SecondEnhancer;
    case 5: return Handler::AutoOffGate;
    default: return Handler::None;
    }
}
bool isCompressor(Handler h) { return h == Handler::Compressor || h == Handler::SecondCompressor; }
bool isEnhancer(Handler h) { return h == Handler::Enhancer || h == Handler::SecondEnhancer; }
bool isGate(Handler h) { return h == Handler::Gate || h == Handler::AutoOffGate; }

// count must equal the length of slots: the callers pair form 2 with five slots and form 1 with
// three.
void filterTo(Prm* p, int form, int kind, int f, int q, const uint16_t* slots, int count) {
    up_WriteFilterTo(p, form, 1, kind, f, 64, q, slots, count);
}

void threshold(Prm* p, Handler h) {
    uint16_t rec[5] = {};
    if (isGate(h)) up_GetThresholdB(p->param[2], rec);
    else up_GetThresholdA(p->param[2], rec);
    // Only the last three of the five record words are used; the casts keep their bit patterns.
    up_Coefs(p, {30, 41, 42}, {static_cast<int16_t>(rec[2]), static_cast<int16_t>(rec[3]), static_cast<int16_t>(rec[4])});
}

// Takes the table number as an argument because only the compressors have a parameter for it; the
// enhancers pass 2 and the gates 9.
void ratioTable(Prm* p, int n) {
    uint32_t start = 0;
    up_GetRomTableStart(n, &start);
    up_Addrs(p, {45, 48}, {start, start});
}

void outputLevel(Prm* p, Handler h) {
    if (isEnhancer(h)) {
        const int16_t m = up_GetOutCoe(0, p->param[2], p->extra[0], 2);
        up_Coefs(p, {90, 93, 91}, {m, m, 0});
        return;
    }
    // The output level is parameter 3 on the gates and 4 on the compressors, where 3 selects the
    // ratio table.
    const int16_t o = up_GetOutCoe(1, p->param[isGate(h) ? 3 : 4], p->extra[0], 2);
    if (h == Handler::Compressor) up_Coefs(p, {89, 92, 90, 93, 91}, {0, 0, o, o, 0});
    else if (h == Handler::SecondCompressor) up_Coefs(p, {89, 92, 90, 93, 91}, {0, 0, o, 0, o});
    else up_Coefs(p, {90, 93, 91}, {o, o, 0});
}

void inputStage(Prm* p, Handler h) {
    auto c = up_GetLvlCoe(p->levelTrim, isEnhancer(h) ? 4 : 2);
    // Lowers the level by about 3 dB unless connection is 1. With c = 16384 this gives 11585,
    // which the second compressor uses whole and the others halve to 5792.
    if (p->connection != 1) c = static_cast<int16_t>(0.70710677f * static_cast<float>(c));
    const auto w = h == Handler::SecondCompressor ? c : static_cast<int16_t>(c >> 1);
    up_Coefs(p, {19, 20}, {w, w});
}

void highPass(Prm* p) {
    filterTo(p, 2, 5, p->param[0], 7, kSecondOrderA, 5);
    filterTo(p, 2, 5, p->param[0], 7, kSecondOrderB, 5);
    filterTo(p, 1, 1, p->param[0], 0, kFirstOrderA, 3);
    filterTo(p, 1, 1, p->param[0], 0, kFirstOrderB, 3);
}

void enhancerDrive(Prm* p) {
    // The top setting gives 127 * 258 = 32766, just inside a signed word; 128 would no longer fit.
    const auto w = static_cast<int16_t>(p->param[1] * 258);
    up_Coefs(p, {18, 10}, {w, w});
}

// One auto-off poll; re-arms itself every ten ticks on the state record's entry.
void poll(Prm* p) {
    DeferredCall* entry = &p->state->call;
    // poll is also called directly, from parameter and initialise, while an earlier call may still
    // be pending. Cancelling first leaves one pending call per state record.
    CancelDeferredCall(entry);
    const uint32_t r = p->ReadRegister(p, 52);
    int16_t mute = 0x7FFF;
    // Only the upper 16 bits count as signal; a value such as 0x0000FFFF is treated as silence.
    if ((r >> 16) != 0) {
        // The counter is shared, so signal at one auto-off gate restarts the hold time for the
        // others too.
        gSilenceCounter = 0;
        p->SetHold(p, 1);
    } else {
        gSilenceCounter = static_cast<int16_t>(gSilenceCounter + 1);
        const int limit = p->param[4] * 10;
        // With parameter 4 at 3 the limit is 30, and muting starts when the counter reaches 26.
        if (gSilenceCounter > limit - 5) {
            // Pinning the counter just above the threshold stops it from overflowing in a long
            // silence and keeps the next silent poll muting.
            gSilenceCounter = static_cast<int16_t>(limit - 4);
            // The count runs even while the switch is off, so turning it on after a long silence
            // mutes at once.
            if (p->param[15] != 0) {
                p->SetHold(p, kHoldValueTable[p->param[1] > 15 ? 15 : p->param[1]]);
                mute = 0;
            } else {
                p->SetHold(p, 1);
            }
        } else {
            p->SetHold(p, 1);
        }
    }
    up_Coefs(p, {53}, {mute});
    ArmDeferredCall(entry, poll, p, 10, 127);
}

void parameter(Prm* p, int index) {
    const Handler h = handlerOf(p);
    if (isEnhancer(h)) {
        switch (index) {
        case 0: highPass(p); break;
        case 1: enhancerDrive(p); break;
        case 2: outputLevel(p, h); break;
        case 9: inputStage(p, h); break;
        default: break;
        }
        return;
    }
    switch (index) {
    case 0: up_WriteAttack(p, p->param[0], kAttackSlots); break;
    case 1:
        // On the auto-off gate parameter 1 picks a hold value in poll instead, and the release
        // words stay as initialise wrote them.
        if (h != Handler::AutoOffGate) up_WriteRelease(p, p->param[1], kReleaseSlots);
        break;
    case 2: threshold(p, h); break;
    case 3:
        if (isCompressor(h)) ratioTable(p, p->param[3]);
        else outputLevel(p, h);
        break;
    case 4:
        if (isCompressor(h)) outputLevel(p, h);
        else if (h == Handler::AutoOffGate) poll(p);
        break;
    case 9: inputStage(p, h); break;
    case 15:
        if (h == Handler::AutoOffGate) poll(p);
        break;
    default: break;
    }
}

void initialise(Prm* p) {
    const Handler h = handlerOf(p);
    p->initialising = 1;
    const int16_t unity = up_GetLvlCoe(64, 2);
    up_Coefs(p, {2, 3}, {unity, unity});
    if (isEnhancer(h)) {
        // The enhancers have no parameters for attack, release, threshold or ratio, so these get
        // fixed values.
        up_WriteAttack(p, 0, kAttackSlots);
        up_WriteRelease(p, 4, kReleaseSlots);  // 32733, 32733, 35, 0
        uint16_t rec[5] = {};
        // threshold() can't be used here, because it reads parameter 2, which is the enhancers'
        // output level.
        up_GetThresholdA(79, rec);
        up_Coefs(p, {30, 41, 42}, {static_cast<int16_t>(rec[2]), static_cast<int16_t>(rec[3]), static_cast<int16_t>(rec[4])});
        ratioTable(p, 2);
        up_Coefs(p, {12, 4, 11}, {0x7FFF, 0x7FFF, 0});
        up_Coefs(p, {94, 95}, {0x2000, 0x2000});
        up_Coefs(p, {70, 72}, {0x4000, 0x4000});
        up_Coefs(p, {35, 39, 34, 38, 33, 37}, {0x4000, 0x4000, 0x5000, 0x5000, 0, 0});
        for (int index : {0, 1, 2, 9}) parameter(p, index);
    } else {
        up_Coefs(p, {94, 95}, {unity, unity});
        up_Coefs(p, {12, 4, 11}, {0x4000, 0x4000, 0});
        up_Coefs(p, {70, 72}, {0x4000, 0x4000});
        up_Coefs(p, {35, 39, 34, 38, 33, 37}, {0, 0, 0, 0, 8192, 8192});
        filterTo(p, 2, 1, 0, 0, kSecondOrderA, 5);
        filterTo(p, 2, 1, 0, 0, kSecondOrderB, 5);
        if (isCompressor(h)) {
            filterTo(p, 1, 11, 0, 0, kFirstOrderA, 3);
            filterTo(p, 1, 11, 0, 0, kFirstOrderB, 3);
            for (int index : {0, 1, 2, 3, 4, 9}) parameter(p, index);
        } else {
            // For the plain gate, parameter 9 in the loop below overwrites these words through
            // inputStage. The auto-off gate leaves 9 out of its loop, so they stay in force until
            // a message for parameter 9 arrives.
            const auto in = static_cast<int16_t>(p->mode == 1 ? 0x4000 : 0x7FFF);
            up_Coefs(p, {19, 20}, {in, in});
            ratioTable(p, 9);
            filterTo(p, 1, 11, 54, 0, kFirstOrderA, 3);
            filterTo(p, 1, 11, 54, 0, kFirstOrderB, 3);
            if (h == Handler::Gate) {
                for (int index : {0, 1, 2, 3, 9}) parameter(p, index);
            } else {
                // The same slots as kReleaseSlots, with a fixed release, which is why index 1 is
                // missing from the next loop.
                up_Coefs(p, {23, 26, 28, 25}, {32609, 32609, 159, 0});
                for (int index : {0, 2, 3}) parameter(p, index);
                // Starts the chain of polls, and covers parameters 4 and 15 in one call.
                poll(p);
            }
        }
    }
    outputLevel(p, h);  // message 2, argument 0
    p->initialising = 0;
}

// Message 0 initialises, 1 applies the parameter numbered by argument, and 2 with argument 0
// recomputes the output level from extra[0]; other messages are ignored.
void dispatch(Prm* p, int message, int argument) {
    const Handler h = handlerOf(p);
    if (h == Handler::None) return;
    if (message == 0) initialise(p);
    else if (message == 1) parameter(p, argument);
    else if (message == 2 && argument == 0) outputLevel(p, h);
}

}  // namespace

// The 6 is the number of rows in kVariants and has to follow it.
const EffectTypeModule DynamicsModule =
    up_ModuleRecord<ModuleEntries<kParams>>(6, kImage, up_FixedProgram<kInitCoefficients>, dispatch);

}  // namespace keff::up
