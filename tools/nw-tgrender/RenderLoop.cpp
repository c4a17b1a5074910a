#include "tools/nw-tgrender/RenderLoop.h"

#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/StartupMessages.h"

#include <algorithm>
#include <cmath>

namespace nw::tgrender {

void SendStartupMessages(CKsynIF* core) {
    for (const ksyn::StartupMessage& m : ksyn::kStartupMessages) core->MidiIn(m.bytes, static_cast<int>(m.length));
}

int SoundingChannels(CKsynIF* core) {
    const uint8_t word[4] = {0x78, 0x04, 0x00, 0x00};
    TgParameterQuery q {word, 0};
    if (core->GetAdditionalData(1, &q, sizeof q) != kKsynOk) return 0;
    return q.result;
}

long RenderMessages(CKsynIF* core, const std::vector<TimedMessage>& messages, int rate, StereoBuffer* out,
                    const CallObserver& observer) {
    const double last = messages.empty() ? 0.0 : messages.back().seconds;
    const long cap = static_cast<long>(std::ceil((last + kMaxTailSeconds) * rate)) + kMaxFrames;
    out->left.assign(static_cast<size_t>(cap), 0.0f);
    out->right.assign(static_cast<size_t>(cap), 0.0f);
    long frame = 0;
    auto process = [&](long frames) {
        while (frames > 0 && frame < cap) {
            const int n = static_cast<int>(std::min<long>({frames, kMaxFrames, cap - frame}));
            float* lanes[2] = {out->left.data() + frame, out->right.data() + frame};
            if (observer) observer(true);
            core->Process(lanes, n);
            if (observer) observer(false);
            frame += n;
            frames -= n;
        }
    };
    for (const TimedMessage& m : messages) {
        const long at = static_cast<long>(std::llround(m.seconds * rate));
        if (at > frame) process(at - frame);
        if (!m.bytes.empty()) core->MidiIn(m.bytes.data(), static_cast<int>(m.bytes.size()));
    }
    // The tail: until nothing sounds, checked every 10 ms, then 50 ms more
    // for channels that fade after they left their notes.
    const long tailEnd = std::min(cap, frame + static_cast<long>(kMaxTailSeconds * rate));
    while (frame < tailEnd && SoundingChannels(core) > 0) process(std::min<long>(rate / 100, tailEnd - frame));
    process(std::min<long>(rate / 20, cap - frame));
    out->left.resize(static_cast<size_t>(frame));
    out->right.resize(static_cast<size_t>(frame));
    return frame;
}

}  // namespace nw::tgrender
