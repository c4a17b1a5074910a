// The ALSA driver over a fake sequencer: a receiver that never reads (every
// write answers EAGAIN, or a write that does not come back at all) must not
// hold up input on the reader thread, nor the re-enumeration an
// announcement starts; a full output is logged once per stall.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/coremidi/AlsaBackend.h"
#include "platform/coremidi/AlsaSeq.h"
#include "platform/coremidi/Backend.h"

namespace nw::coremidi {
namespace {

// Full capabilities in both directions, so the port of a fake client yields a source and a
// destination under the same address.
constexpr unsigned kBoth = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE |
                           SND_SEQ_PORT_CAP_SUBS_WRITE;

// Input arrives through a pipe the reader polls; writes go to `write`.
class FakeSeq final : public AlsaSeq {
public:
    // `Full` answers each write at once with EAGAIN, while `Stuck` keeps the writing thread
    // waiting until release() is called.
    enum class Receiver { Full, Stuck };

    explicit FakeSeq(Receiver receiver) : receiver_(receiver) {
        // If no pipe can be made, both descriptors stay at -1, which the destructor skips.
        if (::pipe(pipe_) != 0) pipe_[0] = pipe_[1] = -1;
    }
    ~FakeSeq() override {
        release();
        for (int fd : pipe_)
            if (fd >= 0) ::close(fd);
    }

    // ---- the test's side ----
    void push(const snd_seq_event_t& ev) {
        {
            // The event is queued before its byte is written, so a reader woken by the pipe finds
            // it. The byte is written after the lock is gone: readEvent() reads the pipe while
            // holding the mutex, and a push that held it during a blocked write would stop both.
            std::lock_guard lock(mutex_);
            input_.push_back(ev);
        }
        const char b = 1;
        [[maybe_unused]] auto w = ::write(pipe_[1], &b, 1);
    }
    void addClient(AlsaClientInfo c) {
        // Changes only what clients() answers. The driver hears of it through an announcement,
        // which the test pushes separately.
        std::lock_guard lock(mutex_);
        clients_.push_back(std::move(c));
    }
    // Lets a stuck write return (EAGAIN).
    void release() {
        std::lock_guard lock(mutex_);
        // The flag stays set, so writes that come after the release do not wait either.
        released_ = true;
        cv_.notify_all();
    }
    bool writeIsStuck() {
        std::lock_guard lock(mutex_);
        return stuckWriters_ > 0;
    }
    int writes() const { return writes_.load(); }

