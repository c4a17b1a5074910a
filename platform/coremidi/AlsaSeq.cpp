/*
 * Implements the sequencer interface on libasound. open() must succeed before anything else is
 * used; it settles the client and port numbers, which do not change afterwards, so ownClients()
 * can read them on any thread. MIDI input and system announcements arrive at the same input port,
 * so one readEvent() loop sees both. Nothing here locks: the caller has to keep sends one at a
 * time, and likewise the control calls.
 */
#include "platform/coremidi/AlsaSeq.h"

#include <cerrno>
#include <cstdio>

namespace nw::coremidi {
namespace {

// The bus address of sound card `card` ("usb-0000:00:14.0-2"), empty when it
// cannot be read.
std::string cardBusAddress(int card) {
    // A negative number means the client belongs to no card, as with ordinary programs.
    if (card < 0) return {};
    char name[16];
    // The longest case, "hw:2147483647", takes 14 bytes with its terminator, so 16 are enough.
    std::snprintf(name, sizeof name, "hw:%d", card);
    snd_ctl_t* ctl = nullptr;
    if (snd_ctl_open(&ctl, name, SND_CTL_NONBLOCK) < 0) return {};
    snd_ctl_card_info_t* info;
    snd_ctl_card_info_alloca(&info);
    std::string bus;
    // The long name belongs to `info`, which lives on this function's stack, so the address is
    // taken out as a string of its own.
    if (snd_ctl_card_info(ctl, info) >= 0) bus = alsaBusAddress(snd_ctl_card_info_get_longname(info));
    snd_ctl_close(ctl);
    return bus;
}

class RealAlsaSeq final : public AlsaSeq {
public:
    // Also cleans up after an open() that failed part way: handles it never reached are still
    // null.
    ~RealAlsaSeq() override {
        for (snd_seq_t* s : {in_, out_, ctl_})
            if (s) snd_seq_close(s);
    }

