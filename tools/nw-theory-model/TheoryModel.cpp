/*
 * Turns fixed musical weights into the text of emission mixtures and transition tables. For a
 * mixture, a chord is sounded with harmonics on all twelve roots, passed through the engine's
 * converter, turned back to root 0, summed and normalised, then printed with its weights and
 * kappas. For a table, weights of destination chords are scaled into rows of probabilities. Both
 * rest on the list of chord classes, whose order fixes the state numbers: class index times 12
 * plus root.
 */
#include "TheoryModel.h"

#include "analysis/model/JointHpcpPowPdf.h"
#include "analysis/spectrum/CHpcp.h"

#include <boost/numeric/ublas/io.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace theory {

namespace {

constexpr int kOctaves = 6;  // semitone spectrum from C0
constexpr int kSemitones = 12 * kOctaves;
// Octaves count from the start of the spectrum, so bass notes lie in semitones 24 to 35 and chord
// tones in 48 to 59.
constexpr int kBassOctave = 2;
constexpr int kMiddleOctave = 4;
constexpr double kLowKappa = 8.0;
constexpr double kMiddleKappa = 20.0;

// A tone and a few falling harmonics (octave, twelfth, double octave).
void addTone(std::vector<double>& spectrum, int semitone, double amplitude) {
    static constexpr int kOffsets[] = {0, 12, 19, 24};
    static constexpr double kGains[] = {1.0, 0.5, 0.33, 0.25};
    for (int h = 0; h < 4; ++h) {
        const int s = semitone + kOffsets[h];
        // Harmonics past the top are dropped: a tone at 48 sounds at 48, 60 and 67, but its double
        // octave, 72, is outside the 72 bins.
        if (s >= 0 && s < kSemitones) spectrum[static_cast<std::size_t>(s)] += amplitude * kGains[h];
    }
}

void normalise(std::vector<double>& v) {
    double mean = 0.0;
    for (double x : v) mean += x;
    mean /= static_cast<double>(v.size());
    double energy = 0.0;
    for (double& x : v) {
        x -= mean;
        energy += x * x;
    }
    const double scale = std::sqrt(energy);
    // A flat input has no energy once its mean is gone; it is left as it is instead of being
    // divided by zero.
    if (scale > 0.0)
        for (double& x : v) x /= scale;
}

// The profiles (low, middle) of the chord on every root, rotated back to
// root 0 and averaged.
std::pair<std::vector<double>, std::vector<double>> averagedProfiles(const ChordClass& chord, int bassInterval,
                                                                     bool withChordTones) {
    std::vector<double> low(12, 0.0), middle(12, 0.0);
    for (int root = 0; root < 12; ++root) {
        std::vector<double> spectrum(kSemitones, 0.0);
        if (withChordTones)
            for (int i : chord.intervals) addTone(spectrum, 12 * kMiddleOctave + (root + i) % 12, 1.0);
        // A negative interval leaves the bass out. The remainder keeps the bass within its octave:
        // root 9 with interval 7 gives 16 % 12 = 4, semitone 28.
        if (bassInterval >= 0) addTone(spectrum, 12 * kBassOctave + (root + bassInterval) % 12, 1.0);
        std::vector<double> feature(24);
        double firstSum = 0.0, secondSum = 0.0;
        Hpcp::CHpcp::convertToHpcpfeature<double>(feature.data(), secondSum, firstSum, spectrum.data(), kOctaves,
                                                  12, kSemitones, true);
        // Values 0 to 11 are read as the low register, 12 to 23 as the middle one. Reading at k +
        // root turns the chord back: on root 10, k = 4 takes values 2 and 14. The sums need no
        // division by 12, since normalise removes a common factor.
        for (int k = 0; k < 12; ++k) {
            low[static_cast<std::size_t>(k)] += feature[static_cast<std::size_t>((k + root) % 12)];
            middle[static_cast<std::size_t>(k)] += feature[static_cast<std::size_t>(12 + (k + root) % 12)];
        }
    }
    normalise(low);
    normalise(middle);
    return {low, middle};
}

harva::UVector toVector(const std::vector<double>& v) {
    harva::UVector u(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) u[i] = v[i];
    return u;
}

// The component is built from dimension and kappa to obtain its log norm; the mean is the
// caller's, already normalised.
void writeComponent(std::ostream& out, double kappa, const std::vector<double>& mean) {
    harva::VmfComponent component(static_cast<int>(mean.size()), kappa);
    out << component.kappa << "\n" << component.logNorm << "\n" << toVector(mean) << "\n";
}

}  // namespace

const std::vector<ChordClass>& chordClasses() {
    // Order matters as well as the codes: MIN7 has code 10 but index 4, so on root 2 it is state
    // 50. The third must stay second among the intervals, where mixtureText reads it.
    static const std::vector<ChordClass> classes = {
        {0, {0, 4, 7}},       // MAJ
        {8, {0, 3, 7}},       // MIN
        {19, {0, 4, 7, 10}},  // 7
        {2, {0, 4, 7, 11}},   // MAJ7
        {10, {0, 3, 7, 10}},  // MIN7
    };
    return classes;
}

std::vector<double> lowProfile(const ChordClass& chord, int bassInterval) {
    return averagedProfiles(chord, bassInterval, true).first;
}

// Interval 0 puts the root in the bass under the chord tones.
std::vector<double> middleProfile(const ChordClass& chord) { return averagedProfiles(chord, 0, true).second; }

