// The names our own voice list and table give the converted voices: the
// General MIDI program names and drum-kit names, never the SoundFont's preset
// names (those are the font maker's text, in any encoding, and may carry
// other products' names). Every name fits the table's 20 bytes.
#pragma once

#include <string>

namespace nwtbl {

// bank 0-127 for melodic presets (0 the General MIDI set, others its
// variations, named "<program name> <bank>"), 128 for drum kits.
std::string GeneralMidiVoiceName(int bank, int program);

}  // namespace nwtbl
