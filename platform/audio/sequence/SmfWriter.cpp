// Writing a sequence as a format-1 Standard MIDI File: chunk 0 the tempo
// track (empty when it holds nothing), then each track. Positions round to the
// nearest tick; a note becomes a note-on and a 0x80 note-off with its release
// velocity; on one tick note-offs come before everything else, so a repeated
// key is ended before it starts again.
#include <algorithm>
#include <cmath>

#include "platform/audio/sequence/MusicSequence.h"
#include "platform/audio/sequence/SmfBytes.h"

namespace nw::platform::audio {

namespace {

// Ticks beyond this are not written (delta times are 28-bit numbers, and no
// phrase is anywhere near so long).
constexpr double kLastTick = 0x0FFFFFFF;

std::uint64_t toTick(double beat, double tpq) {
    const double t = std::floor(beat * tpq + 0.5);
    if (!(t > 0.0)) return 0;
    return static_cast<std::uint64_t>(std::min(t, kLastTick));
}

struct Pending {
    std::uint64_t tick;
    int rank;            // 0 note-off, 1 everything else
    std::size_t order;   // insertion order
    std::vector<std::uint8_t> bytes;  // the event without its delta time
};

void appendPayload(std::vector<Pending>& list, std::uint64_t tick, const MusicEventPayload& payload, double tpq,
                   double beat) {
    const std::size_t order = list.size();
    if (const auto* n = std::get_if<MidiNoteMessage>(&payload)) {
        const std::uint8_t ch = n->channel & 0x0F;
        list.push_back({tick, 1, order, {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(n->note & 0x7F),
                                         static_cast<std::uint8_t>(std::max<int>(1, n->velocity & 0x7F))}});
        const double duration = std::isfinite(n->duration) && n->duration > 0.0f ? n->duration : 0.0;
        // A note keeps at least one tick, so its note-off never comes first.
        const std::uint64_t off = std::max(tick + 1, toTick(beat + duration, tpq));
        list.push_back({off, 0, order + 1, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(n->note & 0x7F),
                                            static_cast<std::uint8_t>(n->releaseVelocity & 0x7F)}});
    } else if (const auto* c = std::get_if<MidiChannelMessage>(&payload)) {
        if (c->status < 0x80 || c->status >= 0xF0) return;
        std::vector<std::uint8_t> b{c->status, static_cast<std::uint8_t>(c->data1 & 0x7F)};
        if (smf::channelDataLength(c->status) == 2) b.push_back(c->data2 & 0x7F);
        list.push_back({tick, (c->status & 0xF0) == 0x80 ? 0 : 1, order, std::move(b)});
    } else if (const auto* t = std::get_if<ExtendedTempoEvent>(&payload)) {
        const std::uint32_t us = smf::microsecondsPerQuarter(t->bpm);
        if (us == 0) return;
        list.push_back({tick, 1, order,
                        {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
                         static_cast<std::uint8_t>(us)}});
    } else if (const auto* m = std::get_if<MetaEvent>(&payload)) {
        if (m->metaType == 0x2F) return;  // the writer ends every track itself
        std::vector<std::uint8_t> b{0xFF, static_cast<std::uint8_t>(m->metaType & 0x7F)};
        smf::writeVariableLength(b, static_cast<std::uint32_t>(std::min<std::size_t>(m->data.size(), 0x0FFFFFFF)));
        b.insert(b.end(), m->data.begin(), m->data.end());
        list.push_back({tick, 1, order, std::move(b)});
    } else if (const auto* s = std::get_if<SysexEvent>(&payload)) {
        std::vector<std::uint8_t> b{static_cast<std::uint8_t>(s->status == 0xF7 ? 0xF7 : 0xF0)};
        smf::writeVariableLength(b, static_cast<std::uint32_t>(std::min<std::size_t>(s->data.size(), 0x0FFFFFFF)));
        b.insert(b.end(), s->data.begin(), s->data.end());
        list.push_back({tick, 1, order, std::move(b)});
    }
}

void writeTrack(std::vector<std::uint8_t>& out, const MusicTrack& track, double tpq) {
    std::vector<Pending> list;
    for (const MusicEvent& e : track.events()) appendPayload(list, toTick(e.beat, tpq), e.payload, tpq, e.beat);
    std::stable_sort(list.begin(), list.end(), [](const Pending& a, const Pending& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.order < b.order;
    });
    std::vector<std::uint8_t> body;
    std::uint64_t last = 0;
    for (const Pending& p : list) {
        smf::writeVariableLength(body, static_cast<std::uint32_t>(p.tick - last));
        body.insert(body.end(), p.bytes.begin(), p.bytes.end());
        last = p.tick;
    }
    const std::uint64_t end = std::max(last, toTick(std::isfinite(track.length()) ? track.length() : 0.0, tpq));
    smf::writeVariableLength(body, static_cast<std::uint32_t>(end - last));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    smf::appendBe32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

SequenceStatus MusicSequence::smfData(std::vector<std::uint8_t>& out, std::uint16_t ticksPerQuarter) const {
    if (ticksPerQuarter == 0 || (ticksPerQuarter & 0x8000) != 0) return kSequenceErrDivisionUnsupported;
    if (tracks_.size() + 1 > 0xFFFF) return kSequenceErrTrackIndex;
    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    smf::appendBe16(file, static_cast<std::uint16_t>(tracks_.size() + 1));
    smf::appendBe16(file, ticksPerQuarter);
    const double tpq = ticksPerQuarter;
    writeTrack(file, *tempo_, tpq);
    for (const auto& t : tracks_) writeTrack(file, *t, tpq);
    out = std::move(file);
    return kSequenceNoErr;
}

}  // namespace nw::platform::audio
