// What the accompaniment engine asks of its host: modes, sequence data and
// input notes. The bouncer answers with fixed values and passes on only the
// two output flags chosen at SB_Init_ext. Beside them, the conversions between
// section marker names, engine section numbers (0..19) and section-select
// controller values, which the style model and the engine also use.
//
// Thread: the render thread that holds renderMutex() (BounceObject.h); the
// flags and the remembered section name are process-wide and unguarded.
#pragma once

#include <cstdint>

namespace Arrangio::styleconv {

extern std::uint8_t _outInitSetup;
extern std::uint8_t _outAllCC;
extern const char* pcSection;

std::uint8_t _getSeqMode();
std::uint8_t _getOutInitSetupMode();
void _setOutInitSetupMode(std::uint8_t flag);
std::uint8_t _getOutAllCCMode();
void _setOutAllCCMode(std::uint8_t flag);
std::uint8_t _getRcvSetupData();
std::uint8_t _isInitAcmpSequenceData();
void _setInitAcmpSequenceData(std::uint64_t value);
void* _getAcmpSequenceDataAddress();
void _clearAcmpSequenceData(std::uint64_t a, std::uint64_t b);
void _initAcmpSequenceData(std::uint64_t a, std::uint64_t b);
void _termAcmpSequenceData(std::uint64_t a, std::uint64_t b);
std::uint8_t _convAcmpSequenceData();
void _notifyInputMidiNote(std::uint64_t a, std::uint64_t b, std::uint64_t c);
void _clearInputMidiNote(std::uint64_t a);
void _sendMidiTempoEvent(std::uint64_t a, std::uint64_t b);
std::uint8_t _isStartAction();
std::uint8_t _isAcmpPPQ();
std::uint8_t _getOutChannel();
std::uint8_t _getResendMode();
std::uint8_t _getDvn();
std::uint8_t _getAudioInfo();
std::uint8_t _getUserInfo();

// Engine number 0..19 to its marker name, remembered in pcSection; any other
// number gives the name remembered last (nullptr before the first call).
const char* convFromSectionToString(int section);
// Marker name or one of its short forms to the engine number; -1 otherwise.
int convFromStringToSection(const char* text);
// 1 for the sections a map can select (0..19 but Intro D, Ending D and the
// cross fills AB, CD, DC).
int isHandleSection(int section);
// Section-select controller value (map order) to the engine number; -1 for a
// Break or a value above 22.
int convFromCc03ToSection(int value);
// Map section number of the default section order at a position 0..14; 255
// beyond.
int getDefaultCc03Oder(int position);

}  // namespace Arrangio::styleconv
