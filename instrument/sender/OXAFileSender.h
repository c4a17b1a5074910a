// The song file sender: discovery of a supported instrument on the cable and
// network routes after a connection change, and the send of one Standard MIDI
// File into the song folder of the instrument's user drive, step by step
// through the storage facade, with one completion of 0, -1 (no instrument
// reached) or -2 (a step failed). The MIDI hub reads basePortNo from it.
//
// Threads: connectedDeviceWithRoute, disconnectedDeviceWithRoute and
// sendSmfData on the main thread; identity replies arrive on the MIDI input
// thread; facade calls run on the default global queue, their results on the
// main thread. isTimeoutRequest is taken by an atomic exchange, so the reply
// and the time-out never both act; the routes, the port and the codes are atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "instrument/oxa/MIDISysExIO.h"
#include "instrument/storage/ConnectInstrumentIf.h"
#include "midi/NoteweaveMidiPortDelegates.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::instrument {

// User-defaults keys of the accepted identity codes (defaults in the .cpp).
inline constexpr const char* kAcceptedFamilyCodeKey = "InstrumentLinkFamilyCode";
inline constexpr const char* kAcceptedMemberCode1Key = "InstrumentLinkMemberCode1";
inline constexpr const char* kAcceptedMemberCode2Key = "InstrumentLinkMemberCode2";

class OXAFileSender : public midi::MidiPortFileSender, public ConnectInstrumentIfDelegate {
public:
    using Completion = std::function<void(std::int32_t)>;
    enum Route : std::int32_t { kRouteCable = 0, kRouteNetwork = 1, kRouteBoth = 2 };
    enum ConnectBits : std::int32_t { kConnectCable = 1, kConnectNetwork = 2 };
    enum EndProcBits : std::int32_t { kEndModeOff = 1, kEndNetworkSwitched = 2 };
    static constexpr double kDiscoveryInterval = 0.5;
    static constexpr double kIdentityTimeout = 5.0;
    static constexpr const char* kKfpPort = "10501";
    static constexpr std::uint16_t kKfpPortNumber = 10501;
    // The instrument's TCP file-protocol port for the network route's sends:
    // kKfpPort, which every instrument serves. Tests point it at a simulated
    // instrument on a port the kernel picked, so runs side by side never
    // meet on one number. Any thread; read when a send starts its transfer.
    void setKfpPort(std::uint16_t port) { kfpPort_.store(port); }
    std::uint16_t kfpPort() const { return kfpPort_.load(); }

    // Registers itself with the hub and the facade when first used.
    static OXAFileSender& instance();

    void connectedDeviceWithRoute(std::int32_t route);
    void disconnectedDeviceWithRoute(std::int32_t route);
    // Main thread. False when the send ended at once; the completion is called once either way.
    bool sendSmfData(const std::vector<std::uint8_t>& data, const std::string& fileName, Completion completion);

    std::int32_t basePortNo() const override { return basePortNo_.load(); }
    std::int32_t connectType() const { return connectType_.load(); }
    std::int32_t devFamilyCode() const { return devFamilyCode_.load(); }
    std::int32_t devNumberCode() const { return devNumberCode_.load(); }
    bool isTransmitting() const { return isTransmitting_.load(); }
    std::string destinationDrive() const;

    // The song folder and song file on a drive ("0:" → "0:\SONG\", "0:\SONG\A.mid").
    static std::string songFolderPath(const std::string& drive);
    static std::string destinationPathWithFileName(const std::string& fileName, const std::string& drive);
    // ".cantor9.mid" in the link's own temporary folder.
    static std::filesystem::path sourceFilePath();

    // ---- facade results (main thread) ----
    void endGetDrvInfo(const ConnectResult& r) override;
    void endGetPathInfo(const ConnectResult& r) override;
    void endDeleteFile(const ConnectResult& r) override;
    void endSendFile(const ConnectResult& r) override;

private:
    OXAFileSender();
    // `timer` is none on the last tick.
    void onTimer_sendIdentityRequest(std::shared_ptr<dispatch::Timer> timer, std::int32_t route);
    void onDiscoveryReply(std::uint16_t family, std::uint16_t member, std::uint8_t port,
                          const std::shared_ptr<dispatch::Timer>& timer);
    void sendSecondIdentityRequest();
    // Main thread: the time-out of identity request `request`; a later request's wait is not its to end.
    void timeoutForIdentityRequest(std::uint64_t request);
    void onSendReply(std::uint8_t port);
    bool networkRouteKnown() const;
    void sendRequest();
    // Any thread. After a network send the session returns to the platform's
    // after the mode off, on a background queue, and the completion comes from there.
    void endProcessingWithErrorCode(std::int32_t code);
    void modeOff();
    void returnToPlatformSession();
    void finishWithErrorCode(std::int32_t code);
    void failStep(std::uint32_t code);
    ConnectParams paramDictionaryForGetPathWithDrive(const std::string& drive) const;
    ConnectParams oxaParams() const;

    oxa::MIDISysExIO sysexIO;
    ConnectInstrumentIf& connectIf;
    std::atomic<bool> isTimeoutRequest_{false};
    std::atomic<std::uint64_t> identityRequest_{0};  // numbers the send's identity requests
    std::atomic<bool> isTransmitting_{false};
    std::atomic<std::int32_t> basePortNo_{0};
    std::atomic<std::uint16_t> kfpPort_{kKfpPortNumber};
    std::atomic<std::int32_t> endProcFlag_{0};
    std::atomic<std::int32_t> connectType_{0};
    std::atomic<std::int32_t> devFamilyCode_{-1};
    std::atomic<std::int32_t> devNumberCode_{-1};
    mutable std::mutex mutex_;  // the strings and the completion
    std::string destinationFileName_;
    std::string destinationDrive_;
    Completion sendSmfCompletion_;
    std::shared_ptr<dispatch::Timer> discoveryTimer_;
    // Owns nothing: what the facade's weak delegate reference and the hub hold.
    std::shared_ptr<OXAFileSender> self_;
};

}  // namespace nw::instrument
