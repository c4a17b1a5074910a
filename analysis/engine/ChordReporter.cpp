/*
 * Turns decoded beats into callbacks, and tracks the bass those beats carry. For each beat
 * reportSegment emits the position, beat, key and bar events at once, then passes the chord to
 * chordStep. There, from the third beat on, the middle of three chords is settled and compared
 * with its left neighbour, so after the first chord the reports trail by one beat but keep their
 * own index. trackBass runs earlier, before any reporting.
 */
#include "analysis/engine/ChordReporter.h"

#include "analysis/ChordVocabulary.h"

#include <algorithm>

namespace harva {

void ChordReporter::restart() { *this = ChordReporter(); }

void ChordReporter::reportSegment(const std::vector<DecodedBeat>& beats, int segmentStart,
                                  const ReportSinks& sinks) {
    for (const DecodedBeat& beat : beats) {
        const int b = beatCounter_;
        if (sinks.tatum) sinks.tatum(t_tatum{segmentStart + static_cast<int>(beat.time * 44100.0f), b});
        if (sinks.beat) sinks.beat(t_beat{b, b});
        if (beat.key != previous_.key || beat.mode != previous_.mode) {
            if (sinks.keyChange) sinks.keyChange(t_key{b, beat.key}, beat.mode);
        }
        if (beat.position == 0) {
            if (sinks.barline) sinks.barline(t_barline{b, barCounter_});
            ++barCounter_;
        }
        // Read before chordStep sets chordReported_, so the first chord goes out at any level. A
        // later change that is held back is not retried: one beat on, that chord is itself the
        // left neighbour.
        const bool allowed = !chordReported_ || beat.level > kReportLevel;
        const int type = chordStep(beat, b, allowed, sinks);
        previous_ = Previous{beat.root, type, beat.mode, beat.position, beat.key, beat.bass};
        ++beatCounter_;
    }
}

int ChordReporter::chordStep(const DecodedBeat& beat, int index, bool reportAllowed, const ReportSinks& sinks) {
    // previous_.type is the label already kept, so kMaj, kMaj7, kMaj7 on one root stays kMaj
    // throughout.
    const int type = beat.root == previous_.root ? keepTriadOrSeventh(beat.type, previous_.type) : beat.type;
    const bool wasEmpty = window_.empty();
    window_.push_back(t_chord{index, beat.root, type, beat.bass, 0});
    auto report = [&](const t_chord& chord) {
        if (sinks.chord) sinks.chord(chord);
        chordReported_ = true;
    };
    if (wasEmpty) {
        if (reportAllowed) report(window_.back());
        return type;
    }
    if (window_.size() == 3) {
        const t_chord& a = window_[0];
        t_chord& m = window_[1];
        const t_chord& c = window_[2];
        // Aligns a bass that moves one beat off the root: roots 0, 7, 7 with basses 0, 0, 7 give
        // the middle bass 7; roots 0, 0, 7 with basses 0, 7, 7 give it 0.
        if (m.bass != c.bass && m.root == c.root && m.bass == a.bass && m.root != a.root) m.bass = c.bass;
        if (m.bass != a.bass && m.bass == c.bass && m.root != c.root && m.root == a.root) m.bass = a.bass;
        m.bass = correctedBass(m.root, m.bass);
        // Comes after the correction, so two agreeing neighbours override it; the next beat
        // compares against this result.
        if (a.bass == c.bass) m.bass = a.bass;
        if ((m.root != a.root || m.type != a.type || m.bass != a.bass) && reportAllowed) report(m);
        window_.pop_front();
    }
    return type;
}

int keepTriadOrSeventh(int type, int previousType) {
    const int d = previousType;
    if (type == kMaj && (d == kMaj7 || d == kDominant7)) return d;
    if ((type == kMaj7 || type == kDominant7) && d == kMaj) return kMaj;
    if (type == kMin && d == kMin7) return kMin7;
    if (type == kMin7 && d == kMin) return kMin;
    return type;
}

int correctedBass(int root, int bass) {
    // The remainder can be negative, hence the second step: root 11 and bass 0 give -11, then 1,
    // so the root is returned.
    const int interval = ((bass - root) % 12 + 12) % 12;
    if (interval == 1 || interval == 11) return root;
    if (interval == 8 || interval == 6) return (root + 7) % 12;
    return bass;
}

std::vector<int> trackBass(const std::vector<std::vector<double>>& features,
                           const std::vector<BeatChordState>& states, int positionCount) {
    const std::size_t steps = features.size();
    std::vector<int> bass(steps, 0);
    if (steps == 0) return bass;
    auto emission = [&](std::size_t t, int k) {
        const std::vector<double>& f = features[t];
        const double x = 0.1 * f[static_cast<std::size_t>((k + 11) % 12)];
        return (f[static_cast<std::size_t>(k)] + x) + x;
    };
    auto firstMax = [](const double* v) {
        int best = 0;
        for (int k = 1; k < 12; ++k)
            if (v[k] > v[best]) best = k;
        return best;
    };
    static constexpr float kStay[4] = {0.5f, 0.99f, 0.7f, 0.99f};
    std::vector<double> delta(12 * steps);
    std::vector<int> source(12 * steps, 0);
    for (int k = 0; k < 12; ++k) delta[static_cast<std::size_t>(k)] = emission(0, k);
    for (std::size_t t = 1; t < steps; ++t) {
        const bool continues = t >= 2 && states[t].chordClass == states[t - 1].chordClass &&
                               states[t].root == states[t - 1].root;
        const float w = kStay[((states[t].position % positionCount) + positionCount) % positionCount % 4];
        // These weights are added to the scores. At position 0 a new chord gets 0.1 for staying
        // and 0.5 for moving, which favours a move; at position 1 it is 0.1 against 0.01.
        const float stay = continues ? w : 0.1f;
        const float move = 1.0f - w;
        const double* prev = &delta[12 * (t - 1)];
        double* cur = &delta[12 * t];
        for (int j = 0; j < 12; ++j) {
            double best = -1e30;
            int from = 0;
            for (int k = 0; k < 12; ++k) {
                const double candidate = static_cast<float>(prev[k] + (j == k ? stay : move));
                if (candidate > best) {
                    best = candidate;
                    from = k;
                }
            }
            cur[j] = emission(t, j) + best;
            source[12 * t + static_cast<std::size_t>(j)] = from;
        }
        // One common shift keeps the order of the twelve scores and stops them growing with the
        // segment length.
        const auto top = static_cast<float>(*std::max_element(cur, cur + 12));
        for (int j = 0; j < 12; ++j) cur[j] -= top;
    }
    if (steps == 1) {
        double e[12];
        for (int k = 0; k < 12; ++k) e[k] = emission(0, k);
        bass[0] = firstMax(e);
        return bass;
    }
    bass[steps - 1] = firstMax(&delta[12 * (steps - 1)]);
    // Follows the stored predecessors backwards; t is unsigned, so the loop must end at 1.
    for (std::size_t t = steps - 1; t >= 1; --t) bass[t - 1] = source[12 * t + static_cast<std::size_t>(bass[t])];
    return bass;
}

}  // namespace harva
