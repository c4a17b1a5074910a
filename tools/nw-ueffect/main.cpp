// nw-ueffect: the effect-type library seen from a recording host.
//   list                      one line per effect id, then the variants without one
//   words ID [options] [steps] the host calls of one instance, one a line
//   filter RATE FORM NS DS KIND F G Q   the five filter words
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/common/Tool.h"
#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_base_effect_type_manager.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/frame/up_table_memory.h"
#include "uEffect/testing/RecordingHost.h"

using namespace keff::up;
using keff::up::testing::HostCall;
using keff::up::testing::HostOptions;
using keff::up::testing::RecordingHost;

namespace {

constexpr nw::tools::ToolSpec kSpec{
    "nw-ueffect", "nw-ueffect list | words ID [options] [steps] | filter RATE FORM NS DS KIND F G Q",
    "       nw-ueffect words ID [--rate HZ] [--memory WORDS] [--table WORDS] [--tempo TENTHS_BPM]\n"
    "                  [--mode-flag 0|1] [--memory-mode 0|1] [--connection 0|1|2] [--trim INDEX]\n"
    "                  [--param I=V]... [--extra I=V]...\n"
    "                  [--set I=V | --set-extra I=V | --ticks N | --event N]...\n"
    "list prints one line per effect id, then the variants without one.\n"
    "--table WORDS is the table memory (default 4096); a size too small for the type is refused.\n"
    "words prints one line per host call word: coef SLOT WORD, addr SLOT VALUE,\n"
    "osc N W0 W1 KIND, table BASE COUNT, access ON, control REG MODE VALUE, restart,\n"
    "hold VALUE, read REGISTER; each step starts with a line naming it.\n"
    "filter prints the five filter words."};

// A usage error with its reason (one line).
struct UsageError {
    // Thrown while arguments are read or checked, and turned into the tool's usage error by the
    // catch in main.
    std::string reason;
};


// Reads a whole number in lo..hi or throws. Base 0 accepts C prefixes, so "0x10" is 16 and "010"
// is 8.
long number(const std::string& s, long lo, long hi) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 0);
    // The empty string needs its own test, because strtol reads it as 0 with nothing left over.
    // Text after the digits, as in "12x", is refused through end.
    if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi)
        throw UsageError{"'" + s + "' is not a number from " + std::to_string(lo) + " to " + std::to_string(hi)};
    return v;
}

// Splits at the first '=', so "3=0x40" gives index 3 and value 64, while "3=4=5" fails on the
// value "4=5". The limit of 65535 lets callers narrow the value to 16 bits without loss; the
// parameter's own range is checked later against the host.
std::pair<int, long> assignment(const std::string& s, int maxIndex) {
    const auto eq = s.find('=');
    if (eq == std::string::npos) throw UsageError{"expected INDEX=VALUE, got '" + s + "'"};
    return {static_cast<int>(number(s.substr(0, eq), 0, maxIndex)), number(s.substr(eq + 1), 0, 65535)};
}

// High byte, then low byte, both in decimal: 0x0102 becomes "1:2".
std::string typeText(uint16_t t) { return std::to_string(t >> 8) + ":" + std::to_string(t & 0xFF); }

// Modules are matched by address, so the argument must point to the same object the table refers
// to; otherwise the name is "?".
std::string moduleName(const EffectTypeModule* m) {
    for (const ModuleTableEntry& e : ModuleTable)
        if (e.module == m) return e.name;
    return "?";
}

int list() {
    for (uint32_t id = 0; id < kTypeMapSize; ++id) {
        // Ids may have gaps; one without a row is passed over and prints no line.
        const EffectTypeRow* row = up_FindEffectType(id);
        if (!row) continue;
        Prm p;
        p.variant = static_cast<uint8_t>(row->variant);
        std::cout << id << ' ' << moduleName(row->module) << ' ' << row->variant << ' '
                  << typeText(row->module->GetTypeNumber(&p, 0)) << '\n';
    }
    // The second pass finds variants that no id reaches. A variant counts as reached when some row
    // has both its module and its number; the rest are printed with "-" in place of the id.
    for (const ModuleTableEntry& e : ModuleTable)
        for (uint64_t v = 0; v < e.module->variantCount; ++v) {
            bool hasId = false;
            for (const EffectTypeRow& row : EffectTypeRows) hasId |= row.module == e.module && row.variant == v;
            if (hasId) continue;
            Prm p;
            p.variant = static_cast<uint8_t>(v);
            std::cout << "- " << e.name << ' ' << v << ' ' << typeText(e.module->GetTypeNumber(&p, 0)) << '\n';
        }
    return 0;
}

