/*
 * Answers the accompaniment engine's queries with constants and empty bodies, apart from two
 * output flags that are stored and handed back, and converts between section names and numbers. A
 * name is looked up among the engine markers, then the short forms, then the aliases listed here,
 * and the first exact match wins. Map numbers become engine numbers through SectionEngineNumbers.
 * The flags and pcSection are plain globals that keep their last value between calls.
 */
#include "Arrangio/styleconv/HostCallbacks.h"

#include <string_view>

#include "Arrangio/styleconv/MapText.h"

namespace Arrangio::styleconv {
namespace {

// The marker names of EngineSectionMarkers, the short forms of
// SectionShortStrings that name an engine section ("ID" and "ED" do not), the
// fills without "In", and the break fill.
struct Alias {
    const char* text;
    // An engine number, not a map number: Fill AA is 4 here but 1 in map order.
    int section;
};
constexpr Alias kAliases[] = {
    {"Fill AA", 4}, {"Fill BB", 5}, {"Fill CC", 6}, {"Fill DD", 7},   {"Fill AB", 16},
    {"Fill BA", 17}, {"Fill CD", 18}, {"Fill DC", 19}, {"Break Fill", 17},
};

}  // namespace

std::uint8_t _outInitSetup = 0;
std::uint8_t _outAllCC = 0;
const char* pcSection = nullptr;

std::uint8_t _getSeqMode() { return 0; }
std::uint8_t _getOutInitSetupMode() { return _outInitSetup; }
void _setOutInitSetupMode(std::uint8_t flag) { _outInitSetup = flag; }
std::uint8_t _getOutAllCCMode() { return _outAllCC; }
void _setOutAllCCMode(std::uint8_t flag) { _outAllCC = flag; }
std::uint8_t _getRcvSetupData() { return 0; }
std::uint8_t _isInitAcmpSequenceData() { return 0; }
void _setInitAcmpSequenceData(std::uint64_t) {}
void* _getAcmpSequenceDataAddress() { return nullptr; }
void _clearAcmpSequenceData(std::uint64_t, std::uint64_t) {}
void _initAcmpSequenceData(std::uint64_t, std::uint64_t) {}
void _termAcmpSequenceData(std::uint64_t, std::uint64_t) {}
std::uint8_t _convAcmpSequenceData() { return 0; }
void _notifyInputMidiNote(std::uint64_t, std::uint64_t, std::uint64_t) {}
void _clearInputMidiNote(std::uint64_t) {}
void _sendMidiTempoEvent(std::uint64_t, std::uint64_t) {}
std::uint8_t _isStartAction() { return 0; }
std::uint8_t _isAcmpPPQ() { return 0; }
std::uint8_t _getOutChannel() { return 0; }
std::uint8_t _getResendMode() { return 0; }
std::uint8_t _getDvn() { return 0; }
std::uint8_t _getAudioInfo() { return 0; }
std::uint8_t _getUserInfo() { return 0; }

const char* convFromSectionToString(int section) {
    // The pointer kept here refers to a string literal, so it stays valid after the call and must
    // not be freed.
    if (section >= 0 && section < 20) pcSection = EngineSectionMarkers[section];
    return pcSection;
}

int convFromStringToSection(const char* text) {
    if (!text) return -1;
    const std::string_view t(text);
    for (int s = 0; s < 20; ++s)
        if (t == EngineSectionMarkers[s]) return s;
    // The short forms stand in map order, so the loop walks map numbers and translates: "FBA" is
    // entry 8 and returns 17.
    for (int n = 0; n < kSectionCount; ++n) {
        const int s = SectionEngineNumbers[n];
        if (s < 0 || s == 11 || s == 15) continue;  // no short form for Intro D, Ending D
        if (t == SectionShortStrings[n]) return s;
    }
    for (const Alias& a : kAliases)
        if (t == a.text) return a.section;
    return -1;
}

int isHandleSection(int section) {
    if (section < 0 || section >= 20) return 0;
    // Of the cross fills only 17, Fill In BA, passes.
    return (section == 11 || section == 15 || section == 16 || section == 18 || section == 19) ? 0 : 1;
}

int convFromCc03ToSection(int value) {
    if (value < 0 || value > 22) return -1;
    return SectionEngineNumbers[value];
}

// The result is still a map number: position 5 gives 13, FillInCC, which convFromCc03ToSection
// turns into engine number 6.
int getDefaultCc03Oder(int position) {
    static constexpr int kOrder[15] = {3, 1, 0, 7, 6, 13, 12, 19, 18, 8, 4, 9, 10, 15, 16};
    if (position < 0 || position > 14) return 255;
    return kOrder[position];
}

}  // namespace Arrangio::styleconv
