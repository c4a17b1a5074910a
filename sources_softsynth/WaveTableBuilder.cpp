/*
 * Collects voices, elements, waves, lists and curves in memory and lays them out as one wave-table
 * image. The add functions store a record and hand back its index, which other records use to
 * refer to it; checks are left to the build. buildPlain numbers the bank and program pairs,
 * reserves the library's tables, writes each record and notes its offset in the table, and fills
 * in the header once all counts and offsets are known. Sample data grows in a buffer of its own
 * and is appended behind the library. build then seals the result, giving the form
 * PrepareWaveTable accepts.
 */
#include "sources_softsynth/WaveTableBuilder.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace nwtbl {

// Starting values for an element's blocks. The curve fields need an explicit kNone16, because zero
// would name curve 0, and the validator refuses that in a library without curves.
ElementBlocks DefaultBlocks() {
    ElementBlocks b;
    b.keyRange()[kKrPan] = 64;
    b.keyRange()[kKrCentre] = 60;
    wr16(b.sub() + kSubPanCurve, kNone16);
    wr16(b.sub() + kSubPitchCurve, kNone16);
    wr16(b.b.data() + kPegVelCurve, kNone16);
    b.b[kPegCentre] = 60;
    b.c[kAegLevel0] = 255;  // envelopes rise from silence
    for (size_t f : kBlockCCurves) wr16(b.c.data() + f, kNone16);
    for (size_t f : kBlockDCurves) wr16(b.d.data() + f, kNone16);
    return b;
}

// The index returned stays valid, as waves are only appended. It also becomes the wave's node
// number in the image.
int WaveTableBuilder::addWave(WaveSpec w) {
    waves_.push_back(std::move(w));
    return static_cast<int>(waves_.size() - 1);
}
// Samples that several 16-bit waves can refer to by this index. Waves with the same loop settings
// then share one copy in the image.
int WaveTableBuilder::addSampleData(std::vector<int16_t> samples) {
    data_.push_back(std::move(samples));
    return static_cast<int>(data_.size() - 1);
}
// The order of the waves becomes the order of the chain in the image. A wave can belong to one
// list only, which the build checks.
int WaveTableBuilder::addList(std::vector<int> waves) {
    lists_.push_back(std::move(waves));
    return static_cast<int>(lists_.size() - 1);
}
int WaveTableBuilder::addElement(ElementSpec e) {
    elements_.push_back(std::move(e));
    return static_cast<int>(elements_.size() - 1);
}
int WaveTableBuilder::addVoice(VoiceSpec v) {
    voices_.push_back(std::move(v));
    return static_cast<int>(voices_.size() - 1);
}
int WaveTableBuilder::addCurve(const std::array<uint8_t, kCurveSize>& c) {
    curves_.push_back(c);
    return static_cast<int>(curves_.size() - 1);
}
// Velocity curves have a numbering and a table of their own, so an index from here can't be used
// where addCurve's is expected.
int WaveTableBuilder::addVelocityCurve(const std::array<uint8_t, kCurveSize>& c) {
    velCurves_.push_back(c);
    return static_cast<int>(velCurves_.size() - 1);
}
int WaveTableBuilder::addSubRecord(const std::array<uint8_t, kSubRecordSize>& s) {
    subRecords_.push_back(s);
    return static_cast<int>(subRecords_.size() - 1);
}
int WaveTableBuilder::addDrumTable(const DrumTable& t) {
    drums_.push_back(t);
    return static_cast<int>(drums_.size() - 1);
}
// Mappings are applied in the order given, so a later one for the same bank, second key and
// program replaces the earlier.
void WaveTableBuilder::map(int msb, int lsb, int program, int voice) { mappings_.push_back({msb, lsb, program, voice}); }
// Aliases run after all mappings and replace the whole row of bank msb, including anything mapped
// there directly. They also run in order, so an alias of an alias works if its source was aliased
// first.
void WaveTableBuilder::alias(int msb, int from) { aliases_.push_back({msb, from}); }

