/*
 * Plays a list of timed messages through a tone generator core offline: one loop renders up to a
 * message's frame, hands the message in and moves on to the next. The loop is a template over
 * where samples go: BufferOut points into full-size buffers, SinkOut reuses one block and passes
 * it on. The list must be sorted by time, because its last entry sets the frame limit and a late
 * entry goes in at the current frame.
 */
#include "tools/nw-tgrender/RenderLoop.h"

#include "sources_softsynth/Core.h"
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/StartupMessages.h"

#include <algorithm>
#include <cmath>

namespace nw::tgrender {

void SendStartupMessages(CKsynIF* core) {
    for (const ksyn::StartupMessage& m : ksyn::kStartupMessages) core->MidiIn(m.bytes, static_cast<int>(m.length));
}

void SendDryEffectWords(CKsynIF* core) {
    for (const auto& w : ksyn::kDryEffectWords) {
        TgParameterBytes word {w, 4};
        core->SetAdditionalData(0, &word, sizeof word);
    }
}

// A core of another class, or one without an effect host, answers false; a parameter whose read
// fails counts as zero.
bool AnyEffectOn(CKsynIF* core) {
    auto* c = dynamic_cast<ksyn::spcm::CCore*>(core);
    ksyn::spcm::CSuefIF* host = c ? c->effectHost() : nullptr;
    if (!host) return false;
    for (int block = 0; block < 3; ++block)
        for (int kind : {1, 2}) {
            int16_t v = 0;
            if (host->GetBlockParam(block, kind, 0, &v) == 0 && v != 0) return true;
        }
    return false;
}

// A failed query answers 0, so the render's tail then ends on the quiet test alone.
int SoundingChannels(CKsynIF* core) {
    const uint8_t word[4] = {0x78, 0x04, 0x00, 0x00};
    TgParameterQuery q {word, 0};
    if (core->GetAdditionalData(1, &q, sizeof q) != kKsynOk) return 0;
    return q.result;
}

// With the last message at 2 s and 44100 Hz this is 12 * 44100 + 256 = 529456 frames.
long RenderCapacity(const std::vector<TimedMessage>& messages, int rate) {
    const double last = messages.empty() ? 0.0 : messages.back().seconds;
    return static_cast<long>(std::ceil((last + kMaxTailSeconds) * rate)) + kMaxFrames;
}

namespace {

// The loop over the messages and the tail, writing each call's frames where
// `out.lanes(frame)` says (room for kMaxFrames) and handing them to
// `out.done(lanes, n)`, which answers false to stop; at most `cap` frames.
template <class Out>
long Render(CKsynIF* core, const std::vector<TimedMessage>& messages, int rate, long cap, Out& out,
            const RenderOptions& options) {
    long frame = 0;
    // Starting at 0 counts silence from the very beginning: an empty list on a silent core with no
    // voice renders 22050 frames at 44100 Hz.
    long quietSince = 0;  // the first frame of the current run below the quiet level
    bool stopped = false;
    auto process = [&](long frames) {
        while (frames > 0 && frame < cap && !stopped) {
            // A gap of 1000 frames becomes calls of 256, 256, 256 and 232; the cap term keeps
            // BufferOut's pointers inside its buffers.
            const int n = static_cast<int>(std::min<long>({frames, kMaxFrames, cap - frame}));
            float* const* lanes = out.lanes(frame);
            if (options.observer) options.observer(true);
            core->Process(lanes, n);
            if (options.observer) options.observer(false);
            // Only the last loud frame counts: search from the end.
            for (int i = n - 1; i >= 0; --i)
                if (!(std::fabs(lanes[0][i]) < kQuietLevel && std::fabs(lanes[1][i]) < kQuietLevel)) {
                    // The negated test makes a NaN count as loud too. A loud sample at i = 99 in a
                    // block starting at frame 512 sets this to 612.
                    quietSince = frame + i + 1;
                    break;
                }
            // The block that the sink refused is still added to the frame count below.
            stopped = !out.done(lanes, n);
            frame += n;
            frames -= n;
        }
    };
    if (options.dry) SendDryEffectWords(core);
    for (const TimedMessage& m : messages) {
        if (stopped) return frame;
        // Messages that round to the same frame all go in before the next Process call.
        const long at = static_cast<long>(std::llround(m.seconds * rate));
        if (at > frame) process(at - frame);
        // Skipped because bytes[0] is read below; its time has already been rendered.
        if (m.bytes.empty()) continue;
        core->MidiIn(m.bytes.data(), static_cast<int>(m.bytes.size()));
        // No Process call runs between the message and the dry words that answer it.
        if (options.dry && m.bytes[0] == 0xF0 && AnyEffectOn(core)) SendDryEffectWords(core);
    }
    // The tail, in 10 ms steps: until no voice sounds and the output has been
    // quiet for 0.5 s.
    const long tailEnd = std::min(cap, frame + static_cast<long>(kMaxTailSeconds * rate));
    const long quietFrames = static_cast<long>(kQuietSeconds * rate);
    // The quiet run may have begun before the last message, so the tail can be shorter than 0.5 s,
    // or empty. tailEnd stops a voice that never ends.
    while (!stopped && frame < tailEnd && (SoundingChannels(core) > 0 || frame - quietSince < quietFrames))
        process(std::min<long>(rate / 100, tailEnd - frame));
    return frame;
}

// Straight into the caller's buffers.
struct BufferOut {
    StereoBuffer* buffer;
    float* pointers[2] = {nullptr, nullptr};
    float* const* lanes(long frame) {
        pointers[0] = buffer->left.data() + frame;
        pointers[1] = buffer->right.data() + frame;
        return pointers;
    }
    bool done(float* const*, int) { return true; }
};

// Into one block on the stack, then to the sink.
struct SinkOut {
    // Held by reference, so the sink must outlive this object.
    const BlockSink& sink;
    float left[kMaxFrames] = {};
    float right[kMaxFrames] = {};
    float* pointers[2] = {left, right};
    float* const* lanes(long) { return pointers; }
    bool done(float* const* l, int n) { return sink(l[0], l[1], n); }
};

}  // namespace

long RenderMessages(CKsynIF* core, const std::vector<TimedMessage>& messages, int rate, StereoBuffer* out,
                    const RenderOptions& options) {
    const long cap = RenderCapacity(messages, rate);
    out->left.assign(static_cast<size_t>(cap), 0.0f);
    out->right.assign(static_cast<size_t>(cap), 0.0f);
    BufferOut to {out};
    const long frames = Render(core, messages, rate, cap, to, options);
    out->left.resize(static_cast<size_t>(frames));
    out->right.resize(static_cast<size_t>(frames));
    return frames;
}

long RenderMessagesTo(CKsynIF* core, const std::vector<TimedMessage>& messages, int rate, const BlockSink& sink,
                      const RenderOptions& options) {
    SinkOut to {sink};
    return Render(core, messages, rate, RenderCapacity(messages, rate), to, options);
}

}  // namespace nw::tgrender
