// Note names ("C-2" .. "B8", flats only, "C3" = 60, "A3" = 69) and their
// frequencies. Pure functions; any thread.
#pragma once

#include <string>

namespace Hpcp {

// -1 for a name outside the table (compared exactly, case-sensitive).
int noteNumberFromName(const std::string& name);
// referenceFrequency * 2^((note - 69) / 12), single precision.
float noteFrequency(int note, float referenceFrequency);

}  // namespace Hpcp
