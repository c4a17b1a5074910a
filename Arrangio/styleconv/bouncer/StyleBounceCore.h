// The bouncer's core: starts the accompaniment engine and loads a style into
// it, keeps its own parsed copy of the style (sections, setup part), switches
// the engine's sections and chords, steps it, and writes the events that
// frame a rendered track. Everything the engine plays arrives through the
// sinks (EngineSinks.h) in the capture list sEventRcv, from where outEvent
// moves it into the track.
//
// The bouncer only calls the engine's acc_ and my_acc_ entry points; it
// transposes nothing itself.
//
// Thread: the render thread that holds renderMutex() (BounceObject.h); the
// engine and the capture list are process-wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Arrangio/StyleBouncer.h"
#include "Arrangio/styleconv/MapText.h"
#include "Arrangio/styleconv/SmfStyle.h"
#include "Arrangio/styleconv/StyleBouncerSmf.h"

namespace Arrangio::styleconv {

// Nothing fills it; emptied by removeAllEventSetup (lives to the end of the
// process).
extern std::vector<std::unique_ptr<CEvnt>>& sEventSetup;

constexpr std::uint8_t kTagEngine = 16, kTagNoteEnd = 64, kTagSection = 80, kTagChord = 96;

struct SectionInfo {
    std::string name;
    std::uint64_t startTick = 0;
    std::uint64_t measures = 1;
    std::uint8_t numerator = 4;
    std::size_t first = 0, last = 0;
};

struct CStyleBouncerParam {
    std::uint8_t usedSection[24] = {};
    bool fixedMeasures = false;
    std::int32_t measureCount = 0;
    unsigned chordRoot = 0, chordType = 0, bassRoot = 0;
    std::uint8_t bassType = 0;
};

// Moves the capture list into the track at `tick`; a note end tagged 64 one
// tick of the style's own division later.
Result outEvent(std::uint64_t tick, CTrk* track, std::uint16_t styleDivision);
// Drops every note a chord change started and ended within one engine step,
// with the portamento control before it.
Result removeGateTime0(std::vector<std::unique_ptr<CEvnt>>* list);
// Drops every note of the finished track that ends in the tick it starts
// (a synthesiser would end the key before it sounds), and moves the end of a
// note still sounding before a stroke of its key in the same tick.
Result removeZeroLengthNotes(CTrk* track);
Result markChordChangeEvent(std::vector<std::unique_ptr<CEvnt>>* list, std::uint8_t tag);
void removeAllEventRcv();
void removeAllEventSetup();

// The longest render: 9999 measures. A map may ask no more (of 4/4), and a
// section the section render plays once may last no longer.
constexpr std::uint64_t kLongestRenderMeasures = 9999;

// The file forms' status when memory runs out: 0x8000000C.
constexpr unsigned kOutOfMemoryStep = 12;

class CStyleBounceCore {
public:
    CStyleBounceCore();
    virtual ~CStyleBounceCore() = default;
    CStyleBounceCore(const CStyleBounceCore&) = delete;
    CStyleBounceCore& operator=(const CStyleBounceCore&) = delete;

    // The section-by-section render: every used section of the style once,
    // in the order of its markers, for the parameters' one chord
    // (bouncer/StyleBounceSections.cpp).
    virtual Result makeSmf(CSmf& file, CStyleBouncerParam& param);
    Result getCommonChannelConvertTable(const CStyleBouncerParam& param, unsigned root, unsigned type,
                                        std::size_t size, std::uint8_t* table, bool& conflict) const;

    // The file forms (bouncer/StyleBounceFile.cpp): the style read from a
    // path, the rendered file written to a path atomically (a temporary file
    // beside it, then a rename), so a failure leaves no file. Memory running
    // out in either file form gives step kOutOfMemoryStep.
    Result execute(const char* stylePath, const char* outputPath, CStyleBouncerParam& param);
    Result executeFiles(const char* stylePath, const char* outputPath, CStyleBouncerParam& param);
    Result loadDvn(const char* path);
    Result writeSmf(const CSmf& file, const char* path);

