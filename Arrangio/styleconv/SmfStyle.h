// Style data in memory: a MIDI file whose track carries the patterns, and the
// "CASM" chunk of channel tables, one CSection per "CSEG". CSmfStyleDecorator
// adds the file version carried by the "DVN1"/"DVN2" marker and the
// conversions between versions; CTrkDecorator the track's marker operations.
#pragma once

#include "Arrangio/styleconv/Section.h"
#include "Arrangio/styleconv/Smf.h"

#include <map>
#include <string>
#include <vector>

namespace Arrangio::styleconv {

using SectionList = std::vector<std::unique_ptr<CSection>>;

// What a failed CSmfStyleDecorator::load(const Bytes&) ran into, in words for
// a user ("a chunk of unknown type" for 0x80003412).
const char* styleLoadFailure(Result r);

class CSmfStyle : public CSmf {
public:
    ~CSmfStyle() override = default;

    Result load(const Bytes& bytes);
    Result load(const std::uint8_t* bytes, std::size_t len);
    Result store(Bytes& bytes) const;

    SectionList& getSectionList() { return sections_; }
    const SectionList& getSectionList() const { return sections_; }
    CSection* getSection(std::size_t i) const { return i < sections_.size() ? sections_[i].get() : nullptr; }

    // CASM family readers: entered on the chunk's length field (its id read),
    // they leave the position behind the chunk.
    Result getCtabAssemblyChunk(const std::uint8_t* d, std::size_t len, std::size_t& pos, SectionList& sections) const;
    Result getCtabSegmentChunk(const std::uint8_t* d, std::size_t len, std::size_t& pos, SectionList& sections) const;
    Result getSectionDeclarationChunk(const std::uint8_t* d, std::size_t len, std::size_t& pos, CSection& s) const;
    Result getCtabChunk(const std::uint8_t* d, std::size_t len, std::size_t& pos, CSection& s, bool ctb2) const;
    Result getNttChunk(const std::uint8_t* d, std::size_t len, std::size_t& pos, CSection& s) const;

    // Writers (append).
    Result setCtabAssemblyChunk(Bytes& out, const SectionList& sections) const;
    Result setCtabSegmentChunk(Bytes& out, const CSection& s) const;
    Result setSectionDeclarationChunk(Bytes& out, const CSection& s) const;
    Result setCtabChunk(Bytes& out, const CCtabData* record) const;
    Result setCtb2Chunk(Bytes& out, const CCtabData* record) const;
    Result setCnttChunk(Bytes& out, const CCnttData* record) const;

protected:
    Result doInitialize() override {
        sections_.clear();
        return kOk;
    }

    SectionList sections_;
};

class CTrkDecorator : public CTrk {
public:
    static Result insertDvnVerEvnt(CTrk& t, const std::uint8_t* text, std::size_t n);
    // kind 1 for exactly "DVN1", 2 for "DVN2", else 0.
    static Result isDvnMaker(const std::uint8_t* text, std::size_t n, int* kind);
    static Result getDvnVerEvnt(const CTrk& t, std::uint8_t* out, std::size_t* n);
    static Result setDvnVerEvnt(CTrk& t, const std::uint8_t* text, std::size_t n);
    static Result unifySectionFillMaker(CTrk& t);
};

class CSmfStyleDecorator : public CSmfStyle {
public:
    ~CSmfStyleDecorator() override = default;

    Result load(const Bytes& bytes);
    Result load(const std::uint8_t* bytes, std::size_t len);
    Result store(Bytes& bytes);

    Result getFileVersion(std::uint8_t* out) const;
    std::uint8_t fileVersion() const { return fileVersion_; }
    Result resetFileVersion();
    Result convertByFileVersion(std::uint8_t target);
    Result copyPatternData(const CSmf& smf, std::uint8_t version);
    Result storeSetupData(Bytes& bytes, std::uint64_t limit) const;
    Result sortEventListNoteOnOff();
    Result isCnttData(bool& flag) const;
    Result getDvnVerEvnt(std::uint8_t* out, std::size_t* n) const;
    Result setDvnVerEvnt(const std::uint8_t* text, std::size_t n);

    Result copyNttFromCnttToCtabAll();
    Result copyNttFromCtabToCnttAll();

