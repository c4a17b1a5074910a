// The chord-assist screen's private state, shared by its files by concern.
// Main thread only.
#pragma once

#include "chordassist/AudioChordAssistView.h"

namespace nw::chordassist {

struct AudioChordAssistView::Impl {
    explicit Impl(AudioChordAssistView& view) : q(view) {}
    AudioChordAssistView& q;
};

}  // namespace nw::chordassist
