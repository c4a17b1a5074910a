// The chord-assist screen: composition per device class, song choice, the
// waveform extraction's outcomes and the analysis queue's reports.
#include "chordassist/AudioChordAssistView.h"

#include "chordassist/AudioChordAssistViewImpl.h"

namespace nw::chordassist {

AudioChordAssistView::AudioChordAssistView(QWidget* parent) : QWidget(parent), d_(std::make_unique<Impl>(*this)) {}

AudioChordAssistView::~AudioChordAssistView() = default;

}  // namespace nw::chordassist
