/*
 * Runs protocol operations against a simulator process joined to the hub by a virtual device or a
 * network transport. What the hub sends passes an observer for its route into toSim(), which logs
 * it as a new exchange and writes it to the process. The process's output is cut into messages on
 * its reader thread, added to the latest exchange and handed back to the hub. run() keeps the
 * calling thread draining the main queue while an operation blocks a worker. Teardown detaches
 * both observers before it ends the process.
 */
#include "SimInstrument.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "instrument/oxa/OxaModuleBridge.h"
#include "instrument/oxa/OxaModuleState.h"
#include "instrument/oxa/OxaTransaction.h"
#include "EngineDrain.h"
#include "OxaHub.h"
#include "SimNetworkTransport.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"

namespace nw::instrument::oxa::testing {
SimInstrumentTest::SimInstrumentTest()
    : midi(hubMidi()), hub(midi::NoteweaveMidiPort::instance()), home(std::make_unique<nw::testing::TestHome>()) {
    // Added before prepareHub(), which sets up ports for the devices present at that moment.
    device = midi.addDevice(makeDevice("Sim", 1, 1));
    prepareHub(hub, fileSender);
    fileSender->setBasePortNo(0);
    // The bridge is made before the table is copied, so that hooks_ holds the bridge's own
    // entries. The bridge, the module state and the transaction are shared by the whole process,
    // hence the resets that follow.
    OxaModuleBridge::instance();
    hooks_ = oxaHooks();
    OxaModuleBridge::instance().clearMidiRcvData();
    OxaModuleBridge::instance().clearMidiRcvCancel();
    oxaModuleStateReset();
    oxaTransaction().replyTimeout = kOxaDefaultReplyTimeout;
    std::filesystem::create_directories(drive());
}

SimInstrumentTest::~SimInstrumentTest() {
    midi.setSentObserver(nullptr);
    SimNetworkTransport::attach(nullptr);
    std::unique_ptr<nw::testing::InteractiveProcess> ended;
    {
        std::lock_guard lock(simMutex_);
        // From here a late toSim() finds no simulator and drops its packet.
        ended = std::move(sim);
    }
    ended.reset();  // outside the lock: its reader thread may still send through toSim
    oxaHooks() = hooks_;  // a test that replaced a hook leaves the next one the bridge's
    setEngineOutput(nullptr);
    dispatch::drainMainQueue();
}

// A negative number, the default, gives the folder that holds the drives; drive(0) gives its
// subfolder "0".
std::filesystem::path SimInstrumentTest::drive(int n) const {
    const auto root = home->root() / "drives";
    return n < 0 ? root : root / std::to_string(n);
}

bool SimInstrumentTest::startSim(const std::vector<std::string>& options) {
    const std::string missing = nw::testing::missingPythonModules({"mido"});
    if (!missing.empty()) {
        if (std::getenv("CI")) ADD_FAILURE() << missing;  // under CI a missing oracle fails
        return false;
    }
    std::vector<std::string> argv = {nw::testing::systemPython(), NW_SIM_INSTRUMENT, "--drive", drive().string()};
    argv.insert(argv.end(), options.begin(), options.end());
    auto started = std::make_unique<nw::testing::InteractiveProcess>(argv, 600, [this](const std::uint8_t* b, std::size_t n) {
        // The simulator's reader thread plays the device's MIDI input thread.
        for (std::size_t i = 0; i < n; ++i) {
            // A read may hold part of a message or several, so the bytes collect across calls: F0
            // 43 in one read and F7 in the next make one message. A new F0 drops an unfinished
            // one.
            if (b[i] == 0xF0) partial_.clear();
            partial_.push_back(b[i]);
            if (b[i] == 0xF7) {
                {
                    // Released before the message is delivered: a send made in answer on this
                    // thread takes the same mutex in toSim(). Output that comes before the first
                    // request is delivered but not recorded.
                    std::lock_guard lock(exchangeMutex_);
                    if (!exchanges_.empty()) exchanges_.back().replies.push_back(partial_);
                }
                if (route_.load() == Route::Network) {
                    if (SimNetworkTransport* t = SimNetworkTransport::current()) t->deliver(partial_);
                } else {
                    midi.inject(midi.source(device), partial_);
                }
                partial_.clear();
            }
        }
    });
    {
        std::lock_guard lock(simMutex_);
        std::swap(sim, started);
    }
    started.reset();  // a simulator this one replaces, outside the lock
    const coremidi::MIDIEndpointRef dest = midi.destination(device);
    // Both observers stay attached and look at the route for each packet, so attachSim() takes
    // effect in the middle of a test without attaching again.
    midi.setSentObserver([this, dest](coremidi::MIDIEndpointRef to, const coremidi::VirtualMidi::Bytes& packet) {
        if (to == dest && route_.load() == Route::Cable) toSim(packet);
    });
    SimNetworkTransport::attach([this](const std::vector<std::uint8_t>& packet) {
        if (route_.load() == Route::Network) toSim(packet);
    });
    return sim->started();
}

void SimInstrumentTest::toSim(const std::vector<std::uint8_t>& packet) {
    // Held through the write, so the process cannot be replaced or ended under it. Where both
    // mutexes are needed, this one is taken first.
    std::lock_guard simLock(simMutex_);
    if (!sim) return;
    {
        std::lock_guard lock(exchangeMutex_);
        // Logged before the write; otherwise a quick reply would be added to the previous
        // exchange.
        exchanges_.push_back({packet, {}});
    }
    sim->write(packet.data(), packet.size());
}

OxaResult SimInstrumentTest::run(const std::function<OxaResult()>& operation, double limitSeconds) {
    std::atomic<bool> done{false};
    // Not atomic: the worker writes it and this thread reads it only after the join.
    OxaResult result = 0;
    std::thread worker([&] {
        result = operation();
        done = true;
    });
    const bool finished = dispatch::runMainQueueUntil([&] { return done.load(); }, limitSeconds);
    // The worker refers to locals of this call, so it has to be joined even after a time-out. The
    // failure is recorded, an abort is fed in as received data, and the main queue is drained for
    // up to 600 seconds more so the operation can end.
    if (!finished) {
        ADD_FAILURE() << "operation still running after " << limitSeconds << " s";
        // The instrument's abort ends any wait.
        const std::uint8_t abort[] = {0xF0, 0x43, 0x50, 0x00, 0x00, 0x04, 0x02, 0xF7};
        OxaModuleBridge::instance().setMidiRcvData(abort, sizeof abort);
        dispatch::runMainQueueUntil([&] { return done.load(); }, 600);
    }
    worker.join();
    return result;
}

// A failed assertion returns from this helper only, so a test that must stop there has to check
// for the failure itself.
void SimInstrumentTest::startMode() { ASSERT_EQ(run([] { return oxaExeStartOxaMode(); }), kOxaOk); }

std::vector<SimInstrumentTest::Exchange> SimInstrumentTest::exchanges() const {
    // Returns a copy, as the reader thread may be adding replies meanwhile.
    std::lock_guard lock(exchangeMutex_);
    return exchanges_;
}

std::vector<std::uint8_t> SimInstrumentTest::midoSong(const std::string& fileName, const MidoSong& shape, int notes) {
    const auto path = home->tmp() / fileName;
    // These four are pasted into the script as Python source and evaluated for each i: a key of
    // "60 + i % 12" gives 60, 61 and so on, and 60 again at i = 12. The file path, note count and
    // track name go as arguments and need no quoting. Delta is the ticks before a note starts and
    // length the ticks until it ends, 480 to a quarter note.
    const std::string key = shape.key, velocity = shape.velocity, delta = shape.delta, length = shape.length;
    const auto r = nw::testing::runPython(
        "import mido, sys\n"
        "f = mido.MidiFile(type=" + std::to_string(shape.type) + ", ticks_per_beat=480)\n"
        "t = mido.MidiTrack(); f.tracks.append(t)\n"
        "t.append(mido.MetaMessage('track_name', name=sys.argv[3]))\n"
        "for i in range(int(sys.argv[2])):\n"
        "    t.append(mido.Message('note_on', note=" + key + ", velocity=" + velocity + ", time=" + delta + "))\n"
        "    t.append(mido.Message('note_off', note=" + key + ", velocity=0, time=" + length + "))\n"
        "f.save(sys.argv[1])\n",
        {path.string(), std::to_string(notes), shape.track});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return nw::testing::readFile(path);
}

// Needs a started simulator. Keeps the lines that begin with the prefix and cuts its four
// characters, so "req support" becomes "support".
std::vector<std::string> SimInstrumentTest::requests() const {
    std::vector<std::string> out;
    for (const auto& l : sim->errorLines()) {
        if (l.rfind("req ", 0) == 0) out.push_back(l.substr(4));
    }
    return out;
}

std::vector<std::string> SimInstrumentTest::bads() const {
    std::vector<std::string> out;
    for (const auto& l : sim->errorLines()) {
        if (l.rfind("bad ", 0) == 0) out.push_back(l.substr(4));
    }
    return out;
}

std::vector<std::string> SimInstrumentTest::requestKinds() const {
    std::vector<std::string> out;
    // A request without a space is kept whole, since substr() then runs to the end.
    for (const auto& r : requests()) out.push_back(r.substr(0, r.find(' ')));
    return out;
}

std::vector<std::vector<std::uint8_t>> SimInstrumentTest::sentToDevice() const {
    // Packets still in the engine's queue would be missing from the list, so it is emptied first.
    EXPECT_TRUE(engineSettled()) << "the engine's queue did not send all it took";
    return midi.sent(midi.destination(device));
}

}  // namespace nw::instrument::oxa::testing
