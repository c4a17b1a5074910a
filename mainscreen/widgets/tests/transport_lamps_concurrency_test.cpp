// Transport bars made and destroyed on the main thread while another thread
// sends and receives MIDI through the app's port, which lights the lamps on
// every message: the port's lamps stay valid throughout (clean under the
// address and thread sanitizers) and the bars' views show them.
#include <gtest/gtest.h>

#include <QLabel>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/controls/lamps/MidiIndicatorView.h"
#include "mainscreen/widgets/tests/TransportBarFixture.h"

namespace nw::mainscreen {
namespace {

// The bars look their images up in an empty bundle of the test's own: the
// sanitizer builds draw no art, and the threads, not the art, are under test.
class TransportLampsConcurrency : public testing::TransportBarTest {
protected:
    static void SetUpTestSuite() {
        static const std::filesystem::path bundle = [] {
            auto p = std::filesystem::temp_directory_path() / ("nw-lamps-bundle-" + std::to_string(::getpid()));
            std::filesystem::create_directories(p / "images");
            return p;
        }();
        ::setenv("NOTEWEAVE_RESOURCES", bundle.c_str(), 1);
        TransportBarTest::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(std::getenv("NOTEWEAVE_RESOURCES")), ec);
        ::unsetenv("NOTEWEAVE_RESOURCES");
    }
};

TEST_F(TransportLampsConcurrency, BarsComeAndGoWhileAnotherThreadLightsTheLamps) {
    makeBar();
    midi::MidiIndicator* lamps = port.midiIndicatorView();
    ASSERT_NE(lamps, nullptr);
    std::atomic<bool> done{false};
    std::atomic<long> messages{0};
    // The MIDI input and output side.
    std::thread midiThread([&] {
        const std::uint8_t note[] = {0x90, 0x3C, 0x64};
        const std::uint8_t cc[] = {0xB0, 0x07, 0x64};
        while (!done.load()) {
            port.receiveMessage(note, 3, 0);
            port.sendMidiMessage(cc, 3);
            messages.fetch_add(1);
        }
    });
    while (messages.load() == 0) std::this_thread::yield();
    int barsThatSawInput = 0;
    for (int i = 0; i < 150; ++i) {
        makeBar();
        time.advance(0.02);
        if (!bar->lampsView()->inputLEDView()->isHidden()) ++barsThatSawInput;
        if (i % 3 == 0) {
            bar.reset();  // gone while requests for its lamps are queued
            time.drain();
        }
        EXPECT_EQ(port.midiIndicatorView(), lamps);
    }
    done.store(true);
    midiThread.join();
    bar.reset();
    time.advance(0.5);
    EXPECT_GT(barsThatSawInput, 100);
}

}  // namespace
}  // namespace nw::mainscreen
