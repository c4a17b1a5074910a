// Test rig for renders through libArrangio.so's public interface: phrases
// written by python3-mido and turned into styles by SMFToStyleConverter, the
// core map text from StyleToSMFConverter, SB_ExecuteMap / SB_ExecuteKF, and
// the rendered file read back by python3-mido.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace Arrangio {
class StyleToSMFConverter;
}

namespace render_test {

// The core map's settings on a converter.
void setCoreMap(Arrangio::StyleToSMFConverter& c);

using nw::testing::Bytes;

struct Note {
    int channel, start, end, pitch, velocity;
    bool operator==(const Note&) const = default;
};

class Rig {
public:
    using Bytes = nw::testing::Bytes;
    Rig();
    // The phrase P, B or H (render_tool.py) as MIDI bytes.
    Bytes phrase(const std::string& name);
    // A phrase style: track 1, 4/4, source C Maj, highest key 7, limits 0/127,
    // the given pattern (zone bytes ntr, ntt, rtr), retrigger on.
    Bytes phraseStyle(const std::string& name, std::int32_t pattern);
    // The core map at division 240: MainA at measures 0 and 2, EndOfSection at
    // 4, chords F, G7, Am and Db maj7/F at measures 0-3.
    std::string coreMap();
    // Map text from StyleToSMFConverter: sections as (map number, measure),
    // chords as (root, type, bass or -1, tick).
    std::string map(int division, const std::vector<std::pair<int, int>>& sections,
                    const std::vector<std::vector<int>>& chords);
    Bytes kfMap();
    // A style of the engine's loader fixtures (accomp/tests/style_fixtures.py).
    Bytes fixtureStyle(const std::string& name);
    // SB_Init_ext(flags), SB_ExecuteMap or SB_ExecuteKF, SB_Term. The status,
    // the log lines and the output.
    struct Result {
        std::int32_t status = 0;
        bool errorFlag = false;
        std::string log;
        Bytes file;
    };
    Result render(const Bytes& style, const Bytes& map, bool kf = false, std::uint32_t flags = 0x100);
    Result render(const Bytes& style, const std::string& map) {
        return render(style, Bytes(map.begin(), map.end()));
    }
    // What mido reads of a file.
    std::vector<Note> notes(const Bytes& file);
    std::vector<std::string> events(const Bytes& file);
    std::string head(const Bytes& file);
    std::string python(const std::vector<std::string>& args);
    std::string write(const Bytes& bytes, const std::string& name);
    // `program` (a tool's path) run with `args`.
    static nw::testing::ProcessResult run(const char* program, const std::vector<std::string>& args);

private:
    nw::testing::TestHome home_;
    int serial_ = 0;
};

}  // namespace render_test
