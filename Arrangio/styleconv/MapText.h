// The map text: what the bouncer plays with a style (time division, time
// signature, sections, chords, tempi), its writer's pieces and its parser into
// a sorted list of commands. Also the numbering of sections (map 0..24, engine
// 0..19) and of chords (roots 0..11, types 0..34) used by the whole framework.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Arrangio/StyleBouncer.h"
#include "Arrangio/styleconv/Result.h"

namespace Arrangio::styleconv {

constexpr int kSectionCount = 25;        // map sections 0..24
constexpr int kEndOfSection = 24;
constexpr int kChordRootCount = 12;
constexpr int kChordTypeCount = 35;

extern const char* const SectionStrings[kSectionCount];       // "MainA" ...
extern const char* const SectionShortStrings[kSectionCount];  // "MA" ...
extern const char* const SectionMarkerStrings[kSectionCount]; // "Main A" ..., nullptr for EndOfSection
extern const int SectionEngineNumbers[kSectionCount];        // -1 for the Breaks and EndOfSection
extern const char* const EngineSectionMarkers[20];            // the engine's own order
extern const char* const ChordRootStrings[kChordRootCount];
extern const char* const ChordTypeStrings[kChordTypeCount];

// Root name + type name, and "/" + bass name for a bass of 0..11.
std::string chordName(int root, int type, int bass);

// A parsed chord or bass: note letter 1..7 (C..B), accidental -1/0/+1, type.
struct BounceChord {
    std::uint8_t letter = 127;
    std::int8_t accidental = 127;
    std::uint8_t type = 127;
    bool operator==(const BounceChord&) const = default;
};

enum CommandKind : std::uint64_t {
    kCmdSection = 0, kCmdChord = 1, kCmdTempo = 2, kCmdTimeSignature = 3, kCmdEndOfTrack = 5, kCmdNone = 7,
};

struct BounceCommand {
    std::uint64_t kind = kCmdNone;
    std::uint64_t tick = 0;  // map ticks while parsing, 1920 per quarter after sorting
    // Payload: section number / tempo / numerator in value0, exponent in value1;
    // a chord command's chord and bass.
    std::uint64_t value0 = 0, value1 = 0;
    BounceChord chord, bass;
    std::uint64_t length = 0;
    std::uint64_t reserved = 0;
};

// One line of the map, split.
struct StringMapData {
    std::string field[4];
    int line = 0;
};

struct ErrorInfo {
    int state = 0;  // 0 fine, 1 error at a line, 2 text ended inside a block
    int line = 0;
};

// Line and field helpers.
bool getLineFromMem(const std::uint8_t* text, std::size_t len, std::size_t& pos, std::string& line);
std::size_t Split(const std::string& line, std::vector<std::string>& fields, const char* delimiters);
std::string Trim(const std::string& text);
std::string Remove(const std::string& text, char c);
long long decimalValue(const std::string& text);

// Parameter readers: `notRecognised` is set when the text names nothing.
void getSectionParam(const std::string& text, int& number, bool& notRecognised);
void getChordRoot(const std::string& text, std::uint8_t& letter, std::int8_t& accidental, bool& notRecognised);
Result getChordParam(const std::string& text, BounceChord& chord, BounceChord& bass, bool& notRecognised);
// Semitone 0..11 of a spelled root; letters 1..8 and accidentals -1..1 only
// (letter 8 has no semitone of its own and gives the accidental alone).
Result complexNoteTo12Note(int letter, int accidental, int& root);

Result analize(const std::vector<StringMapData>& records, std::vector<BounceCommand>& commands,
               std::uint32_t& division, ErrorInfo& error);
void arrangeCmdList(std::vector<BounceCommand>& commands, std::uint32_t division);

// The whole parse. A faulty map writes one log line and sets `errorFlag`; the
// status stays 0 (the caller turns the flag into an error).
struct ParsedMap {
    std::vector<BounceCommand> commands;
    std::uint32_t division = 0;
};
Result loadMapData(const std::uint8_t* text, std::size_t len, ParsedMap& map, bool& errorFlag,
                   StyleBouncer::IStyleBounceLog* log);

}  // namespace Arrangio::styleconv
