// Format 1 to format 0: every track's events merged by absolute time (the
// lower track first on equal times), written with a status byte on every
// event. The tracks are read back to back, each ending at its end-of-track;
// the data is untrusted, so every read is checked against its end.
#include <algorithm>
#include <cstring>

#include "sequencer/SongToSMFConverter.h"

namespace nw::sequencer {

namespace {

// One event on the merged time line. For meta and system exclusive events `data` keeps the
// original length bytes too, so convert() can write it back unchanged.
struct TagMidi {
    std::uint32_t time;
    std::uint16_t track;
    std::uint8_t status;
    std::vector<std::uint8_t> data;  // everything after the status byte
};

}  // namespace

// Answers the number of bytes used, 0 when the data ends inside the number, or 5 when the fourth
// byte still asks for another; callers must refuse both 0 and 5. Example: 0x81 0x48 gives 1 x 128
// + 72 = 200 and answers 2.
int SmfFormatOneToZero::decode(const std::uint8_t* bytes, std::size_t available, std::uint32_t* value) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (static_cast<std::size_t>(i) >= available) return 0;
        v = v << 7 | (bytes[i] & 0x7F);
        if ((bytes[i] & 0x80) == 0) {
            *value = v;
            return i + 1;
        }
    }
    *value = v;
    return 5;
}

