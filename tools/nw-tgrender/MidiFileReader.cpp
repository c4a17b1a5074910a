#include "tools/nw-tgrender/MidiFileReader.h"

#include <algorithm>
#include <cstddef>

namespace nw::tgrender {
namespace {

struct Event {
    uint64_t tick;
    int track;
    size_t order;
    uint32_t tempo;  // 0: not a tempo change
    std::vector<uint8_t> bytes;
};

uint32_t be(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

class Track {
public:
    Track(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool done() const { return at_ >= n_; }
    bool varLen(uint32_t* v) {
        *v = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_ >= n_) return false;
            const uint8_t b = p_[at_++];
            *v = *v << 7 | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool byte(uint8_t* b) {
        if (at_ >= n_) return false;
        *b = p_[at_++];
        return true;
    }
    bool take(size_t len, const uint8_t** out) {
        if (len > n_ - at_) return false;
        *out = p_ + at_;
        at_ += len;
        return true;
    }
    uint8_t peek() const { return p_[at_]; }

private:
    const uint8_t* p_;
    size_t n_, at_ = 0;
};

bool readTrack(Track t, int index, std::vector<Event>* events, std::string* error) {
    uint64_t tick = 0;
    uint8_t running = 0;
    bool sysexOpen = false;
    std::vector<uint8_t> sysex;
    while (!t.done()) {
        uint32_t delta;
        if (!t.varLen(&delta)) return *error = "track " + std::to_string(index) + " ends inside an event", false;
        tick += delta;
        uint8_t status = t.peek();
        if (status & 0x80) {
            t.byte(&status);
        } else {
            if (!running) return *error = "track " + std::to_string(index) + ": data byte without a status", false;
            status = running;
        }
        if (status == 0xFF) {
            uint8_t type;
            uint32_t len;
            const uint8_t* data;
            if (!t.byte(&type) || !t.varLen(&len) || !t.take(len, &data))
                return *error = "track " + std::to_string(index) + ": cut meta event", false;
            if (type == 0x2F) return true;
            if (type == 0x51 && len == 3) events->push_back({tick, index, events->size(), be(data, 3), {}});
            continue;  // meta events leave running status alone in practice
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t len;
            const uint8_t* data;
            if (!t.varLen(&len) || !t.take(len, &data))
                return *error = "track " + std::to_string(index) + ": cut SysEx", false;
            running = 0;
            if (status == 0xF0) {
                sysex.assign(1, 0xF0);
                sysexOpen = true;
            } else if (!sysexOpen) {
                // An escape: the bytes go out as they stand.
                if (len) events->push_back({tick, index, events->size(), 0, {data, data + len}});
                continue;
            }
            sysex.insert(sysex.end(), data, data + len);
            if (!sysex.empty() && sysex.back() == 0xF7) {
                events->push_back({tick, index, events->size(), 0, sysex});
                sysexOpen = false;
            }
            continue;
        }
        if (status >= 0xF0) return *error = "track " + std::to_string(index) + ": unexpected status byte", false;
        running = status;
        const int n = (status & 0xE0) == 0xC0 ? 1 : 2;
        std::vector<uint8_t> m {status};
        for (int i = 0; i < n; ++i) {
            uint8_t b;
            if (!t.byte(&b) || (b & 0x80)) return *error = "track " + std::to_string(index) + ": cut channel message", false;
            m.push_back(b);
        }
        events->push_back({tick, index, events->size(), 0, std::move(m)});
    }
    return true;  // a track without its end marker still plays
}

}  // namespace

bool ReadMidiFile(const std::vector<uint8_t>& file, std::vector<TimedMessage>* out, std::string* error) {
    out->clear();
    const uint8_t* p = file.data();
    const size_t n = file.size();
    if (n < 14 || !std::equal(p, p + 4, "MThd") || be(p + 4, 4) < 6) return *error = "not a MIDI file", false;
    const size_t headerLen = be(p + 4, 4);
    if (headerLen > n - 8) return *error = "not a MIDI file", false;
    const int format = static_cast<int>(be(p + 8, 2));
    const int tracks = static_cast<int>(be(p + 10, 2));
    const uint16_t division = static_cast<uint16_t>(be(p + 12, 2));
    if (format > 1) return *error = "MIDI file format " + std::to_string(format) + " is not played", false;
    if (division == 0) return *error = "MIDI file with a time division of 0", false;
    std::vector<Event> events;
    size_t at = 8 + headerLen;
    for (int t = 0; t < tracks; ++t) {
        if (n - at < 8) return *error = "MIDI file cut inside track " + std::to_string(t), false;
        const uint32_t len = be(p + at + 4, 4);
        if (len > n - at - 8) return *error = "MIDI file cut inside track " + std::to_string(t), false;
        if (std::equal(p + at, p + at + 4, "MTrk") && !readTrack(Track(p + at + 8, len), t, &events, error))
            return false;
        at += 8 + len;
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    // Seconds per tick: metrical from the tempo map, or fixed SMPTE frames.
    const bool smpte = division & 0x8000;
    const double smpteSeconds =
        smpte ? 1.0 / (static_cast<double>(256 - (division >> 8)) * (division & 0xFF)) : 0.0;
    double tempo = 500000.0, seconds = 0.0;
    uint64_t lastTick = 0;
    for (Event& e : events) {
        const double perTick = smpte ? smpteSeconds : tempo / 1e6 / division;
        seconds += static_cast<double>(e.tick - lastTick) * perTick;
        lastTick = e.tick;
        if (e.tempo) {
            tempo = e.tempo;
            continue;
        }
        out->push_back({seconds, std::move(e.bytes)});
    }
    return true;
}

}  // namespace nw::tgrender