// Prints the recorded calls in order and then empties the log, so a call is printed once and the
// next print shows just what came after it.
void printLog(RecordingHost& host) {
    for (const HostCall& c : host.log()) {
        switch (c.kind) {
        case HostCall::Kind::Coefficients:
            for (auto [slot, word] : c.pairs) std::cout << "coef " << slot << ' ' << word << '\n';
            break;
        case HostCall::Kind::Addresses:
            for (auto [slot, word] : c.pairs) std::cout << "addr " << slot << ' ' << word << '\n';
            break;
        case HostCall::Kind::Commit:
            // An oscillator's two 16-bit words travel packed in one value, the first in the low
            // half: 0x00020001 prints as 1 2. The kind in c.a is shared by all pairs of the
            // commit.
            for (auto [n, pair] : c.pairs)
                std::cout << "osc " << n << ' ' << (pair & 0xFFFF) << ' ' << (pair >> 16) << ' ' << c.a << '\n';
            break;
        case HostCall::Kind::LoadTable: std::cout << "table " << c.a << ' ' << c.b << '\n'; break;
        case HostCall::Kind::TableAccess: std::cout << "access " << c.a << '\n'; break;
        case HostCall::Kind::Control: std::cout << "control " << c.a << ' ' << c.b << ' ' << c.c << '\n'; break;
        case HostCall::Kind::Restart: std::cout << "restart\n"; break;
        case HostCall::Kind::Hold: std::cout << "hold " << c.a << '\n'; break;
        case HostCall::Kind::Register: std::cout << "read " << c.a << '\n'; break;
        }
    }
    host.clearLog();
}

// One action after the start, in command-line order. The option's own text tells the kinds apart;
// index is 0 and unused for --ticks and --event, where value is the tick count or the event
// number.
struct Step {
    std::string what;
    int index;
    long value;
};

// Works in three stages: read all arguments, check them against the host, then run. Output begins
// only in the last stage, so a refused argument gives an error and no partial list of words.
int words(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError{"words needs an effect id"};
    const auto id = static_cast<uint32_t>(number(args[0], 0, 0xFFFFFFFFL));
    HostOptions o;
    std::vector<std::pair<int, long>> params, extras;
    std::vector<Step> steps;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Each option takes exactly one value, so this test comes before the name is looked at,
        // and a last option standing alone is reported as lacking its value.
        if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
        const std::string& v = args[++i];
        // Host options describe the instance as a whole and may stand anywhere, even after steps;
        // if one is repeated the last wins. The --param, --extra and step options add up instead.
        if (a == "--rate") o.sampleRate = static_cast<uint32_t>(number(v, 0, 1000000));
        else if (a == "--memory") o.memoryWords = static_cast<uint32_t>(number(v, 0, 1 << 24));
        else if (a == "--table") o.tableSize = static_cast<uint32_t>(number(v, 0, 1 << 20));
        else if (a == "--tempo") o.tempo = static_cast<uint16_t>(number(v, 0, 65535));
        else if (a == "--mode-flag") o.mode = static_cast<uint8_t>(number(v, 0, 1));
        else if (a == "--memory-mode") o.memoryMode = static_cast<uint16_t>(number(v, 0, 1));
        else if (a == "--connection") o.connection = static_cast<uint8_t>(number(v, 0, 2));
        else if (a == "--trim") o.levelTrim = static_cast<uint8_t>(number(v, 40, 88));
        else if (a == "--param") params.push_back(assignment(v, 15));
        else if (a == "--extra") extras.push_back(assignment(v, kMaxExtraParameters - 1));
        else if (a == "--set" || a == "--set-extra") {
            // Both kinds of step share this branch and differ in the highest index allowed; the
            // option's name is kept in the step to tell them apart later.
            auto [index, value] = assignment(v, a == "--set" ? 15 : kMaxExtraParameters - 1);
            steps.push_back({a, index, value});
        } else if (a == "--ticks") steps.push_back({a, 0, number(v, 0, 1000000)});
        else if (a == "--event") steps.push_back({a, 0, number(v, 0, 255)});
        else throw UsageError{"unknown option " + a};
    }
    // An unknown id is a failure with exit 1, not a usage error, since the number itself was well
    // formed.
    auto host = RecordingHost::forEffectId(id, o);
    if (!host) {
        std::cerr << "nw-ueffect: no effect type with id " << id << '\n';
        return 1;
    }
    // Selectors 0 and 1 ask the host for a parameter's highest and lowest value, 2 and 3 for those
    // of an extra one.
    auto inRange = [&](bool extra, int index, long value) {
        const long hi = host->range(extra ? 2 : 0, index), lo = host->range(extra ? 3 : 1, index);
        // An extra index the type does not have returns false without a message; the callers print
        // one for that case, so the user sees a single line either way.
        if (extra && index >= host->extraCount()) return false;
        if (value >= lo && value <= hi) return true;
        std::cerr << "nw-ueffect: " << (extra ? "extra " : "parameter ") << index << " = " << value
                  << " is outside its range " << lo << ".." << hi << '\n';
        return false;
    };
    // Start values must be in place before the table size is worked out and before host->start().
    for (auto [i, v] : params) {
        if (!inRange(false, i, v)) return 1;
        host->setStartParam(i, static_cast<uint16_t>(v));
    }
    for (auto [i, v] : extras) {
        if (!inRange(true, i, v)) {
            if (i >= host->extraCount()) std::cerr << "nw-ueffect: the type has no extra parameter " << i << '\n';
            return 1;
        }
        host->setStartExtra(i, static_cast<uint16_t>(v));
    }
    // Steps are checked in full ahead of the run, so a bad value in the last one stops the program
    // before the first is carried out.
    for (const Step& s : steps) {
        if (s.what == "--set" && !inRange(false, s.index, s.value)) return 1;
        if (s.what == "--set-extra" && !inRange(true, s.index, s.value)) {
            if (s.index >= host->extraCount()) std::cerr << "nw-ueffect: the type has no extra parameter " << s.index << '\n';
            return 1;
        }
    }
    // A module stops the program when its table memory is too small, so the
    // size is checked against every state the steps pass through (a later
    // step may select a curve) before the first word is printed.
    Prm probe = host->prm();
    // The probe is a separate copy that plays the steps through without touching the host. Changes
    // add up: with --set 0=1 --set 1=2 the sizes compared are those of the start, of 0=1, and of
    // both together. Ticks and events leave it unchanged.
    uint32_t need = up_TableWordsNeeded(host->module(), probe);
    for (const Step& s : steps) {
        if (s.what == "--set") probe.param[s.index] = static_cast<uint16_t>(s.value);
        if (s.what == "--set-extra") probe.extra[s.index] = static_cast<uint16_t>(s.value);
        need = std::max(need, up_TableWordsNeeded(host->module(), probe));
    }
    // The largest need over all states counts; a table of exactly that size is accepted.
    if (o.tableSize < need)
        throw UsageError{"--table " + std::to_string(o.tableSize) + " is too small for effect id " +
                         std::to_string(id) + ", which needs " + std::to_string(need) + " words"};
    // The number after "message" names the action: 0 start, 1 parameter, 2 extra parameter, 20
    // event.
    std::cout << "message 0\n";
    host->start();
    printLog(*host);
    for (const Step& s : steps) {
        if (s.what == "--set") {
            std::cout << "message 1 " << s.index << '\n';
            host->set(s.index, static_cast<uint16_t>(s.value));
        } else if (s.what == "--set-extra") {
            std::cout << "message 2 " << s.index << '\n';
            host->setExtra(s.index, static_cast<uint16_t>(s.value));
        } else if (s.what == "--event") {
            std::cout << "message 20 " << s.value << '\n';
            host->event(static_cast<int>(s.value));
        } else {
            // Ticks are counted from 1 within the step, and one that causes no host call prints
            // nothing. The log has to be printed and emptied on each tick; otherwise later silent
            // ticks would also find it filled and print their number.
            for (long t = 0; t < s.value; ++t) {
                host->tick();
                if (!host->log().empty()) std::cout << "tick " << t + 1 << '\n';
                printLog(*host);
            }
        }
        // Prints the calls of a set or event step; after ticks the log is already empty.
        printLog(*host);
    }
    // Looked at once the run is over, so the words recorded up to then are already on standard
    // output when the exit code becomes 1.
    if (!host->fault().empty()) {
        std::cerr << "nw-ueffect: the host refused a call: " << host->fault() << '\n';
        return 1;
    }
    return 0;
}

