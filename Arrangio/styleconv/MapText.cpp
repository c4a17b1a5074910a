/*
 * Turns the map text into a time-ordered command list and holds the name and number tables for
 * sections and chords. loadMapData cuts the text into lines and up to four trimmed fields, analize
 * reads them as command lines followed by counted data lines, and arrangeCmdList sorts, rescales
 * and measures the result. Trouble travels on two paths: a failing Result ends the parse at once,
 * while an ErrorInfo state ends it with kOk, a log line and the caller's flag set. The section
 * tables are parallel, so their entries must stay in step.
 */
#include "Arrangio/styleconv/MapText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace Arrangio::styleconv {

// Six entries per letter A to D in the order main, own fill, cross fill, intro, ending, break, so
// FillInBA is 6 + 2 = 8. Commands store this index.
const char* const SectionStrings[kSectionCount] = {
    "MainA", "FillInAA", "FillInAB", "IntroA", "EndingA", "BreakA", "MainB", "FillInBB", "FillInBA",
    "IntroB", "EndingB", "BreakB", "MainC", "FillInCC", "FillInCD", "IntroC", "EndingC", "BreakC",
    "MainD", "FillInDD", "FillInDC", "IntroD", "EndingD", "BreakD", "EndOfSection"};
const char* const SectionShortStrings[kSectionCount] = {
    "MA", "FAA", "FAB", "IA", "EA", "BA", "MB", "FBB", "FBA", "IB", "EB", "BB", "MC",
    "FCC", "FCD", "IC", "EC", "BC", "MD", "FDD", "FDC", "ID", "ED", "BD", "End"};
const char* const SectionMarkerStrings[kSectionCount] = {
    "Main A", "Fill In AA", "Fill In AB", "Intro A", "Ending A", "Break A", "Main B", "Fill In BB",
    "Fill In BA", "Intro B", "Ending B", "Break B", "Main C", "Fill In CC", "Fill In CD", "Intro C",
    "Ending C", "Break C", "Main D", "Fill In DD", "Fill In DC", "Intro D", "Ending D", "Break D", nullptr};
// Maps a map number to its place in EngineSectionMarkers: entry 8, FillInBA, holds 17, and marker
// 17 is "Fill In BA". A change to either order must be made in both.
const int SectionEngineNumbers[kSectionCount] = {0, 4, 16, 8, 12, -1, 1, 5, 17, 9, 13, -1, 2,
                                                 6, 18, 10, 14, -1, 3, 7, 19, 11, 15, -1, -1};
const char* const EngineSectionMarkers[20] = {
    "Main A", "Main B", "Main C", "Main D", "Fill In AA", "Fill In BB", "Fill In CC",
    "Fill In DD", "Intro A", "Intro B", "Intro C", "Intro D", "Ending A", "Ending B",
    "Ending C", "Ending D", "Fill In AB", "Fill In BA", "Fill In CD", "Fill In DC"};
const char* const ChordRootStrings[kChordRootCount] = {"C", "C#", "D", "D#", "E", "F",
                                                       "F#", "G", "G#", "A", "A#", "B"};
const char* const ChordTypeStrings[kChordTypeCount] = {
    "Maj", "Maj6", "Maj7", "Maj7#11", "MajAdd9", "Maj9", "6_9", "aug", "min", "min6", "min7", "min7b5",
    "minAdd9", "min9", "min11", "minMaj7", "minMaj9", "dim", "dim7", "7", "7sus4", "7b5", "7_9", "7#11",
    "7_13", "7b9", "7b13", "7#9", "Maj7aug", "7aug", "1+8", "1+5", "sus4", "1+2+5", "CC"};

// Root and type index their tables directly, so they must be within 0..11 and 0..34; a bass
// outside 0..11 means none. For example 0, 10, 7 gives "Cmin7/G".
std::string chordName(int root, int type, int bass) {
    std::string name = std::string(ChordRootStrings[root]) + ChordTypeStrings[type];
    if (bass >= 0 && bass <= 11) name += std::string("/") + ChordRootStrings[bass];
    return name;
}

