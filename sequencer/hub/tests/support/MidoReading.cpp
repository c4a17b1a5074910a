/*
 * Runs a Python script on a file and returns its output as lines. midoChannelLines gives
 * pythonLines a script that adds up mido's delta times per track, so tests can compare plain
 * strings with absolute ticks.
 */
#include "support/MidoReading.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/testing/Process.h"

namespace nw::sequencer::test {

std::vector<std::string> pythonLines(const char* script, const std::filesystem::path& file) {
    const auto r = nw::testing::runPython(script, {file.string()});
    // A failing script marks the test as failed with its error text, but the lines it did print
    // are still returned.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::vector<std::string> midoChannelLines(const std::filesystem::path& file) {
    // A note-on with velocity 0 means note-off, so it is left out.
    return pythonLines(R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print('type', f.type)
for i, t in enumerate(f.tracks):
    now = 0
    print('track', i)
    for m in t:
        now += m.time
        if m.type == 'track_name':
            print('name', repr(m.name))
        elif m.type == 'note_on' and m.velocity > 0:
            print(m.channel, 'note', m.note, now)
        elif m.type == 'control_change':
            print(m.channel, 'cc', m.control, m.value, now)
        elif m.type == 'program_change':
            print(m.channel, 'pgm', m.program, now)
)",
                       file);
}

}  // namespace nw::sequencer::test
