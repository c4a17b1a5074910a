/*
 * Wraps one libasound coder that keeps parsing state between calls, so a message split over two
 * encode() calls still becomes one event. If the coder cannot be created, ok() is false and the
 * other methods do nothing or return empty.
 */
#include "platform/coremidi/AlsaEventCoder.h"

namespace nw::coremidi {

// Copying an AlsaEvent leaves the pointer aimed at the old bytes, so call this on the final object
// just before use. Fixed-length events are left alone, since their note or controller data shares
// the same union.
snd_seq_event_t* AlsaEvent::fix() {
    if (snd_seq_ev_is_variable(&ev)) {
        ev.data.ext.ptr = ext.data();
        ev.data.ext.len = static_cast<unsigned>(ext.size());
    }
    return &ev;
}

AlsaEventCoder::AlsaEventCoder() {
    if (snd_midi_event_new(kBufferSize, &coder_) < 0) {
        coder_ = nullptr;
        return;
    }
    snd_midi_event_no_status(coder_, 1);
}

AlsaEventCoder::~AlsaEventCoder() {
    if (coder_) snd_midi_event_free(coder_);
}

void AlsaEventCoder::reset() {
    if (!coder_) return;
    snd_midi_event_reset_encode(coder_);
    snd_midi_event_reset_decode(coder_);
}

std::vector<AlsaEvent> AlsaEventCoder::encode(const std::uint8_t* bytes, std::size_t length) {
    std::vector<AlsaEvent> out;
    if (!coder_) return out;
    for (std::size_t i = 0; i < length; ++i) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        // Anything but 1 means no finished event: 90 3C 64 gives nothing for two bytes, then one
        // note-on.
        if (snd_midi_event_encode_byte(coder_, bytes[i], &ev) != 1) continue;
        if (ev.type == SND_SEQ_EVENT_NONE) continue;
        AlsaEvent e;
        e.ev = ev;
        if (snd_seq_ev_is_variable(&ev) && ev.data.ext.ptr != nullptr) {
            const auto* p = static_cast<const std::uint8_t*>(ev.data.ext.ptr);
            e.ext.assign(p, p + ev.data.ext.len);  // the coder reuses its buffer
        }
        out.push_back(std::move(e));
        out.back().fix();
    }
    return out;
}

std::vector<std::uint8_t> AlsaEventCoder::decode(const snd_seq_event_t& ev) {
    if (!coder_) return {};
    // 16 bytes hold any fixed-length message; a 10-byte SysEx gets 26.
    const long capacity = snd_seq_ev_is_variable(&ev) ? static_cast<long>(ev.data.ext.len) + 16 : 16;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(capacity));
    const long n = snd_midi_event_decode(coder_, buf.data(), capacity, &ev);
    if (n <= 0) return {};
    buf.resize(static_cast<std::size_t>(n));
    return buf;
}

}  // namespace nw::coremidi
