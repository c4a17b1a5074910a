/*
 * Builds the inputs of a style render, drives the SB_ calls and turns the result into values a
 * test can compare. Data passes through files in home_'s temporary directory: python() has the
 * tool write a phrase there, phraseStyle() converts it, render() combines it with a map, and
 * notes(), events() and head() write the output back to disk for the tool to read. Helpers share
 * serial_ for file names. Failures inside them are EXPECTs, so a helper still returns a value and
 * the test carries on.
 */
#include "RenderRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Arrangio/Arrangio.h"
#include "Arrangio/StyleBouncer.h"
#include "platform/testing/Process.h"

namespace render_test {
namespace {

const std::string kTool = NW_RENDER_TOOL;

class Log : public StyleBouncer::IStyleBounceLog {
public:
    void write(const char* text) override { lines += std::string(text) + "\n"; }
    std::string lines;
};

}  // namespace

Rig::Rig() = default;

// The counter is raised before use, so writing "out.mid" twice in a fresh rig gives "1-out.mid"
// and "2-out.mid"; notes() and events() reuse that name and would otherwise overwrite each other's
// file.
std::string Rig::write(const Bytes& bytes, const std::string& name) {
    const auto path = (home_.tmp() / (std::to_string(++serial_) + "-" + name)).string();
    nw::testing::writeFile(path, bytes);
    return path;
}

// Unlike python(), this leaves the exit code for the caller to judge.
nw::testing::ProcessResult Rig::run(const char* program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    return nw::testing::runProcess(argv);
}

std::string Rig::python(const std::vector<std::string>& args) {
    std::vector<std::string> all = {kTool};
    all.insert(all.end(), args.begin(), args.end());
    const auto r = nw::testing::runProcess([&] {
        std::vector<std::string> argv = {nw::testing::systemPython()};
        argv.insert(argv.end(), all.begin(), all.end());
        return argv;
    }());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

Bytes Rig::phrase(const std::string& name) {
    const auto path = (home_.tmp() / (std::to_string(++serial_) + "-" + name + ".mid")).string();
    python({"phrase", name, path});
    return nw::testing::readFile(path);
}

Bytes Rig::phraseStyle(const std::string& name, std::int32_t pattern) {
    Arrangio::SMFToStyleConverter c;
    c.setTimeSignatureNumerator(4);
    c.setTimeSignatureDenominatorExponent(2);
    c.setSourceChordRoot(0);
    c.setSourceChordType(0);
    c.setHighestKey(7);
    c.setLowLimit(0);
    c.setHighLimit(127);
    // The low byte of the pattern reaches the channel table just when this switch is on; otherwise
    // that byte is written as 0.
    c.setIsRetriggerOn(true);
    c.setPatternType(pattern);
    EXPECT_TRUE(c.setSourcePatternSMFData(Arrangio::makeData(phrase(name)), 1));
    const auto style = c.convertToStyle();
    EXPECT_TRUE(style);
    // A failed conversion has already been recorded above, and empty bytes avoid dereferencing
    // null.
    return style ? *style : Bytes{};
}

std::string Rig::coreMap() {
    Arrangio::StyleToSMFConverter c;
    setCoreMap(c);
    return c.currentMapInfoString();
}

void setCoreMap(Arrangio::StyleToSMFConverter& c) {
    c.setTimeDivision(240);
    c.setTimeSignatureNumerator(4);
    c.setTimeSignatureDenominatorExponent(2);
    c.setSectionAtMeasure(0, 0);
    c.setSectionAtMeasure(0, 2);
    c.setSectionAtMeasure(24, 4);
    c.setChordRootAtMeasure(5, 0, 0);
    c.setChordRootAtMeasure(7, 19, 1);
    c.setChordRootAtMeasure(9, 8, 2);
    // With four arguments the bass comes before the measure: root 1, type 2, bass 5, measure 3.
    c.setChordRootAtMeasure(1, 2, 5, 3);
}

// Sections are placed by measure but chords by tick in the map's own division: at 240 the second
// 4/4 bar starts at tick 960. Each chord row needs all four entries, since ch[3] is read in both
// branches.
std::string Rig::map(int division, const std::vector<std::pair<int, int>>& sections,
                     const std::vector<std::vector<int>>& chords) {
    Arrangio::StyleToSMFConverter c;
    c.setTimeDivision(std::uint16_t(division));
    for (const auto& [section, measure] : sections) c.setSectionAtMeasure(section, std::uint32_t(measure));
    for (const auto& ch : chords)
        if (ch[2] < 0) c.setChordRootAtTime(ch[0], ch[1], std::uint32_t(ch[3]));
        else c.setChordRootAtTime(ch[0], ch[1], ch[2], std::uint32_t(ch[3]));
    return c.currentMapInfoString();
}

Bytes Rig::fixtureStyle(const std::string& name) {
    const auto dir = home_.tmp() / "fixtures";
    // The script receives the directory, not the name, so it runs again just when the wanted file
    // is absent.
    if (!std::filesystem::exists(dir / (name + ".sty"))) {
        std::filesystem::create_directories(dir);
        const auto r = nw::testing::runProcess(
            {nw::testing::systemPython(), std::string(NW_STYLE_FIXTURES),
             dir.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    return nw::testing::readFile(dir / (name + ".sty"));
}

Bytes Rig::kfMap() {
    const auto path = (home_.tmp() / (std::to_string(++serial_) + "-kf.mid")).string();
    python({"kfmap", path});
    return nw::testing::readFile(path);
}

Rig::Result Rig::render(const Bytes& style, const Bytes& map, bool kf, std::uint32_t flags) {
    Result result;
    Log log;
    EXPECT_EQ(SB_Init_ext(&log, flags), 0);
    const std::uint8_t* out = nullptr;
    std::size_t length = 0;
    result.status = kf ? SB_ExecuteKF(style.data(), style.size(), map.data(), map.size(), &out, &length,
                                      &result.errorFlag)
                       : SB_ExecuteMap(style.data(), style.size(), map.data(), map.size(), &out, &length,
                                       &result.errorFlag);
    // Copied before SB_Term so the result does not depend on the library's buffer afterwards. A
    // non-zero status leaves the file empty.
    if (result.status == 0 && out) result.file.assign(out, out + length);
    EXPECT_EQ(SB_Term(), 0);
    // Read after SB_Term, so lines logged during shutdown are included.
    result.log = log.lines;
    return result;
}

std::vector<Note> Rig::notes(const Bytes& file) {
    std::istringstream in(python({"notes", write(file, "out.mid")}));
    std::vector<Note> out;
    Note n{};
    while (in >> n.channel >> n.start >> n.end >> n.pitch >> n.velocity) out.push_back(n);
    return out;
}

std::vector<std::string> Rig::events(const Bytes& file) {
    std::istringstream in(python({"events", write(file, "out.mid")}));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string Rig::head(const Bytes& file) {
    std::string h = python({"head", write(file, "out.mid")});
    while (!h.empty() && h.back() == '\n') h.pop_back();
    return h;
}

}  // namespace render_test
