// Inside the modulation and delay family (ModulationFamily.cpp): the slot
// layout we give the host's program, the steps every handler shares, and the
// handlers by family. One layout serves every descriptor kind:
//
// Coefficient slots
//   0x00-0x03  dry L, dry R, wet L, wet R (the four level-fading slots;
//              the two-rotor balance writes r, r, w, w here)
//   0x04 0x05 0x30 0x31  depth words (C2 and C4 read 0x04 and 0x30 back from
//              the host's coefficient image); symphonic: a to 0x04-0x06,
//              b to 0x30-0x32; flanger: 0x04 and 0x30
//   0x08-0x0B  amplitude words
//   0x0C-0x0F  feedback: left straight, right straight, left cross, right cross
//              (the tempo delays' two pairs: 0x0C/0x0D and 0x0E/0x0F)
//   0x10 0x15  EQ low L and R (five words each, shifts 1/1)
//   0x1A 0x1F  EQ high L and R (shifts 4/4; the two-rotor EQ high uses 0x1A)
//   0x24 0x29  mid EQ L and R (shifts 2/2; the two-rotor fixed mids)
//   0x2E 0x2F 0x34  routing words
//   0x35 0x36  output pair 1; 0x37 0x3E output pair 2
//   0x38 0x3B  input filters L and R (first order, three words each)
//   0x3F 0x40  level words
//   0x41 0x42, 0x43 0x44  damping L and R
//   0x45-0x48  auto-pan pan group
//   0x49 0x4A  second cross-feedback pair (D5)
//   0x4D 0x52  two-rotor crossover low and high (shifts 1/1)
//   0x57       two-rotor EQ low (shifts 4/4)
//   0x100 + i  descriptor setting i (the host's initial program words)
// Address slots
//   0x00-0x03  first tap group (single taps of the delays), 0x04-0x08 second
//              tap group (chorus), 0x09 and 0x0A split slots; the tremolo and
//              the switched modulation put their three or five stereo
//              addresses at 0x00-0x02 and 0x02-0x06 (the latter after its
//              first tap pair 0x00/0x01); descriptor addresses go to 0x00-0x09.
//
// All of it runs on the caller's thread, allocates nothing and waits on nothing.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "uEffect/frame/up_frame.h"

namespace keff::up::modulation {

namespace slot {
constexpr uint16_t kDryL = 0x00, kDryR = 0x01, kWetL = 0x02, kWetR = 0x03;
constexpr uint16_t kDepth[4] = {0x04, 0x05, 0x30, 0x31};
constexpr uint16_t kAmplitude[4] = {0x08, 0x09, 0x0A, 0x0B};
constexpr uint16_t kFeedback[4] = {0x0C, 0x0D, 0x0E, 0x0F};
constexpr uint16_t kEqLowL = 0x10, kEqLowR = 0x15, kEqHighL = 0x1A, kEqHighR = 0x1F;
constexpr uint16_t kMidL = 0x24, kMidR = 0x29;
constexpr uint16_t kRouting[3] = {0x2E, 0x2F, 0x34};
constexpr uint16_t kOutput[4] = {0x35, 0x36, 0x37, 0x3E};
constexpr uint16_t kInputL = 0x38, kInputR = 0x3B;
constexpr uint16_t kLevel[2] = {0x3F, 0x40};
constexpr uint16_t kDampingL = 0x41, kDampingR = 0x43;
constexpr uint16_t kPan[4] = {0x45, 0x46, 0x47, 0x48};
constexpr uint16_t kCrossPair2[2] = {0x49, 0x4A};
constexpr uint16_t kCrossoverLow = 0x4D, kCrossoverHigh = 0x52, kRotorEqLow = 0x57;
constexpr uint16_t kDescriptor = 0x100;
// The words C2 and C4 read back from the coefficient image.
constexpr uint16_t kCentreA = 0x04, kCentreB = 0x30;

constexpr uint16_t kSplit1 = 0x09, kSplit2 = 0x0A;
}  // namespace slot

// Host call short forms.
void word(Prm* p, uint16_t slot, int16_t w);
void words(Prm* p, int n, const uint16_t* slots, const int16_t* w);
void address(Prm* p, uint16_t slot, uint32_t a);
void addresses(Prm* p, int n, const uint16_t* slots, const uint32_t* a);

// The shared steps.
// One filter group of five (form 2) or three (form 1) words from `first`.
void filterGroup(Prm* p, int form, int shift, int kind, int frequency, int gain, int q, uint16_t first);
void eqLow(Prm* p, int frequency, int gain);
void eqHigh(Prm* p, int frequency, int gain);
void midEq(Prm* p);
void flatMidPair(Prm* p);
void flatInputFilters(Prm* p);
// The four dry/wet words for `wet` with fade table `table`; the handlers set
// wetForced by their own rules. wetOf: 127 at connection 1, else parameter 9.
void dryWet(Prm* p, int table, int wet);
int wetOf(const Prm* p);
int tableByMode(const Prm* p);
int16_t feedbackWord(int scale, int feedback);
int feedbackScaleByMode(const Prm* p);
uint32_t firstBase(const Prm* p);
uint32_t secondBase(const Prm* p);
uint32_t delayBase(const Prm* p);
uint32_t memorySize(Prm* p);
uint32_t halfSplit(Prm* p);
uint32_t offsetSamples(const Prm* p, int offset);  // up_CalDly10 of DelayTable50[offset]
void oscillatorRate(Prm* p, int value, const int* shifts, int count);
void syncRate(Prm* p, int note, int count);
void phaseField(Prm* p, int oscillator, int value, int commitKind);
// Message 20: argument 11 re-applies `reapply`; 12 and 13 restart the
// oscillators when `tempoVariant` and the synchronisation parameter is 1 or 2.
void tempoEvent(Prm* p, int argument, bool tempoVariant, int syncParameter, void (*reapply)(Prm*, int), int index);
void outputLevel(Prm* p);

// Applies the parameters of `order` in turn.
inline void applyAll(Prm* p, void (*apply)(Prm*, int), std::initializer_list<int> order) {
    for (int index : order) apply(p, index);
}

// Message 0 runs `init` with `initialising` set; message 1 applies its
// argument; message 2 with argument 0 runs `message2`, or without one
// re-applies the dry/wet (parameter 9).
void runHandler(Prm* p, int message, int argument, void (*apply)(Prm*, int), void (*init)(Prm*),
                void (*message2)(Prm*) = nullptr);

// Handlers: (Prm, message, argument).
void chorusC(Prm* p, int message, int argument);
void chorusC2(Prm* p, int message, int argument);
void chorusC3(Prm* p, int message, int argument);
void chorusC4(Prm* p, int message, int argument);
void flangerF(Prm* p, int message, int argument);
void symphonicS(Prm* p, int message, int argument);
void delayD1(Prm* p, int message, int argument);
void delayD2(Prm* p, int message, int argument);
void delayD3(Prm* p, int message, int argument);
void delayD4(Prm* p, int message, int argument);
void delayD5(Prm* p, int message, int argument);
void tempoT1(Prm* p, int message, int argument);
void tempoT2(Prm* p, int message, int argument);
void tempoT3(Prm* p, int message, int argument);
void rotaryR1(Prm* p, int message, int argument);
void rotaryR2(Prm* p, int message, int argument);
void tremoloM(Prm* p, int message, int argument);
void autoPan(Prm* p, int message, int argument);
void phaseP(Prm* p, int message, int argument);
void switchedE(Prm* p, int message, int argument);

}  // namespace keff::up::modulation
