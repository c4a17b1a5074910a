// The module table in its fixed order.
#include "uEffect/frame/up_modules.h"

namespace keff::up {

// Pairs each module's name with a pointer to its record, so the table refers to the records and
// copies none. Position carries meaning, as the order is fixed: inserting or moving a row shifts
// the index of others. `kModuleCount` must match the rows, since surplus rows fail to compile
// while missing ones would be filled in silently.
const ModuleTableEntry ModuleTable[kModuleCount] = {
    {"AutoPan2", &AutoPan2},
    {"AmpSimulatorModule", &AmpSimulatorModule},
    {"DriveModule", &DriveModule},
    {"DynamicsModule", &DynamicsModule},
    {"DynaFlanger", &DynaFlanger},
    {"DynaFilter", &DynaFilter},
    {"DualRotorModule", &DualRotorModule},
    {"DynaPhaser", &DynaPhaser},
    {"RotaryModule", &RotaryModule},
    {"ReflectionModule", &ReflectionModule},
    {"IsolatorModule", &IsolatorModule},
    {"Lofi", &Lofi},
    {"MultibandModule", &MultibandModule},
    {"ModulationFamily", &ModulationFamily},
    {"PitchEqModule", &PitchEqModule},
    {"PhaserModule", &PhaserModule},
    {"ReverbModuleA", &ReverbModuleA},
    {"ReverbModuleB", &ReverbModuleB},
    {"RingModModule", &RingModModule},
    {"DistortionModule", &DistortionModule},
    {"ResonatorBankModule", &ResonatorBankModule},
    {"AmpCabinetModule", &AmpCabinetModule},
    {"VFlanger", &VFlanger},
    {"DriveDelayModule", &DriveDelayModule},
    {"WahModule", &WahModule},
};

}  // namespace keff::up
