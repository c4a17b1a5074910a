// nw-theory-model OUTDIR: writes the analysis model derived from music theory
// into OUTDIR: "chordlist.txt", one "<code>.Mixture" per chord class and
// "transition.{major,minor}.4.{0..3}.txt". The output depends on nothing but
// this program, so it is the same on every run.
#include "TheoryModel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: nw-theory-model OUTDIR\n"
                 "Writes the chord, key and metre model of the audio analysis (chord list,\n"
                 "emission mixtures, transition tables) into the folder OUTDIR.\n");
}

// Writes through a temporary file renamed into place, so no partial file is
// left; false with one line on standard error.
bool writeFile(const std::string& dir, const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    const std::string temporary = path + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "nw-theory-model: %s: %s\n", temporary.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int writeErrno = errno;
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "nw-theory-model: %s: %s\n", temporary.c_str(),
                     std::strerror(written ? errno : writeErrno));
        ::unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "nw-theory-model: %s: %s\n", path.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        usage(stderr);
        return 2;
    }
    const std::string dir = argv[1];
    try {
        const auto& classes = theory::chordClasses();
        for (const auto& chord : classes)
            if (!writeFile(dir, std::to_string(chord.code) + ".Mixture", theory::mixtureText(chord))) return 1;
        for (int mode = 0; mode < 2; ++mode)
            for (int position = 0; position < 4; ++position) {
                const std::string name = std::string("transition.") + (mode == 0 ? "major" : "minor") + ".4." +
                                         std::to_string(position) + ".txt";
                if (!writeFile(dir, name, theory::tableText(theory::transitionTable(mode, position)))) return 1;
            }
        // The chord list last: the build takes it as the sign of a whole model.
        std::string list;
        for (std::size_t i = 0; i < classes.size(); ++i)
            list += std::to_string(classes[i].code) + " " + std::to_string(i) + "\n";
        if (!writeFile(dir, "chordlist.txt", list)) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nw-theory-model: %s: %s\n", dir.c_str(), e.what());
        return 1;
    }
    return 0;
}
