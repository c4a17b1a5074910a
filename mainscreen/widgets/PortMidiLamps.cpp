/*
 * Keeps one lamp set per port in a map and passes each lamp change on to the view following that
 * set. forPort makes and registers the set, follow brings a new view up to date, and later changes
 * reach that view through shown until it is replaced or unfollowed.
 */
#include "mainscreen/widgets/PortMidiLamps.h"

#include <map>
#include <memory>

#include "app/controls/lamps/MidiIndicatorView.h"
#include "midi/NoteweaveMidiPort.h"

namespace nw::mainscreen {

using app::controls::MidiIndicatorLamps;

PortMidiLamps::PortMidiLamps() : lamps_([this](MidiIndicatorLamps::Lamp lamp, bool on) { shown(lamp, on); }) {}

PortMidiLamps& PortMidiLamps::forPort(midi::NoteweaveMidiPort& port) {
    // Kept to the end of the process on purpose: a MIDI thread may still
    // light a lamp while the process exits.
    static auto* sets = new std::map<const midi::NoteweaveMidiPort*, std::unique_ptr<PortMidiLamps>>();
    auto& set = (*sets)[&port];
    if (!set) set.reset(new PortMidiLamps());
    // A port that already points to this set is left untouched.
    if (port.midiIndicatorView() != &set->lamps_) port.setMidiIndicatorView(&set->lamps_);
    return *set;
}

void PortMidiLamps::follow(app::MidiIndicatorView* view) {
    follower_ = view;
    if (!view) return;
    view->inputLEDView()->setVisible(lamps_.isInputLit());
    view->outputLEDView()->setVisible(lamps_.isOutputLit());
}

void PortMidiLamps::unfollow(const app::MidiIndicatorView* view) {
    // A late call from a replaced view must not cut off its successor.
    if (follower_ == view) follower_ = nullptr;
}

void PortMidiLamps::shown(MidiIndicatorLamps::Lamp lamp, bool on) {
    if (!follower_) return;
    (lamp == MidiIndicatorLamps::Lamp::Input ? follower_->inputLEDView() : follower_->outputLEDView())->setVisible(on);
}

}  // namespace nw::mainscreen
