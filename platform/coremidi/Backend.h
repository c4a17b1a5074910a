// Which MIDI system serves this process: the ALSA sequencer when its device
// opens, else the in-process virtual system. Chosen once, at the first use of
// the CoreMIDI layer (or when a test installs the virtual system).
#pragma once

#include <functional>
#include <string>

namespace nw::coremidi {

enum class BackendKind { Alsa, Virtual };

inline constexpr const char* kDefaultSequencerDevice = "/dev/snd/seq";

// Chooses the backend: ALSA when `sequencerDevice` opens and the sequencer
// client can be created, otherwise the virtual system; the log says why.
// Replaces a backend chosen earlier (not while clients exist).
BackendKind selectBackend(const std::string& sequencerDevice = kDefaultSequencerDevice);
BackendKind currentBackend();

// The layer's log (stderr unless a handler is set; tests capture it). Any thread.
void setLogHandler(std::function<void(const std::string&)> handler);
void log(const std::string& message);

}  // namespace nw::coremidi
