/*
 * Decodes a sound held in memory into separate left and right float channels. DecodeSound gives
 * libsndfile a callback table and a cursor over the bytes, and libsndfile pulls data through them
 * while opening and reading. The interleaved result is then split by channel. A refused input sets
 * the error text and leaves the output sound untouched.
 */
#include "SoundMemory.h"

#include "platform/audio/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nw::tgfx {
namespace {

struct Memory {
    std::vector<std::uint8_t>* bytes;
    sf_count_t pos = 0;
};

sf_count_t Length(void* u) { return static_cast<sf_count_t>(static_cast<Memory*>(u)->bytes->size()); }
// A target before the start returns -1 and keeps the position; one past the end is accepted, and
// Read then yields 0 bytes. With 100 bytes, SEEK_END and -4 lands on 96.
sf_count_t Seek(sf_count_t off, int whence, void* u) {
    auto* m = static_cast<Memory*>(u);
    sf_count_t p = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->pos + off : Length(u) + off;
    if (p < 0) return -1;
    m->pos = p;
    return p;
}
sf_count_t Read(void* ptr, sf_count_t count, void* u) {
    auto* m = static_cast<Memory*>(u);
    const sf_count_t left = std::max<sf_count_t>(0, Length(u) - m->pos);
    const sf_count_t n = std::min(count, left);
    if (n > 0) std::memcpy(ptr, m->bytes->data() + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}
sf_count_t Write(const void* ptr, sf_count_t count, void* u) {
    auto* m = static_cast<Memory*>(u);
    const auto end = static_cast<size_t>(m->pos + count);
    if (m->bytes->size() < end) m->bytes->resize(end);
    std::memcpy(m->bytes->data() + m->pos, ptr, static_cast<size_t>(count));
    m->pos += count;
    return count;
}
sf_count_t Tell(void* u) { return static_cast<Memory*>(u)->pos; }

SF_VIRTUAL_IO kIo = {Length, Seek, Read, Write, Tell};

}  // namespace

bool DecodeSound(const std::vector<std::uint8_t>& bytes, StereoSound* out, std::string* error) {
    // Memory holds a non-const pointer because Write can grow the buffer, so the const input is
    // copied.
    std::vector<std::uint8_t> copy = bytes;
    Memory m {&copy};
    SF_INFO info {};
    SNDFILE* f = nullptr;
    {
        const nw::platform::audio::DecoderNotesMuted muted;  // the MPEG decoder's notes
        f = sf_open_virtual(&kIo, SFM_READ, &info, &m);
    }
    // A failed open leaves no handle, hence the null argument to sf_error.
    if (f == nullptr) {
        *error = nw::platform::audio::unreadableAudioReason(sf_error(nullptr));
        return false;
    }
    if (info.channels < 1 || info.channels > 2) {
        sf_close(f);
        *error = "only mono or stereo input is supported";
        return false;
    }
    std::vector<float> frames(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_count_t got = 0;
    {
        const nw::platform::audio::DecoderNotesMuted muted;
        got = sf_readf_float(f, frames.data(), info.frames);
    }
    sf_close(f);
    out->rate = info.samplerate;
    // Sized by the frames actually read, which can be fewer than the header announced.
    out->left.resize(static_cast<size_t>(got));
    out->right.resize(static_cast<size_t>(got));
    for (sf_count_t i = 0; i < got; ++i) {
        // Frame 3 starts at index 6 in stereo (right is 7), but at 3 in mono, where both sides
        // read it.
        const size_t k = static_cast<size_t>(i) * static_cast<size_t>(info.channels);
        const float l = frames[k], r = frames[k + (info.channels == 2 ? 1 : 0)];
        out->left[static_cast<size_t>(i)] = std::isfinite(l) ? l : 0.0f;
        out->right[static_cast<size_t>(i)] = std::isfinite(r) ? r : 0.0f;
    }
    return true;
}

}  // namespace nw::tgfx
