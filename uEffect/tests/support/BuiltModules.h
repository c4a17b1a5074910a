// The modules built so far, with the filter groups of their coefficient
// images, for the tests that walk every variant.
#pragma once

#include <vector>

#include "ModuleChecks.h"
#include "uEffect/up_modules.h"

namespace keff::up::test {

// Pairs module descriptors with the coefficient slots of their filters, so that a test can loop
// over modules and variants without knowing any image layout itself. A test takes an entry, runs
// its module on a RecordingHost, and hands each group to groupGainDb or groupStable, which read
// the words out of that host's image. The slot numbers hold for the module as a whole, not for one
// variant, and they must follow any change to the module's image.
struct BuiltModule {
    const char* name;
    const EffectTypeModule* module;
    // Slot numbers in the order b0, b1, b2, a1, a2, then the two shifts. In {11, 9, -1, 10, -1, 1,
    // 1} b0 is slot 11, b1 slot 9 and a1 slot 10; the -1 entries read as zero. A shift of 1 makes
    // (16 >> 1) * 2048 = 16384 stand for 1.0.
    std::vector<FilterGroup> groups;
};

inline const std::vector<BuiltModule>& builtModules() {
    // Built on the first call and kept for the whole run, so callers may hold the reference.
    static const std::vector<BuiltModule> modules = {
        {"AutoPan2",
         &AutoPan2,
         {{6, 2, 3, 4, 5, 1, 1}, {24, 20, 21, 22, 23, 1, 1}, {16, 12, 13, 14, 15, 4, 4},
          {34, 30, 31, 32, 33, 4, 4}, {11, 7, 8, 9, 10, 2, 2}, {29, 25, 26, 27, 28, 2, 2}}},
        {"AmpSimulatorModule",
         &AmpSimulatorModule,
         {{8, 4, 5, 6, 7, 2, 2}, {11, 9, -1, 10, -1, 1, 1}, {37, 33, 34, 35, 36, 1, 1}, {42, 38, 39, 40, 41, 2, 2},
          {47, 43, 44, 45, 46, 4, 4}, {32, 30, -1, 31, -1, 2, 2}}},
        {"DriveModule",
         &DriveModule,
         {{72, 68, 69, 70, 71, 4, 4}, {67, 63, 64, 65, 66, 2, 2}, {62, 58, 59, 60, 61, 1, 1}, {10, 6, 7, 8, 9, 1, 1},
          {29, 30, -1, 31, -1, 1, 1}, {73, 75, -1, 74, -1, 1, 1}, {38, 34, 35, 36, 37, 1, 1}}},
        {"DynamicsModule",
         &DynamicsModule,
         {{17, 13, 14, 15, 16, 1, 1}, {9, 5, 6, 7, 8, 1, 1}, {43, 44, -1, 45, -1, 1, 1}, {46, 47, -1, 48, -1, 1, 1}}},
        {"DynaFlanger", &DynaFlanger, {{3, 1, -1, 2, -1, 1, 1}, {11, 9, -1, 10, -1, 1, 1}, {6, 4, -1, 5, -1, 2, 2}, {14, 12, -1, 13, -1, 2, 2}}},
        {"DynaFilter", &DynaFilter, {{3, 1, -1, 2, -1, 1, 1}, {11, 9, -1, 10, -1, 1, 1}, {6, 4, -1, 5, -1, 2, 2}, {14, 12, -1, 13, -1, 2, 2}}},
        {"DynaPhaser", &DynaPhaser, {{3, 1, -1, 2, -1, 1, 1}, {11, 9, -1, 10, -1, 1, 1}, {6, 4, -1, 5, -1, 2, 2}, {14, 12, -1, 13, -1, 2, 2}}},
        {"DualRotorModule",
         &DualRotorModule,
         {{20, 16, 17, 18, 19, 1, 1}, {58, 54, 55, 56, 57, 1, 1}, {25, 21, 22, 23, 24, 1, 1}, {63, 59, 60, 61, 62, 1, 1},
          {30, 26, 27, 28, 29, 4, 4}, {68, 64, 65, 66, 67, 4, 4}}},
        {"IsolatorModule",
         &IsolatorModule,
         {{0, 1, 2, 3, 4, 1, 1},
          {5, 6, 7, 8, 9, 1, 1},
          {10, 11, 12, 13, 14, 1, 1},
          {15, 16, 17, 18, 19, 1, 1},
          {20, 21, 22, 23, 24, 1, 1},
          {25, 26, 27, 28, 29, 1, 1},
          {30, 31, 32, 33, 34, 1, 1},
          {35, 36, 37, 38, 39, 1, 1}}},
        {"Lofi", &Lofi, {{22, 23, 24, 25, 26, 1, 1}, {27, 28, 29, 30, 31, 1, 1}, {32, 33, -1, 34, -1, 1, 1}, {35, 36, -1, 37, -1, 1, 1}, {38, 39, 40, 41, 42, 2, 2}, {43, 44, 45, 46, 47, 2, 2}, {48, 49, -1, 50, -1, 2, 2}, {51, 52, -1, 53, -1, 2, 2}, {54, 55, -1, 56, -1, 2, 2}, {57, 58, -1, 59, -1, 2, 2}, {60, 61, -1, 62, -1, 2, 2}, {63, 64, -1, 65, -1, 2, 2}}},
    };
    return modules;
}

}  // namespace keff::up::test
