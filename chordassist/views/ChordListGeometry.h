// The plain arithmetic of the chord list: the sample searches over beat, bar
// and chord lists, the horizontal scale, the visible window, the zoom that
// keeps the centre, chord names and texture sizes. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace nw::chordassist {

// Kinds of list indexOfSample searches.
inline constexpr int kSampleListPlain = 0;     // the elements are samples (beats)
inline constexpr int kSampleListBarLines = 1;  // measures, by shifted bar-line sample
inline constexpr int kSampleListChords = 2;    // chords, by the sample of their beat

inline constexpr double kMinimumChordListScale = 0.5;
inline constexpr double kMaximumChordListScale = 2.0;
// Samples that fill the frame width at zoom 1.
inline constexpr double kSamplesPerFrameAtScaleOne = 500000.0;

struct ChordListGeometry {
    // The index of the element at or before `sample` (binary search); -1 for a
    // missing or empty list or a kind above 2. A sample before the first
    // element gives 0 for kinds 0 and 2. Kind 1 reads the shifted bar lines of
    // `record` and steps over their -2 (before the start) and -3 (past the
    // end) codes; kind 2 reads the chords' samples from `record`.
    static std::int64_t indexOfSample(std::int64_t sample, const plist::Array* array, int kind,
                                      const plist::Dictionary& record);

    static double clampScale(double scale);
    // Points per sample.
    static double sampleWidth(double scale, double frameWidth) {
        return scale * frameWidth / kSamplesPerFrameAtScaleOne;
    }

    // The visible window in samples.
    struct Window {
        double leftSample = 0;
        double rightSample = 0;
    };
    static Window visibleWindow(double contentOffsetX, double contentWidth, double frameWidth,
                                std::int64_t numberOfSamples);

    // The zoom step: the new zoom and the content offset that keeps the song
    // position under the view's centre, clamped to 0..max(0, content - width).
    struct Zoom {
        double scale = 1;
        double contentWidth = 0;
        double offsetX = 0;
    };
    static Zoom zoom(double oldScale, double factor, double offsetX, double width, double frameWidth,
                     std::int64_t numberOfSamples);

    // "C".."B" for roots 0..11, nullopt otherwise (the chord label's names).
    static std::optional<std::string> rootName(std::int64_t root);
    // The chord label's suffixes of the 35 shared types 0..34 ("" for type 0,
    // the major triad); nullopt for the engine's own types 35..58 (and
    // anything else), which are shown without a name.
    static std::optional<std::string> typeName(std::int64_t type);
    // The chord's text: root, "\n" type (not for type 0), "\non " bass root
    // when onChord is 0..11. nullopt when root or type has no name.
    static std::optional<std::string> chordText(const plist::Dictionary& chord);

    // For each side the smallest power of two not below it, at least 2.
    static std::int64_t textureSide(double side);
};

}  // namespace nw::chordassist
