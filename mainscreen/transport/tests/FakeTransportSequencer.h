// A sequencer for the transport bar's flows that logs each call it gets
// as a short text and answers its state from fields the test sets.
#pragma once

#include "mainscreen/transport/TransportSequencer.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace nw::mainscreen::testing {

// Stands in for the sequencer behind the transport bar's flows. Each command adds one short text
// to a log that the test owns, and each query answers from public fields without logging. The two
// halves are not connected: a logged start leaves `playing` false and a logged recStart arms no
// track, so a test sets the state it wants before it taps.
inline std::string sequenceName(TransportSequence s) { return s == TransportSequence::Pattern ? "pattern" : "song"; }

class RecordingSequencer : public TransportSequencer {
public:
    // Held by reference, so the log must outlive this object. A listener can write to the same
    // log, which puts both kinds of call in one ordered list.
    std::vector<std::string>& log;
    explicit RecordingSequencer(std::vector<std::string>& l) : log(l) {}

    bool playing = false;
    bool preCount = false;
    // Keyed by sequence and index together, so phrase 12 and song block 12 are separate entries.
    std::set<std::pair<TransportSequence, std::int32_t>> armedTracks;  // recording or standby
    MeasureAndBeat pattern{}, song{};
    std::int64_t patternUndo = 0, patternRedo = 0, songUndo = 0, songRedo = 0;

    bool isPlaying() const override { return playing; }
    bool isPreCount() const override { return preCount; }
    void start() override { log.push_back("start"); }
    // std::to_string takes the uint8_t as an integer, so 2 is logged as "startPre(2)" and not as a
    // character.
    void startWithPreCountMeasure(std::uint8_t m) override { log.push_back("startPre(" + std::to_string(m) + ")"); }
    void stop() override { log.push_back("stop"); }
    void top() override { log.push_back("top"); }
    void enablePatternPhrasePlaybackAtIndexArray(const std::vector<std::int32_t>& phrases, int section,
                                                 bool isRestart) override {
        std::string s = "enable(";
        // The comma goes before every phrase but the first: phrases 3, 40, 0 in section 7 with a
        // restart give "enable(3,40,0 | 7 | restart)".
        for (std::size_t i = 0; i < phrases.size(); ++i) s += (i ? "," : "") + std::to_string(phrases[i]);
        log.push_back(s + " | " + std::to_string(section) + (isRestart ? " | restart)" : ")"));
    }
    void forward(std::int32_t m) override { log.push_back("forward(" + std::to_string(m) + ")"); }
    void rewind(std::int32_t m) override { log.push_back("rewind(" + std::to_string(m) + ")"); }
    void forwardOfPatternRec(std::int32_t m) override { log.push_back("forwardPatternRec(" + std::to_string(m) + ")"); }
    void rewindOfPatternRec(std::int32_t m) override { log.push_back("rewindPatternRec(" + std::to_string(m) + ")"); }
    bool isTrackRecordingOrStandby(TransportSequence s, std::int32_t index) const override {
        // An index that was not inserted answers false, which is also the interface's answer for a
        // missing track.
        return armedTracks.count({s, index}) != 0;
    }
    void recStart(TransportSequence s, std::int32_t i) override {
        log.push_back("recStart(" + sequenceName(s) + "," + std::to_string(i) + ")");
    }
    void recStop(TransportSequence s, std::int32_t i) override {
        log.push_back("recStop(" + sequenceName(s) + "," + std::to_string(i) + ")");
    }
    bool seqUndo(TransportSequence s) override {
        log.push_back("seqUndo(" + sequenceName(s) + ")");
        // Reports success whatever the undo count fields hold, so a test cannot learn from this
        // result whether a history was empty.
        return true;
    }
    bool seqRedo(TransportSequence s) override {
        log.push_back("seqRedo(" + sequenceName(s) + ")");
        return true;
    }
    std::int64_t availableUndoCount(TransportSequence s) const override {
        return s == TransportSequence::Pattern ? patternUndo : songUndo;
    }
    std::int64_t availableRedoCount(TransportSequence s) const override {
        return s == TransportSequence::Pattern ? patternRedo : songRedo;
    }
    MeasureAndBeat currentMeasureAndBeat(TransportSequence s) const override {
        return s == TransportSequence::Pattern ? pattern : song;
    }
};

}  // namespace nw::mainscreen::testing
