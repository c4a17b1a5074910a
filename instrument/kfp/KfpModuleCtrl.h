// The synchronous bridge: starts one exchange and blocks the calling thread
// (a background thread, never the main one) until the exchange reports, or
// until 30 ticks of a 10 s supervising timer on the main queue (300 s of the
// injectable clock) have passed. The check runs on the main queue at each tick
// or on the exchange thread when it reports; the controller's lock serialises it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "instrument/kfp/KfpRequest.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::instrument::kfp {

class KfpModuleCtrl;

// Modes of a call: which request ran and how its outcome is read.
enum KfpMode : int { kKfpModeGetDate = 0, kKfpModeSetDate = 1, kKfpModePutFile = 2, kKfpModeGetFile = 3 };

class MyKfpObserver final : public KfpObserverIf {
public:
    explicit MyKfpObserver(KfpModuleCtrl& ctrl) : ctrl_(ctrl) {}
    void onResult(int result, KfpRequestIf* request) override;

    std::atomic<std::uint64_t> m_clientResult{0};  // 14 while the exchange runs
    std::atomic<KfpRequestIf*> m_requestIfObj{nullptr};
    std::atomic<int> m_mode{0};

private:
    KfpModuleCtrl& ctrl_;
};

class KfpModuleCtrl {
public:
    static KfpModuleCtrl& instance();
    KfpModuleCtrl();
    ~KfpModuleCtrl();

    static constexpr double kTickSeconds = 10.0;
    static constexpr std::uint32_t kLimitMs = 299999;  // over it: the 30th tick, 300 s
    static constexpr double kTimedOutThreadWaitSeconds = 10.0;

    // Calling thread (not the main thread). Answers the client result.
    std::uint64_t reqKfpSend(KfpRequest& request, KfpRequestIf* requestIfObj, int mode);
    void getDate(char out[kKfpDateBytes]) const;

    std::uint64_t clientResult() const { return clientResult_.load(); }
    void setClientResult(std::uint64_t r) { clientResult_.store(r); }
    std::uint64_t kfpResult() const { return kfpResult_.load(); }
    void setKfpResult(std::uint64_t r) { kfpResult_.store(r); }

    // The exchange thread's report arrived: runs the check at once when the
    // timer exists, else the first tick picks it up.
    void exeTimerFire();

private:
    void midiRcvWait();                 // main thread
    void chkKfpRcvCondition();          // main thread or exchange thread
    void exeCaseClientWait();           // under lock_
    void exeCaseEndWait();              // under lock_
    void endRcvWait();                  // under lock_
    void exeCaseClientOk();             // calling thread
    void anaGetDateRcvDt();
    void anaSetDateRcvDt();
    void anaPutFilRcvDt();
    void anaGetFilRcvDt();
    void copyKfpResult();

    std::atomic<std::uint64_t> clientResult_{0};
    std::atomic<std::uint64_t> kfpResult_{0};
    char date_[kKfpDateBytes] = {};
    MyKfpObserver _observerKfp{*this};

    std::mutex lock_;  // the check, the timer handle and the wait state
    std::shared_ptr<nw::dispatch::Timer> _rcvWaitTimer;
    std::uint32_t _elapsedTime = 0;
    bool waiting_ = false;
    KfpRequest* current_ = nullptr;

    std::mutex condMutex_;  // the condition lock the caller waits on
    std::condition_variable condVar_;
    int condition_ = 0;
};

}  // namespace nw::instrument::kfp
