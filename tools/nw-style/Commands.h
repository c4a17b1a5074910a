// The nw-style subcommands kept in files of their own, and what they share
// with main.cpp. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "Arrangio/StyleBouncer.h"
#include "tools/common/Tool.h"

namespace nw_style {

// The bouncer's log lines, joined for the one-line failure.
class LogLines : public StyleBouncer::IStyleBounceLog {
public:
    void write(const char* text) override {
        if (!text) return;
        if (!lines.empty()) lines += "; ";
        lines += text;
    }
    std::string lines;
};

extern const nw::tools::ToolSpec kSpec;

// "<what>: <verb> refused, status 0x8…" (and the log lines) as the one-line failure.
int refused(const std::string& what, const char* verb, std::uint32_t status, const std::string& log);

// Decimal, or hexadecimal after "0x", from 0 to `max`.
std::optional<long> parseNumber(const std::string& text, long max);

// nw-style phrase2style IN.mid TRACK OUT.sty [options] (Phrase2Style.cpp).
int phrase2style(const nw::tools::Args& a);
// nw-style bounce STYLE OUT.mid [MAP] (Bounce.cpp).
int bounce(const nw::tools::Args& a);
// nw-style bounce-sections STYLE OUT.mid ROOT TYPE [--bass ROOT] [--measures N] [--sections MASK] (Bounce.cpp).
int bounceSections(const nw::tools::Args& a);
// nw-style save STYLE OUT.sty [--division N] [--buffer BYTES] [--pattern ORDER] [--ffs] (Save.cpp).
int save(const nw::tools::Args& a);

}  // namespace nw_style
