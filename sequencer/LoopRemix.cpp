// The remix stages: segments, then gates or fills and rolls, then finishing.
// Work happens on copies (W the shifted source, D the result); the
// destination changes only at the end.
#include "sequencer/LoopRemix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sequencer/SequenceTool.h"

namespace nw::sequencer {

namespace audio = platform::audio;
using audio::MusicEvent;
using audio::MusicTrack;

namespace {

// Every event moves this much later while the remix works, so that an event
// right on a step boundary falls inside its step's range, not the one before.
constexpr double kNudge = 0.005;

// The index range of the events in [start, end).
std::pair<std::size_t, std::size_t> rangeOf(const MusicTrack& t, double start, double end) {
    // Both searches rely on the events being sorted by beat. The second starts at lo, so an end
    // before the start gives an empty range.
    const auto& e = t.events();
    auto lo = std::lower_bound(e.begin(), e.end(), start, [](const MusicEvent& x, double b) { return x.beat < b; });
    auto hi = std::lower_bound(lo, e.end(), end, [](const MusicEvent& x, double b) { return x.beat < b; });
    return {static_cast<std::size_t>(lo - e.begin()), static_cast<std::size_t>(hi - e.begin())};
}

// Adds copies of the events in [start, end) to `to`, moved by `shift`; a velocity of 0 or more
// replaces that of each note. The two must be separate tracks, since adding to `from` would upset
// the indices being walked.
void copyRange(const MusicTrack& from, double start, double end, double shift, MusicTrack& to, int velocity = -1) {
    const auto [lo, hi] = rangeOf(from, start, end);
    for (std::size_t i = lo; i < hi; ++i) {
        MusicEvent e = from.events()[i];
        if (velocity >= 0)
            if (auto* n = e.note()) n->velocity = static_cast<std::uint8_t>(velocity);
        to.add(e.beat + shift, std::move(e.payload));
    }
}

int segmentCount(const std::uint8_t* starts) {
    int n = 0;
    while (n < 16 && starts[n] != 255) ++n;
    return n;
}

}  // namespace

audio::SequenceStatus LoopRemix::loopRemixWithInfo(const LoopRemixInfo& info, const MusicTrack& source,
                                                   MusicTrack& destination) {
    if (info.type < 0 || info.type > 15 || info.variation < 0 || info.variation > 95)
        return audio::kSequenceErrInvalidEventType;
    const int type = info.type, variation = info.variation;
    const double ml = info.measureLength;
    // A length or measure that is not finite and positive has no measures;
    // none past the track bound is worked on.
    std::size_t count = 0;
    // Only whole measures count: length 18 with 4-beat measures gives 4, and events from beat 16
    // on are not copied. The tests on ml come first so that nothing is divided by zero.
    if (std::isfinite(ml) && ml > 0.0 && std::isfinite(info.length) && info.length > 0.0)
        count = static_cast<std::size_t>(std::min(std::floor(info.length / ml), std::floor(kTrackBoundBeats / ml)));
    const double step = ml / 16.0, sub = ml / 64.0;
    const bool bounded = count > 0;

    // Copying the source first lets source and destination be the same track.
    MusicTrack w = source;
    w.moveEvents(0.0, std::numeric_limits<double>::max(), kNudge);
    MusicTrack d;
    const std::uint8_t* starts = loopremix::segmentStarts(type);
    const int segments = segmentCount(starts);
    const std::uint8_t* sources = loopremix::sourceSteps(variation);
    auto remixed = [&](std::size_t m) { return info.positions[m % 16]; };

    // Segments.
    for (std::size_t m = 0; m < count; ++m) {
        const double s = static_cast<double>(m) * ml, e = s + ml;
        if (!remixed(m)) {
            copyRange(w, s, e, 0.0, d);
            continue;
        }
        for (int i = 0; i < segments; ++i) {
            // For a 4-beat measure at beat 4, starts 0 and 8 put the second segment at 6 to 8; a
            // source step of 4 reads 5 to 7 and shifts it by +1. Reading from w keeps one
            // segment's result out of the next one's source.
            const double segStart = s + step * starts[i];
            const double segEnd = i + 1 < segments ? s + step * starts[i + 1] : e;
            const double srcStart = s + step * sources[i];
            copyRange(w, srcStart, srcStart + (segEnd - segStart), segStart - srcStart, d);
        }
    }

    if (bounded && variation >= 16 && variation <= 31) {
        // Gates.
        const auto& gates = loopremix::gateRow(variation);
        for (std::size_t m = 0; m < count; ++m) {
            if (!remixed(m)) continue;
            const double s = static_cast<double>(m) * ml;
            for (int j = 0; j < 64; ++j) {
                const std::uint8_t g = gates[j];
                if (g == 100) continue;
                // The last sub-step ends on the measure's own end, so rounding in `sub` leaves no
                // gap.
                const double a = s + j * sub, b = j == 63 ? s + ml : s + (j + 1) * sub;
                if (g == 0) {
                    d.clear(a, b);
                    continue;
                }
                // A note counts by where it starts: one that began in an earlier sub-step and
                // still sounds is left alone. A gate of 50 turns a duration of 0.5 into 0.25.
                const auto [lo, hi] = rangeOf(d, a, b);
                for (std::size_t k = lo; k < hi; ++k)
                    if (auto* n = std::get_if<audio::MidiNoteMessage>(&d.payloadAt(k)))
                        n->duration = n->duration * static_cast<float>(g) / 100.0f;
            }
        }
    } else if (bounded && variation >= 32) {
        // Fills: a segment start with no note of its own takes the next event.
        w = d;
        // `next` only moves forward, which relies on the segment starts ascending. It stays on an
        // event used as a fill, so a note at beat 2 can fill empty starts at 0 and 1 alike.
        std::size_t next = 0;
        for (std::size_t m = 0; m < count; ++m) {
            if (!remixed(m)) continue;
            const double s = static_cast<double>(m) * ml;
            for (int i = 0; i < segments; ++i) {
                const double a = s + step * starts[i], b = a + step;
                const auto& we = w.events();
                while (next < we.size() && we[next].beat < a) ++next;
                while (true) {
                    if (next >= we.size()) {
                        const auto& de = d.events();
                        const auto first = std::find_if(de.begin(), de.end(), [](const MusicEvent& x) { return x.note() != nullptr; });
                        if (first != de.end()) {
                            // The payload is copied before add(), which changes the very list
                            // `first` points into.
                            const audio::MusicEventPayload p = first->payload;
                            d.add(a + kNudge, p);
                        }
                        break;
                    }
                    if (we[next].beat < b) {
                        if (we[next].note() != nullptr) break;  // occupied
                        ++next;
                        continue;
                    }
                    // d is still nudged at this stage, so a fill has to be nudged too.
                    d.add(a + kNudge, we[next].payload);
                    break;
                }
            }
        }
        // Rolls.
        w = d;
        // w now includes the fills. Runs read from it while d is rewritten, so a roll never
        // repeats what another roll has just written.
        const auto& roll = loopremix::rollRows(variation);
        for (std::size_t m = 0; m < count; ++m) {
            if (!remixed(m)) continue;
            const double s = static_cast<double>(m) * ml;
            for (int j = 0; j < 64;) {
                const std::uint8_t from = roll.source[j];
                if (from > 15) {
                    ++j;
                    continue;
                }
                int last = j;
                while (last + 1 < 64 && roll.source[last + 1] == loopremix::kRollContinues) ++last;
                // With 4-beat measures, a run over sub-steps 4 to 7 from step 2 fills beats 0.25
                // to 0.5 with what lies at 0.5 to 0.75.
                const double a = s + j * sub, b = s + (last + 1) * sub;
                const double srcStart = s + step * from;
                // Clearing has to come before the copy, or it would take the new notes too.
                d.clear(a, b);
                copyRange(w, srcStart, srcStart + (b - a), a - srcStart, d, roll.velocity[j]);
                j = last + 1;
            }
        }
    }

    // Finishing.
    d.moveEvents(0.0, std::numeric_limits<double>::max(), -kNudge);
    const double length = std::isfinite(info.length) && info.length > 0.0 ? info.length : 0.0;
    // Runs after the nudge is undone, so the starts are final. With length 16, a note at 15.5
    // lasting 1 is cut to 0.5; one starting at or past the end gets 0.
    for (std::size_t i = 0; i < d.eventCount(); ++i) {
        const double start = d.events()[i].beat;
        if (auto* n = std::get_if<audio::MidiNoteMessage>(&d.payloadAt(i)); n && start + n->duration > length)
            n->duration = static_cast<float>(std::max(0.0, length - start));
    }
    d.setLength(length);
    destination = std::move(d);
    return audio::kSequenceNoErr;
}

}  // namespace nw::sequencer
