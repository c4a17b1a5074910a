// The render cycle through the offline driver: the 8.24 conversion, the tone
// generator's chunks, the click, the mixdown tap (checked with sox), the
// start-up messages, the renewal of the tone generator, and the MIDI timer
// each cycle clocks, stopped and restarted around an interruption.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <thread>

#include "platform/audio/AudioFile.h"
#include "platform/clock/Clock.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "sources_softsynth/StartupMessages.h"
#include "platform/log/LogChannel.h"
#include "support/OfflineEngine.h"
#include "support/TestCore.h"

namespace nw::sequencer {
namespace {

using platform::audio::OfflineDriver;
using test::TestCore;

constexpr std::int32_t kFull = 1 << 24;

struct Engine : test::OfflineEngine {
    Engine() { play(dependencies()); }
    TestCore& core() { return *cores.last; }
};

TEST(EngineRender, ConvertsToFixedPointWithGainTwoSaturatingAndClamping) {
    struct Case {
        float in;
        std::int32_t out;
    };
    const Case cases[] = {
        {0.5f, kFull},       {0.75f, kFull},      {-0.75f, -kFull},    {-0.5f, -kFull},
        {NAN, 0},            {INFINITY, kFull},   {-INFINITY, -kFull}, {1e30f, kFull},
        {0.25f, kFull / 2},  {1.0f / 33554432.0f, 1}, {-1.5f / 33554432.0f, -1}, {0.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(floatTo824(c.in), c.out) << c.in;

    Engine e;  // and through a whole cycle
    e.core().value = -0.75f;
    ASSERT_TRUE(e.driver->renderCycles(1));
    EXPECT_EQ(e.driver->left()[0], -kFull);
    EXPECT_EQ(e.driver->right()[255], -kFull);
}

TEST(EngineRender, ALongCycleRendersTheCoreInFrameSampleChunksContiguously) {
    Engine e;
    ASSERT_EQ(e.engine->frameSamples(), 256u);
    ASSERT_EQ(e.engine->sampleRate(), 44100.0f);
    e.core().signal = TestCore::Signal::Ramp;
    e.core().processFrames.clear();
    ASSERT_TRUE(e.driver->renderCycles(1, 1024));
    EXPECT_EQ(e.core().processFrames, (std::vector<int>{256, 256, 256, 256}));
    for (std::int32_t k = 0; k < 1024; ++k) {
        ASSERT_EQ(e.driver->left()[static_cast<std::size_t>(k)], 2 * k) << k;
        ASSERT_EQ(e.driver->right()[static_cast<std::size_t>(k)], 2 * k) << k;
    }
    e.core().processFrames.clear();
    ASSERT_TRUE(e.driver->renderCycles(1, 300));
    EXPECT_EQ(e.core().processFrames, (std::vector<int>{256, 44}));
}

TEST(EngineRender, DeviceTableMatchesPrefixesCaseInsensitively) {
    struct Case {
        const char* machine;
        bool uses22k;
        std::uint32_t frames;
    };
    const Case cases[] = {
        {"x86_64", false, 256}, {"aarch64", false, 256}, {"iPhone3,1", true, 512}, {"IPHONE2,1", true, 512},
        {"iPhone4,1", false, 512}, {"iPad1,1", true, 512}, {"iPad3,4", false, 512}, {"iPod5,1", false, 512},
        {"iPod3", false, 256},  // shorter than "iPod3,"
        {"iPhone10,1", false, 256},  // "iPhone1," needs the comma right after the 1
        {"", false, 256},
    };
    for (const Case& c : cases) {
        const DeviceSettings s = deviceSettingsForMachine(c.machine);
        EXPECT_EQ(s.uses22k, c.uses22k) << c.machine;
        EXPECT_EQ(s.frameSamples, c.frames) << c.machine;
        EXPECT_EQ(s.sampleRate, c.uses22k ? 22050.0f : 44100.0f) << c.machine;
    }
}

// Writes a mono click of `frames` samples of `value` as 16-bit AIFF.
std::filesystem::path writeClick(const std::filesystem::path& dir, const char* name, std::size_t frames, float value) {
    const auto path = dir / name;
    EXPECT_TRUE(platform::audio::writeMonoAiff(path, 44100, std::vector<float>(frames, value)));
    return path;
}

TEST(EngineRender, ClickSoundsOverFourCyclesAtItsVolumeAndStaysOutOfTheMixdown) {
    Engine e;
    e.core().value = 0.0f;
    // 16-bit full scale reads back as 32767/32768 of 2^24.
    const auto click = writeClick(e.home.root(), "click1.aiff", 1000, 0.5f);
    const auto accent = writeClick(e.home.root(), "click2.aiff", 10, -0.25f);
    e.engine->prepareClickSound(click, accent);
    const auto mix = e.home.root() / "mix.wav";
    ASSERT_TRUE(e.engine->startRecordingWithFile(mix, false));

    for (double volume : {1.0, 0.5}) {
        e.engine->setClickVolume(volume);
        e.engine->sendClickWithAccent(false);
        const auto expected = static_cast<std::int32_t>(volume * (kFull / 2));
        std::vector<std::uint32_t> sounding;
        for (int cycle = 0; cycle < 5; ++cycle) {
            ASSERT_TRUE(e.driver->renderCycles(1));
            std::uint32_t n = 0;
            for (std::size_t i = 0; i < 256; ++i) {
                if (e.driver->left()[i] != 0) {
                    EXPECT_EQ(e.driver->left()[i], expected);
                    EXPECT_EQ(e.driver->right()[i], expected);
                    ++n;
                }
            }
            sounding.push_back(n);
        }
        EXPECT_EQ(sounding, (std::vector<std::uint32_t>{256, 256, 256, 232, 0})) << "volume " << volume;
    }
    // The accent starts over from its beginning, cutting the click short.
    e.engine->setClickVolume(1.0);
    e.engine->sendClickWithAccent(false);
    ASSERT_TRUE(e.driver->renderCycles(1));
    e.engine->sendClickWithAccent(true);
    ASSERT_TRUE(e.driver->renderCycles(1));
    EXPECT_EQ(e.driver->left()[0], -kFull / 4);
    EXPECT_EQ(e.driver->left()[9], -kFull / 4);
    EXPECT_EQ(e.driver->left()[10], 0);
    ASSERT_TRUE(e.engine->stopRecording());

    // The mixdown holds the (silent) tone generator only.
    std::vector<std::int32_t> written;
    ASSERT_TRUE(platform::audio::readMonoFile824(mix, 44100, written));
    EXPECT_EQ(written.size(), 12u * 256u);
    for (std::int32_t s : written) ASSERT_EQ(s, 0);
}

double parseStat(const std::string& text, const std::string& key) {
    std::smatch m;
    const std::regex re(key + R"(:\s+(-?[0-9.]+))");
    if (!std::regex_search(text, m, re)) return NAN;
    return std::stod(m[1]);
}

TEST(EngineRender, MixdownIsASixteenBitStereoWaveFileThatSoxReads) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    NW_REQUIRE_PROGRAM("soxi", "sox");
    Engine e;
    e.core().signal = TestCore::Signal::Sine;
    e.core().value = 0.25f;
    const auto mix = e.home.root() / "sine.wav";
    ASSERT_TRUE(e.engine->startRecordingWithFile(mix, false));
    EXPECT_FALSE(e.engine->startRecordingWithFile(e.home.root() / "other.wav", false));
    EXPECT_EQ(e.engine->audioRecState(), 1);
    ASSERT_TRUE(e.driver->renderCycles(44100 * 2 / 256 + 1));
    ASSERT_TRUE(e.engine->stopRecording());
    EXPECT_FALSE(std::filesystem::exists(e.home.root() / "other.wav"));

    const auto info = testing::runProcess({"soxi", mix.string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Channels       : 2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Sample Rate    : 44100"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Precision      : 16-bit"), std::string::npos) << info.out;
    const auto stat = testing::runProcess({"sox", mix.string(), "-n", "stat"});
    ASSERT_EQ(stat.exitCode, 0) << stat.err;
    const double rms = parseStat(stat.err, "RMS     amplitude");
    ASSERT_FALSE(std::isnan(rms)) << stat.err;
    EXPECT_NEAR(20 * std::log10(rms), 20 * std::log10(0.354), 0.5) << stat.err;
}

TEST(EngineRender, FullScaleIsWrittenAs32767AndArmedSilenceWritesNothing) {
    EXPECT_EQ(platform::audio::sample824To16(kFull), 32767);
    EXPECT_EQ(platform::audio::sample824To16(-kFull), -32768);
    EXPECT_EQ(platform::audio::sample824To16(kFull / 2), 16384);

    Engine e;
    e.core().value = 0.0f;
    const auto armed = e.home.root() / "armed.wav";
    ASSERT_TRUE(e.engine->startRecordingWithFile(armed, true));
    EXPECT_EQ(e.engine->audioRecState(), 2);
    ASSERT_TRUE(e.driver->renderCycles(8));
    EXPECT_EQ(e.engine->audioRecState(), 2);
    EXPECT_TRUE(e.engine->stopRecording());
    EXPECT_FALSE(std::filesystem::exists(armed));
    EXPECT_FALSE(e.engine->stopRecording());  // nothing open

    // Armed, then sound: the first loud cycle is the first one written.
    const auto triggered = e.home.root() / "triggered.wav";
    ASSERT_TRUE(e.engine->startRecordingWithFile(triggered, true));
    ASSERT_TRUE(e.driver->renderCycles(3));
    e.core().value = 0.5f;
    ASSERT_TRUE(e.driver->renderCycles(2));
    EXPECT_EQ(e.engine->audioRecState(), 1);
    ASSERT_TRUE(e.engine->stopRecording());
    std::vector<std::int32_t> written;
    ASSERT_TRUE(platform::audio::readMonoFile824(triggered, 44100, written));
    ASSERT_EQ(written.size(), 512u);
    EXPECT_EQ(written.front(), 32767 << 9);  // full scale, no wrap
}

TEST(EngineRender, StartupMessagesReachTheCoreAtCreationAndAfterARenewal) {
    Engine e;
    std::vector<std::vector<std::uint8_t>> expected;
    for (const auto& m : ksyn::kStartupMessages) expected.emplace_back(m.bytes, m.bytes + m.length);
    EXPECT_EQ(e.core().midiLog(), expected);
    EXPECT_EQ(expected[0], (std::vector<std::uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}));
    EXPECT_EQ(expected[1], (std::vector<std::uint8_t>{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7}));

    TestCore* old = &e.core();
    e.engine->renewSoftToneGenerator();
    EXPECT_EQ(TestCore::live.load(), 1);
    ASSERT_NE(e.cores.last, nullptr);
    EXPECT_TRUE(e.core().midiLog().empty());  // queued, not sent directly
    (void)old;
    e.core().processFrames.clear();
    ASSERT_TRUE(e.driver->renderCycles(1));
    EXPECT_EQ(e.core().midiLog(), expected);
    EXPECT_EQ(e.core().processFrames.size(), 1u);  // in that same first cycle
}

TEST(EngineRender, WithoutAWaveTableTheEngineRendersSilence) {
    testing::TestHome home;
    const auto empty = home.root() / "nobundle";
    std::filesystem::create_directories(empty);
    ::setenv("NOTEWEAVE_RESOURCES", empty.c_str(), 1);
    auto driver = std::make_shared<OfflineDriver>();
    MultiChannelAUPlayer::Dependencies deps;
    deps.driver = driver;
    deps.machineName = "x86_64";
    MultiChannelAUPlayer engine(std::move(deps));
    EXPECT_FALSE(engine.softToneGenerator()->hasCore());
    engine.playAudioUnit();
    const std::uint8_t on[] = {0x90, 60, 100};
    engine.outMidiMessage(on, 3, 1, 0);
    ASSERT_TRUE(driver->renderCycles(2));
    for (std::size_t i = 0; i < 256; ++i) ASSERT_EQ(driver->left()[i], 0);
    ::unsetenv("NOTEWEAVE_RESOURCES");
}

// The timer's source, counting what the timer asks of it and passing it on
// to the engine.
struct CountingSource : MidiTimerSource {
    MultiChannelAUPlayer* engine = nullptr;
    int starts = 0, stops = 0;
    void setMidiTimer(MidiTimer* t) override { engine->setMidiTimer(t); }
    void startTimer() override {
        ++starts;
        engine->startTimer();
    }
    void stopTimer() override {
        ++stops;
        engine->stopTimer();
    }
    bool isTimerRunning() const override { return engine->isTimerRunning(); }
};

struct TickCount : MidiTimerDelegate {
    std::atomic<int> ticks{0};
    void midiTimer(MidiTimer&, std::uint16_t elapsedTick, const Timeval*, std::uint16_t) override { ticks += elapsedTick; }
};

TEST(EngineRender, StopsTheGraphAndResetsTheCoreAndAnInterruptionRestartsIt) {
    // 60 bpm at 512 ticks per quarter: a tick every 1/512 s, exact in binary.
    constexpr double kTick = 1.0 / 512;
    platform::ManualClock clock{100.0};
    platform::ScopedClock installed{clock};
    Engine e;
    auto source = std::make_shared<CountingSource>();
    source->engine = e.engine.get();
    TickCount log;
    MidiTimer timer(source, 512);
    timer.setBpm(60);
    // The list changes with the timer and so the graph stopped; both were
    // running, so both run again.
    ASSERT_TRUE(timer.setMidiTimerDelegate(&log));
    EXPECT_EQ(e.engine->midiTimer(), &timer);
    EXPECT_EQ(source->stops, 1);
    EXPECT_EQ(source->starts, 1);
    EXPECT_TRUE(e.engine->isRunning());
    timer.startMidiTimer();
    ASSERT_TRUE(e.engine->isRunning());
    source->starts = source->stops = 0;
    e.core().resets = 0;

    // Each cycle clocks the timer: the first sets its time base, each later
    // one hands out the ticks that fell due since.
    struct Step {
        int ticksBefore;  // clock advance before the cycle, in ticks
        int told;         // ticks the cycle hands out
    };
    const Step steps[] = {{7, 0}, {3, 3}, {0, 0}, {11, 11}, {1, 1}};
    for (const Step& st : steps) {
        clock.advance(st.ticksBefore * kTick);
        const int before = log.ticks.load();
        ASSERT_TRUE(e.driver->renderCycles(1));
        EXPECT_EQ(log.ticks.load() - before, st.told) << "after " << st.ticksBefore << " ticks of time";
    }
    ASSERT_EQ(log.ticks.load(), 15);

    e.engine->audioSession().reportInterruption(true);
    EXPECT_EQ(source->stops, 1);
    EXPECT_FALSE(e.engine->isRunning());
    EXPECT_EQ(e.core().resets, 1);
    EXPECT_FALSE(e.driver->renderCycles(1));
    clock.advance(200 * kTick);  // interrupted time
    e.engine->audioSession().reportInterruption(false);
    EXPECT_EQ(source->starts, 1);
    EXPECT_EQ(source->stops, 1);
    EXPECT_TRUE(e.engine->isRunning());
    EXPECT_TRUE(e.engine->audioSession().isActive());
    EXPECT_NEAR(e.engine->audioSession().preferredIOBufferDuration(), 256.0 / 44100.0, 1e-6);
    ASSERT_TRUE(e.driver->renderCycles(1));
    EXPECT_EQ(log.ticks.load(), 15) << "the restarted timer starts from a fresh time base";
    clock.advance(5 * kTick);
    ASSERT_TRUE(e.driver->renderCycles(1));
    EXPECT_EQ(log.ticks.load(), 20);

    // A lost device: the timer and graph stop, the null driver takes over,
    // and both run again; the null driver's cycles clock the timer.
    e.engine->deviceLost();
    EXPECT_EQ(source->stops, 2);
    EXPECT_EQ(source->starts, 2);
    EXPECT_EQ(e.core().resets, 2);
    EXPECT_STREQ(e.engine->driver()->name(), "null");
    EXPECT_TRUE(e.engine->isRunning());
    EXPECT_FALSE(e.driver->isRunning());
    auto* null = dynamic_cast<platform::audio::NullDriver*>(e.engine->driver());
    ASSERT_NE(null, nullptr);
    auto waitFor = [](auto done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        return done();
    };
    clock.advance(64 * kTick);  // the first null-driver cycle sets the time base
    ASSERT_TRUE(waitFor([&] { return null->framesRendered() >= 256; }));
    clock.advance(64 * kTick);
    ASSERT_TRUE(waitFor([&] { return log.ticks.load() >= 84; }));
    e.engine->stopAudioUnit();
    EXPECT_EQ(log.ticks.load(), 84);
}

// A driver whose stop fails while `refuseStop` holds: its render thread would
// still be running the graph.
struct StuckDriver : platform::audio::AudioDriver {
    platform::audio::OfflineDriver inner;
    bool refuseStop = true;
    const char* name() const override { return "stuck"; }
    bool start(platform::audio::AudioGraph& graph) override { return inner.start(graph); }
    bool stop() override { return !refuseStop && inner.stop(); }
    bool isRunning() const override { return inner.isRunning(); }
    double sampleRate() const override { return inner.sampleRate(); }
    std::uint32_t framesPerCycle() const override { return inner.framesPerCycle(); }
};

// The tone generator is reset only once the graph has stopped: while it runs,
// its render thread may be inside the core. A graph that will not stop is
// left as it is and the log says so.
TEST(EngineRender, AGraphThatWillNotStopKeepsItsCoreAndIsLogged) {
    test::OfflineEngine e;
    auto stuck = std::make_shared<StuckDriver>();
    auto deps = e.dependencies();
    deps.driver = stuck;
    e.play(std::move(deps));
    ASSERT_TRUE(e.engine->isRunning());
    std::vector<std::string> logged;
    MultiChannelAUPlayer::engineLog().setHandler([&](const std::string& m) { logged.push_back(m); });
    TestCore& core = *e.cores.last;
    const int resets = core.resets;
    e.engine->stopAudioUnit();
    EXPECT_TRUE(e.engine->isRunning());
    EXPECT_EQ(core.resets, resets);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("did not stop"), std::string::npos) << logged[0];
    stuck->refuseStop = false;
    e.engine->stopAudioUnit();
    EXPECT_FALSE(e.engine->isRunning());
    EXPECT_EQ(core.resets, resets + 1);
    EXPECT_EQ(logged.size(), 1u);
    MultiChannelAUPlayer::engineLog().setHandler(nullptr);
}

}  // namespace
}  // namespace nw::sequencer
