// Test reader of the analysis queue: a song that never ends, one 4096-frame
// buffer after another of a sine tone at 44100 Hz. Header-only; used on the
// decoder's thread like any song reader.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "chordassist/analysis/AudioChordAnalyzer.h"

namespace nw::chordassist {

class ToneReader final : public AnalysisSongReader {
public:
    explicit ToneReader(double frequency) : frequency_(frequency) {}
    double duration() const override { return 600.0; }
    bool copyNextBuffer(std::vector<float>& out) override {
        out.resize(4096);
        for (float& s : out)
            s = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * frequency_ * static_cast<double>(n_++) / 44100.0));
        return true;
    }
    bool failed() const override { return false; }

private:
    double frequency_;
    std::int64_t n_ = 0;
};

}  // namespace nw::chordassist
