/*
 * Builds folder listings by asking the instrument for one entry after another, runs single file
 * commands, and checks names, paths and sizes against the module state. Each reply is parsed out
 * of the shared transaction before the next command replaces it. A listing that reaches its end
 * joins a process-wide list, which lookups search without asking the instrument. The limits and
 * extensions must have been read first, since a reset leaves them zero and empty.
 */
#include "instrument/oxa/OxaFileList.h"

#include <cstring>

#include "instrument/InstrumentNames.h"
#include "instrument/oxa/OxaCodec.h"
#include "instrument/oxa/OxaModuleState.h"
#include "instrument/oxa/OxaTransaction.h"

namespace nw::instrument::oxa {
namespace {

std::vector<std::unique_ptr<CPathInfoDt>>& list() {
    static auto* l = new std::vector<std::unique_ptr<CPathInfoDt>>;  // process-wide
    return *l;
}

std::uint32_t gListingLimit = kOxaMaxListingEntries;
constexpr std::size_t kMaxPathCheck = 258;
// The dot is included so that the one before an extension passes the character test;
// oxaCheck83Name limits its place afterwards.
constexpr const char* k83Specials = "$&#%'()-@_^{}~!.";

const OxaTransaction& tx() { return oxaTransaction(); }

}  // namespace

const std::vector<std::unique_ptr<CPathInfoDt>>& oxaPathInfoList() { return list(); }
void oxaPathInfoListClear() { list().clear(); }
void oxaSetListingLimit(std::uint32_t entries) { gListingLimit = entries ? entries : kOxaMaxListingEntries; }

// Compares the whole path, ignoring case, and returns the first match, so a folder listed twice
// without a clear gives the older listing. The pointer stays valid while the list grows, until
// oxaPathInfoListClear.
const CPathInfoDt* oxaPathInfoGet(const char* folder, std::uint32_t) {
    if (folder == nullptr) return nullptr;
    for (const auto& info : list()) {
        if (compareNameIgnoringCase(info->path, folder) == 0) return info.get();
    }
    return nullptr;
}

// Searches only listings already held, so false can also mean that the folder was not listed.
// Folders of the same name are passed over, and out is written only on success.
bool oxaPathInfoChkSameFile(const char* fullPath, FileInfoDt* out, std::uint32_t encKind) {
    if (fullPath == nullptr) return false;
    std::string name, folder;
    if (!splitFolderAndFileName(fullPath, &name, &folder, encKind)) return false;
    const CPathInfoDt* info = oxaPathInfoGet(folder.c_str(), encKind);
    if (info == nullptr) return false;
    for (const auto& e : info->entries) {
        if (!e->isFolder() && compareNameIgnoringCase(e->fileName, name) == 0) {
            if (out) *out = *e;
            return true;
        }
    }
    return false;
}

// Reads the attribute at byte 7, 14 bytes of date text from byte 8, the size field from byte 22,
// then a 14-bit length and the packed name. Fewer than 23 bytes could not even reach the size
// field.
OxaResult oxaAddPathEntry(CPathInfoDt* info, std::uint32_t encKind) {
    const std::uint8_t* m = tx().reply;
    const std::uint32_t n = tx().replyLength;
    if (m == nullptr || n < 23) return kOxaBadReply;
    std::uint64_t size = 0;
    std::uint32_t at = 0;
    if (!oxaReadNumberField(m, n, 22, 32, &size, &at)) return kOxaBadReply;
    if (at + 2 > n) return kOxaBadReply;
    const std::uint32_t packed = oxaRead14(m + at);
    at += 2;
    // Compared against what is left of the reply, so a large stated length cannot wrap the sum or
    // read past the end.
    if (packed > n - at) return kOxaBadReply;
    std::vector<std::uint8_t> buf(oxaDecodeBufferSize(packed));
    oxaDecode7bit(m + at, packed, buf.data());
    std::string name(reinterpret_cast<const char*>(buf.data()));
    // If the reply names a whole path, only the part after the last separator is kept.
    if (auto sep = findLastPathSeparator(name, encKind)) name = name.substr(*sep + 1);
    const std::uint8_t attribute = m[7];
    // Skipped entries still return kOxaOk, because any other result would end the listing.
    if (name == "." || name == "..") return kOxaOk;
    // Only a folder of this name is hidden; a file called oxainfo.log is listed.
    if (name == "oxainfo.log" && (attribute & kOxaFolderAttribute)) return kOxaOk;
    auto entry = std::make_unique<FileInfoDt>();
    entry->attribute = attribute;
    entry->fileSize = static_cast<std::uint32_t>(size);
    entry->fileName = std::move(name);
    entry->dateText.assign(reinterpret_cast<const char*>(m + 8), 14);
    entry->dateText = entry->dateText.c_str();  // text up to its first zero
    info->entries.push_back(std::move(entry));
    return kOxaOk;
}

OxaResult oxaGetPathInfoFirst(const char* folder, CPathInfoDt* info, std::uint32_t encKind) {
    if (oxaTakeCancelFlag()) return kOxaStopped;
    // The pattern is appended directly, so folder must already end with its separator.
    const std::string pattern = std::string(folder ? folder : "") + "*.*";
    if (oxaIsCancelled()) return kOxaCancelled;
    const OxaResult r = oxaCmdPathInfoFirst(pattern.c_str());
    // A cancel that arrived during the wait takes precedence over whatever the command returned,
    // and its reply is not parsed.
    if (oxaIsCancelled()) return kOxaCancelled;
    if (r != kOxaOk) return r;
    return oxaAddPathEntry(info, encKind) == kOxaOk ? kOxaOk : kOxaBadReply;
}

OxaResult oxaGetPathInfoNext(CPathInfoDt* info, std::uint32_t encKind) {
    if (oxaTakeCancelFlag()) return kOxaStopped;
    if (oxaIsCancelled()) return kOxaCancelled;
    const OxaResult r = oxaCmdPathInfoNext();
    if (oxaIsCancelled()) return kOxaCancelled;
    if (r != kOxaOk) return r;
    return oxaAddPathEntry(info, encKind) == kOxaOk ? kOxaOk : kOxaBadReply;
}

OxaResult oxaExeMakeFileList(const char* folder, std::uint32_t encKind) {
    auto info = std::make_unique<CPathInfoDt>();
    info->path = folder ? folder : "";
    OxaResult r = oxaGetPathInfoFirst(folder, info.get(), encKind);
    std::uint32_t read = 1;
    while (r == kOxaOk) {
        // Bounds the loop if the instrument keeps sending entries. Skipped entries count too, and
        // the partial listing is discarded.
        if (read >= gListingLimit) return kOxaBadReply;
        r = oxaGetPathInfoNext(info.get(), encKind);
        ++read;
    }
    // Returned before the cancel test, so a stop is not reported as a cancel.
    if (r == kOxaStopped) return r;
    if (oxaIsCancelled()) return kOxaCancelled;
    // The loop ends only on a result other than kOxaOk, and error 66 is the one taken as the
    // normal end. If the first request already gets it, an empty listing is stored; after any
    // other error nothing is stored.
    if (r == kOxaInstrumentError && tx().errorNumber == 66) r = kOxaOk;
    if (r == kOxaOk) list().push_back(std::move(info));
    return r;
}

namespace {

// Wraps one command between two cancel tests. The second can return kOxaCancelled after the
// request has gone out, so the instrument may have carried out the operation anyway.
template <class F>
OxaResult fileCommand(F command) {
    if (oxaIsCancelled()) return kOxaCancelled;
    const OxaResult r = command();
    if (oxaIsCancelled()) return kOxaCancelled;
    return r;
}

}  // namespace

OxaResult oxaExeMakeDirectoryEx(const char* path, std::uint8_t flag) {
    return fileCommand([&] { return oxaCmdMakeDir(path, flag); });
}
OxaResult oxaExeDelFileEx(const char* path, std::uint8_t flag) {
    return fileCommand([&] { return oxaCmdDelFile(path, flag); });
}
OxaResult oxaExeDelDirEx(const char* path, std::uint8_t flag) {
    return fileCommand([&] { return oxaCmdDelDir(path, flag); });
}
OxaResult oxaExeRenameEx(const char* path, const char* newPath, std::uint8_t flag) {
    return fileCommand([&] { return oxaCmdRename(path, newPath, flag); });
}
OxaResult oxaExeMoveEx(const char* path, const char* newPath, std::uint8_t flag) {
    return fileCommand([&] { return oxaCmdMove(path, newPath, flag); });
}
OxaResult oxaExeCopyEx(const char* path, const char* newPath, std::uint8_t flag) {
    return fileCommand([&] { return oxaCmdCopy(path, newPath, flag); });
}

OxaResult oxaChkSendFileConditions(const char* path, std::uint32_t fileSize, std::uint32_t encKind) {
    const OxaModuleState& s = oxaModuleState();
    if (path == nullptr || s.maxFileSize < fileSize) return kOxaBadReply;
    const std::size_t length = std::strlen(path);
    if (length > s.maxPathLength) return kOxaBadReply;
    const auto sep = findLastPathSeparator(path, encKind);
    if (!sep) return kOxaBadReply;
    // The name is what follows the last separator: with it at index 2 of a 10-byte path, the name
    // has 10 - 2 - 1 = 7 bytes. A length equal to the limit passes.
    if (length - *sep - 1 > s.maxNameLength) return kOxaBadReply;
    return kOxaOk;
}

// Expects a name already in upper case, since lower-case letters fail the character test.
bool oxaCheck83Name(const char* name, std::uint32_t b, std::uint32_t e) {
    if (name == nullptr) return false;
    const std::size_t length = std::strlen(name);
    // The dot counts towards the total: with limits 8 and 4, ABCDEFGH.TXT has exactly 12 bytes and
    // passes here.
    if (length > b + e) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = name[i];
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || std::strchr(k83Specials, c) != nullptr;
        if (!ok) return false;
    }
    std::string base, ext;
    splitNameAndExtension(name, &base, &ext);
    return base.size() <= b && ext.size() <= e && base.find('.') == std::string::npos;
}