// `out` needs room for four bytes. Groups of seven bits come out lowest first and are then
// reversed, with the top bit set on all but the last: 200 becomes 0x81 0x48. Values above 28 bits
// do not fit and answer 0.
int SmfFormatOneToZero::encode(std::uint8_t* out, std::uint32_t value) {
    if (value > 0x0FFFFFFF) return 0;
    std::uint8_t tmp[4];
    int n = 0;
    do {
        tmp[n++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    for (int i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(tmp[n - 1 - i] | (i + 1 < n ? 0x80 : 0));
    return n;
}

bool SmfFormatOneToZero::checkFormat(const std::vector<std::uint8_t>& d, std::uint16_t* numberOfTracks) {
    // 22 bytes are the 14-byte file header plus the first track's 8-byte header, so the fixed
    // offsets read below are all within the data.
    if (d.size() < 22 || std::memcmp(d.data(), "MThd", 4) != 0) return false;
    if (d[4] != 0 || d[5] != 0 || d[6] != 0 || d[7] != 6) return false;
    if (d[8] != 0 || d[9] != 1) return false;
    const auto tracks = static_cast<std::uint16_t>(d[10] << 8 | d[11]);
    if (tracks == 0 || std::memcmp(d.data() + 14, "MTrk", 4) != 0) return false;
    if ((d[12] & 0x80) != 0 || (d[12] == 0 && d[13] == 0)) return false;  // SMPTE or zero division
    if (numberOfTracks) *numberOfTracks = tracks;
    return true;
}

std::optional<SmfFormatOneToZero> SmfFormatOneToZero::initWithSMF(const std::vector<std::uint8_t>& data) {
    std::uint16_t tracks = 0;
    if (!checkFormat(data, &tracks)) return std::nullopt;
    SmfFormatOneToZero c;
    c.oneSMF_ = data;
    c.numberOfTracks_ = tracks;
    return c;
}

// Collects the events of all tracks with absolute times, sorts them, then writes them back as
// deltas in one track. Any malformed or truncated event gives up the whole conversion; no partial
// file is returned.
std::optional<std::vector<std::uint8_t>> SmfFormatOneToZero::convert() const {
    const std::uint8_t* d = oneSMF_.data();
    const std::size_t size = oneSMF_.size();
    std::size_t pos = 14;
    std::vector<TagMidi> events;
    std::uint64_t latestEnd = 0;
    for (std::uint16_t track = 0; track < numberOfTracks_; ++track) {
        if (size - pos < 8) return std::nullopt;
        // The events are read up to the end-of-track, not by the length; a
        // length that runs past the data still marks the file as cut.
        const std::uint32_t declared = std::uint32_t{d[pos + 4]} << 24 | std::uint32_t{d[pos + 5]} << 16 |
                                       std::uint32_t{d[pos + 6]} << 8 | d[pos + 7];
        pos += 8;
        if (declared > size - pos) return std::nullopt;
        std::uint64_t time = 0;
        // Running status starts afresh in each track, so a track that opens with a data byte is
        // refused.
        std::uint8_t running = 0;
        bool ended = false;
        while (!ended) {
            std::uint32_t delta = 0;
            const int n = decode(d + pos, size - pos, &delta);
            if (n == 0 || n == 5) return std::nullopt;
            pos += static_cast<std::size_t>(n);
            time += delta;
            // Times are stored in 32 bits; a wrapped one would sort to the wrong place.
            if (time > 0xFFFFFFFFu) return std::nullopt;
            if (pos >= size) return std::nullopt;
            std::uint8_t status = d[pos];
            if (status < 0x80) {
                if (running == 0) return std::nullopt;
                status = running;
            } else {
                ++pos;
            }
            TagMidi e{static_cast<std::uint32_t>(time), track, status, {}};
            if (status == 0xFF || status == 0xF0 || status == 0xF7) {
                std::size_t head = 0;
                // A meta event has a type byte ahead of its length, while system exclusive events
                // start with the length. `head` steps over that byte and is counted in `total`, so
                // it is copied too.
                if (status == 0xFF) {
                    if (pos >= size) return std::nullopt;
                    head = 1;
                }
                std::uint32_t length = 0;
                const int m = decode(d + pos + head, size - pos - head, &length);
                if (m == 0 || m == 5) return std::nullopt;
                const std::size_t total = head + static_cast<std::size_t>(m) + length;
                if (size - pos < total) return std::nullopt;
                // Each track's own end marker is dropped, since one left in the middle would end
                // the merged track early. Only the latest end time is kept, which preserves
                // trailing silence.
                if (status == 0xFF && d[pos] == 0x2F) {
                    ended = true;
                    latestEnd = std::max(latestEnd, time);
                    pos += total;
                    break;
                }
                e.data.assign(d + pos, d + pos + total);
                pos += total;
            } else if (status >= 0x80 && status < 0xF0) {
                running = status;
                // Program change and channel pressure carry one data byte, the other channel
                // messages two.
                const std::size_t need = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
                if (size - pos < need) return std::nullopt;
                e.data.assign(d + pos, d + pos + need);
                pos += need;
            } else {
                return std::nullopt;  // no system common or real-time bytes in a file
            }
            events.push_back(std::move(e));
        }
    }
    // The single end marker must come last. No event is later than latestEnd, and on equal times
    // the highest track number and the stable sort keep it behind the rest.
    events.push_back(TagMidi{static_cast<std::uint32_t>(latestEnd), static_cast<std::uint16_t>(numberOfTracks_ - 1), 0xFF, {0x2F, 0x00}});
    // Stability keeps events of one track at one time in file order, such as a note-off before the
    // note-on that repeats its key.
    std::stable_sort(events.begin(), events.end(), [](const TagMidi& a, const TagMidi& b) {
        if (a.time != b.time) return a.time < b.time;
        return a.track < b.track;
    });
    // Format 0, one track, with the division copied so that the deltas keep their meaning. The
    // last four bytes are filled in once the track length is known.
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, d[12], d[13], 'M', 'T', 'r', 'k', 0, 0, 0, 0};
    std::uint32_t last = 0;
    for (const TagMidi& e : events) {
        std::uint8_t vlq[4];
        // The sort guarantees that the difference is not negative. A gap above 28 bits cannot be
        // encoded and fails the conversion.
        const int n = encode(vlq, e.time - last);
        if (n == 0) return std::nullopt;
        out.insert(out.end(), vlq, vlq + n);
        out.push_back(e.status);
        out.insert(out.end(), e.data.begin(), e.data.end());
        last = e.time;
    }
    // The length leaves out the 22 header bytes and goes in at offset 18, high byte first.
    const std::size_t length = out.size() - 22;
    if (length > 0xFFFFFFFFu) return std::nullopt;
    for (int i = 0; i < 4; ++i) out[18 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    return out;
}

}  // namespace nw::sequencer
