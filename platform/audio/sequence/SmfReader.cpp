// Reading a Standard MIDI File into a sequence. The data is untrusted (project
// files, packs, downloads): every length is checked against the data, and the
// file is read into a new sequence that replaces the old one only when the
// whole file read.
#include <cmath>
#include <deque>
#include <map>
#include <utility>

#include "platform/audio/sequence/MusicSequence.h"
#include "platform/audio/sequence/SmfBytes.h"

namespace nw::platform::audio {

namespace {

// The note-ons of one track still waiting for their note-off, by channel and
// key, first in first out.
struct OpenNote {
    std::size_t index;     // into the track's event list
    std::uint64_t onTick;
};

class TrackReader {
public:
    TrackReader(const std::uint8_t* data, std::size_t size, double division)
        : data_(data), size_(size), division_(division) {}

    // Reads one MTrk body. Tempo (and, when `metaToTempo` says so, time
    // signatures) go to `tempo`, the rest to `track`.
    SequenceStatus read(MusicTrack& track, MusicTrack& tempo, bool everythingToTempo, bool timeSignatureToTempo) {
        std::size_t pos = 0;
        std::uint64_t tick = 0;
        std::uint8_t running = 0;
        std::map<std::uint16_t, std::deque<OpenNote>> open;
        std::vector<MusicEvent> events;  // in file order, already sorted by position
        auto beat = [&](std::uint64_t t) { return static_cast<double>(t) / division_; };
        bool ended = false;
        std::uint64_t endTick = 0;
        while (pos < size_ && !ended) {
            std::uint32_t delta = 0;
            if (const SequenceStatus s = smf::readVariableLength(data_, size_, pos, delta); s != kSequenceNoErr)
                return s;
            tick += delta;
            if (pos >= size_) return kSequenceErrEventPastData;
            std::uint8_t status = data_[pos];
            if (status < 0x80) {
                if (running == 0) return kSequenceErrNoRunningStatus;
                status = running;
            } else {
                ++pos;
            }
            if (status < 0xF0) {
                running = status;
                const std::size_t need = smf::channelDataLength(status);
                if (size_ - pos < need) return kSequenceErrEventPastData;
                const std::uint8_t d1 = data_[pos] & 0x7F;
                const std::uint8_t d2 = need > 1 ? data_[pos + 1] & 0x7F : 0;
                pos += need;
                const std::uint8_t kind = status & 0xF0, channel = status & 0x0F;
                const auto key = static_cast<std::uint16_t>(channel << 8 | d1);
                if (kind == 0x90 && d2 > 0) {
                    open[key].push_back(OpenNote{events.size(), tick});
                    events.push_back(MusicEvent{beat(tick), MidiNoteMessage{channel, d1, d2, 0, -1.0f}});
                } else if (kind == 0x80 || kind == 0x90) {
                    auto it = open.find(key);
                    if (it != open.end() && !it->second.empty()) {
                        const OpenNote on = it->second.front();
                        it->second.pop_front();
                        MidiNoteMessage* n = events[on.index].note();
                        n->duration = static_cast<float>(beat(tick - on.onTick));
                        n->releaseVelocity = kind == 0x80 ? d2 : 0;
                    }
                    // A note-off with no note sounding has nothing to end.
                } else {
                    events.push_back(MusicEvent{beat(tick), MidiChannelMessage{status, d1, d2}});
                }
                continue;
            }
            if (status == 0xFF) {
                if (pos >= size_) return kSequenceErrEventPastData;
                const std::uint8_t type = data_[pos++];
                std::uint32_t length = 0;
                if (const SequenceStatus s = smf::readVariableLength(data_, size_, pos, length); s != kSequenceNoErr)
                    return s;
                if (size_ - pos < length) return kSequenceErrEventPastData;
                const std::uint8_t* body = data_ + pos;
                pos += length;
                if (type == 0x2F) {
                    ended = true;
                    endTick = tick;
                } else if (type == 0x51 && length == 3) {
                    const std::uint32_t us = std::uint32_t{body[0]} << 16 | std::uint32_t{body[1]} << 8 | body[2];
                    if (us > 0) tempo.add(beat(tick), ExtendedTempoEvent{60000000.0 / us});
                } else {
                    MusicEvent e{beat(tick), MetaEvent{type, std::vector<std::uint8_t>(body, body + length)}};
                    if (everythingToTempo || (timeSignatureToTempo && type == 0x58))
                        tempo.add(e.beat, std::move(e.payload));
                    else
                        events.push_back(std::move(e));
                }
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                std::uint32_t length = 0;
                if (const SequenceStatus s = smf::readVariableLength(data_, size_, pos, length); s != kSequenceNoErr)
                    return s;
                if (size_ - pos < length) return kSequenceErrEventPastData;
                events.push_back(MusicEvent{
                    beat(tick), SysexEvent{status, std::vector<std::uint8_t>(data_ + pos, data_ + pos + length)}});
                pos += length;
                continue;
            }
            // System common and real-time bytes have no place in a file; step
            // over them with their data so the rest of the track still reads.
            const std::size_t skip = status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
            if (size_ - pos < skip) return kSequenceErrEventPastData;
            pos += skip;
        }
        if (!ended) endTick = tick;
        // A note never ended lasts to the track's end.
        for (auto& [key, notes] : open)
            for (const OpenNote& on : notes) events[on.index].note()->duration = static_cast<float>(beat(endTick - on.onTick));
        MusicTrack& target = everythingToTempo ? tempo : track;
        for (MusicEvent& e : events) target.add(e.beat, std::move(e.payload));
        target.setLength(std::max(beat(endTick), target.lastEventEnd()));
        return kSequenceNoErr;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    double division_;
};

}  // namespace

SequenceStatus MusicSequence::loadSmfData(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < 14 || !smf::hasTag(data, "MThd")) return kSequenceErrNotMidiFile;
    const std::uint32_t headerLength = smf::be32(data + 4);
    if (headerLength < 6 || headerLength > size - 8) return kSequenceErrChunkPastData;
    const std::uint16_t format = smf::be16(data + 8);
    const std::uint16_t chunks = smf::be16(data + 10);
    const std::uint16_t division = smf::be16(data + 12);
    if (format > 1) return kSequenceErrFormatUnsupported;
    if ((division & 0x8000) != 0 || division == 0) return kSequenceErrDivisionUnsupported;