    Result initZ9Engine(std::size_t length, const std::uint8_t* bytes);
    Result setDvnData(const std::uint8_t* bytes, std::size_t length);
    Result analizeDvn(const std::uint8_t* bytes, std::size_t length);
    Result analizeSetup(std::size_t end, std::uint8_t& numerator, std::uint8_t& denominator);
    Result getSection(const char* name, CSection*& section) const;
    static Result getSectionIndex(const char* name, int& index);
    static Result getAcmpSectionIndex(const char* name, int& index);
    Result analizeUsedTrack(const CStyleBouncerParam& param);
    Result getChannelConvertTable(const char* name, unsigned root, unsigned type, std::size_t size,
                                  std::uint8_t* table) const;
    static Result isEnableTrack(unsigned root, unsigned type, const CCtabData* table, bool& enabled);
    // The destination part of `channel`'s table when it is enabled for the
    // chord, else 255; failures nest at firstStep, +1 (source channel), +2 (part).
    static Result enabledPart(const CSection& section, unsigned channel, unsigned root, unsigned type,
                              std::uint8_t& part, unsigned firstStep);

    Result setCtabBySectionName(const char* name);
    Result chgChord(std::uint8_t root, std::uint8_t type, std::uint8_t bassRoot, std::uint8_t bassType);
    Result playStart();
    Result playSequence(std::uint64_t tick, CTrk* track, std::uint64_t& ticks);
    Result playStop(std::uint64_t tick, std::int64_t argument, CTrk* track);

    Result createSmfTrack(CSmf& file, std::uint16_t division);
    Result appendTempoEvent(std::uint32_t bpm, std::uint64_t tick, CTrk* track);
    Result appendTimeSignatureEvent(std::uint8_t numerator, std::uint8_t exponent, std::uint64_t tick, CTrk* track);
    Result appendChordChangeEvent(const BounceChord& chord, const BounceChord& bass, std::uint64_t tick, CTrk* track);
    Result appendSectionMarker(CTrk* track, std::uint64_t tick, const std::string& name);
    Result appendSectionControlMessage(const std::string& name, bool on, std::uint64_t tick, CTrk* track);
    Result appendGMon(CTrk* track, std::uint64_t tick);
    Result appendQVon(CTrk* track, std::uint64_t tick);
    static Result isGMon(const CEvnt* e, bool& answer);
    static Result isQVon(const CEvnt* e, bool& answer);
    Result appendSetupEvent(std::uint64_t timeValue, CTrk* track);
    Result appendEOT(CTrk* track, std::uint64_t tick);

    void setLogger(StyleBouncer::IStyleBounceLog* logger) { logger_ = logger; }
    void writeLog(const char* text) const;
    void setErrorOccured(bool v) { errorFlag_ = v; }
    bool getErrorOccured() const { return errorFlag_; }
    void setOutInitSetup(bool on);
    void setOutAllCC(bool on);
    bool outInitSetup() const { return initialSetup_; }
    bool outAllCC() const { return allControllers_; }
    std::uint16_t styleDivision() const { return styleDivision_; }
    std::uint8_t setupNumerator() const { return setupNumerator_; }
    void clear();

protected:
    CSmfStyleDecorator style_;
    std::map<std::string, SectionInfo> sectionInfo_;
    std::vector<std::string> sectionNames_;
    std::vector<CEvnt*> events_;
    std::uint64_t baseTick_ = 1920;
    std::uint16_t styleDivision_ = 0;
    std::size_t setupEnd_ = 0;
    bool usedParts_[16] = {};
    StyleBouncer::IStyleBounceLog* logger_ = nullptr;
    bool errorFlag_ = false;
    std::uint8_t setupNumerator_ = 4;
    bool initialSetup_ = true;
    bool allControllers_ = false;
};

// Test seam: the engine's style load is fed in blocks of this many bytes
// (the more-data flag on all but the last); 0 loads the style whole.
void setStyleLoadBlockSize(std::size_t bytes);

}  // namespace Arrangio::styleconv
