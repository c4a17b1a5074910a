// nw-tbldump FILE.tbl: one line per bank and program with its name and
// element count, then the drum kits with their notes. A table the tone
// generator would refuse gives exit status 1 and a one-line reason.
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/WaveTableDump.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "tools/common/Tool.h"

#include <iostream>
#include <vector>

namespace {

constexpr nw::tools::ToolSpec kSpec{"nw-tbldump", "nw-tbldump FILE.tbl",
                                    "  lists a wave table's banks, programs and drum kits"};

}  // namespace

int main(int argc, char** argv) {
    return nw::tools::runTool(kSpec, argc, argv, [](const nw::tools::Args& a) {
        if (a.size() != 1) return nw::tools::usageError(kSpec, a.empty() ? "no file" : "one file only");
        if (a[0].rfind("-", 0) == 0 && a[0] != "-") return nw::tools::usageError(kSpec, "unknown option " + a[0]);
        std::string error;
        auto image = nw::tools::readInputFile(a[0], &error);
        if (!image) return nw::tools::failure(kSpec, error);
        TgWaveConfig config;
        const uint32_t r = PrepareWaveTable(image->data(), image->size(), &config);
        if (r != 0) return nw::tools::failure(kSpec, a[0] + ": refused: " + nw::tools::namedCode(WaveTableErrorText(r), r));
        DumpWaveTable(config, std::cout);
        return 0;
    });
}
