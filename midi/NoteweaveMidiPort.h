// The app's MIDI port: the hub as the app uses it. Sends only to the chosen
// destinations, accepts input only from the chosen sources, moves accepted
// channel messages to the target channel, follows MIDI clock, watches active
// sensing, routes System Exclusive to the instrument link and lights the lamps.
//
// Threads: the input filter, clock handling and SysEx routing run on the input
// thread; the held-note table, the app settings' isReceivingF8 and the
// project's tempo change only in blocks on the main queue; the 0.1 s watch
// timer and the target-channel note-offs run on the main queue. Flags and
// times shared between them are atomics.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "midi/MidiIndicator.h"
#include "midi/MidiNetworkPortInfo.h"
#include "midi/MidiPort.h"
#include "midi/NoteweaveMidiPortDelegates.h"
#include "sequencer/audio/MidiTimer.h"
#include "sequencer/audio/MidiOutputPort.h"
#include "sequencer/hub/MidiPortControl.h"

namespace nw::midi {

inline constexpr double kWatchTimerInterval = 0.1;
inline constexpr double kClockFollowTimeout = 3.0;
inline constexpr double kActiveSensingWatchTimeout = 1.0;
inline constexpr std::uint16_t kMaxRoutedSysExLength = 254;

class NoteweaveMidiPort : public MidiPort, public sequencer::MidiOutputPort, public sequencer::MidiPortControl {
public:
    // The app's one hub, created on first call (any thread; its watch timer
    // runs on the main queue).
    static NoteweaveMidiPort& instance();

    // Tests build their own; the app uses instance().
    NoteweaveMidiPort();
    ~NoteweaveMidiPort() override;

    using MidiPort::sendMidiMessage;
    // Any thread that may block (it reaches the CoreMIDI layer, which locks).
    void sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length) override;
    void sendMidiForOxaWithMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port) override;
    void sendMidiMessageToDelegate(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port);
    bool isEnablePort(std::uint8_t port) const;

    void setSourceMap(std::vector<std::int32_t> map);
    std::vector<std::int32_t> sourceMap() const;
    void setDestinationMap(std::vector<std::int32_t> map);
    std::vector<std::int32_t> destinationMap() const;
    void setActiveNetworkPort(std::optional<MidiNetworkPortInfo> info);
    std::optional<MidiNetworkPortInfo> activeNetworkPort() const;

    void setDelegate(std::shared_ptr<NoteweaveMidiPortDelegate> d) override { delegate_.store(std::move(d)); }
    std::shared_ptr<NoteweaveMidiPortDelegate> delegate() const { return delegate_.load(); }
    void setMidiIndicatorView(MidiIndicator* v) { indicator_.store(v); }
    MidiIndicator* midiIndicatorView() const { return indicator_.load(); }
    void setMidiTimer(std::shared_ptr<sequencer::MidiTimer> t) override { midiTimer_.store(std::move(t)); }
    std::shared_ptr<sequencer::MidiTimer> midiTimer() const { return midiTimer_.load(); }
    void setOxaFileSender(std::shared_ptr<MidiPortFileSender> s) { oxaFileSender_.store(std::move(s)); }
    std::shared_ptr<MidiPortFileSender> oxaFileSender() const { return oxaFileSender_.load(); }
    void setMRcvDtDelegate(MidiRcvDataDelegate* d) { rcvDtDelegate_.store(d); }
    MidiRcvDataDelegate* mRcvDtDelegate() const { return rcvDtDelegate_.load(); }
    void setMRcvOxaDtDelegate(MidiRcvOxaDataDelegate* d) { rcvOxaDtDelegate_.store(d); }
    MidiRcvOxaDataDelegate* mRcvOxaDtDelegate() const { return rcvOxaDtDelegate_.load(); }
    void setSysexReceiver(MidiPortSysExRecvDelegate* r) { sysexReceiver_.store(r); }
    MidiPortSysExRecvDelegate* sysexReceiver() const { return sysexReceiver_.load(); }

    // Stores at once; the notes held on the old channel are ended on the main queue.
    void setTargetChannel(std::uint8_t channel) override;
    std::uint8_t targetChannel() const { return targetChannel_.load(); }
    void setIsMidiAutoSync(bool on) override;
    bool isMidiAutoSync() const { return isMidiAutoSync_.load(); }
    bool isCheckingFE() const { return isCheckingFE_.load(); }
    bool isRecevingF8() const { return isRecevingF8_.load(); }
    void setIgnoreInput(bool on) { ignoreInput_.store(on); }
    bool ignoreInput() const { return ignoreInput_.load(); }

    // Logging hooks of the instrument link; they do nothing.
    void outputLog(const char*) {}
    void outputLog(const std::uint8_t*, std::uint16_t) {}

    // Main queue, every 0.1 s.
    void onMidiPortTimer();

    // Main thread: the held-note count of (channel, note).
    std::uint8_t heldNoteCount(std::uint8_t channel, std::uint8_t note) const { return held_[channel & 15][note & 127]; }

    // ---- MidiParserDelegate (input thread) ----
    bool receiveMessage(const std::uint8_t* bytes, std::uint8_t length, std::uint8_t port) override;
    bool receiveNoteOnOfChannel(std::uint8_t ch, std::uint8_t note, std::uint8_t vel, std::uint8_t port) override;
    bool receiveNoteOffOfChannel(std::uint8_t ch, std::uint8_t note, std::uint8_t vel, std::uint8_t port) override;
    bool receivePolyAfterTouchOfChannel(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) override { return true; }
    bool receiveControlChangeOfChannel(std::uint8_t ch, std::uint8_t number, std::uint8_t value,
                                       std::uint8_t port) override;
    bool receiveProgramChangeOfChannel(std::uint8_t, std::uint8_t, std::uint8_t) override { return true; }
    bool receiveAfterTouchOfChannel(std::uint8_t ch, std::uint8_t value, std::uint8_t port) override;
    bool receivePitchBendOfChannel(std::uint8_t ch, std::uint8_t lsb, std::uint8_t msb, std::uint8_t port) override;
    bool receiveSysCommon(const std::uint8_t*, std::uint8_t, std::uint8_t) override { return true; }
    bool receiveRealtime(std::uint8_t byte, std::uint8_t port) override;
    bool receiveSysEx(const std::uint8_t* bytes, std::uint16_t length, std::uint8_t port) override;