bool oxaChkPathName(const char* folder, const char* fileName, bool isFile) {
    if (folder == nullptr || fileName == nullptr) return false;
    const std::size_t f = std::strlen(folder);
    const std::size_t n = std::strlen(fileName);
    if (f > kMaxPathCheck || n > kMaxPathCheck) return false;
    if (!oxaIsLongNameAllowed()) {
        const auto upper = upperCaseName(fileName);
        // The name is upper-cased first, so lower-case input is accepted. A folder gets an
        // extension limit of 0 and so at most eight bytes in all.
        if (!upper || !oxaCheck83Name(upper->c_str(), 8, isFile ? 4 : 0)) return false;
    }
    const OxaModuleState& s = oxaModuleState();
    // The joined length must stay below the path limit, while the name may equal its own: with a
    // path limit of 64, a 56-byte folder leaves room for 7 bytes.
    return n + f < s.maxPathLength && n <= s.maxNameLength;
}

bool oxaChkFileNameLen(const char* fileName) {
    return fileName != nullptr && std::strlen(fileName) <= oxaModuleState().maxNameLength;
}

bool oxaIsValidExt(const char* extension) {
    if (extension == nullptr) return false;
    // When no extension list is kept there is nothing to compare with, so every extension passes;
    // a kept but empty list refuses all.
    if (!oxaIsExtListKept()) return true;
    const auto& items = oxaModuleState().extensions;
    if (items.empty()) return false;
    // A file without an extension is looked up as a single dot.
    const char* wanted = *extension ? extension : ".";
    for (const auto& item : items) {
        if (compareNameIgnoringCase(item, wanted) == 0) return true;
    }
    return false;
}

}  // namespace nw::instrument::oxa
