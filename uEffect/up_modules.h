// The 25 module records in module-table order. The records of positions 16
// and 17 are stand-ins (namespace standin): they carry their variant counts, level
// slot counts and type numbers, and their entry points describe nothing. The
// second part of the effect-type library (the modulation and delay family, the
// reverbs and the modules of effect ids 123 to 261) replaces them.
#pragma once

#include "uEffect/up_frame.h"

namespace keff::up {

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

namespace standin {
extern const EffectTypeModule ReverbModuleA;
extern const EffectTypeModule ReverbModuleB;
}  // namespace standin

constexpr int kModuleCount = 25;
struct ModuleTableEntry {
    const char* name;
    const EffectTypeModule* module;
};
extern const ModuleTableEntry ModuleTable[kModuleCount];

}  // namespace keff::up