bool getLineFromMem(const std::uint8_t* text, std::size_t len, std::size_t& pos, std::string& line) {
    line.clear();
    if (!text || pos >= len) return false;
    while (pos < len) {
        // The position moves on before the tests, so a terminator is consumed and the next call
        // starts on the following line.
        const std::uint8_t b = text[pos++];
        // The text's last byte always closes the last line.
        if (pos == len || b == '\n') break;
        // CR LF counts as one line end; left unread, the LF would come back as an extra empty line
        // and shift the reported line numbers.
        if (b == '\r') {
            if (pos < len && text[pos] == '\n') ++pos;
            break;
        }
        line.push_back(char(b));
    }
    return true;
}

// Empty pieces are dropped, so later fields move left: "0,,MainA" gives "0" and "MainA". A piece
// holding only a space does keep its place.
std::size_t Split(const std::string& line, std::vector<std::string>& fields, const char* delimiters) {
    fields.clear();
    std::string piece;
    for (char c : line) {
        // strchr also finds the string's own terminator, so a NUL byte in the line needs the
        // second test to count as ordinary text.
        if (std::strchr(delimiters, c) && c != '\0') {
            if (!piece.empty()) fields.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.empty()) fields.push_back(piece);
    return fields.size();
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // Without this exit a text of blanks would reach substr with npos and throw.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string Remove(const std::string& text, char c) {
    std::string out;
    for (char x : text)
        if (x != c) out.push_back(x);
    return out;
}

// Reads an optional sign and the digits up to the first other character: "120x" gives 120, and a
// text without digits gives 0. A number too long for the type keeps only its leading digits.
long long decimalValue(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (v > (0x7FFFFFFFFFFFFFFFLL - 9) / 10) break;  // saturate rather than overflow
        v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

// Spaces are removed first, so the marker form "Fill In AA" matches "FillInAA". Case matters, and
// number is left untouched when nothing matches.
void getSectionParam(const std::string& text, int& number, bool& notRecognised) {
    const std::string name = Remove(text, ' ');
    for (int n = 0; n < kSectionCount; ++n) {
        if (name == SectionStrings[n] || name == SectionShortStrings[n]) {
            number = n;
            notRecognised = false;
            return;
        }
    }
    notRecognised = true;
}

// Only the first two characters are looked at, and the rest is left to the caller: "Bbmin7" gives
// letter 7 and accidental -1. The outputs are written only on success.
void getChordRoot(const std::string& text, std::uint8_t& letter, std::int8_t& accidental, bool& notRecognised) {
    static const char kLetters[] = "CDEFGAB";
    notRecognised = true;
    if (text.empty()) return;
    const char* at = std::strchr(kLetters, text[0]);
    if (!at || text[0] == '\0') return;
    letter = std::uint8_t(at - kLetters + 1);
    accidental = text.size() > 1 && text[1] == '#' ? 1 : text.size() > 1 && text[1] == 'b' ? -1 : 0;
    notRecognised = false;
}

// An unknown root or type only sets notRecognised and returns kOk, but an unreadable bass after
// the slash returns fail(3), which stops the whole parse. A type name is required, so "C" alone is
// not recognised while "CMaj" is.
Result getChordParam(const std::string& text, BounceChord& chord, BounceChord& bass, bool& notRecognised) {
    std::uint8_t letter = 127;
    std::int8_t accidental = 127;
    getChordRoot(text, letter, accidental, notRecognised);
    if (notRecognised) return kOk;
    const std::string typeText = text.substr(accidental != 0 ? 2 : 1);
    // Longest names first; the first name found anywhere decides and must
    // stand at the start. A plain array, so nothing destroys it at exit: a
    // conversion on the low-priority pool may still read it while the
    // process exits.
    static const std::array<int, kChordTypeCount> byLength = [] {
        std::array<int, kChordTypeCount> order{};
        for (int i = 0; i < kChordTypeCount; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [](int a, int b) {
            return std::strlen(ChordTypeStrings[a]) > std::strlen(ChordTypeStrings[b]);
        });
        return order;
    }();
    int type = -1;
    // For "Cmin7b5" the rest is "min7b5", which is met before "min7", "7b5" and "min"; in table
    // order "min" would win and lose the remainder.
    for (int t : byLength) {
        const auto found = typeText.find(ChordTypeStrings[t]);
        if (found == std::string::npos) continue;
        if (found == 0) type = t;
        break;
    }
    if (type < 0) {
        notRecognised = true;
        return kOk;
    }
    chord = {letter, accidental, std::uint8_t(type)};
    bass = {};
    const auto slash = text.find('/');
    if (slash != std::string::npos) {
        bool bassNotRecognised = true;
        std::uint8_t bassLetter = 127;
        std::int8_t bassAccidental = 127;
        getChordRoot(text.substr(slash + 1), bassLetter, bassAccidental, bassNotRecognised);
        if (bassNotRecognised) return fail(3);
        // A bass carries no type, so 127 stays there; a bass with 127 in all its fields means the
        // chord has none.
        bass = {bassLetter, bassAccidental, 127};
    }
    notRecognised = false;
    return kOk;
}

Result complexNoteTo12Note(int letter, int accidental, int& root) {
    static const int kSemitone[9] = {0, 0, 2, 4, 5, 7, 9, 11, 0};
    if (letter < 1 || letter > 8 || accidental < -1 || accidental > 1) return fail(1);
    // Adding 12 before the second remainder keeps the result in 0..11: Cb is 0 - 1 and gives 11,
    // B# is 11 + 1 and gives 0.
    root = ((kSemitone[letter] + accidental) % 12 + 12) % 12;
    return kOk;
}

namespace {

// The position is the command kind, so the first four must follow CommandKind. Entry 4 sets the
// division; 5 and 6 are accepted without effect, so reading goes on after "$end$".
const char* const kIdentifiers[] = {"$Section$", "$Chord$", "$Tempo$", "$TimeSignature$", "$TimeDivision$", "$end$", "#"};

Result readCommand(const StringMapData& record, int& kind, long long& count, ErrorInfo& error) {
    for (int i = 0; i < 7; ++i) {
        if (record.field[0] == kIdentifiers[i]) {
            kind = i;
            count = decimalValue(record.field[1]);
            return kOk;
        }
    }
    // The status stays kOk although the line is unknown, so the caller has to test error.state as
    // well.
    error = {1, record.line};
    return kOk;
}

// One data line of a block; false when it is not recognised.
Result readData(int kind, const StringMapData& r, std::vector<BounceCommand>& commands, ErrorInfo& error) {
    BounceCommand c;
    c.kind = std::uint64_t(kind);
    c.tick = std::uint64_t(decimalValue(r.field[1]));
    bool notRecognised = false;
    switch (kind) {
    case int(kCmdSection): {
        int n = 0;
        getSectionParam(r.field[2], n, notRecognised);
        c.value0 = std::uint64_t(n);
        break;
    }
    case int(kCmdChord): {
        const Result e = getChordParam(r.field[2], c.chord, c.bass, notRecognised);
        if (e) return e;
        break;
    }
    case int(kCmdTempo):
        c.value0 = std::uint64_t(decimalValue(r.field[2]));
        break;
    default:
        c.value0 = std::uint64_t(decimalValue(r.field[2]));
        c.value1 = std::uint64_t(decimalValue(r.field[3]));
        break;
    }
    if (notRecognised) {
        error = {1, r.line};
        return kOk;
    }
    commands.push_back(c);
    return kOk;
}

// Fractions are cut off. Values from 2^64 - 2048, the largest double below 2^64, give the maximum,
// because converting a double that does not fit is undefined.
std::uint64_t scaleTick(std::uint64_t tick, double factor) {
    const double v = factor * double(tick);
    return v >= 18446744073709549568.0 ? ~std::uint64_t(0) : std::uint64_t(v);
}

}  // namespace

Result analize(const std::vector<StringMapData>& records, std::vector<BounceCommand>& commands,
               std::uint32_t& division, ErrorInfo& error) {
    std::size_t i = 0;
    while (i < records.size() && error.state == 0) {
        int kind = 0;
        long long count = 0;
        Result r = readCommand(records[i], kind, count, error);
        if (r) return nest(r, 2);
        if (error.state) break;
        ++i;
        if (kind <= int(kCmdTimeSignature)) {
            // The count alone marks the end of a block. If it is too high, the next command line
            // is read as data; if too low, a data line stands where a command is expected and is
            // reported as an error.
            for (long long n = 0; n < count; ++n, ++i) {
                if (i >= records.size()) {
                    error = {2, 0};
                    break;
                }
                // The step tells the block kind: a bad bass, 0x80000003, becomes 0x80000034 here
                // and 0x80000343 after loadMapData.
                if ((r = readData(kind, records[i], commands, error))) return nest(r, unsigned(3 + kind));
                if (error.state) break;
            }
        } else if (kind == 4) {
            division = std::uint32_t(count);
        }
    }
    // Also reached after an ErrorInfo state, so the commands read before the fault are still
    // sorted and scaled.
    arrangeCmdList(commands, division);
    return kOk;
}

// Ticks are rescaled in place, so this must run once per list. With a division of 480 the factor
// is 4, and tick 1920 becomes 7680.
void arrangeCmdList(std::vector<BounceCommand>& commands, std::uint32_t division) {
    std::stable_sort(commands.begin(), commands.end(), [](const BounceCommand& a, const BounceCommand& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.kind < b.kind;
    });
    // A map without a division is taken as already in engine ticks.
    const double factor = division ? 1920.0 / double(division) : 1.0;
    for (auto& c : commands) c.tick = scaleTick(c.tick, factor);
    // The sort puts a section before a chord of the same tick; this pass turns them round. After
    // each swap the section is compared with the next command, so it moves behind several chords
    // too.
    for (std::size_t i = 0; i + 1 < commands.size(); ++i) {
        auto& a = commands[i];
        auto& b = commands[i + 1];
        if (a.kind == kCmdSection && b.kind == kCmdChord && a.tick == b.tick) std::swap(a, b);
    }
    auto isStep = [](const BounceCommand& c) { return c.kind == kCmdSection || c.kind == kCmdChord; };
    for (std::size_t i = 0; i < commands.size(); ++i) {
        auto& c = commands[i];
        c.length = 0;
        if (!isStep(c)) continue;
        // The length runs to the next section or chord, passing over tempo and time signature. A
        // chord and section at 0 followed by a chord at 7680 get 0 and 7680; the last step keeps
        // 0.
        for (std::size_t j = i + 1; j < commands.size(); ++j) {
            if (isStep(commands[j])) {
                c.length = commands[j].tick - c.tick;
                break;
            }
        }
        if (c.kind == kCmdSection && c.value0 == kEndOfSection) c.length = 0;
    }
}

Result loadMapData(const std::uint8_t* text, std::size_t len, ParsedMap& map, bool& errorFlag,
                   StyleBouncer::IStyleBounceLog* log) {
    if (!text) return fail(1);
    std::vector<StringMapData> records;
    std::size_t pos = 0;
    std::string line;
    std::vector<std::string> pieces;
    for (int number = 1; getLineFromMem(text, len, pos, line); ++number) {
        // Comment lines are left out of the records, so they do not count towards a block, but
        // they still advance the line number. A blank line does become a record.
        if (!line.empty() && line[0] == '#') continue;
        StringMapData r;
        r.line = number;
        Split(line, pieces, ",");
        for (std::size_t f = 0; f < 4 && f < pieces.size(); ++f) r.field[f] = Trim(pieces[f]);
        records.push_back(std::move(r));
    }
    ErrorInfo error;
    map.commands.clear();
    map.division = 0;
    const Result r = analize(records, map.commands, map.division, error);
    if (r) return nest(r, 3);
    if (error.state) {
        char message[64];
        if (error.state == 1) std::snprintf(message, sizeof message, "error at line:%d", error.line);
        else if (error.state == 2) std::snprintf(message, sizeof message, "reached EOF.");
        else std::snprintf(message, sizeof message, "Unknown Error occurred.");
        if (log) log->write(message);
        // The flag is only ever set here, so the caller must clear it before the call.
        errorFlag = true;
    }
    return kOk;
}

}  // namespace Arrangio::styleconv
