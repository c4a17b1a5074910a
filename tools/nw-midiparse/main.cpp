// Reads raw MIDI bytes on standard input, runs them through one port's parser
// and prints one message per line as upper-case hex bytes, in delivery order.
#include <cstdio>
#include <vector>

#include "midi/MidiMessageCollector.h"
#include "midi/MidiParser.h"

int main() {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    if (std::ferror(stdin)) {
        std::perror("nw-midiparse: reading standard input");
        return 1;
    }
    nw::midi::MidiParser parser;
    nw::midi::MidiMessageCollector collector;
    parser.setMidiReceiver(&collector);
    parser.setMidiData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    for (const auto& m : collector.messages) std::printf("%s\n", nw::midi::MidiMessageCollector::hex(m).c_str());
    return 0;
}
