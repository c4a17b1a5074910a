// The blocking receive of the file protocol and its send path. Received
// messages reach it from the hub, are classified and buffered by the module
// bridge, and are handed to the one waiting worker; requests leave through the
// audio engine's file-transfer queue to the instrument's port.
//
// Threads: notificationMidiRcvOxaDt runs on the MIDI input thread and runs the
// wait's check at once there; the wait is started on the main queue, and its
// repeating 0.5 s check timer runs there, on the injectable clock; the check
// always runs under the controller's lock. reqMidiRcv blocks one worker thread
// on a condition variable (never the main thread, which must keep draining)
// and never holds the controller's lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "midi/NoteweaveMidiPortDelegates.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::instrument::oxa {

inline constexpr double kRcvCheckInterval = 0.5;
inline constexpr std::uint32_t kRcvCheckStepMs = 500;

class MidiModuleCtrl : public midi::MidiRcvOxaDataDelegate {
public:
    // The one controller, created on first use; it becomes the hub's
    // file-transfer data delegate.
    static MidiModuleCtrl& instance();

    // Input thread.
    void notificationMidiRcvOxaDt(const std::uint8_t* bytes, std::uint16_t length) override;
    // Worker thread: the next message (status 1), or nullptr with 10001 or 10002.
    const std::uint8_t* reqMidiRcv(std::uint32_t timeoutMs, std::int32_t* status, std::uint32_t* size);
    // Any thread.
    void reqMidiSend(const std::uint8_t* bytes, std::uint16_t length);
    void outPutInfo(const char* text);

    // Pass-throughs to the bridge's receive buffer.
    bool isMidiRcvDt();
    const std::uint8_t* getMidiRcvData(std::uint32_t* length);
    void clearMidiRcvData();
    bool isMidiRcvCancel();
    void clearMidiRcvCancel();
    void setMidiRcvData(const std::uint8_t* bytes, std::uint16_t length);

    // The check: main queue (timer) or input thread (arrival).
    void chkMidiRcvCondition();
    // Whether a wait is running (its check timer exists). Any thread.
    bool isWaiting();

private:
    MidiModuleCtrl();
    struct ConditionLock {
        std::mutex mutex;
        std::condition_variable cv;
        int condition = 0;
    };
    void midiRcvWait();
    void endRcvWait();
    void setRcvDtStsCancel();

    std::mutex lock_;  // the controller's lock
    std::shared_ptr<dispatch::Timer> _rcvWaitTimer;
    std::shared_ptr<ConditionLock> _rcvWaitCLock;
    std::uint32_t _timeOutTime = 0;
    std::uint32_t _elapsedTime = 0;
    const std::uint8_t* _rcvDtPtr = nullptr;
    std::uint32_t _rcvDtSize = 0;
    std::int32_t _rcvDtStatus = 1;
};

// The platform hooks the bridge installs.
void oxaHookSend(const std::uint8_t* bytes, std::uint32_t length);
const std::uint8_t* oxaHookReceive(std::uint32_t timeoutMs, std::int32_t* status, std::uint32_t* length);
void oxaHookClearReceived();
void oxaHookLog(const char* text);
bool oxaHookIsCancelled();
void oxaHookClearCancel();
void oxaHookProgress(std::uint32_t bytes);

}  // namespace nw::instrument::oxa