namespace {

// A growing byte buffer addressed by offsets. A pointer from at() holds only until the next
// reserve, which may move the bytes, so code that keeps one must not reserve while using it.
struct Out {
    std::vector<uint8_t> bytes;
    // Pads to the alignment, appends n zero bytes and returns where they start. With 5 bytes in
    // the buffer and an alignment of 4, the new area starts at 8. Fields that are not written
    // later thus read as zero.
    size_t reserve(size_t n, size_t align = 4) {
        while (bytes.size() % align) bytes.push_back(0);
        size_t at = bytes.size();
        bytes.resize(at + n, 0);
        return at;
    }
    uint8_t* at(size_t off) { return bytes.data() + off; }
};

// Writes the blocks of one place: the common ones with own false, a wave entry's with own true.
// Skipped blocks leave no gap, and the order A to D must match the offset tables the validator
// uses.
void putBlocks(uint8_t* dst, const ElementBlocks& b, uint8_t bits, bool own) {
    size_t at = 0;
    auto put = [&](uint8_t bit, const uint8_t* src, size_t n) {
        // With only kBitB set, the common area gets A, C and D, and each wave entry gets B.
        if (((bits & bit) != 0) != own) return;
        std::memcpy(dst + at, src, n);
        at += n;
    };
    put(kBitA, b.a.data(), kBlockASize);
    put(kBitB, b.b.data(), kBlockBSize);
    put(kBitC, b.c.data(), kBlockCSize);
    put(kBitD, b.d.data(), kBlockDSize);
}

}  // namespace

