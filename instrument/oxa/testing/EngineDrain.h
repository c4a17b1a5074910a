// The process's audio engine as the instrument link's tests run it: on its
// offline driver, pulled by a pump thread that plays the sound card, with its
// external output sent to the port the running test names. Every
// file-transfer message of the link goes through the engine's own queue and
// leaves in one of its render cycles, as in the app.
//
// Threads: any test thread. The pump thread is the engine's render thread;
// the engine's output thread hands the messages to the port.
#pragma once

#include "sequencer/audio/MidiOutputPort.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"

namespace nw::instrument::oxa::testing {

// Builds the engine on first use (it must come before anything else asks
// MultiChannelAUPlayer::instance() for it) and starts it and its pump.
sequencer::MultiChannelAUPlayer& testEngine();

// Where the engine's output goes from now on; null: nowhere.
void setEngineOutput(sequencer::MidiOutputPort* port);

// Waits, at most 5 s, until every message the file-transfer queue has taken
// has left through the output port (or was dropped by the output ring);
// false on time-out.
bool engineSettled();

}  // namespace nw::instrument::oxa::testing
