// The 25 module records in module-table order.
#pragma once

#include "uEffect/frame/up_frame.h"

namespace keff::up {

// Declares the constant module records and the table that pairs module records with names. A
// record's address serves as its identity: up_TableWordsNeeded compares pointers with records
// named here, so a copy of a record matches no entry there and yields 0.
extern const EffectTypeModule AutoPan2;
extern const EffectTypeModule AmpSimulatorModule;
extern const EffectTypeModule DriveModule;
extern const EffectTypeModule DynamicsModule;
extern const EffectTypeModule DynaFlanger;
extern const EffectTypeModule DynaFilter;
extern const EffectTypeModule DualRotorModule;
extern const EffectTypeModule DynaPhaser;
extern const EffectTypeModule RotaryModule;
extern const EffectTypeModule ReflectionModule;
extern const EffectTypeModule IsolatorModule;
extern const EffectTypeModule Lofi;
extern const EffectTypeModule MultibandModule;
extern const EffectTypeModule ModulationFamily;
extern const EffectTypeModule ResonatorBankModule;
extern const EffectTypeModule VFlanger;
extern const EffectTypeModule DistortionModule;
extern const EffectTypeModule PhaserModule;
extern const EffectTypeModule RingModModule;
extern const EffectTypeModule WahModule;
extern const EffectTypeModule PitchEqModule;
extern const EffectTypeModule DriveDelayModule;
extern const EffectTypeModule AmpCabinetModule;
extern const EffectTypeModule ReverbModuleA;
extern const EffectTypeModule ReverbModuleB;

constexpr int kModuleCount = 25;
struct ModuleTableEntry {
    const char* name;
    const EffectTypeModule* module;
};
// A new record needs its declaration, its table entry and a higher kModuleCount together. A count
// raised without an entry leaves a null name and a null module at the end of the table.
extern const ModuleTableEntry ModuleTable[kModuleCount];

}  // namespace keff::up
