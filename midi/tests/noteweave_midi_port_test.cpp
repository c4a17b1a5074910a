// The app's MIDI port: the input filter and channel move, held notes across a
// target-channel change, the pre-parse hook, clock follow on the test clock,
// active-sensing watch, System Exclusive routing, destination map, and the
// keyboard sender's velocity clamp.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "midi/NoteweaveMidiPort.h"
#include "midi/NoteweaveMidiSender.h"
#include "platform/audio/AudioDriver.h"
#include "sequencer/hub/SequenceManager.h"
#include "model/ModelManager.h"
#include "support/HubFixture.h"

namespace nw::midi {
namespace {

using testing::Bytes;
using testing::makeDevice;

// Counts the stores of the live common model's tempo.
struct TempoWrites : model::ModelObserver {
    int count = 0;
    void observeValueForKeyPath(const std::string&, model::Model&, const model::ModelChange&,
                                const std::string*) override {
        // Counts without looking at the key path, because the test registers this observer for
        // "tempo" alone.
        ++count;
    }
};

// The port's delegate in these tests. Messages passed on from the input and note-offs the port
// makes itself come through different calls, so they are kept in separate lists.
struct Sequencer : NoteweaveMidiPortDelegate {
    std::vector<Bytes> external, noteOffs;
    int disconnects = 0;
    void receivedMidiMessageFromExternal(const std::uint8_t* b, std::uint16_t n) override { external.emplace_back(b, b + n); }
    void receivedMidiMessageFromMainThreadNoteOff(const std::uint8_t* b, std::uint16_t n) override {
        noteOffs.emplace_back(b, b + n);
    }
    void disconnectActiveSensing() override { ++disconnects; }
};

// Gives the port two devices but maps only source 0, so channel messages from Keys pass while
// those from Other are filtered out.
class AppPortTest : public testing::HubTest {
protected:
    AppPortTest() {
        keys = midi.addDevice(makeDevice("Keys", 1, 1));
        other = midi.addDevice(makeDevice("Other", 1, 1));
        port = std::make_unique<NoteweaveMidiPort>();
        port->setDelegate(seq);
        port->setSourceMap({0});
    }
    // Source 0 means Keys; any other value means Other.
    void in(const Bytes& b, std::size_t source = 0) { midi.inject(midi.source(source == 0 ? keys : other), b); }

