// Seeded mutations of every reply kind the simulated instrument gives in a
// full exchange, fed through a scripted receive hook into the operation that
// asks for it, and random bytes into the classifier and both receivers. Each
// operation must end with a result code after a bounded number of receives;
// the sanitizer build checks that nothing reads or writes out of bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

#include "instrument/KeldraComnLib.h"
#include "instrument/oxa/MIDISysExIO.h"
#include "instrument/oxa/MidiModuleCtrl.h"
#include "instrument/oxa/OxaFileList.h"
#include "instrument/oxa/OxaModuleBridge.h"
#include "instrument/oxa/OxaModuleState.h"
#include "instrument/oxa/OxaRcvBuf.h"
#include "instrument/oxa/OxaTransaction.h"
#include "instrument/oxa/OxaTransfer.h"
#include "platform/testing/Bytes.h"
#include "instrument/oxa/testing/ScriptedHooks.h"
#include "instrument/oxa/testing/SimInstrument.h"

namespace nw::instrument::oxa {
namespace {

using nw::testing::Bytes;
using testing::ScriptedHooks;

constexpr int kMutationsPerKind = 20000;
constexpr int kMaxRequests = 64;

// Names the kind of a request, so that requests differing only in their arguments share a corpus.
// Messages with 01 in the fourth byte become one kind, since counter and payload vary between
// them.
std::string keyOf(const Bytes& request) {
    if (request.size() > 3 && request[3] == 0x01) return "packet";
    // With 00 in the fifth byte the seventh byte still tells requests apart: 00 02 01 is a
    // different kind from 00 02 02. Otherwise six bytes are enough, so 05 0B 00 02 and 05 0B 00 03
    // count as one kind.
    const std::size_t n = request.size() > 4 && request[4] == 0x00 ? 7 : 6;
    return nw::testing::hexString(Bytes(request.begin(), request.begin() + std::min(n, request.size())));
}

// Returns a changed copy and leaves the recorded reply intact for later rounds. An empty input is
// handled in each branch, and some draws, such as a cut at the full length, leave the bytes as
// they were.
Bytes mutate(const Bytes& in, std::mt19937& rng) {
    Bytes b = in;
    // Gives an index below n, or 0 when n is 0, which keeps the modulo from dividing by zero.
    auto pick = [&](std::size_t n) { return n ? rng() % n : 0; };
    switch (rng() % 6) {
    case 0:  // bit flips
        for (int i = 0, n = 1 + rng() % 4; i < n && !b.empty(); ++i) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        break;
    case 1:  // cut at a point
        b.resize(pick(b.size() + 1));
        break;
    case 2: {  // cut a range out
        // The start may be the end of the message, and the count is limited to what remains after
        // it, so the erased range stays inside the vector.
        const std::size_t at = pick(b.size() + 1), n = pick(b.size() - at + 1);
        b.erase(b.begin() + at, b.begin() + at + n);
        break;
    }
    case 3: {  // insert bytes
        const std::size_t at = pick(b.size() + 1);
        Bytes more(1 + rng() % 8);
        // About half of the inserted bytes are forced below 0x80, the range of valid data bytes in
        // a system exclusive message, and the rest may have the top bit set.
        for (auto& x : more) x = static_cast<std::uint8_t>(rng() & (rng() % 2 ? 0x7F : 0xFF));
        b.insert(b.begin() + at, more.begin(), more.end());
        break;
    }
    case 4:  // a count at its largest
        if (!b.empty()) b[pick(b.size())] = 0x7F;
        break;
    default:  // a 14-bit length at its largest
        if (b.size() > 1) {
            // The start stops at the second to last byte, so at + 1 is still inside. Two bytes of
            // 7F read as 127 * 128 + 127 = 16383.
            const std::size_t at = pick(b.size() - 1);
            b[at] = b[at + 1] = 0x7F;
        }
        break;
    }
    return b;
}

struct Operation {
    const char* name;
    std::function<OxaResult()> run;
};

// Adds a snapshot of the negotiated state to the simulator fixture, so that each mutated run
// starts from the same point, whatever the run before it left behind.
class OxaFuzz : public testing::SimInstrumentTest {
protected:
    struct StateCopy {
        std::uint8_t protocolKind, mediaCount, capabilities[8];
        std::uint32_t maxPath, maxName, maxMessage, maxFile, replyTimeout;
        std::vector<std::string> extensions;
    };
    StateCopy save() const {
        const OxaModuleState& s = oxaModuleState();
        // The initialiser goes by position and must follow the member order of StateCopy. The
        // capability array starts empty here and is filled by the memcpy, and the reply time-out
        // comes from the transaction, not from the module state.
        StateCopy c{s.protocolKind, s.mediaCount, {}, s.maxPathLength, s.maxNameLength, s.maxMessageLength,
                    s.maxFileSize, oxaTransaction().replyTimeout, s.extensions};
        std::memcpy(c.capabilities, s.capabilities, 8);
        return c;
    }
    void restore(const StateCopy& c) {
        // The reset has to come before the assignments, or it would undo them.
        oxaModuleStateReset();
        OxaModuleState& s = oxaModuleState();
        s.protocolKind = c.protocolKind;
        s.mediaCount = c.mediaCount;
        std::memcpy(s.capabilities, c.capabilities, 8);
        s.maxPathLength = c.maxPath;
        s.maxNameLength = c.maxName;
        s.maxMessageLength = c.maxMessage;
        s.maxFileSize = c.maxFile;
        oxaTransaction().replyTimeout = c.replyTimeout;
        s.extensions = c.extensions;
        // Entries that an earlier mutated listing put in the path list must not reach the next
        // run.
        oxaPathInfoListClear();
    }
};

// The order matters, because each operation builds on the files left by earlier ones: A.MID is
// renamed to C.MID, copied into NEW, moved from there to drive 1 and deleted, after which NEW is
// empty and can be deleted as well. Mode off comes last, as the others need the mode on.
std::vector<Operation> operations() {
    // Static, because the send lambda uses it without a capture and runs after this function has
    // returned.
    static const Bytes file(300, 0xA5);
    return {
        {"start", [] { return oxaExeStartOxaMode(); }},
        {"model-name", [] {
             char t[8];
             return oxaExeModelNameRequest(t, sizeof t);
         }},
        {"model-version", [] {
             char t[8];
             return oxaExeModelVerRequest(t, sizeof t);
         }},
        {"mem-info", [] {
             std::uint64_t n;
             return oxaExeMemInfEx(0, &n);
         }},
        {"capacity", [] {
             std::uint64_t n;
             return oxaExeGetDriveCapacity(0, &n);
         }},
        {"drive-letter", [] {
             char t[4] = {};
             return oxaExeGetDriveLetter(0, t, sizeof t);
         }},
        {"list", [] { return oxaExeMakeFileList("0:\\SONG\\", kEncodingLatin1); }},
        {"mkdir", [] { return oxaExeMakeDirectoryEx("0:\\NEW", 0); }},
        {"rename", [] { return oxaExeRenameEx("0:\\SONG\\A.MID", "0:\\SONG\\C.MID", 0); }},
        {"copy", [] { return oxaExeCopyEx("0:\\SONG\\C.MID", "0:\\NEW\\C.MID", 0); }},
        {"move", [] { return oxaExeMoveEx("0:\\NEW\\C.MID", "1:\\C.MID", 0); }},
        {"delete", [] { return oxaExeDelFileEx("1:\\C.MID", 0); }},
        {"delete-folder", [] { return oxaExeDelDirEx("0:\\NEW", 0); }},
        {"send", [] { return oxaExeSendFile("0:\\SENT.MID", static_cast<std::uint32_t>(file.size()), 7, file.data()); }},
        {"receive", [] {
             char path[32];
             std::uint32_t size = 0, date = 0;
             // Starts as null, so the delete[] below also holds for a run that fails before a
             // buffer is handed over.
             std::uint8_t* buffer = nullptr;
             const OxaResult r = oxaExeReceiveFile("0:\\SONG\\B.MID", path, sizeof path, &size, &buffer, &date);
             delete[] buffer;
             return r;
         }},
        {"mode-off", [] { return oxaExeModeOff(false); }},
    };
}

// Works in two phases. The first records the simulator's replies under the kind of request that
// caused them, and the second replays the operations with those replies, mutating just the kind
// under test.
TEST_F(OxaFuzz, MutatedRepliesEndEveryOperationWithAResultCode) {
    // A limit of 60 is well below the 200 bytes of B.MID and the 300 bytes sent, so both transfers
    // need several packets.
    NW_START_SIM({"--max-message", "60"});
    std::filesystem::create_directories(drive(0) / "SONG");
    nw::testing::writeFile(drive(0) / "SONG" / "A.MID", Bytes(40, 1));
    nw::testing::writeFile(drive(0) / "SONG" / "B.MID", Bytes(200, 2));
    startMode();
    // Taken after the mode is started, so the copy holds the values the instrument reported and
    // the replayed operations run with realistic limits.
    const StateCopy state = save();
    // The full exchange: each operation once against the instrument.
    std::map<std::string, std::vector<Bytes>> replies;  // by request kind
    std::map<std::string, std::size_t> firstOperation;
    const auto ops = operations();
    for (std::size_t i = 0; i < ops.size(); ++i) {
        // Exchanges from this index onwards belong to the operation about to run.
        const std::size_t before = exchanges().size();
        run(ops[i].run);
        const auto all = exchanges();
        for (std::size_t e = before; e < all.size(); ++e) {
            const std::string key = keyOf(all[e].request);
            // Keeps the earliest operation that raised a kind; replaying that operation is what
            // brings the request up again in the second phase.
            if (!firstOperation.count(key)) firstOperation[key] = i;
            for (const auto& r : all[e].replies) replies[key].push_back(r);
        }
    }
    // The simulator has to be gone before the scripted hooks take over the link.
    sim.reset();
    // A thin corpus would let the loops below pass while testing very little.
    ASSERT_GE(replies.size(), 15u);

    std::mt19937 rng(20261227);
    ScriptedHooks hooks;
    long totalReceives = 0;
    std::map<OxaResult, int> outcomes;
    for (const auto& [kind, corpus] : replies) {
        if (corpus.empty()) continue;
        const Operation& op = ops[firstOperation[kind]];
        for (int m = 0; m < kMutationsPerKind; ++m) {
            restore(state);
            int requests = 0;
            hooks.sent.clear();
            hooks.receives = 0;
            // Stands in for the instrument: looks up the kind of the request and answers with one
            // of its recorded replies. The lambda refers to the local counter of this round, so it
            // is replaced before each run.
            hooks.setResponder([&](const Bytes& req) -> std::vector<Bytes> {
                // After 64 requests the answer is silence, which lets an operation that keeps
                // asking run into its time-out and end.
                if (++requests > kMaxRequests) return {};
                const std::string key = keyOf(req);
                const auto it = replies.find(key);
                if (it == replies.end() || it->second.empty()) return {};
                // The reply is drawn at random from its kind, so even an unchanged one may be out
                // of turn, such as a later packet given for the first.
                const Bytes& seed = it->second[rng() % it->second.size()];
                // Other kinds stay intact so that the operation gets as far as the request under
                // test.
                return {key == kind ? mutate(seed, rng) : seed};
            });
            const OxaResult r = op.run();
            // A known code; the model version answers 0 for a reply it cannot read.
            const bool known = (r >= 1 && r <= 12) || (r >= 10001 && r <= 10009) ||
                               (r == 0 && std::string(op.name) == "model-version");
            ASSERT_TRUE(known) << r << " from " << op.name << " " << kind << " #" << m;
            // The bound is 3 * 64 + 8 = 200 receives for one operation.
            ASSERT_LE(hooks.receives, 3 * kMaxRequests + 8) << op.name << " " << kind << " #" << m;
            totalReceives += hooks.receives;
            ++outcomes[r];
        }
    }
    // The mutations reach past the first check: many operations still succeed
    // or fail deep inside, not all at the framing.
    EXPECT_GT(outcomes[kOxaOk], kMutationsPerKind);
    // On average a run has to make more than one receive.
    EXPECT_GT(totalReceives, static_cast<long>(replies.size()) * kMutationsPerKind);
    std::string summary;
    for (const auto& [code, count] : outcomes) summary += std::to_string(code) + ":" + std::to_string(count) + " ";
    RecordProperty("outcomes", summary);
    std::printf("%zu reply kinds; outcomes %s\n", replies.size(), summary.c_str());
}

// Has no check on values: it passes by reaching its end. The seed is fixed, so a failing input
// comes up again on the next run.
TEST_F(OxaFuzz, RandomBytesIntoTheClassifierAndBothReceivers) {
    NoteweaveMIDISysExIO io(hub);
    // Empty callbacks are installed so that replies which are recognised also pass through the
    // reporting step.
    io.setOnIdentifyReplyReceived([](std::uint8_t, std::uint16_t, std::uint16_t, std::uint8_t) {});
    io.setOnModelNameReplyReceived([](const std::string&) {});
    MidiModuleCtrl& ctrl = MidiModuleCtrl::instance();
    std::mt19937 rng(4242);
    CMidiRcvDtModule rec;
    oxaRcvBufInit(&rec);
    for (int i = 0; i < 20000; ++i) {
        Bytes b(rng() % 300);
        for (auto& x : b) x = static_cast<std::uint8_t>(rng());
        // Purely random bytes would rarely get past the header tests, so the start is often
        // overwritten with valid values. The later steps win: a message that takes both fixed
        // heads ends up with the second.
        if (!b.empty() && rng() % 2) b[0] = 0xF0;
        if (b.size() > 1 && rng() % 2) b[1] = rng() % 2 ? 0x43 : 0x7E;
        // The lengths are given explicitly because the second head contains zero bytes, at which a
        // string copy would stop.
        if (b.size() > 5 && rng() % 3 == 0) std::memcpy(b.data(), "\xF0\x7E\x7F\x06\x02\x43", 6);
        if (b.size() > 7 && rng() % 3 == 0) std::memcpy(b.data(), "\xF0\x43\x50\x00\x00\x07\x02", 7);
        oxaRcvBufStore(&rec, b.data(), static_cast<std::uint32_t>(b.size()));
        // Taking a message only half of the time lets the buffer fill up as well as drain.
        if (rng() % 2) {
            std::uint32_t n = 0;
            oxaRcvBufPop(&rec, &n);
        }
        // The length parameter has eight bits, and a plain cast would turn 299 into 43. The buffer
        // call above still gets the full length.
        const auto n8 = static_cast<std::uint8_t>(std::min<std::size_t>(b.size(), 254));
        if (io.respondsToMIDIMessage(b.data(), n8)) io.recvSysExMessage(b.data(), n8, 0);
        ctrl.notificationMidiRcvOxaDt(b.data(), n8);
        // Nothing in this test takes what the controller passes on, so the data and the cancel
        // mark are cleared at intervals.
        if (i % 64 == 0) {
            OxaModuleBridge::instance().clearMidiRcvData();
            OxaModuleBridge::instance().clearMidiRcvCancel();
        }
    }
    SUCCEED();
}

}  // namespace
}  // namespace nw::instrument::oxa
