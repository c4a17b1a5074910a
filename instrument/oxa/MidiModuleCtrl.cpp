/*
 * Lets a worker thread send a message to the instrument and then block until a reply, a cancel or
 * a time-out. reqMidiRcv() installs a condition lock and has the main queue start a repeating
 * timer. Timer ticks and arriving data both run chkMidiRcvCondition(), which sets the status and
 * wakes the worker through endRcvWait(). Received bytes and the cancel flag are kept by
 * OxaModuleBridge, the state of the wait here under lock_. There is room for one wait at a time.
 */
#include "instrument/oxa/MidiModuleCtrl.h"

#include <cstdio>

#include "instrument/oxa/MIDISysExIO.h"
#include "instrument/oxa/OxaModuleBridge.h"
#include "instrument/oxa/OxaResult.h"
#include "midi/NoteweaveMidiPort.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"

namespace nw::instrument::oxa {

// The static initialiser runs once even with concurrent first calls, and the port has its delegate
// before a caller gets the reference.
MidiModuleCtrl& MidiModuleCtrl::instance() {
    static MidiModuleCtrl* ctrl = [] {
        auto* c = new MidiModuleCtrl;  // lives for the whole run
        midi::NoteweaveMidiPort::instance().setMRcvOxaDtDelegate(c);
        return c;
    }();
    return *ctrl;
}

MidiModuleCtrl::MidiModuleCtrl() = default;

void MidiModuleCtrl::notificationMidiRcvOxaDt(const std::uint8_t* bytes, std::uint16_t length) {
    // Stored first, so that the check right after can see it. With no wait armed the check returns
    // at once, and midiRcvWait() looks for the data later.
    setMidiRcvData(bytes, length);
    chkMidiRcvCondition();
}

void MidiModuleCtrl::reqMidiSend(const std::uint8_t* bytes, std::uint16_t length) {
    {
        std::lock_guard lock(lock_);
        // Stops the ticks of an earlier wait before the new message goes out. lock_ is released
        // again before sending.
        if (_rcvWaitTimer) _rcvWaitTimer->cancel();
        _rcvWaitTimer.reset();
    }
    sequencer::MultiChannelAUPlayer::instance().outMidiForOxaWithMessage(bytes, length, kInstrumentPort);
}

void MidiModuleCtrl::outPutInfo(const char* text) { midi::NoteweaveMidiPort::instance().outputLog(text); }

void MidiModuleCtrl::midiRcvWait() {
    {
        std::lock_guard lock(lock_);
        _elapsedTime = 0;
        _rcvDtPtr = nullptr;
        _rcvDtSize = 0;
        if (_rcvWaitTimer) _rcvWaitTimer->cancel();
        _rcvWaitTimer = dispatch::scheduleTimer(dispatch::mainQueue(), kRcvCheckInterval, true,
                                                [this](dispatch::Timer&) { chkMidiRcvCondition(); });
    }
    // A reply that came before the wait began is taken at once, not at the
    // first tick: with a fast instrument every packet would otherwise cost
    // half a second.
    if (isMidiRcvDt()) chkMidiRcvCondition();
}

const std::uint8_t* MidiModuleCtrl::reqMidiRcv(std::uint32_t timeoutMs, std::int32_t* status, std::uint32_t* size) {
    if (dispatch::isMainThread()) {
        // The wait is started and checked on the main queue: waiting there
        // would never end. No reply, at once.
        outPutInfo("reqMidiRcv on the main thread\n");
        if (status) *status = static_cast<std::int32_t>(kOxaNoReply);
        if (size) *size = 0;
        return nullptr;
    }
    // A fresh object for each call, so a signal raised for an earlier wait cannot end this one.
    auto cond = std::make_shared<ConditionLock>();
    {
        std::lock_guard lock(lock_);
        _timeOutTime = timeoutMs;
        _rcvDtStatus = 1;
        // Set before midiRcvWait(), since a reply that is already there ends the wait inside the
        // sync() call. The condition is then raised before the worker looks at it, and it does not
        // sleep.
        _rcvWaitCLock = cond;
    }
    dispatch::mainQueue()->sync([this] { midiRcvWait(); });
    {
        std::unique_lock lock(cond->mutex);
        // lock_ is not held while sleeping; otherwise the checks that end the wait could not run.
        cond->cv.wait(lock, [&] { return cond->condition >= 1; });
    }
    std::lock_guard lock(lock_);
    if (status) *status = _rcvDtStatus;
    // The pointer is handed on as the bridge gave it, without a copy made here. On a cancel or
    // time-out the caller gets null and size 0.
    if (_rcvDtStatus == 1) {
        if (size) *size = _rcvDtSize;
        return _rcvDtPtr;
    }
    if (size) *size = 0;
    return nullptr;
}

bool MidiModuleCtrl::isWaiting() {
    std::lock_guard lock(lock_);
    return _rcvWaitTimer != nullptr;
}

void MidiModuleCtrl::endRcvWait() {
    // Runs under lock_.
    if (_rcvWaitTimer) _rcvWaitTimer->cancel();
    _rcvWaitTimer.reset();
    // lock_ is taken before cond->mutex here. reqMidiRcv() lets go of cond->mutex before it takes
    // lock_, so the two cannot block each other. Raising the condition under its mutex keeps the
    // wake-up from being lost.
    if (auto cond = _rcvWaitCLock) {
        std::lock_guard lock(cond->mutex);
        cond->condition += 1;
        cond->cv.notify_all();
    }
}

void MidiModuleCtrl::setRcvDtStsCancel() {
    _rcvDtPtr = nullptr;
    _rcvDtSize = 0;
    _rcvDtStatus = static_cast<std::int32_t>(kOxaCancelled);
}

void MidiModuleCtrl::chkMidiRcvCondition() {
    std::lock_guard lock(lock_);
    // A tick or packet that comes after the wait has ended must not change the result.
    if (!_rcvWaitTimer) return;
    // Tested before the data, so a cancel wins when both are present.
    if (isMidiRcvCancel()) {
        outPutInfo("MIDI Cancel!!\n");
        setRcvDtStsCancel();
        endRcvWait();
        return;
    }
    if (isMidiRcvDt()) {
        std::uint32_t length = 0;
        _rcvDtPtr = getMidiRcvData(&length);
        _rcvDtSize = length;
        // A null pointer counts as no data yet, and the check goes on to the time count.
        if (_rcvDtPtr != nullptr) {
            _rcvDtStatus = 1;
            endRcvWait();
            return;
        }
    }
    // Time is counted in checks, not measured: each check that ends neither in a cancel nor with
    // data adds one step. A _timeOutTime of 0 ends the wait at the first such check.
    _elapsedTime += kRcvCheckStepMs;
    char line[80];
    // Two ten-digit numbers make a line of 52 characters, which fits the 80.
    std::snprintf(line, sizeof line, "_elapsedTime = %u _timeOutTime = %u\n", _elapsedTime, _timeOutTime);
    outPutInfo(line);
    if (_elapsedTime >= _timeOutTime) {
        _rcvDtPtr = nullptr;
        _rcvDtSize = 0;
        _rcvDtStatus = static_cast<std::int32_t>(kOxaNoReply);
        endRcvWait();
        outPutInfo("TIME OUT!!\n");
    }
}

bool MidiModuleCtrl::isMidiRcvDt() { return OxaModuleBridge::instance().isMidiRcvDt(); }
const std::uint8_t* MidiModuleCtrl::getMidiRcvData(std::uint32_t* length) {
    return OxaModuleBridge::instance().getMidiRcvData(length);
}
void MidiModuleCtrl::clearMidiRcvData() { OxaModuleBridge::instance().clearMidiRcvData(); }
bool MidiModuleCtrl::isMidiRcvCancel() { return OxaModuleBridge::instance().isMidiRcvCancel(); }
void MidiModuleCtrl::clearMidiRcvCancel() { OxaModuleBridge::instance().clearMidiRcvCancel(); }
void MidiModuleCtrl::setMidiRcvData(const std::uint8_t* bytes, std::uint16_t length) {
    OxaModuleBridge::instance().setMidiRcvData(bytes, length);
}

// ---- hooks ----

void oxaHookSend(const std::uint8_t* bytes, std::uint32_t length) {
    // The cast below keeps only 16 bits: 65537 would be sent as length 1, so longer messages are
    // dropped whole.
    if (length > 0xFFFF) return;
    MidiModuleCtrl::instance().reqMidiSend(bytes, static_cast<std::uint16_t>(length));
}
const std::uint8_t* oxaHookReceive(std::uint32_t timeoutMs, std::int32_t* status, std::uint32_t* length) {
    return MidiModuleCtrl::instance().reqMidiRcv(timeoutMs, status, length);
}
// Goes straight to the bridge, without lock_ and without creating the controller.
void oxaHookClearReceived() { OxaModuleBridge::instance().clearMidiRcvData(); }
void oxaHookLog(const char* text) { MidiModuleCtrl::instance().outPutInfo(text); }
bool oxaHookIsCancelled() { return OxaModuleBridge::instance().isMidiRcvCancel(); }
void oxaHookClearCancel() { OxaModuleBridge::instance().clearMidiRcvCancel(); }
// Progress values are ignored.
void oxaHookProgress(std::uint32_t) {}

}  // namespace nw::instrument::oxa
