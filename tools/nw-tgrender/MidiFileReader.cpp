#include "tools/nw-tgrender/MidiFileReader.h"

#include "platform/audio/sequence/MusicSequence.h"

#include <algorithm>
#include <cstddef>

namespace nw::tgrender {
namespace {

namespace pa = nw::platform::audio;

// One message on the merged time line. At one position the note-offs come
// first (a note ended and struck again on the same tick sounds again), then
// everything else in file order, then the ends of notes of no length.
struct Item {
    double beat;
    int rank;  // 0 note-off, 1 in file order, 2 the end of a note of no length
    std::size_t track, order;
    std::vector<std::uint8_t> bytes;
};

// Beats to seconds over the tempo track's changes (120 bpm until the first).
class TempoMap {
public:
    explicit TempoMap(const pa::MusicTrack& tempo) {
        for (const pa::MusicEvent& e : tempo.events())
            if (const pa::ExtendedTempoEvent* t = e.tempo(); t && t->bpm > 0.0) changes_.push_back({e.beat, t->bpm});
    }
    double seconds(double beat) const {
        double s = 0.0, at = 0.0, bpm = 120.0;
        for (const Change& c : changes_) {
            if (c.beat >= beat) break;
            s += (c.beat - at) * 60.0 / bpm;
            at = c.beat;
            bpm = c.bpm;
        }
        return s + (beat - at) * 60.0 / bpm;
    }

private:
    struct Change {
        double beat, bpm;
    };
    std::vector<Change> changes_;
};

void collect(const pa::MusicTrack& track, std::size_t index, std::vector<Item>* items) {
    std::vector<std::uint8_t> sysex;
    bool sysexOpen = false;
    std::size_t order = 0;
    for (const pa::MusicEvent& e : track.events()) {
        ++order;
        if (const pa::MidiNoteMessage* n = e.note()) {
            const auto ch = static_cast<std::uint8_t>(n->channel & 0x0F);
            items->push_back({e.beat, 1, index, order, {static_cast<std::uint8_t>(0x90 | ch), n->note, n->velocity}});
            const double length = n->duration > 0.0f ? n->duration : 0.0;
            items->push_back({e.beat + length, length > 0.0 ? 0 : 2, index, order,
                              {static_cast<std::uint8_t>(0x80 | ch), n->note, n->releaseVelocity}});
        } else if (const pa::MidiChannelMessage* m = e.channelMessage()) {
            std::vector<std::uint8_t> bytes {m->status, m->data1};
            if ((m->status & 0xE0) != 0xC0) bytes.push_back(m->data2);
            items->push_back({e.beat, 1, index, order, std::move(bytes)});
        } else if (const auto* x = std::get_if<pa::SysexEvent>(&e.payload)) {
            // F0 opens a message that F7 packets may continue; an F7 packet
            // with nothing open is an escape and goes out as it stands.
            if (x->status == 0xF0) {
                sysex.assign(1, 0xF0);
                sysexOpen = true;
            } else if (!sysexOpen) {
                if (!x->data.empty()) items->push_back({e.beat, 1, index, order, x->data});
                continue;
            }
            sysex.insert(sysex.end(), x->data.begin(), x->data.end());
            if (sysex.back() == 0xF7) {
                items->push_back({e.beat, 1, index, order, sysex});
                sysexOpen = false;
            }
        }
    }
}

}  // namespace

bool ReadMidiFile(const std::vector<std::uint8_t>& file, std::vector<TimedMessage>* out, std::string* error) {
    out->clear();
    pa::MusicSequence sequence;
    if (const pa::SequenceStatus s = sequence.loadSmfData(file); s != pa::kSequenceNoErr) {
        switch (s) {
        case pa::kSequenceErrNotMidiFile: *error = "not a MIDI file"; break;
        case pa::kSequenceErrFormatUnsupported:
            *error = "MIDI file format " + std::to_string(file[8] << 8 | file[9]) + " is not played";
            break;
        case pa::kSequenceErrDivisionUnsupported:
            *error = (file[12] & 0x80) ? "MIDI file with SMPTE time is not played (only ticks per quarter note)"
                                       : "MIDI file with a time division of 0";
            break;
        default: *error = std::string("MIDI file refused: ") + pa::sequenceStatusName(s); break;
        }
        return false;
    }
    std::vector<Item> items;
    // A format-1 file's first track lands in the tempo track whole: its
    // channel messages and SysEx play too, before the other tracks' at one time.
    collect(sequence.tempoTrack(), 0, &items);
    for (std::size_t t = 0; t < sequence.trackCount(); ++t) collect(*sequence.trackAtIndex(t), t + 1, &items);
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.beat != b.beat) return a.beat < b.beat;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.track != b.track ? a.track < b.track : a.order < b.order;
    });
    const TempoMap tempo(sequence.tempoTrack());
    out->reserve(items.size());
    for (Item& i : items) out->push_back({tempo.seconds(i.beat), std::move(i.bytes)});
    return true;
}

}  // namespace nw::tgrender
