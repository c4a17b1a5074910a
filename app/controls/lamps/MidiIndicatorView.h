// The transport bar's two MIDI lamps, in and out, as a view over the lamp
// logic (MidiIndicatorLamps): a lamp is lit while its image view is visible.
// The view is transparent and lets touches through. The transport bar places
// it and hands lamps() to NoteweaveMidiPort::setMidiIndicatorView.
//
// Threads: lamps().turnOn...OnMainThread from any MIDI thread; everything
// else on the main thread.
#pragma once

#include <QLabel>
#include <QWidget>
#include <memory>

#include "app/controls/MidiIndicatorLamps.h"

namespace nw::app {

class MidiIndicatorView : public QWidget {
public:
    // Both lamps dark; the lamps' 0.05 s timer starts.
    explicit MidiIndicatorView(QWidget* parent = nullptr);
    ~MidiIndicatorView() override;

    controls::MidiIndicatorLamps& lamps() { return *lamps_; }
    QLabel* inputLEDView() const { return inputLEDView_; }
    QLabel* outputLEDView() const { return outputLEDView_; }

private:
    QLabel* inputLEDView_ = nullptr;
    QLabel* outputLEDView_ = nullptr;
    std::unique_ptr<controls::MidiIndicatorLamps> lamps_;
};

}  // namespace nw::app
