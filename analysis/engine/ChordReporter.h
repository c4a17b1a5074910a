// The reporting stage of the offline engine: walks the decoded beats of a
// segment and reports tatums, beats, key changes, bar lines and chord
// changes. Chord labels pass a hysteresis (a triad and its seventh on one
// root keep the first label) and a three-beat window that smooths the bass;
// after the first report a change is reported only when the level of the
// newest beat exceeds 1.5. Counters, the window and the previous beat carry
// over from one segment to the next.
//
// Threads: the analysis thread of its engine.
#pragma once

#include "analysis/Harva.h"

#include <deque>
#include <functional>
#include <vector>

namespace harva {

// One analysis beat after decoding.
struct DecodedBeat {
    int root = 0;
    int type = 0;  // chord-type code of the decoded class
    int mode = 0;
    int position = 0;
    int key = 0;
    int bass = 0;
    float time = 0.0f;   // seconds from the segment start
    float level = 0.0f;  // sum of the middle-register profile
};

struct ReportSinks {
    std::function<void(const t_chord&)> chord;
    std::function<void(t_barline)> barline;
    std::function<void(t_tatum)> tatum;
    std::function<void(t_beat)> beat;
    std::function<void(t_key, int)> keyChange;
};

class ChordReporter {
public:
    static constexpr float kReportLevel = 1.5f;

    void restart();
    void reportSegment(const std::vector<DecodedBeat>& beats, int segmentStart, const ReportSinks& sinks);

    int beatCounter() const { return beatCounter_; }
    int barCounter() const { return barCounter_; }

private:
    int chordStep(const DecodedBeat& beat, int index, bool reportAllowed, const ReportSinks& sinks);

    int beatCounter_ = 0;
    int barCounter_ = 0;
    bool chordReported_ = false;
    struct Previous {
        int root = -1, type = -1, mode = -1, position = -1, key = -1, bass = -1;
    } previous_;
    std::deque<t_chord> window_;
};

// The label hysteresis on one root: a triad after its seventh (or the other
// way round) keeps the earlier label.
int keepTriadOrSeventh(int type, int previousType);
// A bass a semitone from the root becomes the root; one a tritone or a minor
// sixth above it becomes the fifth.
int correctedBass(int root, int bass);

// The bass pitch class per beat: a 12-state dynamic programme over values
// 0-11 of each feature, with the stay probability raised while the decoded
// chord continues (by beat position: 0.5, 0.99, 0.7, 0.99).
struct BeatChordState {
    int root = 0;
    int chordClass = 0;
    int position = 0;
};
std::vector<int> trackBass(const std::vector<std::vector<double>>& features,
                           const std::vector<BeatChordState>& states, int positionCount);

}  // namespace harva
