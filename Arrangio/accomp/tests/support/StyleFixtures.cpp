/*
 * Runs a Python script to generate style files in a temporary directory, loads their bytes into
 * the engine, and dumps loaded sequences as text through mido. The load functions fill the
 * engine's global work area my_acc_sLoadTemp, and the header and sequence readers look straight
 * into it, so a style has to be loaded before they are called.
 */
#include "StyleFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "Arrangio/accomp/frame/Kernel.h"
#include "Arrangio/accomp/Port.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace accomp_test {
namespace {

nw::testing::TestHome& home() {
    static auto* h = new nw::testing::TestHome;  // lives for the test process
    return *h;
}

std::string script() {
    const Bytes text = nw::testing::readFile(std::filesystem::path(NW_TEST_SOURCE_DIR) / "style_fixtures.py");
    return std::string(text.begin(), text.end());
}

// The script runs on the first call and the map then serves later ones, so references handed out
// by fixture() stay valid. If the script leaves no files, the map stays empty and the next call
// runs it again.
std::map<std::string, Bytes>& fixtures() {
    static std::map<std::string, Bytes> all;
    if (all.empty()) {
        const auto dir = home().tmp() / "fixtures";
        std::filesystem::create_directories(dir);
        const auto r = nw::testing::runPython(script(), {dir.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            all[e.path().stem().string()] = nw::testing::readFile(e.path());
    }
    return all;
}

const char* kReadSection = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
t = 0
for m in f.tracks[0]:
    t += m.time
    if m.is_meta: print(t, m.type, *[getattr(m, a) for a in ('tempo',) if hasattr(m, a)])
    else: print(t, str(m.copy(time=0)).replace(' time=0', ''))
)";

}  // namespace

// An unknown name records a test failure but does not stop the test; the caller goes on with empty
// bytes.
const Bytes& fixture(const std::string& name) {
    static const Bytes none;
    auto& all = fixtures();
    auto it = all.find(name);
    EXPECT_NE(it, all.end()) << "no fixture " << name;
    return it == all.end() ? none : it->second;
}

std::vector<Bytes> grownStyles(const std::vector<int>& counts) {
    const auto dir = home().tmp() / "grown";
    std::filesystem::create_directories(dir);
    std::vector<std::string> args{dir.string(), "grown"};
    for (int n : counts) args.push_back(std::to_string(n));
    const auto r = nw::testing::runPython(script(), args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<Bytes> out;
    for (int n : counts) out.push_back(nw::testing::readFile(dir / ("grown" + std::to_string(n) + ".sty")));
    return out;
}

void startEngine() {
    using namespace Arrangio::accomp;
    initMyKernel();
    initMyItron();
    initMyCantor8();
}

std::int64_t loadStyle(const Bytes& style) {
    startEngine();
    return Arrangio::accomp::my_acc_oLoadStyle(style.data(), static_cast<std::int64_t>(style.size()));
}

// Points into the live work area, not at a copy, so a later load changes what an earlier pointer
// shows.
Arrangio::accomp::StyleHeader* loadedHeader() {
    return reinterpret_cast<Arrangio::accomp::StyleHeader*>(Arrangio::accomp::my_acc_sLoadTemp +
                                                            Arrangio::accomp::kWexAreaSize);
}

std::string sectionAsMido(int section) { return sequenceAsMido(loadedHeader()->ltSectSeqOfs[section]); }

std::string sequenceAsMido(std::int32_t at) {
    const auto* h = loadedHeader();
    // Offsets count from the header, so 0 means none, and a negative value is a reference not yet
    // resolved.
    if (at <= 0) return "no sequence";
    const auto* block = reinterpret_cast<const std::uint8_t*>(h) + at;
    // The big-endian length excludes the chunk's own 8 bytes: 00 00 00 05 means 13 bytes are
    // copied.
    const std::uint32_t len = (std::uint32_t(block[4]) << 24) | (block[5] << 16) | (block[6] << 8) | block[7];
    Bytes file = nw::testing::hexBytes("4D 54 68 64 00 00 00 06 00 00 00 01 07 80");
    file.insert(file.end(), block, block + 8 + len);
    const auto path = home().tmp() / ("sequence" + std::to_string(at) + ".mid");
    nw::testing::writeFile(path, file);
    const auto r = nw::testing::runPython(kReadSection, {path.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

}  // namespace accomp_test
