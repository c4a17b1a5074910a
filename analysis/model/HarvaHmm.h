// The chord, key and metre model: reads the chord-class list, one emission
// density per class and the eight transition tables (major/minor x beat
// position 0-3) from the resource folder, hands them to a decoder made by the
// engine's factory, and turns decoded state numbers back into root, chord
// class, mode, beat position and key:
//   s = (((key * M + mode) * B + position) * C + class) * 12 + root.
//
// Threads: the analysis thread of the engine that owns it.
#pragma once

#include "analysis/model/IHarvaHmm.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace harva {

class HarvaHmm {
public:
    static constexpr int kMaxClasses = 20;
    static constexpr int kChordTypeCount = 59;

    explicit HarvaHmm(bool full);

    // 0 loaded; 1 a model file is missing, unreadable or malformed; 4 more
    // than 20 chord classes. Stores 4 (the joint pitch-class feature) into
    // featureType once the densities have loaded.
    int init(int* featureType, const std::string& directory, const std::string& emissionType,
             HarvaHmmFactory factory, void* factoryData);

    unsigned chordTypeOfClass(unsigned chordClass) const { return classTable_[chordClass]; }
    int classCount() const { return static_cast<int>(classTable_.size()); }
    int beatPositionCount() const { return positions_; }
    int modeCount() const { return modes_; }
    int keyCount() const { return keys_; }
    std::shared_ptr<IHarvaHmm> decoder() const { return decoder_; }
    void resetDecoder();

    void splitState(unsigned state, int* root, int* chordClass, int* mode, int* position, int* key) const;

    // Readers of the file formats, for the model and its tests. The chord
    // list: one "code index" pair a line up to the first empty line; false
    // for a line without exactly two integers. A table: (12C)^2 finite
    // numbers; false when one is missing, does not parse or is not finite.
    static bool readChordList(std::istream& in, std::vector<std::pair<int, int>>& list);
    static bool readTable(std::istream& in, int classCount, std::vector<float>& values);

private:
    int loadTable(const std::string& directory, int mode, int position);

    std::vector<std::pair<int, int>> chordList_;
    std::vector<std::uint32_t> classTable_;
    int modes_;
    int positions_;
    int keys_;
    int roots_ = 12;
    bool full_;
    std::shared_ptr<IHarvaHmm> decoder_;
};

}  // namespace harva
