/*
 * Keeps one section's table records, patch records and names, and rewrites them between different
 * codings. Records are owned by the section and belong together through their track number, by
 * which the lookups find them. The decorator's conversions work in place on the section passed in,
 * mostly on the three zones of each table. They stop at the first failure they check, leaving the
 * tables already handled changed.
 */
#include "Arrangio/styleconv/Section.h"

namespace Arrangio::styleconv {

CSection& CSection::operator=(const CSection& other) {
    // Without this test, clearing the lists would destroy the very records about to be copied.
    if (this == &other) return *this;
    ctabs_.clear();
    cntts_.clear();
    // Records are held by unique_ptr, so each is cloned and the two sections share nothing; null
    // entries are not carried over.
    for (const auto& c : other.ctabs_)
        if (c) ctabs_.push_back(std::make_unique<CCtabData>(*c));
    for (const auto& c : other.cntts_)
        if (c) cntts_.push_back(std::make_unique<CCnttData>(*c));
    names_ = other.names_;
    return *this;
}

Result CSection::initialize() {
    ctabs_.clear();
    cntts_.clear();
    names_.clear();
    return kOk;
}

Result CSection::setDefault() {
    // Clearing first keeps a repeated call at 16 records per list instead of adding 16 more.
    initialize();
    names_ = {"Dummy"};
    for (unsigned ch = 0; ch < 16; ++ch) {
        auto ctab = std::make_unique<CCtabData>();
        if (const Result r = ctab->setDefault(ch)) return nest(r, 3);
        ctabs_.push_back(std::move(ctab));
        auto cntt = std::make_unique<CCnttData>();
        if (const Result r = cntt->setDefault(ch)) return nest(r, 5);
        cntts_.push_back(std::move(cntt));
    }
    return kOk;
}

// Cuts at commas and drops empty names, so "A,,B" stores two. A null or empty text fails before
// the old names are cleared.
Result CSection::setNameList(const std::uint8_t* text, std::size_t len) {
    if (!text || len == 0) return fail(1);
    names_.clear();
    std::string piece;
    // The loop runs one step past the text to store the last name; i == len is tested first, so
    // text[len] is not read.
    for (std::size_t i = 0; i <= len; ++i) {
        if (i == len || text[i] == ',') {
            if (!piece.empty()) names_.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(char(text[i]));
        }
    }
    return kOk;
}

Result CSection::getNameList(Bytes& bytes) const {
    bytes.clear();
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (i) bytes.push_back(',');
        bytes.insert(bytes.end(), names_[i].begin(), names_[i].end());
    }
    return kOk;
}

Result CSection::addCtabData(CCtabData* record) {
    if (!record) return fail(1);
    std::unique_ptr<CCtabData> owned(record);  // freed, not leaked, if the list cannot grow
    ctabs_.push_back(std::move(owned));
    return kOk;
}

Result CSection::addCnttData(CCnttData* record) {
    if (!record) return fail(1);
    std::unique_ptr<CCnttData> owned(record);
    cntts_.push_back(std::move(owned));
    return kOk;
}

// The first record with this track number wins. The pointer still belongs to the section and dies
// when the list is cleared.
CCtabData* CSection::getCtabData(std::uint8_t channel) const {
    for (const auto& c : ctabs_) {
        std::uint8_t t = 0;
        if (c && c->getTrkNo(t) == 0 && t == channel) return c.get();
    }
    return nullptr;
}

CCnttData* CSection::getCnttData(std::uint8_t channel) const {
    for (const auto& c : cntts_) {
        std::uint8_t t = 0;
        if (c && c->getTrkNo(t) == 0 && t == channel) return c.get();
    }
    return nullptr;
}

Result CSectionDecorator::copyNttFromCnttToCtab(CSection& s) {
    for (const auto& patch : s.getCnttDataList()) {
        if (!patch) continue;
        std::uint8_t ch = 0, byte = 0;
        patch->getTrkNo(ch);
        patch->getNttOnBass(byte);
        CCtabData* table = s.getCtabData(ch);
        if (!table) continue;
        // A patch has a single byte for the whole channel, so all three zones receive it.
        for (unsigned z = 0; z < 3; ++z)
            if (const Result r = table->setNttOnBass(z, byte)) return nest(r, 5);
    }
    return kOk;
}