    // ---- Section markers and section events (SmfStyleSections.cpp) ----
    // A section marker is a marker meta event naming one of the 24 sections;
    // a section event a control change 3 (any channel) whose value is the
    // section's number. The event lists refer to the tracks' events.
    using EventRefs = std::vector<CEvnt*>;
    static constexpr unsigned kSectionCount = 24;

    static Result getSectionNumber(const std::uint8_t* text, std::size_t len, std::uint8_t& number);
    // A marker whose text is no section name gives a failure with lowest
    // byte 0x24 (see isNoSectionName).
    static Result getSectionNumber(const CEvnt* event, std::uint8_t& number);
    static bool isNoSectionName(Result r) { return (r & 0xFFu) == 0x24u; }
    static Result getSectionName(unsigned number, std::string& name);
    static bool isFillInSection(unsigned number);
    Result isCC03(bool& flag) const;
    static Result isEOT(const CEvnt* event, bool& flag);
    Result getCC03Event(EventRefs& list) const;
    Result getMarkerEvent(EventRefs& list) const;
    Result getTempoEvent(EventRefs& list) const;
    Result getTimeSignatureEvent(EventRefs& list) const;
    Result getEndTime(std::uint64_t& t) const;
    Result getFisrtSectionTime(std::uint64_t& t) const;
    Result checkTimeSignatureEvent(const EventRefs& list) const;
    Result getBarLength(std::uint64_t& len) const;
    Result checkSectionBoundary() const;
    Result getSectionOrder(std::uint8_t* order, std::uint64_t* bars, std::size_t n) const;
    Result getSectionOrderByMarker(std::uint8_t* order, std::uint64_t* bars, std::size_t n) const;
    Result getNextCC03Table(std::uint8_t* table, std::size_t n) const;
    Result addDefaultSectionTempo();
    Result convFromMakerToCC03();
    Result createCC03EventFromMakerEvent(const EventRefs& markers);
    static Result createMarkerEvnt(CTrk* track, std::uint64_t time, unsigned number);
    static Result createBeforeShortEvnt(CTrk* track, std::uint64_t time, std::uint8_t status, std::uint8_t d1,
                                        std::uint8_t d2, std::uint8_t d3, std::uint8_t d4);
    static Result createShortEvnt(CTrk* track, std::uint64_t time, std::uint8_t status, std::uint8_t d1,
                                  std::uint8_t d2, std::uint8_t d3, std::uint8_t d4);
    Result deleteSeqName0();
    Result moveMarkerToHead();
    Result modifySectionIndexEvent(const EventRefs& events, const EventRefs& markers);
    Result deleteSameTimeCC03Event(bool seen[kSectionCount]);
    Result deleteSameTimeMarkerEvent(bool seen[kSectionCount]);

    // ---- Section list edits (SmfStyleSectionList.cpp) ----
    using NameList = std::vector<std::string>;
    using ChannelMap = std::map<std::uint8_t, std::uint8_t>;

    Result getSectionNameList(NameList& names) const;
    static Result sortSectionNameList(NameList& names);
    // Name order: bytes compared unsigned; a prefix goes first.
    static bool CompareInfo(const std::string& a, const std::string& b);
    static void retrieveStringStartingSpecifiedString(NameList& from, const std::string& prefix, NameList& to);
    static void changeNameFromFillInBAToBreakFill(NameList& names);
    Result addCtabDefault();
    Result addSectionDefault();
    Result deleteUnuseSection();
    Result deleteSection(const std::string& name);
    Result correspondSection(std::uint32_t mask);
    Result setCtabGroup(unsigned group);
    Result getSectionNames(std::string& introEnding, std::string& others) const;
    // roles: channel number 1-16 -> 0 Chord, 1 Melody, 2 Bass, 3 DrumFx.
    Result resetNttNtrOnBass(unsigned group, const ChannelMap& roles);
    // switches: channel number 1-16 -> on (upper split point 95) or off (127).
    Result resetPlexitone(const ChannelMap& switches);

private:
    template <typename F>
    Result eachSection(F f);

    std::uint8_t fileVersion_ = 2;
};

}  // namespace Arrangio::styleconv
