// Test delegates that write down what a track or sequence tells them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sequencer/SongTrack.h"

namespace nw::sequencer::testing {

// One line per message, e.g. "on 0 60 100 240" or "state 2 auto".
struct TrackRecorder : SongTrackDelegate, SongTrackNoteDelegate {
    // Lines stand in the order the calls came in. Only text is kept, never an event or track
    // pointer, so the log stays readable after its events are gone.
    std::vector<std::string> log;
    // Error codes go here and not into log, so an expected sequence of lines is not disturbed by
    // them.
    std::vector<std::int32_t> errors;
    // Clear this to play a delegate that says it does not handle errors.
    bool answersErrors = true;

    void trackSendNoteOnCh(SongTrack&, std::uint8_t ch, std::uint8_t note, std::uint8_t vel, std::uint16_t gate,
                           std::uint32_t) override {
        // std::to_string takes the 8-bit values as integers, so note 60 is written as "60" and not
        // as a character. The last argument is left out of the line.
        log.push_back("on " + std::to_string(ch) + " " + std::to_string(note) + " " + std::to_string(vel) + " " +
                      std::to_string(gate));
    }
    void trackSendControlChangeCh(SongTrack&, std::uint8_t ch, std::uint8_t n, std::uint8_t v,
                                  std::uint32_t) override {
        log.push_back("cc " + std::to_string(ch) + " " + std::to_string(n) + " " + std::to_string(v));
    }
    void trackSendPitchBendCh(SongTrack&, std::uint8_t ch, std::uint8_t lsb, std::uint8_t msb,
                              std::uint32_t) override {
        log.push_back("pb " + std::to_string(ch) + " " + std::to_string(lsb) + " " + std::to_string(msb));
    }
    void trackSendProgramChangeCh(SongTrack&, std::uint8_t ch, std::uint8_t n, std::uint32_t) override {
        log.push_back("pc " + std::to_string(ch) + " " + std::to_string(n));
    }
    void trackSendSetupEvents(SongTrack&, std::uint8_t ch) override { log.push_back("setup " + std::to_string(ch)); }
    void trackDidEnterTrackBlockRange(SongTrack& t, TrackBlockRange r) override {
        // The position is read from the track during the call, so the line shows where the track
        // stood when it reported the range, which can differ from r.location.
        log.push_back("enter " + std::to_string(r.location) + " at " + std::to_string(t.trackPositionTick()));
    }
    void trackDidChangedTrackBlockRange(SongTrack&, TrackBlockRange r) override {
        log.push_back("range " + std::to_string(r.location) + " " + std::to_string(r.length));
    }
    void trackDidChangeTrackState(SongTrack&, std::int32_t s, bool automatically) override {
        log.push_back("state " + std::to_string(s) + (automatically ? " auto" : ""));
    }
    void trackDidOperateTrack(SongTrack&, std::int32_t op) override { log.push_back("op " + std::to_string(op)); }
    void trackDidAddEvent(SongTrack&, SongEvent& e) override { log.push_back("added " + std::to_string(e.positionTick())); }
    void trackDidRemoveEvent(SongTrack&, SongEvent& e) override {
        log.push_back("removed " + std::to_string(e.positionTick()));
    }
    void trackDidEditEvent(SongTrack&, SongEvent& e) override { log.push_back("edited " + std::to_string(e.positionTick())); }
    void trackDidMoveEvent(SongTrack&, SongEvent& e, std::uint32_t from) override {
        // The old tick comes first. The new one is read from the event, so "moved 480 960" means
        // the event already stood at 960 when the call came.
        log.push_back("moved " + std::to_string(from) + " " + std::to_string(e.positionTick()));
    }
    bool respondsToTrackDidFailWithError() const override { return answersErrors; }
    void trackDidFailWithError(SongTrack&, std::int32_t error) override { errors.push_back(error); }

    // Deliberately silent: notes enter the log only through trackSendNoteOnCh, as "on" lines.
    void trackDidSendNoteOn(SongTrack&, std::uint8_t, std::uint8_t, std::uint8_t, std::uint16_t,
                            std::uint32_t) override {}
    void trackCleanupSound(SongTrack&) override { log.push_back("cleanup"); }

    // Lines starting with `prefix`, in order.
    std::vector<std::string> only(const std::string& prefix) const {
        // A match must begin at the first character. Numbers are not delimited, so "on 1" also
        // takes in "on 10 60 100 240"; end the prefix with a space to get channel 1 alone. An
        // empty prefix returns the whole log.
        std::vector<std::string> out;
        for (const auto& l : log)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

}  // namespace nw::sequencer::testing
