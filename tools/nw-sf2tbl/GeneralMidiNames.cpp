/*
 * Builds a display name for a converted voice from its bank and program number alone. Bank 128 is
 * looked up among the drum kits, and other banks use the melodic table. A bank other than 0 adds
 * its number, and the name is shortened first so that the whole stays within the byte limit.
 */
#include "GeneralMidiNames.h"

namespace nwtbl {
namespace {

// Indexed by the program number counted from 0, so the order is the meaning and entries must not
// move. Bank 0 returns an entry uncut, so each must itself fit in kNameBytes.
const char* const kPrograms[128] = {
    "Acoustic Grand Piano", "Bright Acoustic Pno", "Electric Grand Piano", "Honky-tonk Piano", "Electric Piano 1",
    "Electric Piano 2", "Harpsichord", "Clavinet", "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba",
    "Xylophone", "Tubular Bells", "Dulcimer", "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion", "Nylon String Guitar", "Steel String Guitar",
    "Jazz Electric Guitar", "Clean Electric Gtr", "Muted Electric Gtr", "Overdriven Guitar", "Distortion Guitar",
    "Guitar Harmonics", "Acoustic Bass", "Finger Electric Bass", "Picked Electric Bass", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello", "Contrabass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1", "String Ensemble 2",
    "Synth Strings 1", "Synth Strings 2", "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit", "Trumpet",
    "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1", "Synth Brass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Square Lead", "Sawtooth Lead", "Calliope Lead", "Chiff Lead", "Charang Lead", "Voice Lead", "Fifths Lead",
    "Bass and Lead", "New Age Pad", "Warm Pad", "Polysynth Pad", "Choir Pad", "Bowed Pad", "Metallic Pad",
    "Halo Pad", "Sweep Pad", "Rain", "Soundtrack", "Crystal", "Atmosphere", "Brightness", "Goblins", "Echoes",
    "Sci-fi", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai", "Tinkle Bell",
    "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter", "Applause",
    "Gunshot"};

constexpr std::size_t kNameBytes = 20;

}  // namespace

std::string GeneralMidiVoiceName(int bank, int program) {
    // Keeps the table index within 0 to 127: 130 becomes 2.
    program &= 127;
    if (bank == 128) {
        switch (program) {
        case 0: return "Standard Kit";
        case 8: return "Room Kit";
        case 16: return "Power Kit";
        case 24: return "Electronic Kit";
        case 25: return "Analog Kit";
        case 32: return "Jazz Kit";
        case 40: return "Brush Kit";
        case 48: return "Orchestra Kit";
        case 56: return "Sound Effects Kit";
        // Kits without a name of their own are numbered from 1, so program 1 gives "Drum Kit 2".
        default: return "Drum Kit " + std::to_string(program + 1);
        }
    }
    std::string name = kPrograms[program];
    if (bank == 0) return name;
    const std::string suffix = " " + std::to_string(bank);
    // Cuts the name, never the number, so variations stay distinguishable. "Bright Acoustic Pno"
    // in bank 100 leaves 16 bytes, "Bright Acoustic ", and dropping the end space gives "Bright
    // Acoustic 100" without a double gap.
    name.resize(std::min(name.size(), kNameBytes - suffix.size()));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name + suffix;
}

}  // namespace nwtbl
