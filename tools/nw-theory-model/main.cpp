// nw-theory-model OUTDIR: writes the analysis model derived from music theory
// into OUTDIR: "chordlist.txt", one "<code>.Mixture" per chord class and
// "transition.{major,minor}.4.{0..3}.txt". The output depends on nothing but
// this program, so it is the same on every run.
#include "TheoryModel.h"

#include "platform/foundation/AtomicFile.h"
#include "tools/common/Tool.h"

#include <exception>
#include <string>

namespace {

constexpr nw::tools::ToolSpec kSpec{
    "nw-theory-model", "nw-theory-model OUTDIR",
    "Writes the chord, key and metre model of the audio analysis (chord list,\n"
    "emission mixtures, transition tables) into the folder OUTDIR."};

// Each file is written atomically, so no partial file is left behind.
bool writeFile(const std::string& dir, const std::string& name, const std::string& text) {
    std::string error;
    if (nw::foundation::writeFileAtomically(dir + "/" + name, text.data(), text.size(), &error)) return true;
    nw::tools::failure(kSpec, error);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    return nw::tools::runTool(kSpec, argc, argv, [](const nw::tools::Args& a) {
        if (a.size() != 1) return nw::tools::usageError(kSpec, a.empty() ? "no output folder" : "one output folder only");
        if (a[0].empty() || a[0][0] == '-') return nw::tools::usageError(kSpec, "unknown option " + a[0]);
        const std::string& dir = a[0];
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
            return nw::tools::failure(kSpec, dir + ": " + e.what());
        }
        return 0;
    });
}