    MusicSequence loaded;
    std::size_t pos = 8 + headerLength;
    std::uint16_t read = 0;
    while (read < chunks && pos < size) {
        if (size - pos < 8) return kSequenceErrChunkPastData;
        const std::uint32_t length = smf::be32(data + pos + 4);
        if (length > size - pos - 8) return kSequenceErrChunkPastData;
        const std::uint8_t* body = data + pos + 8;
        const bool isTrack = smf::hasTag(data + pos, "MTrk");
        pos += 8 + std::size_t{length};
        if (!isTrack) continue;  // chunks of other kinds are skipped, as the format allows
        TrackReader reader(body, length, division);
        SequenceStatus s = kSequenceNoErr;
        // A format-1 file of one track chunk (what many writers make of a
        // single part) has no conductor track: its one track is the music.
        if (format == 0 || chunks == 1) {
            s = reader.read(*loaded.newTrack(), loaded.tempoTrack(), false, true);
        } else if (read == 0) {
            MusicTrack unused;
            s = reader.read(unused, loaded.tempoTrack(), true, false);
        } else {
            s = reader.read(*loaded.newTrack(), loaded.tempoTrack(), false, false);
        }
        if (s != kSequenceNoErr) return s;
        ++read;
        if (format == 0) break;
    }
    tempo_ = std::move(loaded.tempo_);
    tracks_ = std::move(loaded.tracks_);
    loaded.tempo_ = std::make_unique<MusicTrack>();
    return kSequenceNoErr;
}

}  // namespace nw::platform::audio
