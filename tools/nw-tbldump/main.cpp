// nw-tbldump FILE.tbl: one line per bank and program with its name and
// element count, then the drum kits with their notes. A table the tone
// generator would refuse gives exit status 1 and a one-line reason.
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/WaveTableDump.h"
#include "sources_softsynth/WaveTableFormat.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: nw-tbldump FILE.tbl\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "nw-tbldump: cannot open " << argv[1] << "\n";
        return 1;
    }
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TgWaveConfig config;
    uint32_t r = PrepareWaveTable(image.data(), image.size(), &config);
    if (r != 0) {
        std::cerr << "nw-tbldump: " << argv[1] << ": refused: " << WaveTableErrorText(r) << " (code " << r << ")\n";
        return 1;
    }
    DumpWaveTable(config, std::cout);
    return std::cout.good() ? 0 : 1;
}
