/*
 * Sits between the port hub and the app: it filters and rewrites parsed input, and sends output to
 * the chosen destinations. A chunk passes receiveMessage first; the channel handlers then drop
 * ports outside the source map, put the target channel in place of the sender's and forward the
 * bytes to the delegate. The port maps are swapped whole, so input and sending threads read a
 * steady snapshot. Held-note counts are changed in main-queue blocks, and a repeating main-queue
 * timer notices when clock or active sensing stops.
 */
#include "midi/NoteweaveMidiPort.h"

#include "model/ModelManager.h"
#include "platform/clock/Clock.h"

namespace nw::midi {

namespace {
double now() { return platform::clock().now(); }
// The live models; written on the main thread only.
model::AppModel& appModel() { return model::ModelManager::sharedManager().appModel(); }
model::CommonModel& commonModel() { return model::ModelManager::sharedManager().commonModel(); }
}  // namespace

NoteweaveMidiPort& NoteweaveMidiPort::instance() {
    // Lives for the whole run: never destroyed, so no exit-time teardown races
    // the dispatch layer's own.
    static std::mutex mutex;
    static NoteweaveMidiPort* hub = nullptr;
    std::lock_guard lock(mutex);
    if (hub == nullptr) hub = new NoteweaveMidiPort();
    return *hub;
}

// The maps start as empty vectors, not null pointers, so they can be read at once. Until they are
// set, no source port is enabled and a plain send reaches no destination.
NoteweaveMidiPort::NoteweaveMidiPort()
    : sourceMap_(std::make_shared<const std::vector<std::int32_t>>()),
      destinationMap_(std::make_shared<const std::vector<std::int32_t>>()) {
    auto alive = alive_;
    rcvCheckTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kWatchTimerInterval, true,
                                             [this, alive](dispatch::Timer&) {
                                                 if (alive->load()) onMidiPortTimer();
                                             });
}

NoteweaveMidiPort::~NoteweaveMidiPort() {
    // The base destructor clears this flag too, but only after this class's members are gone, and
    // queued blocks use those members.
    alive_->store(false);
    if (rcvCheckTimer_) rcvCheckTimer_->cancel();
}

// ---- output ----

void NoteweaveMidiPort::lightOutput(const std::uint8_t* bytes, std::uint16_t length) {
    if (length > 0 && bytes[0] == 0xFE) return;
    if (MidiIndicator* lamp = midiIndicatorView()) lamp->turnOnOutputLEDOnMainThread();
}

void NoteweaveMidiPort::sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length) {
    lightOutput(bytes, length);
    // One snapshot serves the whole loop; a map set meanwhile counts from the next message on.
    const auto map = destinationMap_.load();
    for (std::int32_t port : *map) MidiPort::sendMidiMessage(bytes, length, port);
}

void NoteweaveMidiPort::sendMidiForOxaWithMessage(const std::uint8_t* bytes, std::uint16_t length,
                                                  std::int32_t port) {
    lightOutput(bytes, length);
    // kOxaBasePort is a placeholder, resolved to the sender's base port at send time. Any other
    // number goes out as given, without a look at the destination map.
    if (port == sequencer::kOxaBasePort) {
        const auto sender = oxaFileSender();
        if (!sender) return;  // no instrument to address
        port = sender->basePortNo();
    }
    MidiPort::sendMidiMessage(bytes, length, port);
}

void NoteweaveMidiPort::sendMidiMessageToDelegate(const std::uint8_t* bytes, std::uint16_t length, std::int32_t) {
    if (auto d = delegate()) d->receivedMidiMessageFromExternal(bytes, length);
}

bool NoteweaveMidiPort::isEnablePort(std::uint8_t port) const {
    const auto map = sourceMap_.load();
    for (std::int32_t p : *map) {
        if (p == port) return true;
    }
    return false;
}

void NoteweaveMidiPort::setSourceMap(std::vector<std::int32_t> map) {
    sourceMap_.store(std::make_shared<const std::vector<std::int32_t>>(std::move(map)));
}
std::vector<std::int32_t> NoteweaveMidiPort::sourceMap() const { return *sourceMap_.load(); }
void NoteweaveMidiPort::setDestinationMap(std::vector<std::int32_t> map) {
    destinationMap_.store(std::make_shared<const std::vector<std::int32_t>>(std::move(map)));
}
std::vector<std::int32_t> NoteweaveMidiPort::destinationMap() const { return *destinationMap_.load(); }

