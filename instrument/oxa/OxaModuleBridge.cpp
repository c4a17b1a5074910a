#include "instrument/oxa/OxaModuleBridge.h"

#include "instrument/oxa/MidiModuleCtrl.h"
#include "instrument/oxa/OxaTransaction.h"
#include "instrument/oxa/OxaTransfer.h"

namespace nw::instrument::oxa {

OxaModuleBridge& OxaModuleBridge::instance() {
    static OxaModuleBridge* bridge = new OxaModuleBridge;  // lives for the whole run
    return *bridge;
}

OxaModuleBridge::OxaModuleBridge() : m_MidiRcvDtModule(new CMidiRcvDtModule) {
    oxaRcvBufInit(m_MidiRcvDtModule);
    OxaPlatformHooks& h = oxaHooks();
    h.sendMessage = oxaHookSend;
    h.receiveMessage = oxaHookReceive;
    h.clearReceived = oxaHookClearReceived;
    h.log = oxaHookLog;
    h.isCancelled = oxaHookIsCancelled;
    h.clearCancel = oxaHookClearCancel;
    h.progress = oxaHookProgress;
}

bool OxaModuleBridge::isMidiRcvDt() {
    std::lock_guard lock(mutex_);
    return oxaRcvBufHasData(m_MidiRcvDtModule);
}

const std::uint8_t* OxaModuleBridge::getMidiRcvData(std::uint32_t* length) {
    std::lock_guard lock(mutex_);
    return oxaRcvBufPop(m_MidiRcvDtModule, length);
}

void OxaModuleBridge::clearMidiRcvData() {
    std::lock_guard lock(mutex_);
    oxaRcvBufClear(m_MidiRcvDtModule);
}

bool OxaModuleBridge::isMidiRcvCancel() {
    std::lock_guard lock(mutex_);
    return oxaRcvBufIsCancel(m_MidiRcvDtModule);
}

void OxaModuleBridge::clearMidiRcvCancel() {
    std::lock_guard lock(mutex_);
    oxaRcvBufClearCancel(m_MidiRcvDtModule);
}

int OxaModuleBridge::setMidiRcvData(const std::uint8_t* bytes, std::uint16_t length) {
    std::lock_guard lock(mutex_);
    return oxaRcvBufStore(m_MidiRcvDtModule, bytes, length);
}

CMidiRcvDtModule OxaModuleBridge::rcvDtModule() {
    std::lock_guard lock(mutex_);
    return *m_MidiRcvDtModule;
}

std::uint64_t OxaModuleBridge::getCmdErrCode() { return static_cast<std::uint64_t>(oxaTransaction().errorNumber); }

OxaResult OxaModuleBridge::exeSendFile(const char* path, std::uint32_t size, std::uint32_t date,
                                       const std::uint8_t* data) {
    return oxaExeSendFile(path, size, date, data);
}
OxaResult OxaModuleBridge::exeReceiveFile(const char* path, char* dstFilePath, std::uint32_t dstRoom,
                                          std::uint32_t* size, std::uint8_t** buffer, std::uint32_t* date) {
    return oxaExeReceiveFile(path, dstFilePath, dstRoom, size, buffer, date);
}
OxaResult OxaModuleBridge::exeFileDumpReqEx(const char* path, std::uint32_t* size, std::uint32_t* date, char* filPath,
                                            std::uint32_t room, std::int64_t* pathLen) {
    return oxaExeFileDumpReqEx(path, size, date, filPath, room, pathLen);
}
OxaResult OxaModuleBridge::exeFileDumpHeaderEx(const char* path, std::uint32_t pathSize, std::uint32_t fileSize,
                                               std::uint32_t date) {
    return oxaExeFileDumpHeaderEx(path, pathSize, fileSize, date);
}
OxaResult OxaModuleBridge::exeFileDumpDtPacket(const std::uint8_t* data, std::uint32_t size) {
    return oxaExeFileDumpDtPacket(data, size);
}
OxaResult OxaModuleBridge::exePacketReq(const std::uint8_t** payload, std::uint32_t* size, std::uint8_t packetCnt) {
    return oxaExePacketReq(payload, size, packetCnt);
}
OxaResult OxaModuleBridge::exeEndOfFile() { return oxaExeEndOfFile(); }
OxaResult OxaModuleBridge::exeFlowConfirm() { return oxaExeFlowConfirm(); }
OxaResult OxaModuleBridge::exeFlowCancel() { return oxaExeFlowCancel(); }
OxaResult OxaModuleBridge::exeFlowError() { return oxaExeFlowError(); }

}  // namespace nw::instrument::oxa
