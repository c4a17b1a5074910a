// Reduces a magnitude spectrum to a few log-spaced band energies; each band
// is one dot product over a run of consecutive bins, every bin split between
// its two nearest bands. Owned by one beat tracker; single-threaded.
#pragma once

#include <vector>

namespace Bexto {

class LogFreqFilterBank {
public:
    LogFreqFilterBank(int bandCount, int binCount, int frameLength, float samplingRate, float lowestFrequency,
                      float highestFrequency);

    // output[b] = weighted sum of the band's bins; `spectrum` holds binCount values.
    void apply(const float* spectrum, float* output) const;

    struct Band {
        int offset;    // into the packed weights
        int count;     // number of weights
        int firstBin;
    };
    int bandCount() const { return bandCount_; }
    const Band& band(int b) const { return bands_[static_cast<std::size_t>(b)]; }
    // The band's weight of one bin (0 outside its run).
    float weight(int b, int bin) const;

private:
    int bandCount_;
    int binCount_;
    int frameLength_;
    float samplingRate_;
    float lowest_;
    float highest_;
    std::vector<Band> bands_;
    std::vector<float> weights_;
};

}  // namespace Bexto