void NoteweaveMidiPort::setActiveNetworkPort(std::optional<MidiNetworkPortInfo> info) {
    std::lock_guard lock(networkPortMutex_);
    activeNetworkPort_ = std::move(info);
}
std::optional<MidiNetworkPortInfo> NoteweaveMidiPort::activeNetworkPort() const {
    std::lock_guard lock(networkPortMutex_);
    return activeNetworkPort_;
}

// ---- settings ----

void NoteweaveMidiPort::setTargetChannel(std::uint8_t channel) {
    // The mask keeps the channel in 0 to 15, the range of the first index of held_: 17 becomes 1.
    const std::uint8_t old = targetChannel_.exchange(channel & 0x0F);
    auto alive = alive_;
    dispatch::mainQueue()->async([this, alive, old] {
        if (!alive->load()) return;
        const auto d = delegate();
        // Releases what is still held on the old channel, since later note-offs will carry the new
        // one. Each count gives that many note-offs: note 60 held twice on channel 0 sends 90 3C
        // 00 twice. Setting the same channel again releases its notes too.
        for (std::uint8_t note = 0; note < 128; ++note) {
            const std::uint8_t n = held_[old][note];
            const std::uint8_t off[3] = {static_cast<std::uint8_t>(0x90 | old), note, 0};
            for (std::uint8_t k = 0; k < n && d; ++k) d->receivedMidiMessageFromMainThreadNoteOff(off, 3);
            held_[old][note] = 0;
        }
    });
}

void NoteweaveMidiPort::setIsMidiAutoSync(bool on) {
    isMidiAutoSync_.store(on);
    // Turning it on needs nothing more, as the next 0xF8 starts the following. Turning it off
    // writes the app model here, so call it on the main thread.
    if (on) return;
    isRecevingF8_.store(false);
    appModel().setIsReceivingF8(false);
    if (auto t = midiTimer()) t->setIsExternalSync(false);
}

void NoteweaveMidiPort::onMidiPortTimer() {
    const double t = now();
    if (isRecevingF8_.load() && t - lastF8Tv_.load() > kClockFollowTimeout) {
        isRecevingF8_.store(false);
        appModel().setIsReceivingF8(false);
        if (auto timer = midiTimer()) timer->setIsExternalSync(false);
    }
    // One watch covers all ports, apart from the base class's timer per port. The next 0xFE starts
    // a new watch.
    if (isCheckingFE_.load() && t - startFECheckTv_.load() > kActiveSensingWatchTimeout) {
        if (auto d = delegate()) d->disconnectActiveSensing();
        isCheckingFE_.store(false);
    }
}

// ---- input filter ----

void NoteweaveMidiPort::forward(std::initializer_list<std::uint8_t> bytes) {
    if (auto d = delegate()) d->receivedMidiMessageFromExternal(bytes.begin(), static_cast<std::uint16_t>(bytes.size()));
}

void NoteweaveMidiPort::changeHeldCount(std::uint8_t channel, std::uint8_t note, int delta) {
    auto alive = alive_;
    dispatch::mainQueue()->async([this, alive, channel, note, delta] {
        if (!alive->load()) return;
        // The count stops at 0 and 255. If an unmatched note-off wrapped 0 to 255, the next
        // channel change would send 255 note-offs for that note.
        std::uint8_t& c = held_[channel][note];
        if (delta > 0 && c < 255) ++c;
        if (delta < 0 && c > 0) --c;
    });
}

// Ignored input never reaches the handlers below, so clock and active-sensing watches already
// running lapse. Reading bytes[0] relies on the hub holding back empty chunks; a 256-byte chunk
// arrives with length 0 and is still parsed.
bool NoteweaveMidiPort::receiveMessage(const std::uint8_t* bytes, std::uint8_t, std::uint8_t) {
    // The chunk length is not consulted: it arrives modulo 256 and says nothing
    // about whether the chunk is worth parsing.
    if (ignoreInput()) return true;
    if (bytes[0] != 0xFE) {
        if (MidiIndicator* lamp = midiIndicatorView()) lamp->turnOnInputLEDOnMainThread();
    }
    if (isCheckingFE()) startFECheckTv_.store(now());
    return false;
}

