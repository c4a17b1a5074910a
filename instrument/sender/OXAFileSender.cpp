/*
 * Finds an instrument by polling with identity requests, then sends a song to it as a chain of
 * asynchronous steps, each started by the result of the one before: identity reply, drive list,
 * folder listing, removal of a file with the same name, transfer. Discovery leaves its findings in
 * connectType_ and basePortNo_, and the send picks its route from connectType_. What the steps
 * need later, the file name and drive, is kept under mutex_. Each way out of a send goes through
 * endProcessingWithErrorCode, which undoes what endProcFlag_ records as set up and then hands out
 * the completion.
 */
#include "instrument/sender/OXAFileSender.h"

#include <cstdio>

#include "instrument/KeldraComnLib.h"
#include "instrument/LinkConsole.h"
#include "instrument/kfp/LinkTempFolder.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/foundation/UserDefaults.h"

namespace nw::instrument {

namespace {

// The accepted model: family 0x0085, members 0x007F and 0x0100, unless the settings say otherwise.
constexpr std::int64_t kDefaultFamilyCode = 0x0085;
constexpr std::int64_t kDefaultMemberCode1 = 0x007F;
constexpr std::int64_t kDefaultMemberCode2 = 0x0100;

constexpr const char* kSongFolderTemplate = "C:/SONG";

midi::NoteweaveMidiPort& hub() { return midi::NoteweaveMidiPort::instance(); }

void console(const std::string& line) { LinkConsole::writeOnMainThread(line); }

void consoleCode(std::uint32_t code) {
    char line[48];
    std::snprintf(line, sizeof line, "error code = %ld\n", static_cast<long>(code));
    console(line);
}

// The family must match together with either member: 0x0085 with 0x0100 passes, 0x0086 with 0x007F
// does not. The settings are looked up on each call, so a changed value counts from the next
// reply.
bool isAcceptedModel(std::uint16_t family, std::uint16_t member) {
    auto& d = foundation::UserDefaults::standardUserDefaults();
    return family == d.integerForKey(kAcceptedFamilyCodeKey, kDefaultFamilyCode) &&
           (member == d.integerForKey(kAcceptedMemberCode1Key, kDefaultMemberCode1) ||
            member == d.integerForKey(kAcceptedMemberCode2Key, kDefaultMemberCode2));
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text. Otherwise putting "C:" in place of "C:" would
    // find its own result again and never end. `from` must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The drive goes in before the slashes are turned: "C:/SONG/A.mid" with "0:" becomes
// "0:/SONG/A.mid", then "0:\SONG\A.mid". If the text can't be precomposed, it is used as it is.
std::string instrumentPath(const std::string& templ, const std::string& drive) {
    const std::string text = replaceAll(replaceAll(templ, "C:", drive), "/", "\\");
    return foundation::precomposedText(text).value_or(text);
}

void background(std::function<void()> work) { dispatch::globalQueue()->async(std::move(work)); }

}  // namespace

OXAFileSender& OXAFileSender::instance() {
    static OXAFileSender* one = new OXAFileSender();  // never destroyed
    return *one;
}

OXAFileSender::OXAFileSender() : sysexIO(hub()), connectIf(ConnectInstrumentIf::instance()) {
    // The one instance lives for the process: the registrations hold it without owning it.
    self_ = std::shared_ptr<OXAFileSender>(this, [](OXAFileSender*) {});
    connectIf.setDelegate(self_);
    hub().setOxaFileSender(self_);
}

// Returns a copy taken under the lock. It is empty until a send has found a user drive, and the
// end of a send does not clear it.
std::string OXAFileSender::destinationDrive() const {
    std::lock_guard lock(mutex_);
    return destinationDrive_;
}

std::string OXAFileSender::songFolderPath(const std::string& drive) {
    return instrumentPath(kSongFolderTemplate, drive) + "\\";
}

std::string OXAFileSender::destinationPathWithFileName(const std::string& fileName, const std::string& drive) {
    return instrumentPath(std::string(kSongFolderTemplate) + "/" + fileName, drive);
}

std::filesystem::path OXAFileSender::sourceFilePath() { return kfp::linkTempFolder() / ".cantor9.mid"; }

ConnectParams OXAFileSender::oxaParams() const {
    return {{kKeyProtocol, kProtocolOxa}, {kKeyEncodingKind, KeldraComnLib::getEncodingKind()}};
}

ConnectParams OXAFileSender::paramDictionaryForGetPathWithDrive(const std::string& drive) const {
    ConnectParams p = oxaParams();
    p[kKeyTgFilPath] = songFolderPath(drive);
    return p;
}

// ---- discovery ----

void OXAFileSender::connectedDeviceWithRoute(std::int32_t route) {
    // A discovery started during a send would clear the route bit the send relies on and install
    // its own reply handler on the shared sysexIO.
    if (isTransmitting_) return;
    // The route counts as lost until an accepted instrument answers on it again.
    disconnectedDeviceWithRoute(route);
    if (discoveryTimer_) discoveryTimer_->cancel();
    // Ticks one to five raise the count from 0 to 5 and the sixth finds 5 and cancels, so requests
    // leave at 0.5, 1.0 and so on up to 3.0 seconds.
    auto count = std::make_shared<int>(0);
    // The callback needs its own timer, which does not exist until scheduleTimer returns, so it
    // captures this cell and the cell is filled afterwards. The reference is weak so that the
    // timer's callback does not keep the timer alive.
    auto self = std::make_shared<std::weak_ptr<dispatch::Timer>>();
    discoveryTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kDiscoveryInterval, true,
                                              [this, route, count, self](dispatch::Timer& t) {
                                                  // The sixth tick is the last.
                                                  const bool last = *count >= 5;
                                                  if (last) {
                                                      t.cancel();
                                                  } else {
                                                      ++*count;
                                                  }
                                                  onTimer_sendIdentityRequest(last ? nullptr : self->lock(), route);
                                              });
    *self = discoveryTimer_;
}

void OXAFileSender::disconnectedDeviceWithRoute(std::int32_t route) {
    // Clears one bit and leaves the other: with both routes known the value is 3, and losing the
    // cable gives 3 & ~1 = 2.
    connectType_.fetch_and(route == kRouteCable ? ~kConnectCable : ~kConnectNetwork);
}

void OXAFileSender::onTimer_sendIdentityRequest(std::shared_ptr<dispatch::Timer> timer, std::int32_t route) {
    // No 16-bit code equals -1, so the first reply after each tick always passes the duplicate
    // check in onDiscoveryReply.
    devFamilyCode_ = -1;
    devNumberCode_ = -1;
    // Installed before the request goes out, since the reply comes in on another thread and may be
    // quick.
    sysexIO.setOnIdentifyReplyReceived([this, timer](std::uint8_t, std::uint16_t family, std::uint16_t member,
                                                     std::uint8_t port) { onDiscoveryReply(family, member, port, timer); });
    switch (route) {
        case kRouteCable:
            console("Identity-Requst 1 (Cable)\n");
            sysexIO.sendIdentityRequestToLocalPort();
            break;
        case kRouteNetwork:
            console("Identity-Requst 1 (Network)\n");
            sysexIO.sendIdentityRequestToNetworkPort();
            break;
        case kRouteBoth:
            console("Identity-Requst 1 (Both)\n");
            sysexIO.sendIdentityRequest();
            break;
        default: break;
    }
}

void OXAFileSender::onDiscoveryReply(std::uint16_t family, std::uint16_t member, std::uint8_t port,
                                     const std::shared_ptr<dispatch::Timer>& timer) {
    // With two instruments of the same model, the second reply stops here and basePortNo_ stays
    // with the first. A reply with different codes still goes through and replaces the earlier
    // result.
    if (family == devFamilyCode_.load() && member == devNumberCode_.load()) return;
    // A reply from any model ends the polling, even one that is not accepted below.
    if (timer) timer->cancel();
    devFamilyCode_ = family;
    devNumberCode_ = member;
    basePortNo_ = hub().basePortOfDestinationFromSourcePort(port);
    // The bit follows the port the reply came from, not the route that was asked.
    const bool network = hub().isNetworkDestinationPort(port);
    const std::int32_t bit = network ? kConnectNetwork : kConnectCable;
    console(std::string("Identity-Reply 1 (") + (network ? "Network" : "Cable") + ")\n");
    if (isAcceptedModel(family, member)) {
        connectType_.fetch_or(bit);
    } else {
        connectType_.fetch_and(~bit);
    }
}

// ---- send ----

bool OXAFileSender::networkRouteKnown() const {
    // A connected host alone is not enough: an accepted instrument must also have answered over
    // the network.
    return !hub().connectedHostIp().empty() && (connectType_.load() & kConnectNetwork) != 0;
}

// True means only that the send is under way; its result comes through the completion. On the
// paths that return false nothing has been set up yet, so the completion has already run, on this
// thread, before the return.
bool OXAFileSender::sendSmfData(const std::vector<std::uint8_t>& data, const std::string& fileName,
                                Completion completion) {
    endProcFlag_ = 0;
    isTransmitting_ = true;
    {
        std::lock_guard lock(mutex_);
        if (completion) sendSmfCompletion_ = std::move(completion);
    }
    // sendRequest later transfers the song from this file, so it must be complete before any step
    // is started.
    if (!kfp::writeFileAtomically(sourceFilePath(), data.data(), data.size())) {
        endProcessingWithErrorCode(-2);
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        destinationFileName_ = fileName;
    }
    // The network is preferred when both routes are known.
    if (networkRouteKnown()) {
        // Copied first, so the reconnect does not depend on what the hub reports once its ports
        // are closed.
        const std::string address = hub().connectedHostIp();
        const std::uint64_t port = hub().connectedHostPort();
        hub().disconnectAllNetworkPorts();
        hub().connectNetworkPortWithAddressCompletion(address, port, 1, [this](bool ok) {
            if (!ok) return endProcessingWithErrorCode(-1);
            // Recorded before the next step, so that a failure from here on also gives the session
            // back.
            endProcFlag_.fetch_or(kEndNetworkSwitched);
            sendSecondIdentityRequest();
        });
        return true;
    }
    if ((connectType_.load() & kConnectCable) != 0) {
        sendSecondIdentityRequest();
        return true;
    }
    endProcessingWithErrorCode(-1);
    return false;
}

void OXAFileSender::sendSecondIdentityRequest() {
    const bool network = networkRouteKnown();
    // The route is checked again because it may have changed during the reconnect. If the network
    // has gone but the cable bit is set, the send carries on over the cable.
    if (!network && (connectType_.load() & kConnectCable) == 0) return endProcessingWithErrorCode(-1);
    sysexIO.setOnIdentifyReplyReceived(
        [this](std::uint8_t, std::uint16_t, std::uint16_t, std::uint8_t port) { onSendReply(port); });
    // fetch_add returns the old value, so adding 1 gives this request's own number, starting at 1.
    const std::uint64_t request = identityRequest_.fetch_add(1) + 1;
    // Must be set before the request is sent: onSendReply drops a reply that finds it false.
    isTimeoutRequest_ = true;
    dispatch::mainQueue()->after(kIdentityTimeout, [this, request] { timeoutForIdentityRequest(request); });
    console(network ? "Identity-Requst 2 (Network)\n" : "Identity-Requst 2 (Cable)\n");
    if (network) {
        sysexIO.sendIdentityRequestToNetworkPort();
    } else {
        sysexIO.sendIdentityRequestToLocalPort();
    }
}

void OXAFileSender::timeoutForIdentityRequest(std::uint64_t request) {
    // If request 1 ends after one second and request 2 starts at three, the first time-out fires
    // at five, sees 2 instead of 1, and leaves the second send its full wait.
    if (identityRequest_.load() != request) return;  // left over from an earlier send
    if (isTimeoutRequest_.exchange(false)) endProcessingWithErrorCode(-1);
}

void OXAFileSender::onSendReply(std::uint8_t port) {
    if (!isTimeoutRequest_.exchange(false)) return;  // the send has ended or timed out
    basePortNo_ = hub().basePortOfDestinationFromSourcePort(port);
    char line[48];
    std::snprintf(line, sizeof line, "Identity-Reply 2 (port=%d)\n", static_cast<int>(basePortNo_.load()));
    console(line);
    // Leaves the MIDI input thread before calling the facade.
    background([this] {
        // Set before the first facade request, so the mode off is sent even if that request fails.
        endProcFlag_.fetch_or(kEndModeOff);
        connectIf.exeIfGetDrvInfo(oxaParams());
    });
}

// The facade's own code goes only to the console; the caller of the send gets -2.
void OXAFileSender::failStep(std::uint32_t code) {
    consoleCode(code);
    endProcessingWithErrorCode(-2);
}

void OXAFileSender::endGetDrvInfo(const ConnectResult& r) {
    if (r.resultCode != 0) return failStep(r.resultCode);
    const std::vector<DrvInfoMng> drives = r.drives.value_or(std::vector<DrvInfoMng>{});
    background([this, drives] {
        for (const DrvInfoMng& d : drives) {
            // The first user drive in the list is taken and the rest are ignored.
            if (!d.isDrvTypeUser()) continue;
            std::string drive;
            {
                // The lock covers just the assignment and the copy, so the facade is not called
                // with mutex_ held.
                std::lock_guard lock(mutex_);
                drive = destinationDrive_ = d.drvPath();
            }
            connectIf.exeIfGetPathInfo(paramDictionaryForGetPathWithDrive(drive));
            return;
        }
        endProcessingWithErrorCode(-2);  // no drives, or none of them the user drive
    });
}

void OXAFileSender::endGetPathInfo(const ConnectResult& r) {
    if (r.resultCode != 0) return failStep(r.resultCode);
    const std::vector<FileInfoMng> files = r.files.value_or(std::vector<FileInfoMng>{});
    background([this, files] {
        std::string name, drive;
        {
            std::lock_guard lock(mutex_);
            name = destinationFileName_;
            drive = destinationDrive_;
        }
        // Case-sensitive, with canonically equivalent forms equal.
        const std::string wanted = foundation::precomposedText(name).value_or(name);
        for (const FileInfoMng& f : files) {
            // An accented letter stored as one code point or as letter plus accent counts as the
            // same name, while "a.mid" and "A.mid" differ and lead to no deletion.
            if (foundation::precomposedText(f.fileName()).value_or(f.fileName()) != wanted) continue;
            ConnectParams p = oxaParams();
            p[kKeyTgFilPath] = destinationPathWithFileName(f.fileName(), drive);
            connectIf.exeIfDeleteFile(p);
            return;
        }
        // Nothing to replace, so the delete step is skipped.
        sendRequest();
    });
}

void OXAFileSender::endDeleteFile(const ConnectResult& r) {
    if (r.resultCode != 0) return failStep(r.resultCode);
    background([this] { sendRequest(); });
}

// Reached straight from the folder listing or after the delete. Only the transfer itself changes
// protocol on the network route; the steps before it and the mode off use kProtocolOxa.
void OXAFileSender::sendRequest() {
    std::string protocol = kProtocolOxa;
    if (networkRouteKnown()) {
        // The port is kfpPort(), not the hub's connectedHostPort(), which belongs to the MIDI
        // session.
        connectIf.setKfpSetting(hub().connectedHostIp(), std::to_string(kfpPort()));
        protocol = kProtocolKfp;
    }
    std::string name, drive;
    {
        std::lock_guard lock(mutex_);
        name = destinationFileName_;
        drive = destinationDrive_;
    }
    const std::string source = sourceFilePath().string();
    const std::string dest = destinationPathWithFileName(name, drive);
    console("sourcePath = " + source + "\n");
    console("destinationPath = " + dest + "\n");
    console("Protocol = " + protocol + "\n");
    // Here kKeyTgFilPath holds the local source, while in the listing and delete requests it holds
    // a path on the instrument.
    connectIf.exeIfSendFile({{kKeyTgFilPath, source},
                             {kKeyDestFilPath, dest},
                             {kKeyProtocol, protocol},
                             {kKeyEncodingKind, KeldraComnLib::getEncodingKind()}});
}

void OXAFileSender::endSendFile(const ConnectResult& r) {
    consoleCode(r.resultCode);
    endProcessingWithErrorCode(r.resultCode == 0 ? 0 : -2);
}

void OXAFileSender::endProcessingWithErrorCode(std::int32_t code) {
    // Taking and clearing the bits in one step means a second call finds 0 and repeats no cleanup.
    // A value of 1 is a cable send that got its reply, 2 a network send that got none, 3 a network
    // send that did, and 0 a send that ended before either.
    const std::int32_t flags = endProcFlag_.exchange(0);
    const bool modeOn = (flags & kEndModeOff) != 0;
    const bool switched = (flags & kEndNetworkSwitched) != 0;
    if (modeOn && switched) {
        // The mode off travels over the RTP-MIDI session: the session goes
        // back to the platform's only once the mode off has been answered.
        background([this, code] {
            modeOff();
            returnToPlatformSession();
            finishWithErrorCode(code);
        });
        return;
    }
    // Without a session to give back, the completion does not wait for the mode off.
    if (modeOn) background([this] { modeOff(); });
    if (switched) returnToPlatformSession();
    finishWithErrorCode(code);
}

void OXAFileSender::modeOff() {
    connectIf.exeIfModeOff({{kKeyProtocol, kProtocolOxa}, {kKeyEncodingKind, kEncodingKindLatin1}});
}

// Counterpart of the reconnect in sendSmfData: same host and port, with 0 as the last argument
// where the send passed 1.
void OXAFileSender::returnToPlatformSession() {
    const std::string address = hub().connectedHostIp();
    const std::uint64_t port = hub().connectedHostPort();
    hub().disconnectAllNetworkPorts();
    hub().connectNetworkPortWithAddress(address, port, 0);
}

void OXAFileSender::finishWithErrorCode(std::int32_t code) {
    Completion completion;
    {
        std::lock_guard lock(mutex_);
        destinationFileName_.clear();
        // Moved out under the lock but called after it is released, because a completion that
        // calls destinationDrive or starts another send takes mutex_ itself. The reset is needed
        // as a moved-from std::function has no specified content.
        completion = std::move(sendSmfCompletion_);
        sendSmfCompletion_ = nullptr;
    }
    // Cleared before the completion runs, so that the completion already sees the sender as idle.
    isTransmitting_ = false;
    // Disarms a time-out still pending, which would otherwise end the send a second time.
    isTimeoutRequest_ = false;
    char line[48];
    std::snprintf(line, sizeof line, "EndProc : Error=%d\n", static_cast<int>(code));
    console(line);
    if (completion) completion(code);
}

}  // namespace nw::instrument
