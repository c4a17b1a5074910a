// nw-seq: the sequencer hub from the shell, until the app shell's start-up
// creates it.
//   nw-seq export FILE.nwv1 song|pattern DEVICE OUT.mid [--render source]
// Exit status 0 on success, 2 for bad usage, otherwise 1 with one line on
// standard error saying why (tools/common/Tool.h).
#include <string>

#include "tools/common/Tool.h"
#include "tools/nw-seq/ExportCommand.h"

namespace {

using Subcommand = int (*)(const nw::tools::ToolSpec&, const nw::tools::Args&);

struct Entry {
    const char* name;
    Subcommand run;
};

constexpr Entry kSubcommands[] = {
    {"export", &nw::tools::seq::runExport},
};

constexpr nw::tools::ToolSpec kSpec{
    "nw-seq", "nw-seq export FILE.nwv1 song|pattern DEVICE OUT.mid [--render source]",
    "  export  the song or the pattern chain as a Standard MIDI File for target device 0-7\n"
    "          (--render source: pattern phrases keep their own notes)"};

int run(const nw::tools::Args& a) {
    if (a.empty()) return nw::tools::usageError(kSpec, "no command");
    for (const Entry& e : kSubcommands) {
        if (a[0] == e.name) return e.run(kSpec, nw::tools::Args(a.begin() + 1, a.end()));
    }
    return nw::tools::usageError(kSpec, "unknown command '" + a[0] + "'");
}

}  // namespace

int main(int argc, char** argv) { return nw::tools::runTool(kSpec, argc, argv, run); }
