// nw-midiparse < BYTES: reads raw MIDI bytes on standard input, runs them
// through one port's parser and prints one message per line as upper-case hex
// bytes, in delivery order. It streams: each read's messages are printed
// before the next read, so memory stays flat however long the input is and a
// pipe's messages show as they come. The parser keeps its state (running
// status, a System Exclusive message being collected) across reads.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    nw::midi::MidiParser parser;
    nw::midi::MidiMessageCollector collector;
    parser.setMidiReceiver(&collector);
    std::uint8_t chunk[4096];
    for (;;) {
        // read(), not fread(): it returns what a pipe holds now instead of
        // waiting for a whole chunk.
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return nw::tools::failure(kSpec, std::string("cannot read standard input: ") + std::strerror(errno));
        }
        parser.setMidiData(chunk, static_cast<std::uint32_t>(n), 0);
        for (const auto& m : collector.messages) std::printf("%s\n", nw::midi::MidiMessageCollector::hex(m).c_str());
        collector.messages.clear();
        errno = 0;
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return nw::tools::failure(kSpec, std::string("cannot write standard output: ") +
                                                 std::strerror(errno != 0 ? errno : EIO));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return nw::tools::runTool(kSpec, argc, argv, run); }