bool NoteweaveMidiPort::receiveNoteOnOfChannel(std::uint8_t, std::uint8_t note, std::uint8_t vel, std::uint8_t port) {
    if (!isEnablePort(port)) return true;
    // Read once, so the message and the count use the same channel even if the target changes in
    // between. With target 2, 95 3C 64 is forwarded as 92 3C 64.
    const std::uint8_t t = targetChannel();
    forward({static_cast<std::uint8_t>(0x90 | t), note, vel});
    changeHeldCount(t, note, vel > 0 ? 1 : -1);
    return true;
}

bool NoteweaveMidiPort::receiveNoteOffOfChannel(std::uint8_t, std::uint8_t note, std::uint8_t, std::uint8_t port) {
    if (!isEnablePort(port)) return true;
    const std::uint8_t t = targetChannel();
    // Sent as a note-on with velocity 0, so the release velocity is lost.
    forward({static_cast<std::uint8_t>(0x90 | t), note, 0});
    changeHeldCount(t, note, -1);
    return true;
}

bool NoteweaveMidiPort::receiveControlChangeOfChannel(std::uint8_t, std::uint8_t number, std::uint8_t value,
                                                      std::uint8_t port) {
    // Controllers 0 and 32 are MIDI bank select and are not passed on.
    if (!isEnablePort(port) || number == 0 || number == 32) return true;
    forward({static_cast<std::uint8_t>(0xB0 | targetChannel()), number, value});
    return true;
}

bool NoteweaveMidiPort::receiveAfterTouchOfChannel(std::uint8_t, std::uint8_t value, std::uint8_t port) {
    if (!isEnablePort(port)) return true;
    forward({static_cast<std::uint8_t>(0xD0 | targetChannel()), value});
    return true;
}

bool NoteweaveMidiPort::receivePitchBendOfChannel(std::uint8_t, std::uint8_t lsb, std::uint8_t msb,
                                                  std::uint8_t port) {
    if (!isEnablePort(port)) return true;
    forward({static_cast<std::uint8_t>(0xE0 | targetChannel()), lsb, msb});
    return true;
}

bool NoteweaveMidiPort::receiveRealtime(std::uint8_t byte, std::uint8_t port) {
    if (!isEnablePort(port)) return true;
    // Each time value is stored before its flag is set: the watch timer reads
    // them without a lock, and a tick falling in between must not find the
    // flag on with the time left over from an earlier watch.
    if (byte == 0xFE) {
        // 0xFE only starts the watch; receiveMessage renews its time with every chunk let through.
        if (!isCheckingFE_.load()) {
            startFECheckTv_.store(now());
            isCheckingFE_.store(true);
        }
        return true;
    }
    if (byte != 0xF8) return true;
    const auto timer = midiTimer();
    lastF8Tv_.store(now());
    if (!isRecevingF8_.load() && isMidiAutoSync()) {
        isRecevingF8_.store(true);
        dispatch::mainQueue()->async([] { appModel().setIsReceivingF8(true); });
        if (timer) timer->setIsExternalSync(true);
    }
    if (isMidiAutoSync() && timer) {
        timer->notifyF8();
        // On the input thread: compare with the tempo as the main thread last stored it.
        if (commonModel().tempoFromAnyThread() != static_cast<std::int64_t>(timer->f8Bpm())) {
            // The tempo is read again when the block runs, so blocks queued by several ticks all
            // set the latest value.
            dispatch::mainQueue()->async([timer] { commonModel().setTempo(timer->f8Bpm()); });
        }
    }
    return true;
}

bool NoteweaveMidiPort::receiveSysEx(const std::uint8_t* bytes, std::uint16_t length, std::uint8_t port) {
    if (length > kMaxRoutedSysExLength) return true;
    // At most one receiver gets the message: the second is tried only when the first is absent or
    // declines it.
    if (MidiPortSysExRecvDelegate* r = sysexReceiver(); r != nullptr && r->respondsToMIDIMessage(bytes, length)) {
        r->recvSysExMessage(bytes, static_cast<std::uint8_t>(length), port);
    } else if (MidiRcvOxaDataDelegate* o = mRcvOxaDtDelegate()) {
        o->notificationMidiRcvOxaDt(bytes, length);
    }
    return true;
}

}  // namespace nw::midi
