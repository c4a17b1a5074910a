#include "TestCore.h"

#include <cstdlib>
#include <fstream>

namespace nw::sequencer::test {

std::atomic<int> TestCore::live{0};

TestCore::TestCore() : midi(4096, std::vector<std::uint8_t>(300)) {
    processFrames.reserve(1 << 16);
    ++live;
}

TestCore::~TestCore() { --live; }

KsynStatus TestCore::MidiIn(const uint8_t* bytes, int length) {
    // Once all 4096 slots are used, further messages are still answered as ok but no longer
    // recorded.
    if (midiCount < midi.size()) {
        auto& slot = midi[midiCount++];
        slot.assign(bytes, bytes + length);  // within the reserved capacity
    }
    return kKsynOk;
}

KsynStatus TestCore::Process(float* const* out, int frames) {
    // Stops at the reserved capacity, because growing would allocate during a render.
    if (processFrames.size() < processFrames.capacity()) processFrames.push_back(frames);
    for (int i = 0; i < frames; ++i) {
        const float v = value.load(std::memory_order_relaxed);
        float s = v;
        if (signal == Signal::Sine) {
            // Counting from framesDone keeps the phase unbroken across calls: after 256 frames the
            // next call starts at frame 256, not 0.
            s = v * static_cast<float>(std::sin(2 * M_PI * frequency * static_cast<double>(framesDone + i) / 44100.0));
        } else if (signal == Signal::Ramp) {
            s = static_cast<float>(framesDone + i) / 16777216.0f;  // 8.24 of frame k is 2k
        } else if (signal == Signal::Counter) {
            // Written to a 16-bit file as (k mod 65536) - 32768, exactly.
            s = static_cast<float>(static_cast<int>((framesDone + i) % 65536) - 32768) / 65536.0f;
        }
        out[0][i] = s;
        out[1][i] = s;
    }
    framesDone += static_cast<std::uint64_t>(frames);
    return kKsynOk;
}

ToneGeneratorFactory TestCoreFactory::factory() {
    ToneGeneratorFactory f;
    // Answers success without looking at the table, so its contents do not matter to this core.
    f.prepare = [](std::uint8_t*, std::size_t, TgWaveConfig*) -> std::uint32_t { return 0; };
    f.create = [this](const TgWaveConfig*) -> CKsynIF* {
        // `last` does not own the core; it is valid only until the wrapper deletes it.
        last = new TestCore;
        return last;
    };
    return f;
}

TestBundle::TestBundle(const std::filesystem::path& dir, const std::vector<std::uint8_t>& table) : dir_(dir) {
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "Noteweave.tbl", std::ios::binary)
        .write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
    // Remembers whether the variable existed as well as its value, so the destructor can tell
    // restoring from unsetting.
    if (const char* v = std::getenv("NOTEWEAVE_RESOURCES")) {
        had_ = true;
        old_ = v;
    }
    ::setenv("NOTEWEAVE_RESOURCES", dir_.c_str(), 1);
}

TestBundle::~TestBundle() {
    if (had_) {
        ::setenv("NOTEWEAVE_RESOURCES", old_.c_str(), 1);
    } else {
        ::unsetenv("NOTEWEAVE_RESOURCES");
    }
}

}  // namespace nw::sequencer::test