    bool open(std::string& whyNot) {
        int err = snd_seq_open(&in_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK);
        // Non-blocking: a receiver that stops reading fills its queue, and the
        // write then fails with EAGAIN instead of stopping the sending thread.
        if (err >= 0) err = snd_seq_open(&out_, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
        // Queries get a handle of their own, so they never touch the one the reader thread is
        // using.
        if (err >= 0) err = snd_seq_open(&ctl_, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
        if (err < 0) {
            whyNot = snd_strerror(err);
            return false;
        }
        snd_seq_set_client_name(in_, "Noteweave");
        snd_seq_set_client_name(out_, "Noteweave Out");
        snd_seq_set_client_name(ctl_, "Noteweave Control");
        inClient_ = snd_seq_client_id(in_);
        outClient_ = snd_seq_client_id(out_);
        ctlClient_ = snd_seq_client_id(ctl_);
        // Capabilities are seen from the other side: others write to our input port and read from
        // our output port. The SUBS flags let them make the connection themselves.
        inPort_ = snd_seq_create_simple_port(in_, "Noteweave In", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                             SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        outPort_ = snd_seq_create_simple_port(out_, "Noteweave Out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (inPort_ < 0 || outPort_ < 0) {
            whyNot = snd_strerror(inPort_ < 0 ? inPort_ : outPort_);
            return false;
        }
        // Without this subscription no client or port changes would reach the reader, and the
        // device list would go stale, so failure here fails the whole open.
        err = snd_seq_connect_from(in_, inPort_, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        if (err < 0) {
            whyNot = std::string("no announcements: ") + snd_strerror(err);
            return false;
        }
        return true;
    }

    std::vector<int> ownClients() const override { return {inClient_, outClient_, ctlClient_}; }
    int inputClient() const override { return inClient_; }
    int inputPort() const override { return inPort_; }

    std::vector<pollfd> inputPollDescriptors() override {
        const int n = snd_seq_poll_descriptors_count(in_, POLLIN);
        std::vector<pollfd> fds(static_cast<std::size_t>(n > 0 ? n : 0));
        if (n > 0) snd_seq_poll_descriptors(in_, fds.data(), static_cast<unsigned>(n), POLLIN);
        return fds;
    }

    int readEvent(snd_seq_event_t** event) override {
        for (;;) {
            *event = nullptr;
            const int r = snd_seq_event_input(in_, event);
            // An empty queue is the normal end of a read loop, not an error; the reader then goes
            // back to poll().
            if (r == -EAGAIN) return 0;
            if (r == -ENOSPC) continue;  // the input queue overran: what was lost is lost, read on
            if (r < 0) return r;
            return *event ? 1 : 0;
        }
    }

    int writeEvent(snd_seq_event_t* event) override {
        snd_seq_ev_set_source(event, outPort_);
        // Direct output bypasses the library's buffer, so there is nothing to drain and a full
        // receiver shows at once as -EAGAIN.
        return snd_seq_event_output_direct(out_, event);
    }

    std::vector<AlsaClientInfo> clients() override {
        std::vector<AlsaClientInfo> clients;
        snd_seq_client_info_t* ci;
        snd_seq_port_info_t* pi;
        // Allocated once outside the loops, because alloca memory is not released until the
        // function returns.
        snd_seq_client_info_alloca(&ci);
        snd_seq_port_info_alloca(&pi);
        // -1 starts the walk before client 0, as each query looks for the next higher number. The
        // port walk below is reset the same way for every client.
        snd_seq_client_info_set_client(ci, -1);
        while (snd_seq_query_next_client(ctl_, ci) >= 0) {
            AlsaClientInfo c{snd_seq_client_info_get_client(ci), snd_seq_client_info_get_name(ci), {}};
            c.kernel = snd_seq_client_info_get_type(ci) == SND_SEQ_KERNEL_CLIENT;
            c.busAddress = cardBusAddress(snd_seq_client_info_get_card(ci));
            snd_seq_port_info_set_client(pi, c.client);
            snd_seq_port_info_set_port(pi, -1);
            while (snd_seq_query_next_port(ctl_, pi) >= 0) {
                c.ports.push_back({snd_seq_port_info_get_port(pi), snd_seq_port_info_get_name(pi),
                                   snd_seq_port_info_get_capability(pi)});
            }
            clients.push_back(std::move(c));
        }
        return clients;
    }

    int subscribe(std::int32_t address, bool on) override {
        snd_seq_port_subscribe_t* sub;
        snd_seq_port_subscribe_alloca(&sub);
        // Unpacks client << 8 | port: 32769 (0x8001) is client 128, port 1.
        snd_seq_addr_t sender{static_cast<unsigned char>(address >> 8), static_cast<unsigned char>(address & 0xFF)};
        snd_seq_addr_t dest{static_cast<unsigned char>(inClient_), static_cast<unsigned char>(inPort_)};
        snd_seq_port_subscribe_set_sender(sub, &sender);
        snd_seq_port_subscribe_set_dest(sub, &dest);
        // The control handle makes the connection on behalf of the input client's port, so the
        // reader thread's handle is not involved.
        return on ? snd_seq_subscribe_port(ctl_, sub) : snd_seq_unsubscribe_port(ctl_, sub);
    }

private:
    snd_seq_t* in_ = nullptr;
    snd_seq_t* out_ = nullptr;
    snd_seq_t* ctl_ = nullptr;
    int inClient_ = -1, outClient_ = -1, ctlClient_ = -1, inPort_ = -1, outPort_ = -1;
};

}  // namespace

std::unique_ptr<AlsaSeq> openAlsaSeq(std::string& whyNot) {
    auto seq = std::make_unique<RealAlsaSeq>();
    // Dropping `seq` here closes whatever open() had managed to open.
    if (!seq->open(whyNot)) return nullptr;
    return seq;
}

}  // namespace nw::coremidi
