#include "platform/coremidi/AlsaBackend.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/coremidi/AlsaAnnounce.h"
#include "platform/coremidi/AlsaEventCoder.h"
#include "platform/coremidi/AlsaSeq.h"
#include "platform/coremidi/AlsaTopology.h"
#include "platform/coremidi/ReaderThread.h"

namespace nw::coremidi {

namespace {

// Sends, queries and input each have their own path: sends go out on the
// output client under `sendMutex_` and never block; queries and subscriptions
// use the control client under `controlMutex_`; input and announcements are
// the reader thread's. So a receiver that stops reading costs dropped output
// (counted, logged once per stall) and never holds up input or enumeration.
class AlsaDriver final : public Driver {
public:
    explicit AlsaDriver(std::unique_ptr<AlsaSeq> seq) : seq_(std::move(seq)) {}

    // Any thread, the reader thread included: there the reader is detached
    // and leaves without touching this driver again.
    ~AlsaDriver() override {
        reader_.stop([this] {
            const char b = 1;
            [[maybe_unused]] auto w = ::write(wake_[1], &b, 1);
        });
        for (int fd : wake_) {
            if (fd >= 0) ::close(fd);
        }
    }

    bool open(std::string& whyNot) {
        if (::pipe2(wake_, O_CLOEXEC) != 0 || !inCoder_.ok() || !outCoder_.ok()) {
            whyNot = "cannot set up the reader";
            return false;
        }
        return true;
    }

    void start(std::shared_ptr<MidiServer> server) {
        server_ = server;
        server->syncDevices(enumerate());
        reader_.start([this](const std::atomic<bool>& stopping) { readLoop(stopping); });
    }

    const char* name() const override { return "ALSA sequencer"; }

    // Any thread.
    OSStatus send(std::int32_t address, const MIDIPacketList* list) override {
        std::lock_guard lock(sendMutex_);
        const MIDIPacket* p = &list->packet[0];
        for (std::uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p)) {
            for (AlsaEvent& e : outCoder_.encode(p->data, p->length)) {
                snd_seq_event_t* ev = e.fix();
                snd_seq_ev_set_dest(ev, address >> 8, address & 0xFF);
                snd_seq_ev_set_direct(ev);
                const int r = seq_->writeEvent(ev);
                if (r == -EAGAIN) return outputFull(address);
                if (r < 0) return kMIDIMessageSendErr;
                stalled_ = false;
            }
        }
        return noErr;
    }

    OSStatus connectSource(const EndpointSpec& source) override {
        std::lock_guard lock(controlMutex_);
        return seq_->subscribe(source.driverAddress, true) >= 0 ? noErr : kMIDINoConnection;
    }

    void disconnectSource(const EndpointSpec& source) override {
        std::lock_guard lock(controlMutex_);
        seq_->subscribe(source.driverAddress, false);
    }

    // The manufacturer cannot be read on ALSA, so nothing ever asks.
    OSStatus removeDevice(MIDIDeviceRef) override { return kMIDINotPermitted; }

    // Re-enumerates; no notice.
    OSStatus restart() override {
        if (auto s = server_.lock()) s->syncDevices(enumerate());
        return noErr;
    }

private:
    // Under sendMutex_. The receiver at `address` takes no more: what would
    // not fit is dropped, and the first drop of a stall is logged.
    OSStatus outputFull(std::int32_t address) {
        ++dropped_;
        if (!stalled_) {
            stalled_ = true;
            log("MIDI output to " + std::to_string(address >> 8) + ":" + std::to_string(address & 0xFF) +
                " is full (the receiver does not read): output is dropped (" + std::to_string(dropped_) +
                " sends so far)");
        }
        return kMIDIMessageSendErr;
    }

    std::vector<DeviceSpec> enumerate() {
        std::lock_guard lock(controlMutex_);
        return alsaDevices(seq_->clients(), seq_->ownClients());
    }

    // Once `stopping` is set this driver may be gone (handle() dropped the
    // last server reference on this thread), so it is tested first.
    void readLoop(const std::atomic<bool>& stopping) {
        std::vector<pollfd> fds = seq_->inputPollDescriptors();
        fds.push_back({wake_[0], POLLIN, 0});
        while (!stopping.load()) {
            if (::poll(fds.data(), fds.size(), -1) < 0) continue;
            snd_seq_event_t* ev = nullptr;
            while (!stopping.load() && seq_->readEvent(&ev) > 0 && ev != nullptr) handle(*ev);
        }
    }

    void handle(const snd_seq_event_t& ev) {
        auto server = server_.lock();
        if (!server) return;
        if (ev.source.client == SND_SEQ_CLIENT_SYSTEM && ev.source.port == SND_SEQ_PORT_SYSTEM_ANNOUNCE) {
            const auto notices = alsaAnnounceNotices(ev, seq_->ownClients());
            if (notices.empty()) return;
            server->syncDevices(enumerate());
            for (auto id : notices) server->postNotice({id, 0, 0});
            return;
        }
        const MIDIEndpointRef source = server->endpointWithDriverAddress(alsaAddress(ev.source.client, ev.source.port), true);
        if (source == 0) return;
        const auto bytes = inCoder_.decode(ev);
        if (bytes.empty()) return;
        std::vector<std::uint8_t> storage(sizeof(MIDIPacketList) + bytes.size() + 16);
        auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
        MIDIPacket* p = MIDIPacketListInit(list);
        if (MIDIPacketListAdd(list, storage.size(), p, MIDIGetCurrentHostTime(), bytes.size(), bytes.data()) == nullptr) {
            return;
        }
        server->deliver(source, list);
    }

    std::unique_ptr<AlsaSeq> seq_;
    int wake_[2] = {-1, -1};
    std::mutex sendMutex_;     // the output client and outCoder_
    std::mutex controlMutex_;  // the control client
    bool stalled_ = false;     // under sendMutex_: the last send found the output full
    std::uint64_t dropped_ = 0;
    AlsaEventCoder inCoder_, outCoder_;
    std::weak_ptr<MidiServer> server_;
    ReaderThread reader_;  // last: stopped before the members above go
};

}  // namespace

std::shared_ptr<MidiServer> makeAlsaServer(std::string& whyNot) {
    auto seq = openAlsaSeq(whyNot);
    return seq ? makeAlsaServer(std::move(seq), whyNot) : nullptr;
}

std::shared_ptr<MidiServer> makeAlsaServer(std::unique_ptr<AlsaSeq> seq, std::string& whyNot) {
    auto driver = std::make_unique<AlsaDriver>(std::move(seq));
    if (!driver->open(whyNot)) return nullptr;
    AlsaDriver* raw = driver.get();
    auto server = std::make_shared<MidiServer>(std::move(driver));
    raw->start(server);
    return server;
}

}  // namespace nw::coremidi
