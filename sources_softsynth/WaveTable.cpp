// PrepareWaveTable: checks the container, unscrambles it, verifies the
// checksum and validates every offset, count, length and index of the voice
// library and the wave data before anything reads a record. The voice data
// objects rely on this and only bound-check what a caller passes them.
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/WaveTableFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace nwtbl {

namespace {

// Bytes [from, to) of an image XORed with their keys. The key's product
// advances by the constant from one byte to the next (ScrambleKey's
// position wraps at 32 bits, and so does the sum), so the keys come from
// additions: the table's whole image is unscrambled at start-up, and a
// byte-by-byte multiply was most of its load.
void ScrambleRange(uint8_t* image, size_t from, size_t to) {
    // A byte's key depends on its position in the whole image, not on where the range starts. Any
    // split of the image into ranges therefore gives the same bytes as one pass, which
    // PrepareWaveTable relies on when it works block by block.
    constexpr uint32_t kStep = 0x9E3779B1u;
    uint32_t x = static_cast<uint32_t>(from) * kStep;
    // The key is the top byte of the product XORed with its bits 11 to 18. For v = 0x9E3779B1 that
    // is 0x9E ^ 0xEF = 0x71.
    auto key = [](uint32_t v) { return static_cast<uint8_t>((v >> 24) ^ (v >> 11)); };
    size_t p = from;
    // Sixteen keys from one product and fixed offsets: a loop the compiler
    // turns into vector additions and shifts.
    for (; p + 16 <= to; p += 16, x += 16 * kStep) {
        uint8_t k[16];
        for (uint32_t i = 0; i < 16; ++i) k[i] = key(x + i * kStep);
        for (size_t i = 0; i < 16; ++i) image[p + i] ^= k[i];
    }
    // The last 0 to 15 bytes. x has advanced together with p, so the keys carry on without a jump.
    for (; p < to; ++p, x += kStep) image[p] ^= key(x);
}

// The CRC register after `data`, from `c` (no final inversion).
uint32_t Crc32Run(uint32_t c, const uint8_t* data, size_t length);

}  // namespace

// XOR with the same keys is its own inverse, so one function both scrambles and unscrambles. The
// header stays readable because its lengths and flags are needed before the rest can be decoded.
// An image no longer than the header is left as it is.
void Scramble(uint8_t* image, size_t length) {
    if (length > kHeaderSize) ScrambleRange(image, kHeaderSize, length);
}

// The usual CRC-32 of a whole buffer: "123456789" gives 0xCBF43926 and an empty buffer gives 0. A
// sum taken in pieces must chain Crc32Run instead and invert once at the end, since the inversion
// here would spoil the register for the next piece.
uint32_t Crc32(const uint8_t* data, size_t length) { return Crc32Run(0xFFFFFFFFu, data, length) ^ 0xFFFFFFFFu; }

namespace {

// The reflected CRC-32 (polynomial 0xEDB88320, as zlib's), eight bytes a
// step: table k holds the remainder of a byte followed by k zero bytes.
uint32_t Crc32Run(uint32_t c, const uint8_t* data, size_t length) {
    // Built by the first call and shared by later ones. The language makes the initialisation of a
    // static local happen once, even with several threads calling.
    static const auto tables = [] {
        std::array<std::array<uint32_t, 256>, 8> t {};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // One shift per bit of the byte. For i = 128 the first seven shifts bring the 1 down
            // to bit 0 and the eighth yields 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // Each table pushes the entry of the one before it through one more zero byte. Table 0
        // must therefore be complete first, and k has to ascend.
        for (uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k) t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
        return t;
    }();
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        // The register is 32 bits wide, so it mixes with the first four bytes and leaves the other
        // four as they are. Assembling the words from single bytes gives the same sum on hosts of
        // either byte order and needs no aligned data.
        const uint32_t lo = c ^ (uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16 |
                                 uint32_t(data[i + 3]) << 24);
        const uint32_t hi = uint32_t(data[i + 4]) | uint32_t(data[i + 5]) << 8 | uint32_t(data[i + 6]) << 16 |
                            uint32_t(data[i + 7]) << 24;
        // The first byte of the eight still has seven bytes behind it and so uses table 7, while
        // the last has none and uses table 0.
        c = tables[7][lo & 0xFF] ^ tables[6][(lo >> 8) & 0xFF] ^ tables[5][(lo >> 16) & 0xFF] ^ tables[4][lo >> 24] ^
            tables[3][hi & 0xFF] ^ tables[2][(hi >> 8) & 0xFF] ^ tables[1][(hi >> 16) & 0xFF] ^ tables[0][hi >> 24];
    }
    // The remaining 0 to 7 bytes, one at a time. The register returned can be handed to another
    // call to continue the sum.
    for (; i < length; ++i) c = tables[0][(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c;
}

}  // namespace

// Takes a plain image and turns it into its stored form in place. The order matters: the checksum
// covers the plain bytes, because PrepareWaveTable unscrambles before it sums, and both the
// checksum and the flag lie in the header, outside the summed and scrambled range. An image
// shorter than the header is left unchanged.
void Seal(uint8_t* image, size_t length) {
    if (length < kHeaderSize) return;
    wr32(image + kHdrChecksum, Crc32(image + kHeaderSize, length - kHeaderSize));
    Scramble(image, length);
    wr32(image + kHdrFlags, rd32(image + kHdrFlags) | kFlagScrambled);
}

namespace {

// Walks the library once, from the header to the tables to the records they point at, and stops at
// the first error. Each step reads through offsets and counts that earlier steps have proved, so
// the order inside run() can't be changed freely. The samples themselves are not read here; their
// length alone serves to check the address ranges. The library memory is borrowed and must outlive
// the object.
class Validator {
public:
    Validator(const uint8_t* lib, uint64_t libLen, uint64_t waveLen) : lib_(lib), len_(libLen), waveLen_(waveLen) {}

    uint32_t run() {
        // Nothing else in the library may be read before this check, as the fields used below all
        // come from its header.
        if (len_ < kLibHeaderSize || std::memcmp(lib_, kLibMagic, 4) != 0) return kWtLibraryHeader;
        if (rd32(lib_ + kLibLength) != len_) return kWtLibraryHeader;
        voiceNumbers_ = u16(kLibVoiceNumbers);
        entries_ = u16(kLibEntries);
        elements_ = u16(kLibElements);
        lists_ = u16(kLibWaveLists);
        nodes_ = u16(kLibWaveNodes);
        curves_ = u16(kLibCurves);
        velCurves_ = u16(kLibVelCurves);
        subRecords_ = u16(kLibSubRecords);
        drumTables_ = u16(kLibDrumTables);
        zones_ = u16(kLibZones);
        if (voiceNumbers_ > 255) return kWtLibraryHeader;  // 255 marks "no voice" in the bank map

        if (!table(kLibBankMap, uint64_t(kBanks) * kPrograms)) return kWtTable;
        // Each voice number owns a row of 128 second keys with a 16-bit entry index each, so 3
        // voice numbers need 768 bytes.
        if (!table(kLibEntryIndex, uint64_t(voiceNumbers_) * 128 * 2)) return kWtTable;
        if (!table(kLibEntryOffsets, uint64_t(entries_) * 4)) return kWtTable;
        if (!table(kLibElementTable, uint64_t(elements_) * 4)) return kWtTable;
        if (!table(kLibWaveDirectory, kWaveDirHeader)) return kWtTable;
        if (!optional(kLibRows1, curves_, kCurveSize) || !optional(kLibRows2, velCurves_, kCurveSize) ||
            !optional(kLibEntries1, subRecords_, 4) || !optional(kLibEntries2, drumTables_, 4))
            return kWtOptional;
        // Names may be absent even when there are entries, so this doesn't go through optional(),
        // which would refuse a zero offset with a nonzero count.
        if (u32(kLibNames) && !table(kLibNames, uint64_t(entries_) * kNameSize)) return kWtOptional;
        // The offset table was bounded just above, so its entries can be read. What they point at
        // still needs a check of its own.
        for (uint32_t i = 0; i < subRecords_; ++i)
            if (!span(at32(u32(kLibEntries1) + 4 * i), kSubRecordSize)) return kWtOptional;
        for (uint32_t i = 0; i < drumTables_; ++i)
            if (!span(at32(u32(kLibEntries2) + 4 * i), kDrumTableSize)) return kWtOptional;
        // Without zones the offset is not looked at. Elements with wave entries are then refused
        // later, because no zone index is below zero.
        if (zones_ && !table(kLibZoneTable, uint64_t(zones_) * kZoneSize)) return kWtTable;
        for (uint32_t i = 0; i < zones_; ++i)
            if (!zoneOk(lib_ + u32(kLibZoneTable) + uint64_t(i) * kZoneSize)) return kWtTable;

        // With voice numbers and entry indexes both checked, a lookup can go from bank and program
        // to an entry offset without leaving a table.
        const uint8_t* map = lib_ + u32(kLibBankMap);
        for (int i = 0; i < kBanks * kPrograms; ++i)
            if (map[i] != kNoVoice && map[i] >= voiceNumbers_) return kWtTable;
        uint32_t idx = u32(kLibEntryIndex);
        for (uint64_t i = 0; i < uint64_t(voiceNumbers_) * 128; ++i) {
            uint16_t e = rd16(lib_ + idx + 2 * i);
            if (e != kNone16 && e >= entries_) return kWtTable;
        }
        // The checkers return kWtOk on success, and these tests take a nonzero result as the error
        // to pass on, so kWtOk has to stay zero.
        if (uint32_t r = waveDirectory()) return r;
        for (uint32_t i = 0; i < elements_; ++i)
            if (uint32_t r = element(at32(u32(kLibElementTable) + 4 * i))) return r;
        for (uint32_t i = 0; i < entries_; ++i)
            if (uint32_t r = voice(at32(u32(kLibEntryOffsets) + 4 * i))) return r;
        return kWtOk;
    }

private:
    uint16_t u16(size_t field) const { return rd16(lib_ + field); }
    uint32_t u32(size_t field) const { return rd32(lib_ + field); }
    uint32_t at32(uint64_t off) const { return rd32(lib_ + off); }
    // Comparing with len_ - off avoids a sum that could wrap, and testing off first keeps that
    // difference from going below zero. With a length of 100, offset 96 takes 4 bytes but not 5,
    // and offset 100 takes an empty span.
    bool span(uint64_t off, uint64_t size) const { return off <= len_ && size <= len_ - off; }
    // A table may not overlap the library header, so a zero offset fails here even for a table of
    // no entries.
    bool table(size_t field, uint64_t size) const {
        uint32_t off = u32(field);
        return off >= kLibHeaderSize && span(off, size);
    }
    // Offset 0 means the table is absent, which is accepted only with a count of zero. A nonzero
    // offset must be in range even when the count is zero.
    bool optional(size_t field, uint32_t count, uint64_t size) const {
        if (u32(field) == 0) return count == 0;
        return table(field, count * size);
    }
    bool curveOk(uint16_t id) const { return id == kNone16 || id < curves_; }
    // A zone record: the key follow picks one of six percentages or its own
    // share (bit 3, the steps' bits clear, at most 200 percent), the curves
    // exist and the fine index has 7 bits.
    bool zoneOk(const uint8_t* z) const {
        const uint8_t* kr = z + kZoneKeyRange;
        const uint8_t* sub = z + kZoneSub;
        const uint8_t follow = kr[kKrFollow];
        // Without the share bit the low three bits choose the percentage, so 5 passes and 6 is
        // refused.
        const bool followOk = (follow & kFollowByShare) ? (follow & 7) == 0 && kr[kKrFollowShare] <= kMaxFollowShare
                                                        : (follow & 7) <= 5;
        return followOk && curveOk(rd16(sub + kSubPanCurve)) && curveOk(rd16(sub + kSubPitchCurve)) &&
               !(sub[kSubFine] & 0x80);
    }

    // The directory starts with two offsets: the list heads and the node offsets, both tables with
    // four bytes per entry.
    uint32_t waveDirectory() {
        uint32_t dir = u32(kLibWaveDirectory);
        uint32_t heads = at32(dir), offsets = at32(dir + 4);
        if (heads < kLibHeaderSize || !span(heads, uint64_t(lists_) * 4)) return kWtWaveDirectory;
        if (offsets < kLibHeaderSize || !span(offsets, uint64_t(nodes_) * 4)) return kWtWaveDirectory;
        // All nodes are checked before any chain is followed, since the walk below reads the nodes
        // without looking at their offsets again.
        for (uint32_t n = 0; n < nodes_; ++n) {
            uint32_t off = at32(offsets + 4 * n);
            if (!span(off, kNodeSize)) return kWtWaveDirectory;
            const uint8_t* node = lib_ + off;
            uint16_t next = rd16(node), companion = rd16(node + 2);
            if ((next != kNone16 && next >= nodes_) || (companion != kNone16 && companion >= nodes_))
                return kWtWaveDirectory;
            if (uint32_t r = wave(node + kNodeHeader)) return r;
        }
        // Every chain ends within the node count, so no walk can loop.
        for (uint32_t l = 0; l < lists_; ++l) {
            uint16_t n = rd16(lib_ + heads + 4 * l);
            uint32_t steps = 0;
            while (n != kNone16) {
                // The index test matters for the list head, which nothing has checked yet. A chain
                // without a repeat takes at most nodes_ steps: with three nodes linked 0, 1, 2, 0
                // the fourth step is refused.
                if (n >= nodes_ || ++steps > nodes_) return kWtWaveDirectory;
                n = rd16(lib_ + at32(offsets + 4 * n));
            }
        }
        return kWtOk;
    }

    uint32_t wave(const uint8_t* w) const {
        // A width of zero marks an unknown format. The width also scales the sample range below,
        // so it has to be settled first.
        int width = FormatWidth(w[kWrFormat]);
        if (!width || w[kWrMode] > 1 || w[kWrBank] > 3) return kWtWave;
        // The tuning bytes index 128-entry tables.
        if ((w[kWrCoarse] | w[kWrFine]) & 0x80) return kWtWave;
        uint32_t start = rd32(w + kWrStart), loop = rd32(w + kWrLoop), end = rd32(w + kWrEnd);
        // This order keeps both subtractions below from wrapping. Equal points are allowed, so a
        // loop length of zero can occur.
        if (start > loop || loop > end) return kWtWave;
        uint64_t loopStart = loop - start, loopLen = end - loop;
        if (loopStart > kMaxLoopField || loopLen > kMaxLoopField) return kWtWave;
        // Codes with a halving packing term need an even loop point.
        if ((w[kWrFormat] == kFormat8 || w[kWrFormat] == kFormat24) && (loop & 1)) return kWtWave;
        for (size_t field : {kWrAddress0, kWrAddress1}) {
            uint32_t address = rd32(w + field);
            // A zero second address means there is none. A zero first address is valid, as it is
            // the start of the wave data.
            if (field == kWrAddress1 && address == 0) continue;
            // The oscillator reads from the start point to one sample past the loop end.
            uint64_t first = 2ull * address + uint64_t(start) * width;
            // Addresses count 16-bit words, hence the factor of two, and the sums are 64-bit so
            // that they can't wrap. With two-byte samples, address 100, loop 10 and end 50, the
            // range ends at 200 + (10 + 40 + 1) * 2 = 302. An empty loop counts as one sample.
            uint64_t last = 2ull * address + (uint64_t(loop) + (loopLen ? loopLen : 1) + 1) * width;
            if (first > waveLen_ || last > waveLen_) return kWtWave;
        }
        return kWtOk;
    }

    uint32_t element(uint32_t off) const {
        if (!span(off, kElementHeader)) return kWtElement;
        const uint8_t* e = lib_ + off;
        uint8_t bits = e[kElmBlockBits];
        uint32_t waves = e[kElmWaveCount];
        if ((bits & 0x0F) || waves > kMaxWavesPerElement) return kWtElement;
        if (e[kElmChannels] != 1 && e[kElmChannels] != 2) return kWtElement;
        // The block bits decide which blocks follow the header once and which are repeated in
        // every wave entry, so they set the size of both parts. This one check covers the whole
        // record, and blocksOk adds no range checks of its own.
        if (!span(off, kElementHeader + CommonBlocksSize(bits) + uint64_t(waves) * WaveStride(bits)))
            return kWtElement;
        for (uint32_t j = 0; j <= waves; ++j) {
            // j == waves checks the common blocks, the others each wave entry's own.
            const uint8_t* entry = j < waves ? e + kElementHeader + CommonBlocksSize(bits) + j * WaveStride(bits)
                                             : nullptr;
            // List and zone numbers exist in wave entries only, so the pass over the common blocks
            // skips them.
            if (entry && (rd16(entry + kWeList) >= lists_ || rd16(entry + kWeZone) >= zones_)) return kWtElement;
            if (!blocksOk(e, entry, bits, j < waves)) return kWtElement;
        }
        return kWtOk;
    }

    bool blocksOk(const uint8_t* e, const uint8_t* entry, uint8_t bits, bool perWave) const {
        // Gives a block's address in the pass it belongs to and null in the other. Common blocks
        // are thus checked once per element, and blocks of a wave's own once per entry.
        auto at = [&](uint8_t bit, size_t common, size_t inWave) -> const uint8_t* {
            bool own = (bits & bit) != 0;
            if (own != perWave) return nullptr;
            return own ? entry + kWaveEntrySize + inWave : e + kElementHeader + common;
        };
        // Blocks are packed in order, so an offset depends on which earlier blocks share the same
        // place. The bits above a block's own index its common offset, and the same bits inverted
        // index its offset inside a wave entry. For block D, bits of 0xA0 give index 5 in common
        // and 2 in a wave.
        if (const uint8_t* b = at(kBitB, kSA[bits >> 7], kSA[(bits >> 7) ^ 1])) {
            if (!curveOk(rd16(b + kPegVelCurve))) return false;
            if ((b[kPegCoarse] | b[kPegFine]) & 0x80) return false;
            if (!RatesOk(b, kBlockBRates, std::size(kBlockBRates))) return false;
        }
        if (const uint8_t* c = at(kBitC, kSB[bits >> 6], kSB[(bits >> 6) ^ 3])) {
            for (size_t f : kBlockCCurves)
                if (!curveOk(rd16(c + f))) return false;
            if (!RatesOk(c, kBlockCRates, std::size(kBlockCRates))) return false;
        }
        if (const uint8_t* d = at(kBitD, kSC[bits >> 5], kSC[(bits >> 5) ^ 7])) {
            for (size_t f : kBlockDCurves)
                if (!curveOk(rd16(d + f))) return false;
            if (!RatesOk(d, kBlockDRates, std::size(kBlockDRates))) return false;
        }
        return true;
    }

    uint32_t voice(uint32_t off) const {
        if (!span(off, kVoiceHeader)) return kWtVoice;
        const uint8_t* v = lib_ + off;
        uint32_t n = v[kVceElementCount];
        // The count comes from the record itself, so the slots are bounded before any is read.
        if (n > kMaxElementsPerVoice || !span(off, kVoiceHeader + n * kSlotSize)) return kWtVoice;
        if (v[kVceVelCurve] != 255 && v[kVceVelCurve] >= velCurves_) return kWtVoice;
        if ((v[kVceKeyOff] >> 4) > 3) return kWtVoice;  // key-off types 0-3 only
        uint16_t drum = rd16(v + kVceDrumTable), sub = rd16(v + kVceSubRecord);
        if ((drum != kNone16 && drum >= drumTables_) || (sub != kNone16 && sub >= subRecords_)) return kWtVoice;
        for (uint32_t s = 0; s < n; ++s)
            if (rd16(v + kVoiceHeader + s * kSlotSize + kSlotElement) >= elements_) return kWtVoice;
        // The curve words of a sub-record are checked for this voice type alone. The record is
        // known to lie inside the library, because run() has checked all sub-records before the
        // voices.
        if (v[kVceType] == 2 && sub != kNone16) {
            const uint8_t* p = lib_ + at32(u32(kLibEntries1) + 4 * sub);
            for (size_t f : kPnoCurveWords)
                if (!curveOk(rd16(p + f))) return kWtVoice;
        }
        return kWtOk;
    }

    const uint8_t* lib_;
    uint64_t len_, waveLen_;
    uint32_t voiceNumbers_ = 0, entries_ = 0, elements_ = 0, lists_ = 0, nodes_ = 0, curves_ = 0,
             velCurves_ = 0, subRecords_ = 0, drumTables_ = 0, zones_ = 0;
};

}  // namespace
}  // namespace nwtbl

// Returns string literals, so the caller has nothing to free. Codes without a case get the general
// text.
const char* WaveTableErrorText(uint32_t code) {
    switch (code) {
    case kWtOk: return "accepted";
    case kWtNull: return "no image or no configuration record";
    case kWtShort: return "file too short for a wave table header";
    case kWtMagic: return "not a Noteweave wave table (bad magic)";
    case kWtVersion: return "unsupported wave table version";
    case kWtLayout: return "header lengths do not match the file";
    case kWtChecksum: return "checksum mismatch (file damaged)";
    case kWtLibraryHeader: return "bad voice library header";
    case kWtTable: return "voice library table out of range";
    case kWtVoice: return "bad voice record";
    case kWtElement: return "bad element record";
    case kWtWaveDirectory: return "bad wave directory (offset, index or cycle)";
    case kWtWave: return "bad wave record (format, loop or sample range)";
    case kWtOptional: return "bad curve, sub-record or drum table";
    default: return "refused";
    }
}

// Works in place and, on success, points config into the image, so the image must outlive config.
// Config is cleared first and filled last, which leaves it empty after a refusal. The image itself
// may already be unscrambled by then.
uint32_t PrepareWaveTable(uint8_t* image, size_t length, TgWaveConfig* config) {
    using namespace nwtbl;
    if (config) *config = TgWaveConfig {};
    if (!image || !config) return kWtNull;
    if (length < kHeaderSize) return kWtShort;
    if (std::memcmp(image, kMagic, 4) != 0) return kWtMagic;
    if (rd16(image + kHdrVersion) != kVersion || rd16(image + kHdrHeaderSize) != kHeaderSize) return kWtVersion;
    uint64_t libOff = rd32(image + kHdrLibOffset), libLen = rd32(image + kHdrLibLength);
    uint64_t waveOff = rd32(image + kHdrWaveOffset), waveLen = rd32(image + kHdrWaveLength);
    uint32_t flags = rd32(image + kHdrFlags);
    // The parts must follow one another exactly: library right after the header, wave data at the
    // next multiple of 16, and its end at the end of the file. A library ending at 1000 puts the
    // wave data at 1008. Unknown flag bits are refused too.
    if (libOff != kHeaderSize || libLen < kLibHeaderSize || (flags & ~kFlagScrambled) ||
        waveOff != ((libOff + libLen + 15) & ~uint64_t(15)) || waveOff + waveLen != length)
        return kWtLayout;
    // Unscrambled and summed a block at a time, so that each byte comes from
    // memory once and is summed while it is still in the cache.
    constexpr size_t kBlock = 64 * 1024;
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t at = kHeaderSize; at < length; at += kBlock) {
        const size_t end = std::min(length, at + kBlock);
        if (flags & kFlagScrambled) ScrambleRange(image, at, end);
        crc = Crc32Run(crc, image + at, end - at);
    }
    // Cleared before the checksum is compared, so the flag matches the plain bytes even when the
    // image is refused. A second call on the same image then doesn't scramble it again.
    if (flags & kFlagScrambled) wr32(image + kHdrFlags, flags & ~kFlagScrambled);
    if ((crc ^ 0xFFFFFFFFu) != rd32(image + kHdrChecksum)) return kWtChecksum;
    Validator v(image + libOff, libLen, waveLen);
    if (uint32_t r = v.run()) return r;
    config->waveData = image + waveOff;
    config->waveDataLength = waveLen;
    config->voiceLibrary = image + libOff;
    config->voiceLibraryLength = libLen;
    return kWtOk;
}