private:
    void forward(std::initializer_list<std::uint8_t> bytes);
    void changeHeldCount(std::uint8_t channel, std::uint8_t note, int delta);
    void lightOutput(const std::uint8_t* bytes, std::uint16_t length);

    std::atomic<std::shared_ptr<const std::vector<std::int32_t>>> sourceMap_;
    std::atomic<std::shared_ptr<const std::vector<std::int32_t>>> destinationMap_;
    mutable std::mutex networkPortMutex_;
    std::optional<MidiNetworkPortInfo> activeNetworkPort_;
    std::atomic<std::shared_ptr<NoteweaveMidiPortDelegate>> delegate_;
    std::atomic<MidiIndicator*> indicator_{nullptr};
    std::atomic<MidiRcvDataDelegate*> rcvDtDelegate_{nullptr};
    std::atomic<MidiRcvOxaDataDelegate*> rcvOxaDtDelegate_{nullptr};
    std::atomic<MidiPortSysExRecvDelegate*> sysexReceiver_{nullptr};
    std::shared_ptr<dispatch::Timer> rcvCheckTimer_;
    std::atomic<double> lastF8Tv_{0.0};
    std::atomic<bool> isRecevingF8_{false};
    std::atomic<double> startFECheckTv_{0.0};
    std::atomic<bool> isMidiAutoSync_{false};
    std::atomic<std::uint8_t> targetChannel_{0};
    std::atomic<bool> isCheckingFE_{false};
    std::atomic<bool> ignoreInput_{false};
    std::atomic<std::shared_ptr<sequencer::MidiTimer>> midiTimer_;
    std::atomic<std::shared_ptr<MidiPortFileSender>> oxaFileSender_;
    std::array<std::array<std::uint8_t, 128>, 16> held_{};  // main thread only
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace nw::midi