std::string mixtureText(const ChordClass& chord) {
    std::ostringstream out;
    // Seventeen significant digits let a double be read back unchanged.
    out.precision(17);
    // Low register: mostly the root in the bass, sometimes the fifth or the
    // third (bass lines on root and fifth, inversions).
    const int third = chord.intervals.size() > 1 ? chord.intervals[1] : 4;
    // The weights sum to 1 and stand in the order of the components written below. For MIN the
    // intervals are 0, 7 and 3.
    const std::vector<std::pair<double, int>> basses = {{0.6, 0}, {0.25, 7}, {0.15, third}};
    harva::UVector weights(basses.size());
    for (std::size_t i = 0; i < basses.size(); ++i) weights[i] = basses[i].first;
    out << weights << "\n";
    for (const auto& [weight, interval] : basses) writeComponent(out, kLowKappa, lowProfile(chord, interval));
    harva::UVector one(1);
    one[0] = 1.0;
    out << one << "\n";
    writeComponent(out, kMiddleKappa, middleProfile(chord));
    return out.str();
}

namespace {

// Weight of a destination chord by key-relative root and chord-type code.
double functionWeight(int mode, int root, int code) {
    using Key = std::pair<int, int>;
    // A key is the root in semitones above the tonic, then the chord-type code: {7, 19} is the
    // seventh chord on the fifth degree.
    static const std::map<Key, double> major = {
        // diatonic triads and sevenths
        {{0, 0}, 1.0}, {{0, 2}, 0.5}, {{2, 8}, 0.8}, {{2, 10}, 0.6}, {{4, 8}, 0.6}, {{4, 10}, 0.4},
        {{5, 0}, 1.0}, {{5, 2}, 0.5}, {{7, 0}, 1.0}, {{7, 19}, 0.8}, {{9, 8}, 0.9}, {{9, 10}, 0.6},
        // secondary dominants
        {{2, 19}, 0.25}, {{2, 0}, 0.25}, {{4, 19}, 0.25}, {{4, 0}, 0.2}, {{9, 19}, 0.2}, {{9, 0}, 0.15},
        {{0, 19}, 0.25}, {{11, 19}, 0.1},
        // borrowed from the parallel minor
        {{5, 8}, 0.25}, {{5, 10}, 0.1}, {{10, 0}, 0.25}, {{10, 19}, 0.1}, {{8, 0}, 0.2}, {{8, 2}, 0.1},
        {{3, 0}, 0.15}, {{0, 8}, 0.1},
    };
    static const std::map<Key, double> minor = {
        {{0, 8}, 1.0}, {{0, 10}, 0.6}, {{3, 0}, 0.8}, {{3, 2}, 0.5}, {{5, 8}, 0.8}, {{5, 10}, 0.5},
        {{7, 8}, 0.3}, {{7, 10}, 0.2}, {{7, 0}, 0.9}, {{7, 19}, 0.9}, {{8, 0}, 0.8}, {{8, 2}, 0.5},
        {{10, 0}, 0.7}, {{10, 19}, 0.5},
        // secondary dominants, dorian IV, picardy I
        {{0, 19}, 0.2}, {{2, 19}, 0.15}, {{5, 0}, 0.25}, {{5, 19}, 0.1}, {{0, 0}, 0.15}, {{2, 8}, 0.15},
        {{2, 10}, 0.15}, {{1, 0}, 0.1},
    };
    const auto& table = mode == 0 ? major : minor;
    const auto it = table.find({root, code});
    // Chords not listed keep a small weight, so none becomes impossible to reach.
    return it == table.end() ? 0.01 : it->second;
}

}  // namespace

std::vector<double> transitionTable(int mode, int position) {
    const auto& classes = chordClasses();
    const int states = 12 * static_cast<int>(classes.size());
    // Chord changes are favoured at position 0, where they share 0.7 of a row; the other positions
    // all give the same table.
    const double stay = position == 0 ? 0.3 : 0.8;
    std::vector<double> table(static_cast<std::size_t>(states) * static_cast<std::size_t>(states), 0.0);
    for (int from = 0; from < states; ++from) {
        // Leaving the source out of the total makes the other states share exactly 1 - stay, so a
        // row sums to 1 up to rounding. In major at position 0, from state 0, the total is 10.92
        // and state 7 gets 0.7 * 1.0 / 10.92, about 0.064.
        double total = 0.0;
        for (int to = 0; to < states; ++to)
            if (to != from) total += functionWeight(mode, to % 12, classes[static_cast<std::size_t>(to / 12)].code);
        for (int to = 0; to < states; ++to) {
            const double w = functionWeight(mode, to % 12, classes[static_cast<std::size_t>(to / 12)].code);
            table[static_cast<std::size_t>(from) * static_cast<std::size_t>(states) + static_cast<std::size_t>(to)] =
                to == from ? stay : (1.0 - stay) * w / total;
        }
    }
    return table;
}

std::string tableText(const std::vector<double>& table) {
    // The table must be square, as its side sets the line length: 3600 values give 60 a line.
    const auto states = static_cast<std::size_t>(std::lround(std::sqrt(static_cast<double>(table.size()))));
    std::string text;
    char number[32];
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::snprintf(number, sizeof number, "%.9g", table[i]);
        text += number;
        text += (i + 1) % states == 0 ? '\n' : ' ';
    }
    return text;
}

}  // namespace theory
