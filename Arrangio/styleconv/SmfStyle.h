// Style data in memory: a MIDI file whose track carries the patterns, and the
// "CASM" chunk of channel tables, one CSection per "CSEG". CSmfStyleDecorator
// adds the file version carried by the "DVN1"/"DVN2" marker and the
// conversions between versions; CTrkDecorator the track's marker operations.
#pragma once

#include "Arrangio/styleconv/Section.h"
#include "Arrangio/styleconv/Smf.h"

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

private:
    template <typename F>
    Result eachSection(F f);

    std::uint8_t fileVersion_ = 2;
};

}  // namespace Arrangio::styleconv
