/*
 * Loads the chord classes, their emission densities and the transition tables, and fills a decoder
 * with them. init runs in a fixed order: the class list sizes everything after it, the densities
 * are read before the factory is called, and loadTable needs both classTable_ and decoder_. A
 * failure returns at once and leaves what was loaded so far in place, so the object is usable only
 * after a 0. splitState undoes the state numbering with the same counts that sized the tables.
 */
#include "analysis/model/HarvaHmm.h"

#include "analysis/ResourcePath.h"

#include <cassert>
#include <cmath>
#include <fstream>
#include <sstream>

namespace harva {

// The reduced model has one mode, position and key, so it loads a single table,
// transition.major.1.0.
HarvaHmm::HarvaHmm(bool full)
    : modes_(full ? 2 : 1), positions_(full ? 4 : 1), keys_(full ? 12 : 1), full_(full) {}

bool HarvaHmm::readChordList(std::istream& in, std::vector<std::pair<int, int>>& list) {
    list.clear();
    std::string line;
    while (std::getline(in, line)) {
        // Dropping the carriage return lets a blank line in a file with CRLF endings still end the
        // list.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;
        std::istringstream fields(line);
        long long code = 0, index = 0;
        std::string rest;
        // The second read must fail: a line such as "3 1 x" has a leftover field and is refused.
        if (!(fields >> code >> index) || (fields >> rest)) return false;
        if (code < INT32_MIN || code > INT32_MAX || index < INT32_MIN || index > INT32_MAX) return false;
        list.emplace_back(static_cast<int>(code), static_cast<int>(index));
    }
    return true;
}

// The table is square with 12 states per class, so 2 classes need 24 x 24 = 576 numbers. Text
// after the last one is not looked at.
bool HarvaHmm::readTable(std::istream& in, int classCount, std::vector<float>& values) {
    const std::size_t count = static_cast<std::size_t>(12 * classCount) * static_cast<std::size_t>(12 * classCount);
    values.assign(count, 0.0f);
    for (std::size_t i = 0; i < count; ++i) {
        double v = 0.0;
        if (!(in >> v)) return false;
        const auto f = static_cast<float>(v);
        if (!std::isfinite(f)) return false;
        values[i] = f;
    }
    return true;
}

int HarvaHmm::init(int* featureType, const std::string& directory, const std::string& emissionType,
                   HarvaHmmFactory factory, void* factoryData) {
    chordList_.clear();
    {
        const std::string path = resourcePath(directory, "chordlist", "txt");
        std::ifstream in(path);
        if (path.empty() || !in.good()) return 1;
        if (!readChordList(in, chordList_)) return 1;
    }
    const int classes = static_cast<int>(chordList_.size());
    // Tested before the entries are checked, so an overlong list answers 4 even when its codes are
    // bad.
    if (classes > kMaxClasses) return 4;
    // Every index 0..C-1 once, every code a known chord type.
    std::vector<int> seen(static_cast<std::size_t>(classes), 0);
    for (const auto& [code, index] : chordList_) {
        if (code < 0 || code >= kChordTypeCount || index < 0 || index >= classes) return 1;
        // C entries, all within 0 to C-1 and none repeated, must cover every index, so the table
        // built below has no gaps.
        if (seen[static_cast<std::size_t>(index)]++) return 1;
    }
    if (classes == 0) return 1;
    classTable_.assign(static_cast<std::size_t>(classes), 0);
    // The table is ordered by index, not by line: the lines "5 1" and "0 0" give the table 0, 5.
    for (const auto& [code, index] : chordList_) classTable_[static_cast<std::size_t>(index)] = static_cast<std::uint32_t>(code);

    std::vector<std::shared_ptr<JointHpcpPowPdf>> densities;
    for (int c = 0; c < classes; ++c) densities.push_back(std::make_shared<JointHpcpPowPdf>());
    for (int c = 0; c < classes; ++c) {
        // The file is named after the class's code, while the density is stored under its index.
        const std::string path = resourcePath(directory, std::to_string(classTable_[static_cast<std::size_t>(c)]),
                                              emissionType);
        std::ifstream in(path);
        if (path.empty() || !in.good()) return 1;
        densities[static_cast<std::size_t>(c)]->read(in);
        if (in.fail()) return 1;
    }

    decoder_ = factory(classes, factoryData);
    if (!decoder_) return 3;
    *featureType = 4;
    // The feature type is already stored here, so a table that fails to load below still leaves 4
    // in the caller's variable.
    for (int c = 0; c < classes; ++c) decoder_->setEmission(c, densities[static_cast<std::size_t>(c)]);
    for (int mode = 0; mode < modes_; ++mode)
        for (int position = 0; position < positions_; ++position)
            if (const int status = loadTable(directory, mode, position); status != 0) return status;
    return 0;
}

// Mode 1 and position 2 of the full model read transition.minor.4.2.
int HarvaHmm::loadTable(const std::string& directory, int mode, int position) {
    const std::string name = std::string("transition.") + (mode == 0 ? "major" : "minor") + "." +
                             std::to_string(positions_) + "." + std::to_string(position);
    const std::string path = resourcePath(directory, name, "txt");
    std::ifstream in(path);
    if (path.empty() || !in.good()) return 1;
    const int classes = classCount();
    std::vector<float> values;
    if (!readTable(in, classes, values)) return 1;
    const int states = 12 * classes;
    for (int from = 0; from < states; ++from)
        for (int to = 0; to < states; ++to) {
            // Rows are the source state and columns the target: with 24 states, from 3 to 5 is
            // value 3 * 24 + 5 = 77.
            const float v = values[static_cast<std::size_t>(from) * static_cast<std::size_t>(states) +
                                   static_cast<std::size_t>(to)];
            // Zero entries are left out, as the decoder takes only probabilities above 0.
            if (v > 0.0f) decoder_->addTransition(mode, position, from, to, v);
        }
    return 0;
}

void HarvaHmm::resetDecoder() {
    assert(decoder_ && "resetDecoder needs a decoder");
    decoder_->reset();
}

// Peels off the largest unit first. With 2 classes in the full model the units are 192, 96, 24 and
// 12, so state 739 gives key 3, mode 1, position 2, class 1 and root 7. The key is not limited to
// keyCount(), so the state must come from the model's own range.
void HarvaHmm::splitState(unsigned state, int* root, int* chordClass, int* mode, int* position, int* key) const {
    const unsigned c = static_cast<unsigned>(classTable_.size());
    const unsigned block = 12u * c;
    const unsigned perMode = block * static_cast<unsigned>(positions_);
    const unsigned perKey = perMode * static_cast<unsigned>(modes_);
    auto divide = [](unsigned& rest, unsigned divisor) -> int {
        // Before a class list is loaded the larger units are 0; this answers 0 instead of dividing
        // by zero.
        if (divisor == 0) return 0;
        const unsigned q = rest / divisor;
        rest %= divisor;
        return static_cast<int>(q);
    };
    unsigned rest = state;
    *key = divide(rest, perKey);
    *mode = divide(rest, perMode);
    *position = divide(rest, block);
    *chordClass = divide(rest, 12u);
    *root = static_cast<int>(rest);
}

}  // namespace harva
