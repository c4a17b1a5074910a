// A sequence delegate and note-off delegate that write down what they hear,
// each line prefixed with the test's tick counter.
#pragma once

#include <string>
#include <vector>

#include "sequencer/SongSeq.h"
#include "Recorders.h"

namespace nw::sequencer::testing {

struct SeqRecorder : SongSeqDelegate, SongTrackNoteOffDelegate {
    std::vector<std::string> log;
    std::vector<std::int32_t> errors;
    // Undo and redo counts share one list, which keeps their order relative to each other. These
    // lines carry no tick prefix.
    std::vector<std::string> undoCounts;
    // Lines logged before the first run() carry t0. run() never resets the counter, so a second
    // run continues the numbering.
    int tick = 0;
    void add(const std::string& s) { log.push_back("t" + std::to_string(tick) + " " + s); }

    void songSequencerClickWithAccent(SongSeq&, bool accent) override { add(accent ? "click A" : "click"); }
    void songSequencerMeasure(SongSeq&, std::int32_t m, std::uint8_t b) override {
        add("mb " + std::to_string(m) + " " + std::to_string(b));
    }
    void songSequencerDidChangeSeqState(SongSeq&, SeqState s) override { add("state " + std::to_string(s)); }
    void songSequencerDidOperateSeq(SongSeq&, std::int32_t op) override { add("op " + std::to_string(op)); }
    bool respondsToDidFailWithError() const override { return true; }
    void songSequencerDidFailWithError(SongSeq&, std::int32_t e) override { errors.push_back(e); }
    bool respondsToDidChangeUndoBuf() const override { return true; }
    bool respondsToDidChangeRedoBuf() const override { return true; }
    void songSequencerDidChangeUndoBuf(SongSeq&, std::uint32_t n) override { undoCounts.push_back("undo " + std::to_string(n)); }
    void songSequencerDidChangeRedoBuf(SongSeq&, std::uint32_t n) override { undoCounts.push_back("redo " + std::to_string(n)); }
    void trackSendNoteOffCh(SongTrackNoteOff&, std::uint8_t ch, std::uint8_t note, std::uint32_t) override {
        add("off " + std::to_string(ch) + " " + std::to_string(note));
    }

    // Runs `n` ticks of one each, counting them.
    void run(SongSeq& seq, int n) {
        for (int i = 0; i < n; ++i) {
            // Counted before the timer moves, so what the first step sends is marked t1. After
            // run(seq, 3) on a new recorder, tick is 3.
            ++tick;
            // Advancing by one, instead of by n in a single call, gives each step's messages their
            // own tick number.
            seq.proceedSeqTimer(1);
        }
    }
    std::vector<std::string> matching(const std::string& part) const {
        // Searches the whole line, since a tick prefix stands before the message. "click"
        // therefore finds accented clicks as well, while "click A" finds only those.
        std::vector<std::string> out;
        for (const auto& l : log)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }
};

// A track delegate that forwards its lines into the sequence recorder's log.
struct TrackIntoSeqLog : SongTrackDelegate {
    explicit TrackIntoSeqLog(SeqRecorder& r) : rec(r) {}
    // Held by reference, so the recorder must outlive this delegate. Sharing its log puts note-ons
    // and note-offs in one sequence, where a test can compare their order and ticks.
    SeqRecorder& rec;
    void trackSendNoteOnCh(SongTrack&, std::uint8_t ch, std::uint8_t note, std::uint8_t, std::uint16_t,
                           std::uint32_t) override {
        // Velocity and gate are left out, unlike in TrackRecorder's "on" lines.
        rec.add("on " + std::to_string(ch) + " " + std::to_string(note));
    }
    void trackSendControlChangeCh(SongTrack&, std::uint8_t ch, std::uint8_t n, std::uint8_t v,
                                  std::uint32_t) override {
        rec.add("cc " + std::to_string(ch) + " " + std::to_string(n) + " " + std::to_string(v));
    }
};

}  // namespace nw::sequencer::testing
