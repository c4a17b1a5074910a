/*
 * Builds the WAV file by giving libsndfile five callbacks that treat a byte vector as a file.
 * Memory carries the vector and the position they share, and FloatStereoWav interleaves the two
 * lanes and writes them in one call.
 */
#include "tools/nw-tgrender/WavBytes.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace nw::tgrender {
namespace {

struct Memory {
    std::vector<std::uint8_t>* bytes;
    sf_count_t at = 0;
};

sf_count_t length(void* u) { return static_cast<sf_count_t>(static_cast<Memory*>(u)->bytes->size()); }
// A position before the start becomes 0; one past the end is kept, and a later write fills the gap
// with zeros.
sf_count_t seek(sf_count_t offset, int whence, void* u) {
    auto* m = static_cast<Memory*>(u);
    const sf_count_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? length(u) : 0;
    m->at = std::max<sf_count_t>(0, base + offset);
    return m->at;
}
sf_count_t read(void* ptr, sf_count_t count, void* u) {
    auto* m = static_cast<Memory*>(u);
    // Past the end the difference is negative, so the read answers 0 bytes.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, length(u) - m->at));
    if (n > 0) std::memcpy(ptr, m->bytes->data() + m->at, static_cast<size_t>(n));
    m->at += n;
    return n;
}
sf_count_t write(const void* ptr, sf_count_t count, void* u) {
    auto* m = static_cast<Memory*>(u);
    const auto end = static_cast<size_t>(m->at + count);
    // Grows only past the end, so rewriting the header at position 0 leaves the samples after it
    // alone.
    if (end > m->bytes->size()) m->bytes->resize(end);
    std::memcpy(m->bytes->data() + m->at, ptr, static_cast<size_t>(count));
    m->at += count;
    return count;
}
sf_count_t tell(void* u) { return static_cast<Memory*>(u)->at; }

}  // namespace

bool FloatStereoWav(const std::vector<float>& left, const std::vector<float>& right, int rate,
                    std::vector<std::uint8_t>* out, std::string* error) {
    out->clear();
    Memory m {out};
    // The order is fixed by SF_VIRTUAL_IO's fields.
    SF_VIRTUAL_IO io {length, seek, read, write, tell};
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &m);
    // There is no handle yet, so the null argument asks for the error of the failed open.
    if (!f) return *error = std::string("cannot make the WAV file: ") + sf_strerror(nullptr), false;
    // The shorter lane sets the length.
    const size_t frames = std::min(left.size(), right.size());
    std::vector<float> interleaved(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    const sf_count_t wrote = sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(frames));
    const bool ok = wrote == static_cast<sf_count_t>(frames);
    // Read before sf_close, which frees the handle.
    if (!ok) *error = std::string("cannot make the WAV file: ") + sf_strerror(f);
    // Closing updates the header through the callbacks, so m must still be alive and the bytes are
    // complete only afterwards.
    sf_close(f);
    return ok;
}

}  // namespace nw::tgrender