    coremidi::MIDIDeviceRef keys = 0, other = 0;
    // Declared before port, so the port is destroyed first and its delegate is still there while
    // it goes.
    std::shared_ptr<Sequencer> seq = std::make_shared<Sequencer>();
    std::unique_ptr<NoteweaveMidiPort> port;
};

TEST_F(AppPortTest, ChannelMessagesMoveToTheTargetChannelAndBankSelectsAreDropped) {
    port->setTargetChannel(3);
    struct Case {
        Bytes in;
        std::vector<Bytes> out;
    };
    // With target channel 3 the low four bits of the status are replaced, so 0x91 becomes 0x93. A
    // note-off comes out as a note-on with velocity 0, whatever its release velocity. Controllers
    // 0x00 and 0x20 are the bank selects and vanish, while controller 0x07 passes. Program change,
    // key pressure and song position yield nothing.
    const std::vector<Case> cases = {
        {{0x91, 0x3C, 0x64}, {{0x93, 0x3C, 0x64}}},
        {{0x81, 0x3C, 0x40}, {{0x93, 0x3C, 0x00}}},
        {{0xB0, 0x00, 0x05}, {}},
        {{0xB0, 0x20, 0x01}, {}},
        {{0xB5, 0x07, 0x64}, {{0xB3, 0x07, 0x64}}},
        {{0xD7, 0x22}, {{0xD3, 0x22}}},
        {{0xE0, 0x01, 0x40}, {{0xE3, 0x01, 0x40}}},
        {{0xC0, 0x05}, {}},
        {{0xA0, 0x3C, 0x10}, {}},
        {{0xF2, 0x01, 0x02}, {}},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a message that should be dropped must leave the list empty.
        seq->external.clear();
        in(c.in);
        EXPECT_EQ(seq->external, c.out) << ::testing::PrintToString(c.in);
    }
    seq->external.clear();
    in({0x90, 0x3C, 0x64}, 1);  // port 1 is not in the source map
    EXPECT_TRUE(seq->external.empty());
}

TEST_F(AppPortTest, ChangingTheTargetChannelEndsTheNotesHeldOnTheOldOne) {
    port->setTargetChannel(3);
    // One status byte serves four note pairs (running status): 3C is struck twice, then 3E is
    // struck and ended by velocity 0.
    in({0x90, 0x3C, 0x64, 0x3C, 0x50, 0x3E, 0x40, 0x3E, 0x00});  // 3E is released again
    dispatch::drainMainQueue();
    EXPECT_EQ(port->heldNoteCount(3, 0x3C), 2);
    port->setTargetChannel(5);
    EXPECT_EQ(port->targetChannel(), 5);
    dispatch::drainMainQueue();
    // Two strikes of 3C were held, so two note-offs are due, both on the old channel 3 although
    // the target is already 5. The released 3E gets none.
    EXPECT_EQ(seq->noteOffs, (std::vector<Bytes>{{0x93, 0x3C, 0x00}, {0x93, 0x3C, 0x00}}));
    EXPECT_EQ(port->heldNoteCount(3, 0x3C), 0);
}

TEST_F(AppPortTest, LongChunksArriveInFullAndIgnoreInputDropsEverything) {
    // One status byte plus two-byte pairs needs an odd length to end on a whole message: 255 bytes
    // hold 127 notes and 511 hold 255. The second length no longer fits in eight bits.
    for (std::size_t length : {255u, 511u}) {
        Bytes chunk{0x90};
        while (chunk.size() < length) chunk.insert(chunk.end(), {0x3C, 0x64});
        ASSERT_EQ(chunk.size(), length);
        seq->external.clear();
        in(chunk);
        EXPECT_EQ(seq->external.size(), (length - 1) / 2) << length;
        port->setIgnoreInput(true);
        in(chunk);
        port->setIgnoreInput(false);
        // The same count as before: the chunk sent while input was ignored added nothing.
        EXPECT_EQ(seq->external.size(), (length - 1) / 2) << length;
    }
}

// On the real timer: clocks 25 ms apart are 100 beats per minute, which the
// timer can only know after 13 clocks (12 measured intervals).
TEST_F(AppPortTest, ClockFollowSwitchesExternalSyncAndTheTempo) {
    // The clock estimator's state is not tied to one timer object, so it is reset here and again
    // at the end to keep clocks of one test out of the next.
    sequencer::MidiTimer::resetF8EstimatorForTesting();
    auto timer = std::make_shared<sequencer::MidiTimer>();
    port->setMidiTimer(timer);
    auto& app = model::ModelManager::sharedManager().appModel();
    auto& common = model::ModelManager::sharedManager().commonModel();
    // Starts at the 120 the timer reports until it has measured enough, so following the clock
    // early would not change the tempo.
    common.setTempo(120);
    TempoWrites tempoWrites;
    common.addObserver(&tempoWrites, "tempo");
    port->setIsMidiAutoSync(true);

    in({0xF8});
    EXPECT_TRUE(timer->isExternalSync());
    dispatch::drainMainQueue();
    EXPECT_TRUE(app.isReceivingF8());
    // Taken after the first clock has been handled, so only stores made by clocks 2 to 12 count
    // against it.
    const int writes = tempoWrites.count;
    for (int n = 2; n <= 12; ++n) {
        clock.advance(0.025);
        in({0xF8});
        dispatch::drainMainQueue();
        EXPECT_EQ(timer->f8Bpm(), 120) << "clock " << n;
    }
    EXPECT_EQ(tempoWrites.count, writes) << "120 = 120 until the window completes";
    EXPECT_EQ(common.tempo(), 120);
    clock.advance(0.025);
    in({0xF8});  // the 13th
    // MIDI clock runs at 24 per quarter note: 24 times 0.025 s is 0.6 s a beat, which is 100 beats
    // per minute.
    EXPECT_EQ(timer->f8Bpm(), 100);
    EXPECT_EQ(common.tempo(), 120);  // changed on the main queue, not here
    dispatch::drainMainQueue();
    EXPECT_EQ(common.tempo(), 100);

    const double last = clock.now();
    double switchedBack = 0;
    // Steps in 10 ms so the moment of the switch is known closely. If it never comes within 4 s,
    // switchedBack stays 0 and the lower bound below fails.
    while (clock.now() - last < 4.0 && switchedBack == 0) {
        advance(0.01);
        if (!timer->isExternalSync()) switchedBack = clock.now();
    }
    EXPECT_GE(switchedBack - last, 3.0);
    // The fallback may come up to 0.1 s after the 3 s limit; the 1e-9 absorbs rounding from adding
    // up many small steps.
    EXPECT_LE(switchedBack - last, 3.1 + 1e-9);
    EXPECT_FALSE(app.isReceivingF8());
    // The common model is shared and outlives this test, so the local observer has to be taken off
    // before it goes out of scope.
    common.removeObserver(&tempoWrites, "tempo");
    sequencer::MidiTimer::resetF8EstimatorForTesting();
}

TEST_F(AppPortTest, WithAutoSyncOffClockChangesNothing) {
    sequencer::MidiTimer::resetF8EstimatorForTesting();
    auto timer = std::make_shared<sequencer::MidiTimer>();
    port->setMidiTimer(timer);
    auto& common = model::ModelManager::sharedManager().commonModel();
    common.setTempo(120);
    // Thirteen clocks at this spacing would be enough to report 100, so a reading of 120
    // afterwards shows that the port kept them from the timer.
    for (int n = 0; n < 13; ++n) {
        clock.advance(0.025);
        in({0xF8});
    }
    dispatch::drainMainQueue();
    EXPECT_FALSE(timer->isExternalSync());
    EXPECT_EQ(timer->f8Bpm(), 120) << "the timer heard none of the clocks";
    EXPECT_EQ(common.tempo(), 120);
    sequencer::MidiTimer::resetF8EstimatorForTesting();
}

TEST_F(AppPortTest, ActiveSensingWatchEndsAfterOneSecondWithoutInput) {
    // The ten messages span 3 s in all, but no gap exceeds 0.3 s, so the one-second watch is
    // renewed each time.
    for (int i = 0; i < 10; ++i) {
        in({0xFE});
        advance(0.3);
    }
    EXPECT_TRUE(port->isCheckingFE());
    EXPECT_EQ(seq->disconnects, 0);
    // With the 0.3 s already passed since the last message this makes 1.8 s of silence. The
    // disconnect must still be reported once, not on each later tick.
    advance(1.5);
    EXPECT_EQ(seq->disconnects, 1);
    EXPECT_FALSE(port->isCheckingFE());
}

// A fixed test clock that runs one callback inside the first now() made
// while `when` holds: it plays the main queue's watch tick landing at exactly
// that point of an input thread's work.
class InterleavingClock : public platform::Clock {
public:
    explicit InterleavingClock(double t) : t_(t) {}
    void runOnce(std::function<bool()> when, std::function<void()> then) {
        when_ = std::move(when);
        then_ = std::move(then);
    }
    double now() const override {
        if (then_ && when_()) {
            // The callback is moved out and cleared before it runs, because it may ask for the
            // time itself and would otherwise start again without end.
            auto then = std::move(then_);
            then_ = nullptr;
            then();
        }
        return t_;
    }

private:
    double t_;
    // Mutable because now() is const yet has to use up the callback.
    mutable std::function<bool()> when_;
    mutable std::function<void()> then_;
};

using WatchTickTest = testing::HubTest;

TEST_F(WatchTickTest, AWatchTickAsClockOrActiveSensingBeginsDoesNotEndThem) {
    const auto keys = midi.addDevice(makeDevice("Keys", 1, 0));
    InterleavingClock tick(2000.0);  // long after any earlier clock or watch
    platform::ScopedClock use(tick);
    NoteweaveMidiPort port;
    auto seq = std::make_shared<Sequencer>();
    port.setDelegate(seq);
    port.setSourceMap({0});

    // The tick fires at the first time reading made after the port shows itself as checking. If
    // the port raised that flag before storing a fresh time, the tick would see an old one, far
    // more than a second back at 2000 s, and end the watch at once.
    tick.runOnce([&] { return port.isCheckingFE(); }, [&] { port.onMidiPortTimer(); });
    midi.inject(midi.source(keys), {0xFE});
    EXPECT_EQ(seq->disconnects, 0);
    EXPECT_TRUE(port.isCheckingFE());

    auto timer = std::make_shared<sequencer::MidiTimer>();
    auto& app = model::ModelManager::sharedManager().appModel();
    port.setMidiTimer(timer);
    port.setIsMidiAutoSync(false);  // clears the app setting left by earlier tests
    port.setIsMidiAutoSync(true);
    // The same interleaving for the clock: the tick lands once the port reports that it is
    // receiving, while the first F8 is still being handled.
    tick.runOnce([&] { return port.isRecevingF8(); }, [&] { port.onMidiPortTimer(); });
    midi.inject(midi.source(keys), {0xF8});
    dispatch::drainMainQueue();
    // All three agree: the port, the timer and the app settings follow the clock.
    EXPECT_TRUE(port.isRecevingF8());
    EXPECT_TRUE(timer->isExternalSync());
    EXPECT_TRUE(app.isReceivingF8());
    port.setIsMidiAutoSync(false);
}

// claim decides whether this receiver takes a message. When it declines, the test expects the
// message at OxaReceiver instead.
struct SysExReceiver : MidiPortSysExRecvDelegate {
    bool claim = false;
    std::vector<Bytes> got;
    bool respondsToMIDIMessage(const std::uint8_t*, std::uint16_t) override { return claim; }
    // The length is eight bits wide here, unlike the sixteen bits of the other receiver.
    void recvSysExMessage(const std::uint8_t* b, std::uint8_t n, std::uint8_t) override { got.emplace_back(b, b + n); }
};
struct OxaReceiver : MidiRcvOxaDataDelegate {
    std::vector<Bytes> got;
    void notificationMidiRcvOxaDt(const std::uint8_t* b, std::uint16_t n) override { got.emplace_back(b, b + n); }
};

TEST_F(AppPortTest, SysExUpTo254BytesIsRoutedFromAnyPort) {
    SysExReceiver sysex;
    OxaReceiver oxa;
    port->setSysexReceiver(&sysex);
    port->setMRcvOxaDtDelegate(&oxa);
    // Builds a message of exactly n bytes: F0, then n - 2 data bytes, then F7.
    auto message = [](std::size_t n) {
        Bytes b{0xF0};
        while (b.size() + 1 < n) b.push_back(0x11);
        b.push_back(0xF7);
        return b;
    };
    sysex.claim = true;
    in(message(254), 1);  // port 1 is outside the source map: SysEx still counts
    ASSERT_EQ(sysex.got.size(), 1u);
    EXPECT_EQ(sysex.got[0].size(), 254u);
    // One byte over the limit: the receiver would claim it, yet the count stays at 1.
    in(message(255));
    EXPECT_EQ(sysex.got.size(), 1u);
    sysex.claim = false;
    in(message(254));
    ASSERT_EQ(oxa.got.size(), 1u);
    EXPECT_EQ(oxa.got[0].size(), 254u);
    in(message(255));
    EXPECT_EQ(oxa.got.size(), 1u);
}

TEST_F(AppPortTest, SendsFollowTheDestinationMapAndFileTransfersTheBasePort) {
    // Both destinations are in the map, so a single send must reach each device once.
    port->setDestinationMap({1, 0});
    const Bytes cc{0xB0, 0x07, 0x64};
    port->sendMidiMessage(cc.data(), 3);
    EXPECT_EQ(midi.sent(midi.destination(keys)).size(), 1u);
    EXPECT_EQ(midi.sent(midi.destination(other)).size(), 1u);
    struct FixedBasePort : MidiPortFileSender {
        std::int32_t basePortNo() const override { return 1; }
    };
    port->setOxaFileSender(std::make_shared<FixedBasePort>());
    const Bytes sx{0xF0, 0x43, 0xF7};
    // kOxaBasePort makes the port take the destination from the file sender, here 1, which is
    // Other. Keys keeps only the controller message from before, so the map is not used for this
    // send.
    port->sendMidiForOxaWithMessage(sx.data(), 3, sequencer::kOxaBasePort);
    EXPECT_EQ(midi.sent(midi.destination(other)).back(), sx);
    EXPECT_EQ(midi.sent(midi.destination(keys)).size(), 1u);
}

struct MainThreadChecker : Sequencer {
    bool onMain = false;
    // Notes the calling thread first, then lets the base class count the call.
    void disconnectActiveSensing() override {
        onMain = dispatch::isMainThread();
        Sequencer::disconnectActiveSensing();
    }
};

using SharedInstanceTest = testing::HubTest;

TEST_F(SharedInstanceTest, TheSharedInstanceIsCreatedOnceAndItsWatchTimerRunsOnTheMainQueue) {
    const auto keys = midi.addDevice(makeDevice("Keys", 1, 0));
    NoteweaveMidiPort* first = nullptr;
    // Joined at once, so first is written before it is compared. Creating the instance on a thread
    // that has ended shows that its watch does not depend on that thread.
    std::thread([&] { first = &NoteweaveMidiPort::instance(); }).join();  // first call off the main thread
    NoteweaveMidiPort& port = NoteweaveMidiPort::instance();
    EXPECT_EQ(&port, first);
    auto seq = std::make_shared<MainThreadChecker>();
    port.setDelegate(seq);
    port.setSourceMap({0});
    midi.inject(midi.source(keys), {0xFE});
    advance(1.2);
    EXPECT_EQ(seq->disconnects, 1);
    EXPECT_TRUE(seq->onMain);
    // The shared instance outlives the test, so it must not keep this delegate for later ones.
    port.setDelegate(nullptr);
}

TEST(NoteweaveMidiSender, ClampsNoteOnVelocitiesIntoTheRange) {
    auto& app = model::ModelManager::sharedManager().appModel();
    app.setVelocityRangeMin(40);
    app.setVelocityRangeMax(100);
    // A hub on an engine that never runs: what the sender hands it stays in
    // the motion queue (1) with the keyboard's route bits (7).
    sequencer::MultiChannelAUPlayer::Dependencies engineDeps;
    engineDeps.driver = std::make_shared<platform::audio::OfflineDriver>();
    engineDeps.machineName = "x86_64";
    sequencer::MultiChannelAUPlayer engine(std::move(engineDeps));
    sequencer::SequenceManager::Dependencies hubDeps;
    hubDeps.engine = &engine;
    hubDeps.startAudio = false;
    // Built after the engine it points to, and therefore destroyed before it.
    sequencer::SequenceManager hub(std::move(hubDeps));
    sequencer::SequenceManager::setSharedManagerForTesting(&hub);
    // Empties the queue and returns the MIDI bytes of each record. len is one more than the bytes
    // left to read: for a three-byte message it is 5, four bytes are read, and the last of them,
    // the route, is checked and removed.
    auto motionQueue = [&] {
        std::vector<Bytes> got;
        auto& ring = engine.outputQueueForTesting(1);
        std::uint8_t len = 0;
        while (sequencer::MidiByteRingGet(&ring, &len)) {
            Bytes record(len - 1u);
            sequencer::MidiByteRingRead(&ring, record.data(), len - 1u, false);
            EXPECT_EQ(record.back(), 7);
            record.pop_back();
            got.push_back(record);
        }
        return got;
    };
    auto& sender = NoteweaveMidiSender::midiSender();
    ASSERT_NE(dynamic_cast<NoteweaveMidiSender*>(&sender), nullptr);
    // The test releases the queue itself, as one update of a device at rest.
    sender.stopMonitoringMotion();
    struct Case {
        Bytes in;
        std::int32_t options;
        Bytes out;
    };
    // The velocity range is 40 to 100, or 0x28 to 0x64. With options 0 the motion velocity
    // replaces the played one and is raised from 5 to 40. Option 1 keeps the played velocity, 2
    // leaves out the clamp, and 3 does both, so 0x7F passes above the maximum. The note-off keeps
    // its velocity.
    const std::vector<Case> cases = {
        {{0x90, 0x3C, 0x20}, 0, {0x90, 0x3C, 0x28}},
        {{0x90, 0x3C, 0x7F}, 0, {0x90, 0x3C, 0x28}},  // the motion velocity (5 at rest) is clamped
        {{0x90, 0x3C, 0x50}, 1, {0x90, 0x3C, 0x50}},
        {{0x80, 0x3C, 0x64}, 0, {0x80, 0x3C, 0x64}},
        {{0x90, 0x3C, 0x7F}, 2, {0x90, 0x3C, 0x05}},  // unclamped motion velocity
        {{0x90, 0x3C, 0x7F}, 3, {0x90, 0x3C, 0x7F}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sender.prepareToSendMidiMessage(c.in.data(), 3, c.options));
        // The prepared note goes out with this update, and the empty data stands for a device at
        // rest.
        sender.motionDidUpdateWithData({});
        const auto out = motionQueue();
        // Exactly one record per case: the queue was emptied after the previous one.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], c.out) << ::testing::PrintToString(c.in) << " options " << c.options;
    }
    // The shared pointer refers to the local hub, so it is cleared before the hub is destroyed.
    sequencer::SequenceManager::setSharedManagerForTesting(nullptr);
}

}  // namespace
}  // namespace nw::midi