    // ---- AlsaSeq ----
    std::vector<int> ownClients() const override { return {128, 129, 130}; }
    int inputClient() const override { return 128; }
    int inputPort() const override { return 0; }
    std::vector<pollfd> inputPollDescriptors() override { return {{pipe_[0], POLLIN, 0}}; }
    int readEvent(snd_seq_event_t** event) override {
        char b;
        std::lock_guard lock(mutex_);
        // With nothing queued the pipe is left alone, because a read from an empty pipe would
        // block with the mutex held. One byte is read for each event, so the pipe stays readable
        // while events remain.
        if (input_.empty()) return 0;
        [[maybe_unused]] auto r = ::read(pipe_[0], &b, 1);
        // The caller gets a pointer into this object, so the event is copied out of the queue
        // before it is popped. The pointer's content holds until the next call.
        current_ = input_.front();
        input_.pop_front();
        *event = &current_;
        return 1;
    }
    int writeEvent(snd_seq_event_t*) override {
        ++writes_;
        if (receiver_ == Receiver::Stuck) {
            // A blocking client whose receiver never reads: the write waits.
            std::unique_lock lock(mutex_);
            ++stuckWriters_;
            // The wait gives up the mutex, so input and enumeration calls on the fake still get
            // through while a writer is stuck. Without that the fake itself would cause the
            // hold-up the tests look for.
            cv_.wait(lock, [&] { return released_; });
            --stuckWriters_;
        }
        return -EAGAIN;
    }
    std::vector<AlsaClientInfo> clients() override {
        std::lock_guard lock(mutex_);
        return clients_;
    }
    int subscribe(std::int32_t, bool) override { return 0; }

private:
    const Receiver receiver_;
    int pipe_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<snd_seq_event_t> input_;
    snd_seq_event_t current_{};
    std::vector<AlsaClientInfo> clients_{{20, "Keys", {{0, "Keys MIDI 1", kBoth}}, true, "usb-1"}};
    bool released_ = false;
    int stuckWriters_ = 0;
    // Atomic because writeEvent() counts before it takes the mutex, or without taking it at all
    // when the receiver is `Full`.
    std::atomic<int> writes_{0};
};

snd_seq_event_t noteOn(int client, int velocity) {
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    ev.type = SND_SEQ_EVENT_NOTEON;
    ev.source = {static_cast<unsigned char>(client), 0};
    ev.data.note = {0, 60, static_cast<unsigned char>(velocity), 0, 0};
    return ev;
}

snd_seq_event_t portStart(int client) {
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    ev.type = SND_SEQ_EVENT_PORT_START;
    ev.source = {SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE};
    ev.data.addr = {static_cast<unsigned char>(client), 0};
    return ev;
}

// Waits (polling; the limit only ends a hung run) until `done` holds.
template <class F>
bool eventually(F&& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Builds a server on the fake with one client, an input port connected to 20:0 and an output port.
// Callbacks may run on the driver's thread, hence the atomic counters and the mutex around the
// log.
struct Rig {
    FakeSeq* seq = nullptr;
    std::shared_ptr<MidiServer> server;
    MIDIPortRef in = 0, out = 0;
    MIDIEndpointRef destination = 0;
    std::atomic<int> received{0};
    std::atomic<int> notices{0};
    std::mutex logMutex;
    std::vector<std::string> logged;

    explicit Rig(FakeSeq::Receiver receiver) {
        // Set before the server is made, so that lines logged during its start are counted too.
        setLogHandler([this](const std::string& m) {
            std::lock_guard lock(logMutex);
            logged.push_back(m);
        });
        auto fake = std::make_unique<FakeSeq>(receiver);
        // The plain pointer is taken before ownership moves into the server. It is valid only
        // while the server keeps the fake alive.
        seq = fake.get();
        std::string why;
        server = makeAlsaServer(std::move(fake), why);
        if (!server) return;
        MIDIClientRef client = 0;
        server->clientCreate("test", [this](const MIDINotification&) { ++notices; }, &client);
        server->inputPortCreate(client, [this](const MIDIPacketList* l, void*) { received += int(l->numPackets); }, &in);
        server->outputPortCreate(client, &out);
        // The last argument of the lookup picks the direction: true finds the source at 20:0,
        // false the destination at the same address.
        server->portConnectSource(in, server->endpointWithDriverAddress(alsaAddress(20, 0), true), nullptr);
        destination = server->endpointWithDriverAddress(alsaAddress(20, 0), false);
    }
    // Runs before the members are destroyed, so the handler that captured `this` is gone before
    // the log and its mutex are.
    ~Rig() { setLogHandler(nullptr); }

    OSStatus sendNote() {
        std::uint8_t storage[64];
        auto* list = reinterpret_cast<MIDIPacketList*>(storage);
        const std::uint8_t on[] = {0x90, 0x3C, 0x64};
        MIDIPacketListAdd(list, sizeof storage, MIDIPacketListInit(list), 0, 3, on);
        return server->send(out, destination, list);
    }
    std::size_t logLines() {
        std::lock_guard lock(logMutex);
        return logged.size();
    }
};

TEST(AlsaOutput, AFullReceiverDropsOutputLogsOnceAndInputKeepsFlowing) {
    Rig rig(FakeSeq::Receiver::Full);
    ASSERT_TRUE(rig.server);
    ASSERT_NE(rig.destination, 0u);
    std::atomic<bool> sending{true};
    std::atomic<int> refused{0};
    std::thread sender([&] {
        while (sending) refused += rig.sendNote() == kMIDIMessageSendErr;
    });
    // The velocities run from 1 to 127 and never reach 0, which would turn a note on into a note
    // off: i = 126 gives 127, i = 127 gives 1.
    for (int i = 1; i <= 200; ++i) rig.seq->push(noteOn(20, i % 127 + 1));
    EXPECT_TRUE(eventually([&] { return rig.received.load() == 200; })) << rig.received.load();
    // Over a hundred refused sends make the single log line below meaningful; a line for each send
    // would show up clearly.
    EXPECT_TRUE(eventually([&] { return refused.load() > 100; }));
    sending = false;
    sender.join();
    EXPECT_EQ(rig.logLines(), 1u) << "a full output is logged once, not once per send";
    std::lock_guard lock(rig.logMutex);
    EXPECT_NE(rig.logged[0].find("20:0 is full"), std::string::npos) << rig.logged[0];
}

TEST(AlsaOutput, AWriteThatNeverReturnsHoldsUpNeitherInputNorEnumeration) {
    Rig rig(FakeSeq::Receiver::Stuck);
    ASSERT_TRUE(rig.server);
    std::thread sender([&] { rig.sendNote(); });
    // The steps below prove something only while a write is blocked, so the test waits until the
    // sender is inside writeEvent().
    ASSERT_TRUE(eventually([&] { return rig.seq->writeIsStuck(); }));
    // A new device appears and plays while the send is stuck.
    rig.seq->addClient({21, "Pads", {{0, "Pads MIDI 1", kBoth}}, true, "usb-2"});
    // Pushed after addClient(), so the enumeration started by this announcement already finds
    // client 21.
    rig.seq->push(portStart(21));
    // "Pads" is not connected to the input port, so these notes do not count in `received`. The 50
    // expected at the end come from client 20 alone.
    for (int i = 1; i <= 50; ++i) rig.seq->push(noteOn(21, i));
    // Two notices belong to one arrival: object added, then setup changed.
    EXPECT_TRUE(eventually([&] { return rig.notices.load() >= 2; })) << "the announcement was not handled";
    EXPECT_NE(rig.server->endpointWithDriverAddress(alsaAddress(21, 0), true), 0u) << "no re-enumeration";
    EXPECT_TRUE(rig.seq->writeIsStuck());
    // Input of a connected source still arrives while the send waits.
    for (int i = 1; i <= 50; ++i) rig.seq->push(noteOn(20, i));
    EXPECT_TRUE(eventually([&] { return rig.received.load() == 50; })) << rig.received.load();
    // The release has to come before the join, since the sender returns only once its write does.
    rig.seq->release();
    sender.join();
}

}  // namespace
}  // namespace nw::coremidi
