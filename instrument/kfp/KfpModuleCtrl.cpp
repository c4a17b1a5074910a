/*
 * Turns an asynchronous exchange into a blocking call. reqKfpSend resets the shared state, starts
 * the exchange, has the main queue arm the timer and sleeps on a condition variable. A timer tick
 * or the observer's report leads to the same check, which ends the wait with the reported result
 * or a time-out; the caller then wakes and, if the exchange succeeded, reads the request's own
 * result according to the mode. Where both locks are held, lock_ is taken before condMutex_.
 */
#include "instrument/kfp/KfpModuleCtrl.h"

#include <cstring>

namespace nw::instrument::kfp {

void MyKfpObserver::onResult(int result, KfpRequestIf* request) {
    // The request goes in first: once the result differs from 14, a tick on the main thread may
    // end the wait, and the caller then reads this pointer.
    m_requestIfObj.store(request);
    m_clientResult.store(static_cast<std::uint64_t>(result));
    ctrl_.exeTimerFire();
}

KfpModuleCtrl& KfpModuleCtrl::instance() {
    static KfpModuleCtrl ctrl;
    return ctrl;
}

KfpModuleCtrl::KfpModuleCtrl() { std::memset(date_, 0, sizeof date_); }

KfpModuleCtrl::~KfpModuleCtrl() {
    std::lock_guard lock(lock_);
    if (_rcvWaitTimer) _rcvWaitTimer->cancel();
}

std::uint64_t KfpModuleCtrl::reqKfpSend(KfpRequest& request, KfpRequestIf* requestIfObj, int mode) {
    // The main queue runs the timer that ends this wait: blocking it would never end.
    if (nw::dispatch::isMainThread()) {
        clientResult_.store(kKfpClientTimeout);
        return clientResult_.load();
    }
    // An exchange left running by a time-out was cancelled; it must be over
    // before its request objects serve again.
    if (!request.waitUntilIdle(kTimedOutThreadWaitSeconds)) {
        clientResult_.store(kKfpStillRunning);
        return clientResult_.load();
    }
    {
        std::lock_guard lock(lock_);
        // Without this reset the first check would take the previous call's result for this one.
        _observerKfp.m_clientResult.store(kKfpStillRunning);
        _observerKfp.m_mode.store(mode);
        _observerKfp.m_requestIfObj.store(nullptr);
        if (_rcvWaitTimer) _rcvWaitTimer->cancel();
        _rcvWaitTimer.reset();
        waiting_ = false;
        current_ = &request;
    }
    {
        std::lock_guard c(condMutex_);
        condition_ = 0;
    }
    if (request.start(requestIfObj, &_observerKfp) != 0) {
        clientResult_.store(kKfpSocketError);
        return clientResult_.load();
    }
    // lock_ must be free here, as midiRcvWait takes it on the main thread while this thread waits.
    nw::dispatch::mainQueue()->sync([this] { midiRcvWait(); });
    {
        std::unique_lock c(condMutex_);
        condVar_.wait(c, [&] { return condition_ >= 1; });
    }
    if (clientResult_.load() != 0) return clientResult_.load();
    exeCaseClientOk();
    return clientResult_.load();
}

// Leaves the observer's result alone, so a report that came before the timer existed is found at
// the first tick.
void KfpModuleCtrl::midiRcvWait() {
    std::lock_guard lock(lock_);
    _elapsedTime = 0;
    clientResult_.store(kKfpStillRunning);
    waiting_ = true;
    _rcvWaitTimer = nw::dispatch::scheduleTimer(nw::dispatch::mainQueue(), kTickSeconds, true,
                                                [this](nw::dispatch::Timer&) { chkKfpRcvCondition(); });
}

void KfpModuleCtrl::exeTimerFire() {
    bool timerExists = false;
    {
        std::lock_guard lock(lock_);
        timerExists = _rcvWaitTimer != nullptr;
    }
    if (timerExists) chkKfpRcvCondition();
}

void KfpModuleCtrl::chkKfpRcvCondition() {
    std::lock_guard lock(lock_);
    // A tick and a report can both arrive; whichever comes second finds the wait over and does
    // nothing.
    if (!waiting_) return;
    if (_observerKfp.m_clientResult.load() == kKfpStillRunning)
        exeCaseClientWait();
    else
        exeCaseEndWait();
}

void KfpModuleCtrl::exeCaseClientWait() {
    _elapsedTime += 10000;
    if (_elapsedTime > kLimitMs) {
        clientResult_.store(kKfpClientTimeout);
        // The exchange thread stops at its next wait; the next call waits for it.
        if (current_ != nullptr) current_->cancel();
        endRcvWait();
    }
}

void KfpModuleCtrl::exeCaseEndWait() {
    clientResult_.store(_observerKfp.m_clientResult.load());
    endRcvWait();
}

void KfpModuleCtrl::endRcvWait() {
    if (_rcvWaitTimer) _rcvWaitTimer->cancel();
    _rcvWaitTimer.reset();
    waiting_ = false;
    std::lock_guard c(condMutex_);
    condition_ += 1;
    condVar_.notify_all();
}

// Keeps two outcomes apart: an instrument result of 5 is stored in kfpResult_ while clientResult_
// becomes 16; with 0, clientResult_ stays as it was.
void KfpModuleCtrl::copyKfpResult() {
    KfpRequestIf* req = _observerKfp.m_requestIfObj.load();
    const std::int64_t r = req != nullptr ? req->result() : kKfpBadReply;
    kfpResult_.store(static_cast<std::uint64_t>(r));
    if (r != 0) clientResult_.store(kKfpResultNotZero);
}

void KfpModuleCtrl::anaGetDateRcvDt() {
    // Fourteen '0' digits go in first, so a failed request does not leave the previous date
    // behind.
    std::memset(date_, '0', kKfpDateBytes - 1);
    date_[kKfpDateBytes - 1] = 0;
    copyKfpResult();
    if (kfpResult_.load() == 0) {
        if (auto* req = dynamic_cast<KfpGetDate*>(_observerKfp.m_requestIfObj.load())) {
            req->copyDate(kKfpDateBytes, date_);
            // The last byte came from the instrument, so the terminator is set again.
            date_[kKfpDateBytes - 1] = 0;
        }
    }
}

void KfpModuleCtrl::anaSetDateRcvDt() { copyKfpResult(); }
void KfpModuleCtrl::anaPutFilRcvDt() { copyKfpResult(); }
void KfpModuleCtrl::anaGetFilRcvDt() { copyKfpResult(); }

void KfpModuleCtrl::exeCaseClientOk() {
    switch (_observerKfp.m_mode.load()) {
        case kKfpModeGetDate: anaGetDateRcvDt(); break;
        case kKfpModeSetDate: anaSetDateRcvDt(); break;
        case kKfpModePutFile: anaPutFilRcvDt(); break;
        case kKfpModeGetFile: anaGetFilRcvDt(); break;
        default: clientResult_.store(kKfpBadMode); break;
    }
}

void KfpModuleCtrl::getDate(char out[kKfpDateBytes]) const { std::memcpy(out, date_, kKfpDateBytes); }

}  // namespace nw::instrument::kfp
