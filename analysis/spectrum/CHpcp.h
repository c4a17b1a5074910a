// Pitch-class profile builder: owns one semitone spectrum, keeps the last
// semitone frame, and converts semitone values into the joint feature of two
// 12-bin profiles (low register centred one octave above the lowest note,
// middle register four octaves above it) and their sums.
//
// Threads: the analysis thread of its engine only.
#pragma once

#include "analysis/spectrum/FFTSemitone.h"

#include <memory>
#include <string>
#include <vector>

namespace Hpcp {

class CHpcp {
public:
    // Feature types of featureSize / featureData.
    enum FeatureType {
        kLowProfile = 0,
        kMiddleProfile = 1,
        kBothProfiles = 2,
        kSemitonePower = 3,
        kJointHpcp = 4,
        kLowSum = 5,
        kMiddleSum = 6,
    };

    // The unnamed arguments are accepted for the callers' sake and have no
    // effect (callers pass 0, 10, 0, 48, 0, true).
    CHpcp(int binsPerOctave, int octaves, const std::string& lowestNote, int frameSize, int, int, int,
          float samplingRate, int, int oversamplingRatio, int, bool);

    // The semitone spectrum of one frame of frameSize samples.
    void process(const float* frame, int length);

    // Types 0-6; any other throws std::logic_error("Invalid TYPE").
    int featureSize(int type) const;
    float* featureData(int type);

    // Joint feature of `count` semitone values: feature[0..b-1] the low
    // profile, feature[b..2b-1] the middle profile, their sums (before
    // normalisation) into firstSum and secondSum. With `normalise` each
    // profile is made mean-free and unit-length.
    template <typename T>
    static void convertToHpcpfeature(T* feature, T& secondSum, T& firstSum, const T* semitones, int octaves,
                                     int bins, int count, bool normalise);

    const ProfileParameters& parameters() const { return parameters_; }
    FFTSemitone& semitone() { return *semitone_; }

private:
    ProfileParameters parameters_;
    std::unique_ptr<FFTSemitone> semitone_;
    std::vector<float> semitoneBuffer_;
    std::vector<float> featureBuffer_;
};

}  // namespace Hpcp
