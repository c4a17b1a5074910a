// Turns a mono 44100 Hz sample stream into one feature vector per beat: the
// stream is cut into hops that feed a semitone extractor (one spectrum every
// 4 hops) and the offline beat detector; at the end of a segment the beats
// are decoded, every P-th beat from a phase is selected, and the median
// spectrum between selected beats becomes the beat's feature. A segment cut
// (getCarryOver, reset, setCarryOver) carries the beat grid and beat count
// into the next segment.
//
// Threads: the analysis thread of its engine only. Errors are standard
// exceptions from the components; they stay inside the analysis engine.
#pragma once

#include "analysis/features/BeatSlicer.h"
#include "analysis/features/FrameFeatureExtractor.h"

#include <boost/shared_array.hpp>
#include <boost/shared_ptr.hpp>

#include <vector>

namespace harva {

class BeatSliceFeatureGenerator {
public:
    static constexpr int kSpectrumPeriod = 4;

    BeatSliceFeatureGenerator(int frameLength, int hop);

    void push(const float* samples, int count);
    void finish();
    void generateFeatures(std::vector<std::vector<double>>& out, int type, int phase, int period);
    float beatTime(int i) const { return slices_.beatTimes.at(static_cast<std::size_t>(i)); }
    void reset();
    void getCarryOver(int* period, int* phase) const;
    void setCarryOver(int period, int phase);

    int buffered() const { return buffered_; }
    const SpectrumList& spectra() const { return spectra_; }
    const std::vector<int>& beats() const { return beats_; }
    int beatBase() const { return beatBase_; }
    const std::vector<int>& selectedBeats() const { return slices_.selectedBeats; }
    const Bexto::CBeatDetect& detector() const { return *detector_; }

private:
    void feedHop(const float* hopSamples);

    int frameLength_;
    int hop_;
    boost::shared_ptr<Bexto::CBeatDetect> detector_;
    boost::shared_ptr<Hpcp::CHpcp> profile_;
    SpectrumList spectra_;
    boost::shared_ptr<SemitoneFrameFeatureExtractor> semitoneExtractor_;
    boost::shared_ptr<BeatFrameFeatureExtractor> beatExtractor_;
    boost::shared_array<float> block_;
    int buffered_ = 0;
    std::vector<int> beats_;
    int beatBase_ = 0;
    BeatSlices slices_;
};

}  // namespace harva
