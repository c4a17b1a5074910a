// nw-style save: a style loaded by the engine and written back out by the
// engine's saver, through a buffer of a given size that is emptied every
// time it fills; the chunk length records are patched in at the end and the
// file is written atomically.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Arrangio/accomp/Kernel.h"
#include "Arrangio/accomp/Port.h"
#include "Arrangio/accomp/save/Saver.h"
#include "Arrangio/styleconv/BounceObject.h"
#include "platform/foundation/AtomicFile.h"
#include "tools/nw-style/Commands.h"

namespace nw_style {
namespace {

namespace ac = Arrangio::accomp;

int failWith(const std::string& line) { return nw::tools::failure(kSpec, line); }

std::string hex(std::int64_t status) {
    char text[32];
    std::snprintf(text, sizeof text, "status 0x%08X", unsigned(std::uint32_t(status)));
    return text;
}

}  // namespace

int save(const nw::tools::Args& a) {
    if (a.size() < 3) return nw::tools::usageError(kSpec, "save needs STYLE and OUT.sty");
    long division = 1920, buffer = 0;
    for (std::size_t i = 3; i < a.size(); ++i) {
        const bool hasValue = i + 1 < a.size();
        if (a[i] == "--division" && hasValue) {
            const auto v = nw::tools::parseInteger(a[++i], 0, 32767);
            if (!v) return nw::tools::usageError(kSpec, "--division takes 0 to 32767");
            division = *v;
        } else if (a[i] == "--buffer" && hasValue) {
            const auto v = nw::tools::parseInteger(a[++i], 1, 64L * 1024 * 1024);
            if (!v) return nw::tools::usageError(kSpec, "--buffer takes 1 to 67108864 bytes");
            buffer = *v;
        } else {
            return nw::tools::usageError(kSpec, "unknown save option '" + a[i] + "'");
        }
    }
    std::string error;
    const auto style = nw::tools::readInputFile(a[1], &error);
    if (!style) return failWith(error);
    std::vector<std::uint8_t> file;
    {
        std::lock_guard lock(Arrangio::styleconv::bounce::renderMutex());
        ac::initMyKernel();
        ac::initMyItron();
        ac::initMyCantor8();
        const std::int64_t loaded = ac::my_acc_oLoadStyle(style->data(), std::int64_t(style->size()));
        if (loaded != 0) return failWith(a[1] + ": load refused, " + hex(loaded));
        ac::StyleSaveRequest request;
        const std::int64_t estimate = ac::acc_SLStyleBlkSizeToFD(&request);
        if (estimate <= 0) return failWith(a[1] + ": save refused, the style does not fit the save copy");
        std::vector<std::uint8_t> out(std::size_t(buffer > 0 ? buffer : estimate));
        request.buffer = out.data();
        request.bufferSize = std::int64_t(out.size());
        ac::my_acc_oSetDivision(std::uint16_t(division));
        ac::acc_SLSaveIniStyleToFD(&request);
        std::int64_t total = 0;
        // Every call either completes or fills the buffer; a save can never
        // need more calls than it has bytes.
        for (std::size_t calls = 0;; ++calls) {
            total = ac::acc_SLSaveStyleToFD(&request);
            const std::size_t n = std::size_t(request.bufferSize);  // a call that returns 0 filled it
            if (total < 0) {
                ac::acc_SLStopSaveStyleToFD();
                return failWith(a[1] + ": save refused, " +
                                (division == 0 ? std::string("division 0") : std::string("the style cannot be written")));
            }
            if (total > 0) {
                file.insert(file.end(), out.begin(), out.begin() + std::ptrdiff_t(total - std::int64_t(file.size())));
                break;
            }
            file.insert(file.end(), out.begin(), out.begin() + std::ptrdiff_t(n));
            if (calls > file.size() + 16) return failWith(a[1] + ": save refused, the saver makes no progress");
        }
        ac::acc_SLSaveEndStyleToFD();
        for (int i = 0; i < ac::acc_BSaveGetDiskWriteNum(); ++i) {
            const std::int64_t at = ac::acc_LSaveGetDiskWriteAddress(i);
            const auto v = std::uint32_t(ac::acc_LSaveGetDiskWriteData(i));
            if (at < 0 || std::size_t(at) + 4 > file.size()) return failWith(a[1] + ": save refused, a chunk length lies outside the file");
            const std::uint8_t be[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
            std::memcpy(file.data() + at, be, 4);
        }
    }
    if (!nw::foundation::writeFileAtomically(a[2], file, &error)) return failWith(error);
    return 0;
}

}  // namespace nw_style
