// Manual harness for the live MIDI path: chooses the backend as the app does,
// lists the hub's ports, and with two arguments sends a note to destination D
// and prints for two seconds what arrives from source S. Wire them together
// (a loop-back cable, or `aconnect` through a virtual port) to see a loop.
//
//   nw-midi-loop            list ports
//   nw-midi-loop S D        send 90 3C 64 / 80 3C 00 to D, print input of S
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "midi/MidiMessageCollector.h"
#include "midi/MidiPort.h"
#include "platform/coremidi/Backend.h"

namespace {

class Printer : public nw::midi::MidiPort {
public:
    int source = -1;
    bool receiveMessage(const std::uint8_t* b, std::uint8_t n, std::uint8_t port) override {
        if (port != source) return true;
        nw::midi::MidiMessageCollector::Message m(b, b + (n == 0 ? 256 : n));
        std::printf("in  %d: %s\n", port, nw::midi::MidiMessageCollector::hex(m).c_str());
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const auto kind = nw::coremidi::selectBackend();
    std::printf("backend: %s\n", kind == nw::coremidi::BackendKind::Alsa ? "ALSA sequencer" : "virtual");
    Printer hub;
    for (int i = 0; i < hub.numberOfSourcePorts(); ++i) {
        std::printf("source %d: %s\n", i, hub.nameOfSourcePort(i).value_or("(no name)").c_str());
    }
    for (int i = 0; i < hub.numberOfDestinationPorts(); ++i) {
        std::printf("destination %d: %s\n", i, hub.nameOfDestinationPort(i).value_or("(no name)").c_str());
    }
    if (argc < 3) return 0;
    hub.source = std::atoi(argv[1]);
    const int dest = std::atoi(argv[2]);
    const std::uint8_t on[] = {0x90, 0x3C, 0x64}, off[] = {0x80, 0x3C, 0x00};
    hub.sendMidiMessage(on, 3, dest);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    hub.sendMidiMessage(off, 3, dest);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return 0;
}
