// The listing behind nw-tbldump, and the walk over every voice, element, wave
// and drum note of a prepared table through the voice data objects' own
// lookups (tests run it over damaged images to show they are safe).
#pragma once

#include "sources_softsynth/KsynIF.h"

#include <ostream>

// Writes one line per bank and program ("msb lsb program name elements") and
// then each drum kit with its sounding notes. Answers a sum over every byte
// the walk read, so the walk cannot be optimised away.
uint64_t DumpWaveTable(const TgWaveConfig& config, std::ostream& out);
