// nw-midiparse < BYTES: reads raw MIDI bytes on standard input, runs them
// through one port's parser and prints one message per line as upper-case hex
// bytes, in delivery order.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "midi/MidiMessageCollector.h"
#include "midi/MidiParser.h"
#include "tools/common/Tool.h"

namespace {

constexpr nw::tools::ToolSpec kSpec{
    "nw-midiparse", "nw-midiparse < BYTES",
    "  reads raw MIDI bytes (a file or a pipe, not a terminal) and prints each parsed message as hex"};

int run(const nw::tools::Args& a) {
    if (!a.empty()) return nw::tools::usageError(kSpec, "no arguments expected: " + a[0]);
    if (::isatty(STDIN_FILENO))
        return nw::tools::usageError(kSpec, "standard input is a terminal; give raw MIDI bytes from a file or a pipe");
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    if (std::ferror(stdin)) return nw::tools::failure(kSpec, std::string("cannot read standard input: ") + std::strerror(errno));
    nw::midi::MidiParser parser;
    nw::midi::MidiMessageCollector collector;
    parser.setMidiReceiver(&collector);
    parser.setMidiData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    for (const auto& m : collector.messages) std::printf("%s\n", nw::midi::MidiMessageCollector::hex(m).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return nw::tools::runTool(kSpec, argc, argv, run); }
