// nw-seq export: a project file's song or pattern as a Standard MIDI File,
// made by the sequencer hub for a target device.
#pragma once

#include "tools/common/Tool.h"

namespace nw::tools::seq {

inline constexpr const char* kExportSynopsis = "export FILE.nwv1 song|pattern DEVICE OUT.mid [--render source]";

// `args` are those after "export". Exit status as tools/common/Tool.h says.
int runExport(const ToolSpec& spec, const Args& args);

}  // namespace nw::tools::seq
