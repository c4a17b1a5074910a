// The table memory each instance reports it needs, held against what the
// modules themselves do: with exactly that many words every message runs and
// no table load leaves the memory; with one word less the module stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uEffect/frame/up_modules.h"
#include "uEffect/frame/up_table_memory.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

struct Instance {
    const ModuleTableEntry* entry;
    int variant;
    uint16_t memoryMode;
    int curve;  // extra 2, or -1 to keep the start value
};

// Every variant of every module in both memory modes; where extra 2 can
// select a sweep curve, with none, the first and the last.
std::vector<Instance> everyInstance() {
    std::vector<Instance> all;
    for (const ModuleTableEntry& e : ModuleTable)
        for (int v = 0; v < static_cast<int>(e.module->variantCount); ++v)
            for (uint16_t mode : {0, 1}) {
                RecordingHost probe(*e.module, v);
                const bool curves = probe.extraCount() > 2 && probe.range(2, 2) == 7;
                if (!curves) all.push_back({&e, v, mode, -1});
                else
                    for (int c : {0, 1, 7}) all.push_back({&e, v, mode, c});
            }
    return all;
}

HostOptions optionsFor(const Instance& i, uint32_t tableSize) {
    HostOptions o;
    o.memoryMode = i.memoryMode;
    o.tableSize = tableSize;
    return o;
}

// Starts the instance, then sends every extra message once more (the curve
// loads again), so each table load the state calls for has happened.
void runEveryMessage(RecordingHost& host, const Instance& i) {
    if (i.curve >= 0) host.setStartExtra(2, static_cast<uint16_t>(i.curve));
    host.start();
    for (int x = 0; x < host.extraCount(); ++x) host.setExtra(x, host.prm().extra[x]);
}

std::string nameOf(const Instance& i) {
    return std::string(i.entry->name) + " variant " + std::to_string(i.variant) + " memory mode " +
           std::to_string(i.memoryMode) + " curve " + std::to_string(i.curve);
}

uint32_t neededBy(const Instance& i) {
    RecordingHost host(*i.entry->module, i.variant, optionsFor(i, 0));
    if (i.curve >= 0) host.setStartExtra(2, static_cast<uint16_t>(i.curve));
    return up_TableWordsNeeded(*i.entry->module, host.prm());
}

TEST(TableMemory, TheNeededSizeIsEnough) {
    int users = 0;
    for (const Instance& i : everyInstance()) {
        SCOPED_TRACE(nameOf(i));
        const uint32_t need = neededBy(i);
        RecordingHost host(*i.entry->module, i.variant, optionsFor(i, need));
        runEveryMessage(host, i);
        // The host refuses a load past its table memory, so an empty fault
        // means every load fitted; a type that needs nothing loads nothing.
        EXPECT_TRUE(host.fault().empty()) << host.fault();
        bool loaded = false;
        for (const HostCall& c : host.log()) loaded |= c.kind == HostCall::Kind::LoadTable;
        EXPECT_EQ(loaded, need > 0);
        users += need > 0;
    }
    // In both memory modes: RingMod, and DynaRingMod with any curve selection;
    // VFlanger outside memory mode 1; the three followers with a curve.
    EXPECT_EQ(users, 2 + 2 * 3 + 1 + 3 * 2 * 2);
}

TEST(TableMemoryDeathTest, OneWordLessStops) {
    const struct {
        const char* module;
        uint32_t need;
        const char* text;
    } quoted[] = {{"RingModModule", 257, "Prm->TableSize >= 257"},
                  {"RingModModule", 1283, "Prm->TableSize >= \\( 1025 \\+ 258 \\)"},
                  {"VFlanger", 2144, "Prm->TableSize >= 2144"},
                  {"DynaFlanger", 1025, "Prm->TableSize >= 1025"},
                  {"DynaFilter", 1025, "Prm->TableSize >= 1025"},
                  {"DynaPhaser", 1025, "Prm->TableSize >= 1025"}};
    for (const Instance& i : everyInstance()) {
        const uint32_t need = neededBy(i);
        if (need == 0) continue;
        SCOPED_TRACE(nameOf(i));
        const char* text = nullptr;
        for (const auto& q : quoted)
            if (std::string(q.module) == i.entry->name && q.need == need) text = q.text;
        ASSERT_NE(text, nullptr) << "no assertion quoted for " << need << " words";
        EXPECT_DEATH(
            {
                RecordingHost host(*i.entry->module, i.variant, optionsFor(i, need - 1));
                runEveryMessage(host, i);
            },
            text);
    }
}

}  // namespace
}  // namespace keff::up
