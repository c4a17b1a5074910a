// One segment of a style's channel tables: the names of the sections sharing
// it, their channel tables and note-transposition patches; and the conversions
// between the style file versions, which work on any CSection.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Arrangio/styleconv/ChannelTable.h"
#include "Arrangio/styleconv/ChunkBase.h"

namespace Arrangio::styleconv {

using CtabList = std::vector<std::unique_ptr<CCtabData>>;
using CnttList = std::vector<std::unique_ptr<CCnttData>>;

class CSection {
public:
    CSection() = default;
    virtual ~CSection() = default;
    CSection(const CSection& other) { *this = other; }
    CSection& operator=(const CSection& other);

    Result initialize();
    Result setDefault();
    Result setNameList(const std::uint8_t* text, std::size_t len);
    Result setNameList(const std::vector<std::string>& names) { names_ = names; return kOk; }
    Result getNameList(Bytes& bytes) const;
    Result getNameList(std::vector<std::string>& names) const { names = names_; return kOk; }
    const std::vector<std::string>& nameList() const { return names_; }
    void clearNameList() { names_.clear(); }

    Result addCtabData(CCtabData* record);
    Result addCnttData(CCnttData* record);
    CtabList& getCtabDataList() { return ctabs_; }
    const CtabList& getCtabDataList() const { return ctabs_; }
    CnttList& getCnttDataList() { return cntts_; }
    const CnttList& getCnttDataList() const { return cntts_; }
    CCtabData* getCtabData(std::uint8_t channel) const;
    CCnttData* getCnttData(std::uint8_t channel) const;
    void clearCtabDataList() { ctabs_.clear(); }
    void clearCnttDataList() { cntts_.clear(); }

private:
    std::vector<std::string> names_;
    CtabList ctabs_;
    CnttList cntts_;
};

// The version conversions of a section (they apply to plain CSection objects).
class CSectionDecorator : public CSection, public CChunkBase {
public:
    static Result copyNttFromCnttToCtab(CSection& s);
    static Result copyNttFromCtabToCntt(CSection& s);
    static Result convertFromNttBassToNtt5thTable(CSection& s);
    static Result convertFromNtt5thTableToNttBass(CSection& s);
    static Result convertFromNtr3ToNtr1(CSection& s, int target);
    static Result convertFromCtabChunkToCtb2Chunk(CSection& s);
    static Result convertFromCtb2ChunkToCtabChunk(CSection& s);
    static bool isNtt5thTable(unsigned number);
};

}  // namespace Arrangio::styleconv
