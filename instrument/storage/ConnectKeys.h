// The request and result dictionaries of the storage facade: the request keys
// and their values, the result record with its keys, and the delegate that
// receives results on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "instrument/FileInfoMng.h"
#include "instrument/storage/DrvInfoMng.h"

namespace nw::instrument {

// A storage request: key → text. Each operation reads only its own keys.
using ConnectParams = std::map<std::string, std::string>;

inline constexpr const char* kKeyProtocol = "Protocol";
inline constexpr const char* kKeyEncodingKind = "EncodingKind";
inline constexpr const char* kKeyTgFilPath = "TgFilPath";
inline constexpr const char* kKeyDestFilPath = "DestFilPath";
inline constexpr const char* kKeyPathKind = "PathKind";

inline constexpr const char* kProtocolOxa = "OXA";
inline constexpr const char* kProtocolKfp = "KFP";
inline constexpr const char* kPathKindFile = "FILE";

inline constexpr const char* kResultCodeKey = "COMMUNICATION_PRM_RESULT_CODE";
inline constexpr const char* kResultArrayKey = "COMMUNICATION_PRM_RESULT_ARRAY";
inline constexpr const char* kResultNumberKey = "COMMUNICATION_STS_RESULT_NUMBER";

// The result dictionary: the code ("COMMUNICATION_PRM_RESULT_CODE", 0 on
// success) and on success the payload of the operation, if it has one.
struct ConnectResult {
    std::uint32_t resultCode = 0;
    // "COMMUNICATION_PRM_RESULT_ARRAY" of the drive list and of a folder listing.
    std::optional<std::vector<DrvInfoMng>> drives;
    std::optional<std::vector<FileInfoMng>> files;
    // "COMMUNICATION_STS_RESULT_NUMBER" of free space and capacity.
    std::optional<std::uint64_t> number;
};

// Receives the facade's results, on the main thread. Every operation is
// optional: the defaults ignore the result.
class ConnectInstrumentIfDelegate {
public:
    virtual ~ConnectInstrumentIfDelegate() = default;
    virtual void endGetDrvInfo(const ConnectResult&) {}
    virtual void endGetPathInfo(const ConnectResult&) {}
    virtual void endGetDrvFreeSpace(const ConnectResult&) {}
    virtual void endGetDrvCapacity(const ConnectResult&) {}
    virtual void endCommon(const ConnectResult&) {}
    virtual void endMakeFolder(const ConnectResult&) {}
    virtual void endDeleteFile(const ConnectResult&) {}
    virtual void endSendFile(const ConnectResult&) {}
};

}  // namespace nw::instrument