// Returns the image unscrambled, or an empty vector with the reason in error. A null error is
// allowed, and a successful build leaves it untouched.
std::vector<uint8_t> WaveTableBuilder::buildPlain(std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::vector<uint8_t> {};
    };
    // Voice numbers: one per (bank, program) that maps anything, aliases reuse.
    std::map<std::pair<int, int>, int> numberOf;
    for (const Mapping& m : mappings_) {
        if (m.msb < 0 || m.msb > 127 || m.lsb < 0 || m.lsb > 127 || m.program < 0 || m.program > 127 ||
            m.voice < 0 || m.voice >= static_cast<int>(voices_.size()))
            return fail("mapping out of range");
        // Mappings that differ only in the second key share one number, since the number stands
        // for a row of 128 second keys.
        numberOf.emplace(std::make_pair(m.msb, m.program), 0);
    }
    // Numbers fit in one byte of the bank map, where 255 marks no voice.
    if (numberOf.size() > 254) return fail("more than 254 bank/program pairs");
    int next = 0;
    // The map is sorted, so numbers follow bank and then program, whatever order the mappings were
    // added in.
    for (auto& [key, n] : numberOf) n = next++;
    const int voiceNumbers = next;
    // Record numbers are 16-bit and 0xFFFF means none, so no table may grow far enough to use it
    // as a number.
    if (voices_.size() > 0xFFFE || elements_.size() > 0xFFFE || waves_.size() > 0xFFFE || lists_.size() > 0xFFFE)
        return fail("too many records");

    Out lib;
    // The header takes offset 0 now and is filled in last. As a result no table can start at 0,
    // which leaves that value free to mean an absent table.
    lib.reserve(kLibHeaderSize);
    size_t bankMap = lib.reserve(kBanks * kPrograms);
    std::memset(lib.at(bankMap), kNoVoice, kBanks * kPrograms);
    size_t entryIndex = lib.reserve(size_t(voiceNumbers) * 256);
    // Bytes of 0xFF make each 16-bit entry read as none until a mapping fills it.
    std::memset(lib.at(entryIndex), 0xFF, size_t(voiceNumbers) * 256);
    // The offset tables get their place ahead of the records, and each entry is written once its
    // record has been laid down.
    size_t entryOffsets = lib.reserve(voices_.size() * 4);
    size_t elementTable = lib.reserve(elements_.size() * 4);
    size_t waveDir = lib.reserve(kWaveDirHeader);
    size_t listHeads = lib.reserve(lists_.size() * 4);
    size_t nodeOffsets = lib.reserve(waves_.size() * 4);
    // An empty optional table keeps offset 0, the form the validator expects together with a count
    // of zero.
    size_t rows1 = curves_.empty() ? 0 : lib.reserve(curves_.size() * kCurveSize);
    size_t rows2 = velCurves_.empty() ? 0 : lib.reserve(velCurves_.size() * kCurveSize);
    size_t entries1 = subRecords_.empty() ? 0 : lib.reserve(subRecords_.size() * 4);
    size_t entries2 = drums_.empty() ? 0 : lib.reserve(drums_.size() * 4);
    size_t names = lib.reserve(voices_.size() * kNameSize);
    // Longer names are cut to the field and shorter ones are followed by zeros. A name that fills
    // the field has no terminator.
    for (size_t i = 0; i < voices_.size(); ++i)
        std::memcpy(lib.at(names + i * kNameSize), voices_[i].name.data(), std::min(voices_[i].name.size(), kNameSize));

    for (const Mapping& m : mappings_) {
        int n = numberOf[{m.msb, m.program}];
        lib.at(bankMap)[m.msb * kPrograms + m.program] = static_cast<uint8_t>(n);
        // Voice number 2 with second key 5 is entry 2 * 128 + 5 = 261, which is 522 bytes into the
        // index.
        wr16(lib.at(entryIndex + (size_t(n) * 128 + m.lsb) * 2), static_cast<uint16_t>(m.voice));
    }
    for (auto [to, from] : aliases_) {
        if (to < 0 || to > 127 || from < 0 || from > 127) return fail("alias out of range");
        // Copying the row makes both banks use the same voice numbers, so aliases don't count
        // towards the limit of 254.
        std::memcpy(lib.at(bankMap + to * kPrograms), lib.at(bankMap + from * kPrograms), kPrograms);
    }
    for (size_t i = 0; i < curves_.size(); ++i) std::memcpy(lib.at(rows1 + i * kCurveSize), curves_[i].data(), kCurveSize);
    for (size_t i = 0; i < velCurves_.size(); ++i)
        std::memcpy(lib.at(rows2 + i * kCurveSize), velCurves_[i].data(), kCurveSize);
    for (size_t i = 0; i < subRecords_.size(); ++i) {
        // The space is reserved before any pointer is taken, and the offset table is addressed
        // afresh afterwards, because the buffer may have moved.
        size_t at = lib.reserve(kSubRecordSize);
        std::memcpy(lib.at(at), subRecords_[i].data(), kSubRecordSize);
        wr32(lib.at(entries1 + 4 * i), static_cast<uint32_t>(at));
    }
    for (size_t i = 0; i < drums_.size(); ++i) {
        size_t at = lib.reserve(kDrumTableSize);
        std::memcpy(lib.at(at), drums_[i].data(), kDrumTableSize);
        wr32(lib.at(entries2 + 4 * i), static_cast<uint32_t>(at));
    }
    for (size_t i = 0; i < voices_.size(); ++i) {
        const VoiceSpec& v = voices_[i];
        if (v.slots.size() > kMaxElementsPerVoice) return fail("too many elements in a voice");
        size_t at = lib.reserve(kVoiceHeader + v.slots.size() * kSlotSize);
        uint8_t* r = lib.at(at);
        r[kVceType] = v.type;
        r[kVceFlags] = v.drum ? 1 : 0;
        r[kVceHold] = v.hold;
        r[kVceLevel1] = v.level1;
        r[kVceLevel2] = v.level2;
        r[kVceLevelOffset] = static_cast<uint8_t>(v.levelOffset);
        r[kVceKeyOff] = v.keyOff;
        r[kVceVelCurve] = v.velCurve;
        wr16(r + kVceDrumTable, v.drumTable);
        wr16(r + kVceSubRecord, v.subRecord);
        r[kVceElementCount] = static_cast<uint8_t>(v.slots.size());
        for (size_t s = 0; s < v.slots.size(); ++s) {
            uint8_t* slot = r + kVoiceHeader + s * kSlotSize;
            const SlotSpec& ss = v.slots[s];
            // Slots hold element numbers rather than offsets, so elements can be written after the
            // voices that use them.
            if (ss.element < 0 || ss.element >= static_cast<int>(elements_.size())) return fail("slot element");
            slot[kSlotVelOffset] = ss.velOffset;
            slot[kSlotVelHigh] = ss.velHigh;
            slot[kSlotVelLow] = ss.velLow;
            slot[kSlotNoteHigh] = ss.noteHigh;
            slot[kSlotNoteLow] = ss.noteLow;
            wr16(slot + kSlotElement, static_cast<uint16_t>(ss.element));
        }
        wr32(lib.at(entryOffsets + 4 * i), static_cast<uint32_t>(at));
    }
    // Zone records: one per distinct content.
    std::map<Zone, uint16_t> zoneIndex;
    // Pointers to the map's keys stay valid while it grows, since std::map doesn't move its nodes.
    // This list keeps the zones in the order of their numbers, which the map's sorting would lose.
    std::vector<const Zone*> zones;
    // Returns the number of an equal zone if there is one, otherwise the next free number. The
    // cast could wrap with too many zones, but the count is checked before the image is finished.
    auto zoneOf = [&](const Zone& z) {
        auto [it, added] = zoneIndex.emplace(z, static_cast<uint16_t>(zones.size()));
        if (added) zones.push_back(&it->first);
        return it->second;
    };
    for (size_t i = 0; i < elements_.size(); ++i) {
        const ElementSpec& e = elements_[i];
        if (e.waves.size() > kMaxWavesPerElement) return fail("too many waves in an element");
        // The low four bits must be clear in the image, as the validator refuses them.
        uint8_t bits = e.blockBits & 0xF0;
        // The same size formula as the validator's. The whole element is reserved at once and
        // nothing else is reserved until it is written, so r and we stay valid.
        size_t size = kElementHeader + CommonBlocksSize(bits) + e.waves.size() * WaveStride(bits);
        size_t at = lib.reserve(size);
        uint8_t* r = lib.at(at);
        r[kElmLevel] = e.level;
        // The pan takes the low seven bits and the top bit marks an element that never sounds.
        r[kElmPan] = static_cast<uint8_t>((e.pan & 0x7F) | (e.neverSounds ? 0x80 : 0));
        r[kElmShift] = static_cast<uint8_t>(e.shift & 0x7F);
        r[kElmWaveCount] = static_cast<uint8_t>(e.waves.size());
        r[kElmBlockBits] = bits;
        r[kElmFlags] = e.flags;
        r[kElmKeyOffRelease] = e.keyOffRelease;
        r[kElmChannels] = e.channels;
        putBlocks(r + kElementHeader, e.common, bits, false);
        for (size_t j = 0; j < e.waves.size(); ++j) {
            const WaveEntrySpec& w = e.waves[j];
            if (w.list < 0 || w.list >= static_cast<int>(lists_.size())) return fail("wave entry list");
            uint8_t* we = r + kElementHeader + CommonBlocksSize(bits) + j * WaveStride(bits);
            wr16(we + kWeList, static_cast<uint16_t>(w.list));
            we[kWeVelHigh] = w.velHigh;
            we[kWeVelLow] = w.velLow;
            we[kWeNoteHigh] = w.noteHigh;
            we[kWeNoteLow] = w.noteLow;
            we[kWeCond] = w.cond;
            we[kWeCondHigh] = w.condHigh;
            we[kWeCondValue] = w.condValue;
            wr16(we + kWeZone, zoneOf(w.ownZone ? w.own.zone : e.common.zone));
            putBlocks(we + kWaveEntrySize, w.own, bits, true);
        }
        wr32(lib.at(elementTable + 4 * i), static_cast<uint32_t>(at));
    }

    if (zones.size() > 0xFFFE) return fail("too many zone records");
    // The zone table comes after the elements because their wave entries decide how many zones
    // there are. Entries refer to zones by number, so they need no patching.
    size_t zoneTable = zones.empty() ? 0 : lib.reserve(zones.size() * kZoneSize);
    for (size_t z = 0; z < zones.size(); ++z) std::memcpy(lib.at(zoneTable + z * kZoneSize), zones[z]->data(), kZoneSize);

    // Wave data first, so the nodes know their address words.
    Out wave;
    std::vector<uint32_t> address(waves_.size());
    std::vector<uint32_t> loopPoint(waves_.size()), endPoint(waves_.size()), count(waves_.size());
    // Where shared data was already laid down, by data index, loop kind, loop start and end. A
    // different loop needs its own copy, since the samples stored after the data depend on it.
    std::map<std::tuple<int, bool, uint32_t, uint32_t>, size_t> laidOut;
    for (size_t i = 0; i < waves_.size(); ++i) {
        const WaveSpec& w = waves_[i];
        // Shared data is held as 16-bit samples, hence the required width of two bytes.
        bool shared = w.data >= 0;
        if (shared && (w.data >= static_cast<int>(data_.size()) || w.width != 2))
            return fail("bad shared data of wave " + std::to_string(i));
        size_t n = shared ? data_[w.data].size() : w.samples.size();
        if (w.width < 1 || w.width > 4 || n == 0) return fail("bad wave " + std::to_string(i));
        auto sample = [&](size_t k) -> int32_t { return shared ? data_[w.data][k] : w.samples[k]; };
        // A one-shot covers all its samples. In a looped wave the end is exclusive, and samples
        // behind it are not stored.
        uint32_t ls = 0, le = static_cast<uint32_t>(n);
        if (w.looped) {
            if (w.loopStart >= w.loopEnd || w.loopEnd > n) return fail("bad loop " + std::to_string(i));
            ls = w.loopStart;
            le = w.loopEnd;
        }
        // The 8- and 24-bit codes halve the loop point: keep it even by
        // repeating the first sample.
        uint32_t pad = (w.width == 1 || w.width == 3) && w.looped && (ls & 1) ? 1 : 0;
        // A one-byte wave looped from 11 to 51 gets one pad sample, so loop 12, end 52 and 53
        // samples in all. A one-shot of 100 samples gets loop 0, end 99 and 101 samples.
        uint32_t loopLen = w.looped ? le - ls : le - 1;
        if (ls + pad > kMaxLoopField || loopLen > kMaxLoopField) return fail("wave too long " + std::to_string(i));
        loopPoint[i] = ls + pad;
        endPoint[i] = w.looped ? le + pad : loopLen;
        count[i] = le + pad + 1;
        // Waves with samples of their own get a negative first part that differs for each wave, so
        // they can't match one another or shared data.
        auto key = std::make_tuple(shared ? w.data : -1 - static_cast<int>(i), w.looped, ls, le);
        // The loop fields were set above for this wave, so the address is all that is left to take
        // over. Shared data is two bytes wide and has no pad, so the key doesn't need one.
        if (auto it = laidOut.find(key); shared && it != laidOut.end()) {
            address[i] = static_cast<uint32_t>(it->second / 2);
            continue;
        }
        // Every loop is followed by a copy of its first sample; a one-shot by
        // its last, so the interpolating fetch never leaves the wave.
        size_t total = pad + le + 1;
        // Addresses are stored in 16-bit words, so the start has to be even. The alignment of 4
        // makes the halving below exact.
        size_t at = wave.reserve(total * w.width, 4);
        if (at + total * w.width > 0xFFFFFFFEull) return fail("wave data larger than 4 GiB");
        auto put = [&](size_t k, int32_t v) {
            uint8_t* p = wave.at(at + k * w.width);
            // Stores the low bytes first, as many as the width. With two bytes, -2 becomes FE FF.
            for (int b = 0; b < w.width; ++b) p[b] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b));
        };
        size_t k = 0;
        if (pad) put(k++, sample(0));
        for (uint32_t j = 0; j < le; ++j) put(k++, sample(j));
        put(k, w.looped ? sample(ls) : sample(le - 1));
        address[i] = static_cast<uint32_t>(at / 2);
        laidOut.emplace(key, at);
    }
    // -1 means the wave is in no list yet and -2 that it ends one. Values from 0 up name the next
    // wave.
    std::vector<int> nextOf(waves_.size(), -1);
    for (const auto& l : lists_) {
        for (size_t k = 0; k < l.size(); ++k) {
            if (l[k] < 0 || l[k] >= static_cast<int>(waves_.size())) return fail("list wave");
            // A node has room for one next link, so a wave used twice would join two chains or
            // close a loop. Both are refused, including a repeat within one list.
            if (nextOf[l[k]] != -1 || (k + 1 < l.size() && l[k] == l[k + 1])) return fail("a wave in two lists");
            nextOf[l[k]] = k + 1 < l.size() ? l[k + 1] : -2;
        }
    }
    // Nodes are written in wave order, so the wave indexes in the links and companions serve as
    // node numbers unchanged.
    for (size_t i = 0; i < waves_.size(); ++i) {
        const WaveSpec& w = waves_[i];
        size_t at = lib.reserve(kNodeSize);
        uint8_t* node = lib.at(at);
        // Both -1 and -2 become none, so a wave outside any list still gets a valid node.
        wr16(node, nextOf[i] >= 0 ? static_cast<uint16_t>(nextOf[i]) : kNone16);
        wr16(node + 2, w.companion >= 0 ? static_cast<uint16_t>(w.companion) : kNone16);
        uint8_t* r = node + kNodeHeader;
        r[kWrVelHigh] = w.velHigh;
        r[kWrVelLow] = w.velLow;
        r[kWrNoteHigh] = w.noteHigh;
        r[kWrNoteLow] = w.noteLow;
        r[kWrFormat] = w.width == 1 ? kFormat8 : w.width == 2 ? kFormat16 : w.width == 3 ? kFormat24 : kFormat32;
        r[kWrPan] = w.pan;
        r[kWrLoopTune] = static_cast<uint8_t>(w.loopTune);
        r[kWrFlags] = w.fixedPitch ? 1 : 0;
        wr32(r + kWrRate, w.rate);
        r[kWrCoarse] = static_cast<uint8_t>(w.coarse & 0x7F);  // 7-bit two's complement indexes
        r[kWrFine] = static_cast<uint8_t>(w.fine & 0x7F);
        r[kWrRootKey] = w.rootKey & 0x7F;
        // The address already points at the wave's first stored sample, including the pad, so the
        // start is zero and loop and end count from there.
        wr32(r + kWrStart, 0);
        wr32(r + kWrLoop, loopPoint[i]);
        wr32(r + kWrEnd, endPoint[i]);
        r[kWrMode] = w.looped ? 0 : 1;
        wr32(r + kWrSamples, count[i]);
        // The second address stays zero from the reserve, which the validator reads as absent.
        wr32(r + kWrAddress0, address[i]);
        wr32(lib.at(nodeOffsets + 4 * i), static_cast<uint32_t>(at));
    }
    // A head takes four bytes, of which the first two hold the node number. An empty list gets
    // none instead.
    for (size_t l = 0; l < lists_.size(); ++l)
        wr16(lib.at(listHeads + 4 * l), lists_[l].empty() ? kNone16 : static_cast<uint16_t>(lists_[l][0]));
    wr32(lib.at(waveDir), static_cast<uint32_t>(listHeads));
    wr32(lib.at(waveDir + 4), static_cast<uint32_t>(nodeOffsets));

    while (lib.bytes.size() % 4) lib.bytes.push_back(0);
    // No space is reserved after this point, so h stays valid while the header is filled.
    uint8_t* h = lib.at(0);
    std::memcpy(h, kLibMagic, 4);
    // Taken after the final padding, because the validator requires this length to equal the one
    // in the image header.
    wr32(h + kLibLength, static_cast<uint32_t>(lib.bytes.size()));
    wr16(h + kLibVoiceNumbers, static_cast<uint16_t>(voiceNumbers));
    wr16(h + kLibEntries, static_cast<uint16_t>(voices_.size()));
    wr16(h + kLibElements, static_cast<uint16_t>(elements_.size()));
    wr16(h + kLibWaveLists, static_cast<uint16_t>(lists_.size()));
    wr16(h + kLibWaveNodes, static_cast<uint16_t>(waves_.size()));
    wr16(h + kLibCurves, static_cast<uint16_t>(curves_.size()));
    wr16(h + kLibVelCurves, static_cast<uint16_t>(velCurves_.size()));
    wr16(h + kLibSubRecords, static_cast<uint16_t>(subRecords_.size()));
    wr16(h + kLibDrumTables, static_cast<uint16_t>(drums_.size()));
    wr32(h + kLibElementTable, static_cast<uint32_t>(elementTable));
    wr32(h + kLibWaveDirectory, static_cast<uint32_t>(waveDir));
    wr32(h + kLibBankMap, static_cast<uint32_t>(bankMap));
    wr32(h + kLibEntryIndex, static_cast<uint32_t>(entryIndex));
    wr32(h + kLibEntryOffsets, static_cast<uint32_t>(entryOffsets));
    wr32(h + kLibRows1, static_cast<uint32_t>(rows1));
    wr32(h + kLibRows2, static_cast<uint32_t>(rows2));
    wr32(h + kLibEntries1, static_cast<uint32_t>(entries1));
    wr32(h + kLibEntries2, static_cast<uint32_t>(entries2));
    wr16(h + kLibZones, static_cast<uint16_t>(zones.size()));
    wr32(h + kLibZoneTable, static_cast<uint32_t>(zoneTable));
    // Without voices the reserve still returned an offset, so zero has to be chosen here to mark
    // the names as absent.
    wr32(h + kLibNames, voices_.empty() ? 0 : static_cast<uint32_t>(names));

    uint64_t libLen = lib.bytes.size();
    // PrepareWaveTable recomputes this position and refuses any other. Header and library together
    // of 1009 bytes put the wave data at 1024.
    uint64_t waveOff = (kHeaderSize + libLen + 15) & ~uint64_t(15);
    uint64_t total = waveOff + wave.bytes.size();
    // The header stores offsets and lengths in 32 bits, so a larger image could not be described.
    if (total > 0xFFFFFFFFull) return fail("image larger than 4 GiB");
    // The zero fill also sets the gap before the wave data and the flags word, which marks the
    // image as plain.
    std::vector<uint8_t> img(total, 0);
    std::memcpy(img.data(), kMagic, 4);
    wr16(img.data() + kHdrVersion, kVersion);
    wr16(img.data() + kHdrHeaderSize, kHeaderSize);
    wr32(img.data() + kHdrLibOffset, kHeaderSize);
    wr32(img.data() + kHdrLibLength, static_cast<uint32_t>(libLen));
    wr32(img.data() + kHdrWaveOffset, static_cast<uint32_t>(waveOff));
    wr32(img.data() + kHdrWaveLength, static_cast<uint32_t>(wave.bytes.size()));
    std::memcpy(img.data() + kHeaderSize, lib.bytes.data(), libLen);
    if (!wave.bytes.empty()) std::memcpy(img.data() + waveOff, wave.bytes.data(), wave.bytes.size());
    // Comes last because it covers everything behind the header: library, gap and wave data.
    wr32(img.data() + kHdrChecksum, Crc32(img.data() + kHeaderSize, img.size() - kHeaderSize));
    return img;
}

// A failed build stays empty and is not sealed. Otherwise Seal computes the checksum again over
// the same plain bytes, then scrambles them and sets the flag.
std::vector<uint8_t> WaveTableBuilder::build(std::string* error) const {
    std::vector<uint8_t> img = buildPlain(error);
    if (!img.empty()) Seal(img.data(), img.size());
    return img;
}

}  // namespace nwtbl
