// The source-pattern renderer double.
#include "sequencer/testing/SourcePatternRenderer.h"

namespace nw::sequencer::testing {

namespace {
// Each byte is widened before its shift, since a plain int could overflow at << 24.
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// A variable-length number at b[*at], or false past `end` or over 4 bytes.
bool readVarLen(const std::vector<std::uint8_t>& b, std::size_t end, std::size_t* at, std::uint32_t* out) {
    // Each byte adds 7 bits and a set high bit means another follows: 0x81 0x48 is 1 * 128 + 72 =
    // 200. On failure *at has already moved, so the caller must give up.
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (*at >= end) return false;
        const std::uint8_t c = b[(*at)++];
        v = (v << 7) | (c & 0x7F);
        if (!(c & 0x80)) {
            *out = v;
            return true;
        }
    }
    return false;
}

// Groups are collected lowest first and pushed in reverse, so only the last byte written lacks the
// high bit: 200 becomes 0x81 0x48. Five bytes hold any 32-bit value.
void writeVarLen(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while ((v >>= 7) != 0) tmp[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    while (n > 0) out.push_back(tmp[--n]);
}

}  // namespace

SourcePatternRenderer::~SourcePatternRenderer() {
    // Released before joining, because a held thread would never end and the join would wait
    // forever. The threads also use this object's members, so they must end before it does.
    releaseAsync();
    waitForAsync();
}

void SourcePatternRenderer::holdAsync() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

void SourcePatternRenderer::releaseAsync() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

void SourcePatternRenderer::waitForAsync() {
    // Joined without mutex_, which each thread needs in order to finish.
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

// Resets the map only; pending styles, recorded keys and the conversion count stay.
void SourcePatternRenderer::resetAllParameters() {
    timeDivision = 480;
    numerator = 4;
    exponent = 2;
    chords.clear();
    section = -1;
    measures = 0;
}

void SourcePatternRenderer::readyForConvertCancellingPreviouseConvert(bool cancelPrevious) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Every batch keeps a pointer to the flag current when it was started. Setting the old flag
    // and then replacing it stops earlier batches without touching later ones. Without
    // cancelPrevious the earlier ones still deliver, but styles not yet converted are dropped
    // either way.
    if (cancelPrevious) cancelled_->store(true);
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    pending_.clear();
}

bool SourcePatternRenderer::setChordRootAtTime(std::int32_t root, std::int32_t type, std::int32_t bass, std::uint32_t tick) {
    // A chord out of range is refused and not recorded; bass is not checked.
    if (root < 0 || root > 11 || type < 0 || type > 34) return false;
    chords.push_back({root, type, bass, tick});
    return true;
}

bool SourcePatternRenderer::setSectionMeasureLength(std::int32_t s, std::uint16_t m) {
    if (s > 24) return false;
    section = s;
    measures = m;
    return true;
}

void SourcePatternRenderer::addStyle(const StyleBytes& style, const std::string& dataKey) {
    if (!style) return;
    std::lock_guard<std::mutex> lock(mutex_);
    addedKeys.push_back(dataKey);
    pending_.emplace_back(dataKey, style);
}

StyleBytes SourcePatternRenderer::sourcePattern(const StyleBytes& style) {
    const auto& b = *style;
    if (b.size() < 14 || b[0] != 'M' || b[1] != 'T' || b[2] != 'h' || b[3] != 'd') return nullptr;
    // The header's own length field decides where the track starts: 8 + 6 = 14 for the usual
    // header.
    const std::size_t header = 8 + std::size_t{be32(b.data() + 4)};
    if (header + 8 > b.size() || b[header] != 'M' || b[header + 1] != 'T') return nullptr;
    const std::size_t end = header + 8 + std::size_t{be32(b.data() + header + 4)};
    if (end > b.size()) return nullptr;
    return std::make_shared<const std::vector<std::uint8_t>>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(end));
}

StyleBytes SourcePatternRenderer::channelOneOnly(const StyleBytes& pattern) {
    const auto& b = *pattern;
    // Offsets are not checked again here, so the pattern must come from sourcePattern.
    const std::size_t header = 8 + std::size_t{be32(b.data() + 4)};
    const std::size_t end = header + 8 + std::size_t{be32(b.data() + header + 4)};
    std::vector<std::uint8_t> events;
    // Added to the next kept event so that it stays at its tick: a dropped event with delta 100
    // followed by a kept one with delta 50 is written with delta 150.
    std::uint32_t carried = 0;  // the deltas of dropped events
    std::uint8_t running = 0;
    for (std::size_t at = header + 8; at < end;) {
        std::uint32_t delta = 0;
        if (!readVarLen(b, end, &at, &delta) || at >= end) return nullptr;
        std::uint8_t status = b[at];
        if (status & 0x80) {
            ++at;
        } else if (running != 0) {
            status = running;
        } else {
            return nullptr;
        }
        const std::size_t start = at;
        bool keep = true;
        // System and meta events end running status, so a data byte straight after one makes the
        // parse fail.
        if (status >= 0xF0) running = 0;
        if (status == 0xFF) {
            std::uint32_t length = 0;
            ++at;  // the meta type
            if (!readVarLen(b, end, &at, &length)) return nullptr;
            at += length;
        } else if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length = 0;
            if (!readVarLen(b, end, &at, &length)) return nullptr;
            at += length;
        } else {
            running = status;
            const std::uint8_t kind = status & 0xF0;
            // Program change and channel pressure carry one data byte, the other channel messages
            // two.
            at += (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            keep = (status & 0x0F) == 0;
        }
        if (at > end) return nullptr;
        if (!keep) {
            carried += delta;
            continue;
        }
        writeVarLen(events, carried + delta);
        carried = 0;
        // The status is always written out, since a running status might have come from an event
        // that was dropped.
        events.push_back(status);
        events.insert(events.end(), b.begin() + static_cast<std::ptrdiff_t>(start), b.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Copies the header chunk and the track's four-letter tag; the track length is then written
    // anew, as dropping events changes it.
    std::vector<std::uint8_t> out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(header + 4));
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(events.size() >> s));
    out.insert(out.end(), events.begin(), events.end());
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(out));
}

StyleDictionary SourcePatternRenderer::convertToSmf() {
    std::vector<std::pair<std::string, StyleBytes>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the batch under the lock leaves the queue empty, so each style is converted once.
        // Styles that do not parse are missing from the result, and a repeated key keeps the last
        // one that does.
        batch.swap(pending_);
        ++conversions;
    }
    StyleDictionary out;
    for (const auto& [key, style] : batch)
        if (StyleBytes smf = sourcePattern(style)) {
            if (StyleBytes kept = channelOneOnly(smf)) out[key] = kept;
        }
    return out;
}

void SourcePatternRenderer::convertToSmfOutputUsingBlockAsynchronously(std::function<void(StyleDictionary)> block) {
    std::shared_ptr<std::atomic<bool>> cancelled;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The lock must end before convertToSmf, which takes the same mutex.
        cancelled = cancelled_;
    }
    // Conversion happens on the calling thread; only the wait and the delivery run on the new one.
    StyleDictionary result = convertToSmf();
    threads_.emplace_back([this, cancelled, result = std::move(result), block = std::move(block)] {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            released_.wait(lock, [this] { return !held_; });
        }
        // Checked after the wait, so a batch cancelled while held never calls its block.
        if (!cancelled->load()) block(result);
    });
}

}  // namespace nw::sequencer::testing
