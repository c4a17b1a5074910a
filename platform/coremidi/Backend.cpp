/*
 * Holds the process-wide MIDI server and chooses it on first use. currentServer returns the
 * installed server or runs selectBackend, which tries the ALSA sequencer and falls back to the
 * virtual system. A shared_ptr is handed out, so a caller keeps its server alive even if another
 * is installed meanwhile.
 */
#include "platform/coremidi/Backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/coremidi/AlsaBackend.h"
#include "platform/log/LogChannel.h"
#include "platform/coremidi/MidiServer.h"
#include "platform/coremidi/VirtualMidi.h"

namespace nw::coremidi {
namespace {

std::mutex gMutex;
// Guarded by gMutex and set together with gKind, so that the two describe the same backend.
std::shared_ptr<MidiServer> gServer;
BackendKind gKind = BackendKind::Virtual;

// Never destroyed: threads may still log while the process exits.
platform::LogChannel& logChannel() {
    static auto* channel = new platform::LogChannel("coremidi");
    return *channel;
}

}  // namespace

void setLogHandler(std::function<void(const std::string&)> handler) { logChannel().setHandler(std::move(handler)); }

void log(const std::string& message) { logChannel().log(message); }

void installServer(std::shared_ptr<MidiServer> server, BackendKind kind) {
    std::lock_guard lock(gMutex);
    gServer = std::move(server);
    gKind = kind;
}

std::shared_ptr<MidiServer> currentServer() {
    {
        std::lock_guard lock(gMutex);
        if (gServer) return gServer;
    }
    // Runs with gMutex released: installServer takes the same non-recursive mutex and would
    // deadlock.
    selectBackend();
    std::lock_guard lock(gMutex);
    return gServer;
}

BackendKind currentBackend() {
    // Forces the choice first; otherwise gKind could still hold its initial Virtual.
    currentServer();
    std::lock_guard lock(gMutex);
    return gKind;
}

BackendKind selectBackend(const std::string& sequencerDevice) {
    // Only a probe, closed again at once; O_NONBLOCK keeps a busy device from stalling the caller.
    const int fd = ::open(sequencerDevice.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        log("the ALSA sequencer " + sequencerDevice + " does not open (" + std::strerror(errno) +
            "); using the virtual MIDI system");
    } else {
        ::close(fd);
        std::string whyNot;
        if (auto server = makeAlsaServer(whyNot)) {
            installServer(std::move(server), BackendKind::Alsa);
            log("using the ALSA sequencer");
            return BackendKind::Alsa;
        }
        log("the ALSA sequencer client cannot be created (" + whyNot + "); using the virtual MIDI system");
    }
    VirtualMidi::install();
    return BackendKind::Virtual;
}

}  // namespace nw::coremidi
