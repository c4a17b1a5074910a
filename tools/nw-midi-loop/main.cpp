// Manual harness for the live MIDI path: chooses the backend as the app does,
// lists the hub's ports, and with two arguments sends a note to destination D
// and prints for two seconds what arrives from source S. Wire them together
// (a loop-back cable, or `aconnect` through a virtual port) to see a loop.
//
//   nw-midi-loop            list ports
//   nw-midi-loop S D        send 90 3C 64 / 80 3C 00 to D, print input of S
#include <chrono>
#include <optional>
#include <cstdio>
#include <string>
#include <thread>

#include "midi/MidiMessageCollector.h"
#include "midi/MidiPort.h"
#include "platform/coremidi/Backend.h"
#include "tools/common/Tool.h"

namespace {

constexpr nw::tools::ToolSpec kSpec{
    "nw-midi-loop", "nw-midi-loop [SOURCE DESTINATION]",
    "  without ports: list the MIDI sources and destinations\n"
    "  with ports:    send a note to DESTINATION and print for two seconds what SOURCE delivers"};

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

int run(const nw::tools::Args& a) {
    if (a.size() != 0 && a.size() != 2) return nw::tools::usageError(kSpec, "give no port or two ports");
    std::optional<long> source, dest;
    if (a.size() == 2) {
        source = nw::tools::parseInteger(a[0], 0, 255);
        dest = nw::tools::parseInteger(a[1], 0, 255);
        if (!source || !dest) return nw::tools::usageError(kSpec, "ports are numbers from the list: " + a[0] + " " + a[1]);
    }
    // The layer's log is part of this harness's report: standard output.
    nw::coremidi::setLogHandler([](const std::string& line) { std::printf("log: %s\n", line.c_str()); });
    const auto kind = nw::coremidi::selectBackend();
    std::printf("backend: %s\n", kind == nw::coremidi::BackendKind::Alsa ? "ALSA sequencer" : "virtual");
    Printer hub;
    for (int i = 0; i < hub.numberOfSourcePorts(); ++i) {
        std::printf("source %d: %s\n", i, hub.nameOfSourcePort(i).value_or("(no name)").c_str());
    }
    for (int i = 0; i < hub.numberOfDestinationPorts(); ++i) {
        std::printf("destination %d: %s\n", i, hub.nameOfDestinationPort(i).value_or("(no name)").c_str());
    }
    if (!source) return 0;
    if (*source >= hub.numberOfSourcePorts())
        return nw::tools::usageError(kSpec, "no source port " + a[0] + " (" + std::to_string(hub.numberOfSourcePorts()) + " listed)");
    if (*dest >= hub.numberOfDestinationPorts())
        return nw::tools::usageError(kSpec, "no destination port " + a[1] + " (" + std::to_string(hub.numberOfDestinationPorts()) + " listed)");
    hub.source = static_cast<int>(*source);
    const std::uint8_t on[] = {0x90, 0x3C, 0x64}, off[] = {0x80, 0x3C, 0x00};
    const auto port = static_cast<std::uint8_t>(*dest);
    hub.sendMidiMessage(on, 3, port);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    hub.sendMidiMessage(off, 3, port);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return nw::tools::runTool(kSpec, argc, argv, run); }