// The values are read by position in the order of the usage line, and each is limited to its range
// before the calculation is called.
int filter(const std::vector<std::string>& a) {
    if (a.size() != 8) throw UsageError{"filter takes eight values"};
    const auto rate = static_cast<uint32_t>(number(a[0], 0, 1000000));
    const int form = static_cast<int>(number(a[1], 0, 255));
    const int ns = static_cast<int>(number(a[2], 0, 4)), ds = static_cast<int>(number(a[3], 0, 4));
    const int kind = static_cast<int>(number(a[4], 0, 255));
    const int f = static_cast<int>(number(a[5], 0, 60));
    const int g = static_cast<int>(number(a[6], 40, 88));
    const int q = static_cast<int>(number(a[7], 0, 127));
    // up_CalFilter returns its result through this array, printed on one line in index order.
    int16_t w[5];
    up_CalFilter(rate, form, ns, ds, kind, f, g, q, w);
    std::cout << w[0] << ' ' << w[1] << ' ' << w[2] << ' ' << w[3] << ' ' << w[4] << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return nw::tools::runTool(kSpec, argc, argv, [](const nw::tools::Args& all) {
        try {
            if (all.empty()) throw UsageError{"no command"};
            const std::string& command = all[0];
            // The empty case has been ruled out above, so begin() + 1 is valid; for a command
            // alone it gives an empty list.
            const std::vector<std::string> args(all.begin() + 1, all.end());
            if (command == "list" && args.empty()) return list();
            // Reached when list is followed by arguments, so the message says that instead of
            // calling the command unknown.
            if (command == "list") throw UsageError{"list takes no arguments"};
            if (command == "words") return words(args);
            if (command == "filter") return filter(args);
            throw UsageError{"unknown command " + command};
        } catch (const UsageError& e) {
            return nw::tools::usageError(kSpec, e.reason);
        }
    });
}
