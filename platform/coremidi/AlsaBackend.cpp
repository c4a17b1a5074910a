#include "platform/coremidi/AlsaBackend.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include "platform/coremidi/AlsaAnnounce.h"
#include "platform/coremidi/AlsaEventCoder.h"
#include "platform/coremidi/AlsaTopology.h"
#include "platform/coremidi/ReaderThread.h"

namespace nw::coremidi {

namespace {

// Two sequencer clients: `in_` belongs to the reader thread alone (input and
// announcements); `out_` serves sends, queries and subscriptions under a lock.
class AlsaDriver final : public Driver {
public:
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
        if (in_) snd_seq_close(in_);
        if (out_) snd_seq_close(out_);
    }

    bool open(std::string& whyNot) {
        int err = snd_seq_open(&in_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK);
        if (err >= 0) err = snd_seq_open(&out_, "default", SND_SEQ_OPEN_OUTPUT, 0);
        if (err < 0) {
            whyNot = snd_strerror(err);
            return false;
        }
        snd_seq_set_client_name(in_, "Noteweave");
        snd_seq_set_client_name(out_, "Noteweave Out");
        inClient_ = snd_seq_client_id(in_);
        outClient_ = snd_seq_client_id(out_);
        inPort_ = snd_seq_create_simple_port(in_, "Noteweave In", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                             SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        outPort_ = snd_seq_create_simple_port(out_, "Noteweave Out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (inPort_ < 0 || outPort_ < 0) {
            whyNot = snd_strerror(inPort_ < 0 ? inPort_ : outPort_);
            return false;
        }
        err = snd_seq_connect_from(in_, inPort_, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        if (err < 0) {
            whyNot = std::string("no announcements: ") + snd_strerror(err);
            return false;
        }
        if (::pipe(wake_) != 0 || !inCoder_.ok() || !outCoder_.ok()) {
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

    OSStatus send(std::int32_t address, const MIDIPacketList* list) override {
        std::lock_guard lock(outMutex_);
        const MIDIPacket* p = &list->packet[0];
        for (std::uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p)) {
            for (AlsaEvent& e : outCoder_.encode(p->data, p->length)) {
                snd_seq_event_t* ev = e.fix();
                snd_seq_ev_set_source(ev, outPort_);
                snd_seq_ev_set_dest(ev, address >> 8, address & 0xFF);
                snd_seq_ev_set_direct(ev);
                if (snd_seq_event_output_direct(out_, ev) < 0) return kMIDIMessageSendErr;
            }
        }
        return noErr;
    }

    OSStatus connectSource(const EndpointSpec& source) override {
        std::lock_guard lock(outMutex_);
        return subscribe(source.driverAddress, true) ? noErr : kMIDINoConnection;
    }

    void disconnectSource(const EndpointSpec& source) override {
        std::lock_guard lock(outMutex_);
        subscribe(source.driverAddress, false);
    }

    // The manufacturer cannot be read on ALSA, so nothing ever asks.
    OSStatus removeDevice(MIDIDeviceRef) override { return kMIDINotPermitted; }

    // Re-enumerates; no notice.
    OSStatus restart() override {
        if (auto s = server_.lock()) s->syncDevices(enumerate());
        return noErr;
    }

private:
    bool subscribe(std::int32_t address, bool on) {
        snd_seq_port_subscribe_t* sub;
        snd_seq_port_subscribe_alloca(&sub);
        snd_seq_addr_t sender{static_cast<unsigned char>(address >> 8), static_cast<unsigned char>(address & 0xFF)};
        snd_seq_addr_t dest{static_cast<unsigned char>(inClient_), static_cast<unsigned char>(inPort_)};
        snd_seq_port_subscribe_set_sender(sub, &sender);
        snd_seq_port_subscribe_set_dest(sub, &dest);
        return (on ? snd_seq_subscribe_port(out_, sub) : snd_seq_unsubscribe_port(out_, sub)) >= 0;
    }

    std::vector<DeviceSpec> enumerate() {
        std::lock_guard lock(outMutex_);
        std::vector<AlsaClientInfo> clients;
        snd_seq_client_info_t* ci;
        snd_seq_port_info_t* pi;
        snd_seq_client_info_alloca(&ci);
        snd_seq_port_info_alloca(&pi);
        snd_seq_client_info_set_client(ci, -1);
        while (snd_seq_query_next_client(out_, ci) >= 0) {
            AlsaClientInfo c{snd_seq_client_info_get_client(ci), snd_seq_client_info_get_name(ci), {}};
            snd_seq_port_info_set_client(pi, c.client);
            snd_seq_port_info_set_port(pi, -1);
            while (snd_seq_query_next_port(out_, pi) >= 0) {
                c.ports.push_back({snd_seq_port_info_get_port(pi), snd_seq_port_info_get_name(pi),
                                   snd_seq_port_info_get_capability(pi)});
            }
            clients.push_back(std::move(c));
        }
        return alsaDevices(clients, {inClient_, outClient_});
    }

    // Once `stopping` is set this driver may be gone (handle() dropped the
    // last server reference on this thread), so it is tested first.
    void readLoop(const std::atomic<bool>& stopping) {
        const int n = snd_seq_poll_descriptors_count(in_, POLLIN);
        std::vector<pollfd> fds(static_cast<std::size_t>(n) + 1);
        snd_seq_poll_descriptors(in_, fds.data(), static_cast<unsigned>(n), POLLIN);
        fds[n] = {wake_[0], POLLIN, 0};
        while (!stopping.load()) {
            if (::poll(fds.data(), fds.size(), -1) < 0) continue;
            snd_seq_event_t* ev = nullptr;
            while (!stopping.load() && snd_seq_event_input(in_, &ev) >= 0 && ev != nullptr) handle(*ev);
        }
    }

    void handle(const snd_seq_event_t& ev) {
        auto server = server_.lock();
        if (!server) return;
        if (ev.source.client == SND_SEQ_CLIENT_SYSTEM && ev.source.port == SND_SEQ_PORT_SYSTEM_ANNOUNCE) {
            const auto notices = alsaAnnounceNotices(ev, {inClient_, outClient_});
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

    snd_seq_t* in_ = nullptr;
    snd_seq_t* out_ = nullptr;
    int inClient_ = -1, outClient_ = -1, inPort_ = -1, outPort_ = -1;
    int wake_[2] = {-1, -1};
    std::mutex outMutex_;
    AlsaEventCoder inCoder_, outCoder_;
    std::weak_ptr<MidiServer> server_;
    ReaderThread reader_;  // last: stopped before the members above go
};

}  // namespace

std::shared_ptr<MidiServer> makeAlsaServer(std::string& whyNot) {
    auto driver = std::make_unique<AlsaDriver>();
    if (!driver->open(whyNot)) return nullptr;
    AlsaDriver* raw = driver.get();
    auto server = std::make_shared<MidiServer>(std::move(driver));
    raw->start(server);
    return server;
}

}  // namespace nw::coremidi