Result CSectionDecorator::copyNttFromCtabToCntt(CSection& s) {
    // Old patches have to go first: getCnttData returns the first match, so they would hide the
    // new ones.
    s.clearCnttDataList();
    for (const auto& table : s.getCtabDataList()) {
        if (!table) continue;
        std::uint8_t ch = 0, byte = 0;
        table->getTrkNo(ch);
        // Only the middle zone is taken over; what zones 0 and 2 hold does not reach the patch.
        if (const Result r = table->getNttOnBass(1, byte)) return nest(r, 8);
        auto patch = std::make_unique<CCnttData>();
        patch->setTrkNo(ch);
        patch->setNttOnBass(byte);
        s.addCnttData(patch.release());
    }
    return kOk;
}

// Splits the combined value into a table number and a bass flag: zones holding 3, 4, 1 become 1
// with flag 1, 3 with flag 0 and 1 with flag 0. Not repeatable, since a 4 turned into 3 would
// become 1 with the flag on a second run.
Result CSectionDecorator::convertFromNttBassToNtt5thTable(CSection& s) {
    for (const auto& table : s.getCtabDataList()) {
        if (!table) continue;
        std::uint8_t ch = 0;
        table->getTrkNo(ch);
        if (s.getCnttData(ch)) continue;  // its patch decides
        for (unsigned z = 0; z < 3; ++z) {
            std::uint8_t n = 0;
            if (const Result r = table->getNtt(z, n)) return nest(r, 4);
            if (n == 3) {
                table->setNtt(z, 1);
                table->setOnBass(z, 1);
            } else if (n == 4) {
                table->setNtt(z, 3);
                table->setOnBass(z, 0);
            } else {
                table->setOnBass(z, 0);
            }
        }
    }
    return kOk;
}

// Folds the bass flag back into the value: 1 with the flag becomes 3, and 3 becomes 4. Values 4
// and 6 to 10 also become 3, so they cannot be told apart afterwards. A second run would turn the
// new 3 into 4.
Result CSectionDecorator::convertFromNtt5thTableToNttBass(CSection& s) {
    for (const auto& table : s.getCtabDataList()) {
        if (!table) continue;
        for (unsigned z = 0; z < 3; ++z) {
            std::uint8_t n = 0, b = 0;
            if (const Result r = table->getNtt(z, n)) return nest(r, 2);
            if (const Result r = table->getOnBass(z, b)) return nest(r, 3);
            std::uint8_t to = n;
            if (n == 1 && b) to = 3;
            else if (n == 3) to = 4;
            else if (n == 5) to = 5;
            else if (n == 4 || (n >= 6 && n <= 10)) to = 3;
            else continue;  // unchanged, flag kept
            table->setNtt(z, to);
            table->setOnBass(z, 0);
        }
    }
    return kOk;
}

// Zones with a stored value of 2 get 0. Targets 0 and 1 also force the table to 1; with other
// targets it stays as it was.
Result CSectionDecorator::convertFromNtr3ToNtr1(CSection& s, int target) {
    for (const auto& table : s.getCtabDataList()) {
        if (!table) continue;
        for (unsigned z = 0; z < 3; ++z) {
            std::uint8_t ntr = 0;
            if (const Result r = table->getNtr(z, ntr)) return nest(r, 2);
            if (ntr != 2) continue;
            table->setNtr(z, 0);
            if (target == 0 || target == 1) table->setNtt(z, 1);
        }
    }
    return kOk;
}

namespace {

Result switchChunkIds(CSection& s, std::uint8_t from, std::uint8_t to) {
    for (const auto& table : s.getCtabDataList()) {
        if (!table || table->chunkType() != from) continue;
        const char* code = CChunkBase::codeOfType(to);
        // Met only once a table of the source type is found, so a section without one succeeds
        // whatever the target type is.
        if (!code) return fail(3);
        if (const Result r = table->setChunkId(reinterpret_cast<const std::uint8_t*>(code), 4)) return nest(r, 4);
    }
    return kOk;
}

}  // namespace

Result CSectionDecorator::convertFromCtabChunkToCtb2Chunk(CSection& s) { return switchChunkIds(s, kChunkCtab, kChunkCtb2); }
Result CSectionDecorator::convertFromCtb2ChunkToCtabChunk(CSection& s) { return switchChunkIds(s, kChunkCtb2, kChunkCtab); }

// The same set of values that convertFromNtt5thTableToNttBass folds into 3; keep the two tests in
// step.
bool CSectionDecorator::isNtt5thTable(unsigned n) { return n == 4 || (n >= 6 && n <= 10); }

}  // namespace Arrangio::styleconv
