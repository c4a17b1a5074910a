// The engine's run-time frame: the message box and the apm, the tempo answers,
// a second start-up giving a fresh engine, and the shared utilities.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Arrangio/accomp/frame/Apm.h"
#include "Arrangio/accomp/play/Effects.h"
#include "Arrangio/accomp/frame/Kernel.h"
#include "Arrangio/accomp/load/Loader.h"
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/play/PlayObject.h"
#include "Arrangio/accomp/frame/PubUtil.h"
#include "Arrangio/accomp/tracks/SetupReception.h"
#include "Arrangio/accomp/frame/SystemStubs.h"
#include "Arrangio/accomp/tracks/TrackObject.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "platform/testing/Process.h"
#include "support/StyleFixtures.h"

using namespace Arrangio::accomp;

namespace {

// Exercises the engine's message box from sending to execution, then its tempo arithmetic, a
// repeated start-up and the small shared helpers. Messages travel as words in a ring: a send
// advances the write index and raises a bit in the box's wait flag, and apm_VExecApm empties the
// ring, runs the jobs and posts replies on other wait flags. All of this is global state, so tests
// that use it call startEngine first. startUpSnapshot flattens that state into bytes, which lets a
// test require that nothing changed, or that a second start-up restores everything it lists.
MsgBox& box() { return msg_sMsgBoxApm; }

// What the start-up sets, serialised.
std::vector<std::uint8_t> startUpSnapshot() {
    // The fields are appended in a fixed order and size, so two snapshots from the same run can be
    // compared byte for byte. Addresses are included, which makes a snapshot meaningless outside
    // the process that took it.
    std::vector<std::uint8_t> out;
    auto add = [&out](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    // Members are added one at a time because padding between them has no defined content and
    // could make equal states differ.
    for (const WaitFlag& f : gl_waitFlg) {
        add(&f.pattern, sizeof f.pattern);
        add(&f.word, sizeof f.word);
    }
    add(gl_idList, sizeof gl_idList);
    const MsgBox& b = box();
    // Index and count fields are widened to one type here and in the later lists, so one loop
    // serves fields of different widths and no padding gets in.
    for (std::uint64_t v : {b.readIndex, b.writeIndex, b.size, b.pendingEvents, b.maxBodyWords}) add(&v, sizeof v);
    // The handlers are part of the state, since the message check is swapped while the engine
    // runs.
    for (auto fn : {reinterpret_cast<void*>(b.wakeUp), reinterpret_cast<void*>(b.mailJob),
                    reinterpret_cast<void*>(b.mailEnd), reinterpret_cast<void*>(b.event),
                    reinterpret_cast<void*>(b.empty), reinterpret_cast<void*>(apm_BVirtChkMessageId)})
        add(&fn, sizeof fn);
    add(&apm_bMetroVoice, 1);
    add(&apm_bMetroVolume, 1);
    add(&acc_bLoadOkNg, 1);
    add(&acc_shLoadStyleNum, sizeof acc_shLoadStyleNum);
    add(&acc_psWexLoadWork, sizeof acc_psWexLoadWork);
    // Just the number of captured messages is kept, so a caller has to clear the list before
    // taking snapshots it wants to compare.
    const std::uint64_t captured = Arrangio::styleconv::sEventRcv.size();
    add(&captured, sizeof captured);
    // The revoice record goes in by content, not by address: a part aimed at another record with
    // the same bytes counts as unchanged.
    for (const PartObject& p : acc_sPartObject) {
        add(p.sent, sizeof p.sent);
        add(p.revoice, kPartRecordBytes);
        for (std::uint64_t v : {std::uint64_t{p.channel}, std::uint64_t{p.muteFlags}, std::uint64_t{p.pitchShift},
                                std::uint64_t{p.dynTemplateNum}, std::uint64_t{p.dynStrength},
                                std::uint64_t{p.dynExpand}, std::uint64_t{p.dynBoost}})
            add(&v, sizeof v);
        for (const void* q : {static_cast<const void*>(p.dynTemplate), static_cast<const void*>(p.velOffsetTable),
                              reinterpret_cast<const void*>(p.velocityFn), reinterpret_cast<const void*>(p.volumeFn),
                              reinterpret_cast<const void*>(p.voiceFn), reinterpret_cast<const void*>(p.pitchBendFn)})
            add(&q, sizeof q);
        for (bool b : {p.setupEnabled, p.expressionOnStop, p.revoiceCheckOn}) add(&b, 1);
    }
    for (const TrackObject& t : acc_sTrackObject) {
        for (const void* q : {static_cast<const void*>(t.ctab), static_cast<const void*>(t.part),
                              static_cast<const void*>(t.initData)})
            add(&q, sizeof q);
        for (std::uint8_t b : {t.trkNo, t.trkOff, t.chordRefused, t.onBassZones, t.sendAllPending, t.keyCount,
                               t.chord.root, t.chord.type, t.chord.bassRoot, t.chord.bassType, t.slideNote,
                               t.retriggerWait, t.ngenCount, t.ngenCCOn, t.ngenCCNote})
            add(&b, 1);
        for (std::int64_t v : {t.ngenTicks, t.ngenRemain, t.ngenCCTicks, t.ngenCCRemain}) add(&v, sizeof v);
        add(t.ngenNotes, sizeof t.ngenNotes);
        add(t.trkData, sizeof t.trkData);
        // Of a held key the source note alone is compared; a change in its other fields goes
        // unnoticed.
        for (const HeldKey& k : t.keyBuf) add(&k.source, 1);
    }
    add(bRpn, sizeof bRpn);
    add(bNrpn, sizeof bNrpn);
    // The play object is cleared whole at its start-up, padding included.
    add(&acc_sPlayObject, sizeof acc_sPlayObject);
    // Read positions are compared as addresses, so a reader still pointing into a loaded style
    // differs from a fresh one.
    for (const ReadObject& r : acc_sReadObject) {
        for (const void* q : {static_cast<const void*>(r.readPtr), static_cast<const void*>(r.startPtr),
                              static_cast<const void*>(r.endPtr), reinterpret_cast<const void*>(r.readFn),
                              static_cast<const void*>(r.jobTable)})
            add(&q, sizeof q);
        for (std::uint64_t v : {r.eventTime, r.divRemainder, std::uint64_t{r.channelMask}, std::uint64_t{r.status},
                                std::uint64_t{r.runningStatus}, std::uint64_t{r.data1}, std::uint64_t{r.timeBase}})
            add(&v, sizeof v);
    }
    add(&acc_uChord, sizeof acc_uChord);
    add(acc_sEffectData, sizeof acc_sEffectData);
    for (std::uint64_t v :
         {std::uint64_t{acc_bSectChgTimingMode}, std::uint64_t{acc_bStyLoadStatus}, std::uint64_t{acc_bSectSet},
          std::uint64_t{acc_bABCMode}, std::uint64_t{acc_bSmallAbcMd}, std::uint64_t{acc_bWEXLinkOnOff},
          std::uint64_t{acc_bWEXLinkOkNg}, std::uint64_t{acc_bWEXLinkTiming}, std::uint64_t{acc_bAcmpTouch},
          std::uint64_t{acc_hPnlPlayPartFlg}, std::uint64_t{acc_hExistPartFlg}, std::uint64_t{acc_lRgstBankNum},
          acc_lTunescoutTempo, std::uint64_t{acc_bTunescoutSectFrom}, std::uint64_t{acc_bTunescoutSectTo},
          std::uint64_t(acc_lStopTotalTime), std::uint64_t{acc_bPlaySequenceBackupSect},
          reinterpret_cast<std::uint64_t>(acc_psHeader), reinterpret_cast<std::uint64_t>(acc_psNewHeader),
          reinterpret_cast<std::uint64_t>(acc_VVirtChgChord), reinterpret_cast<std::uint64_t>(acc_VVirtSetSect),
          reinterpret_cast<std::uint64_t>(acc_VVirtChkSectNum)})
        add(&v, sizeof v);
    return out;
}

}  // namespace

// Covers what a send leaves in the ring. In the header word 0x13000100 the top byte is the id and
// bits 8 to 15 count the body words, so this message takes 1 + 1 = 2 words.
TEST(MessageBox, ApmSendsStoreTheirWordsOrNothing) {
    accomp_test::startEngine();
    EXPECT_EQ(apm_LSendMsg4(0x13, 0x05010000), 0);
    EXPECT_EQ(box().writeIndex, 2u);
    EXPECT_EQ(lMsgBoxBufApm[0], 0x13000100u);
    EXPECT_EQ(lMsgBoxBufApm[1], 0x05010000u);
    EXPECT_EQ(gl_waitFlg[kApmBoxId].pattern, 1u);  // messages waiting
    // Despite its name, the call counts the words waiting to be read, not the space left.
    EXPECT_EQ(msg_LGetRemainSize(&box()), 2);

    // Sends that store nothing.
    EXPECT_EQ(apm_LSendMsg8(0x0D, 0x1700000D, 7), 0);
    EXPECT_EQ(apm_LSendMsg4(0x13, 0x25010000), 0);
    EXPECT_EQ(apm_LSendMsg16(0x13, 0x10000000, 1, 2, 3), 0);
    EXPECT_EQ(box().writeIndex, 2u);
    // A message longer than the apm's four body words.
    const std::uint64_t tooLong[6] = {0x13000500, 0, 0, 0, 0, 0};
    EXPECT_EQ(msg_LSendMessage(&box(), tooLong), kMsgTooLong);
    EXPECT_EQ(box().writeIndex, 2u);

    // The load start leaves the same message in a fresh box.
    accomp_test::startEngine();
    // The trailing () zeroes the work area. The test owns it and frees it after the call; the
    // checks that follow read just the message box.
    StyleLoadInfo info{0, new std::uint8_t[kWorkAreaUsed](), 0, nullptr};
    StyleLoadRequest request{&info, nullptr, 0, 0};
    EXPECT_EQ(acc_SLLoadIniStyleFromFD(&request), 0);
    delete[] info.workArea;
    EXPECT_EQ(box().writeIndex, 2u);
    EXPECT_EQ(lMsgBoxBufApm[0], 0x13000100u);
    EXPECT_EQ(lMsgBoxBufApm[1], 0x05010000u);
}

TEST(MessageBox, RingKeepsOneWordFreeAndRefusesWhenFull) {
    accomp_test::startEngine();
    // 1023 messages of two words take 2046. One word has to stay free, because equal read and
    // write indexes mean an empty box, and a completely full ring would look the same.
    for (int i = 0; i < 1023; ++i) ASSERT_EQ(apm_LSendMsg4(0x13, std::uint64_t(i)), 0) << i;
    EXPECT_EQ(msg_LGetRemainSize(&box()), 2046);
    // The refusal comes back as bit 31 alone, and neither the index nor the buffer has moved.
    EXPECT_EQ(apm_LSendMsg4(0x13, 0x05010000), 0x80000000);
    EXPECT_EQ(box().writeIndex, 2046u);
    EXPECT_EQ(lMsgBoxBufApm[2046], 0u);  // nothing written past the stop
}

TEST(MessageBox, ExecutionRunsTheMailJobsAndRepliesToSynchronousSends) {
    accomp_test::startEngine();
    // A synchronous message whose reply flag (20) already holds an answer:
    // the send takes it without waiting.
    gl_waitFlg[20].pattern = 0x80000007;
    // The second byte, 0x14, names reply flag 20, and the lowest bit asks for a reply. Bit 31 of
    // the flag marks an answer as present and is stripped from the result, so 0x80000007 comes
    // back as 7.
    const std::uint64_t sync[2] = {0x13140101, 0x05010000};
    EXPECT_EQ(msg_LSendMessage(&box(), sync), 7);
    EXPECT_EQ(gl_waitFlg[20].pattern, 0u);  // wai_flg cleared what it returned

    // Executing: the mail job takes the body, and the reply (the job's
    // result, 0, with bit 31) lands on flag 20.
    apm_VExecApm();
    // The message was still in the box although its sender already had an answer; running it now
    // empties the box and posts a second one.
    EXPECT_EQ(box().readIndex, box().writeIndex);
    EXPECT_EQ(gl_waitFlg[20].pattern, 0x80000000u);
    EXPECT_EQ(gl_waitFlg[kApmBoxId].pattern, 0u);

    // The task-on check switches to the task-off form on an FF 01 message, and
    // back on an FF message with another job.
    EXPECT_EQ(apm_BVirtChkMessageId, apm_BChkMassageIdTskOn);
    apm_LSendMsg4(0x13, 0xFF010000);
    apm_VExecApm();
    EXPECT_EQ(apm_BVirtChkMessageId, apm_BChkMassageIdTskOff);
    // In the task-off form the code 0x50 gets through with id 0x16 but is turned into 0xFF with id
    // 0x13. The FF 02 message below also has id 0x13 and still takes effect, so the way back to
    // the task-on form stays open.
    EXPECT_EQ(apm_BChkMassageIdTskOff(0x50000000, 0x16), 0x50);
    EXPECT_EQ(apm_BChkMassageIdTskOff(0x50000000, 0x13), 0xFF);
    apm_LSendMsg4(0x13, 0xFF020000);
    apm_VExecApm();
    EXPECT_EQ(apm_BVirtChkMessageId, apm_BChkMassageIdTskOn);

    // Events: pending bits reach the event callback.
    static std::uint64_t seen = 0;
    box().event = [](std::uint64_t e) { seen = e; };
    msg_VSendEvent(&box(), 0x30);
    // Bit 1 stands for events and bit 0 for messages, so both can be pending in the one flag.
    EXPECT_EQ(gl_waitFlg[kApmBoxId].pattern, 2u);
    apm_VExecApm();
    EXPECT_EQ(seen, 0x30u);
    EXPECT_EQ(box().pendingEvents, 0u);

    // A wait on a flag with nothing set hands back 0 at once.
    std::uint64_t out = 99;
    EXPECT_EQ(_kernel_intfc_wai_flg_p_tr(30, ~0ull, 0, &out), 0);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(_kernel_intfc_set_flg_p_tr(101, 1), E_ID);
}

TEST(Apm, MessageCodesOtherThanFiveDoNothing) {
    accomp_test::startEngine();
    // Comparing whole snapshots catches a stray change in any state they list, which checking
    // single fields would miss.
    const auto before = startUpSnapshot();
    apm_VSendMsg(0x160000, -1);
    apm_VSendMsg(0x05FF0000, 0);  // job beyond the table
    apm_VSendMsg(0x05010000, 0);  // the one job, which does nothing
    EXPECT_EQ(startUpSnapshot(), before);
}

TEST(Apm, TempoAnswers) {
    struct Disp { std::uint64_t usec; std::uint16_t bpm; };
    // The tempo is 60000000 / usec, rounded and kept within 5 to 500, and 0 is answered with 120.
    // 545455 gives 109.9999 and must read 110, which truncation would miss; 119880 gives 500.5 and
    // would round to 501 without the limit.
    for (const Disp& d : {Disp{500000, 120}, Disp{0, 120}, Disp{100000, 500}, Disp{13000000, 5},
                          Disp{119881, 500}, Disp{119880, 500}, Disp{12000000, 5}, Disp{545455, 110}})
        EXPECT_EQ(apm_HGetDispTempo(d.usec), d.bpm) << d.usec;
    // The factor is fixed point with 0x10000 as 1, so 0x8000 halves the value. Results are held
    // between 120000 and 12000000, the same 500 and 5 beats per minute as above: 10000000 doubled
    // is cut to 12000000.
    EXPECT_EQ(apm_LGetAbsTempo(500000, 0x8000), 250000u);
    EXPECT_EQ(apm_LGetAbsTempo(100000, 0x10000), 120000u);
    EXPECT_EQ(apm_LGetAbsTempo(10000000, 0x20000), 12000000u);
    EXPECT_EQ(apm_LGetAbsTempo(0xFFFFFFFF, 0xFFFFFFFF), 12000000u);  // exact product, then clamped
    // The ratio is the second argument over the first: 100000 / 300000 * 65536 is 21845.3, cut to
    // 0x5555. A first argument of 0 gives 1.0 instead of a division by zero.
    EXPECT_EQ(apm_LGetRelTempo(500000, 250000), 0x8000u);
    EXPECT_EQ(apm_LGetRelTempo(250000, 500000), 0x20000u);
    EXPECT_EQ(apm_LGetRelTempo(300000, 100000), 0x5555u);
    EXPECT_EQ(apm_LGetRelTempo(0, 5), 0x10000u);
    EXPECT_EQ(apm_LGetRelTempo(7, 7), 0x10000u);
    accomp_test::startEngine();
    EXPECT_EQ(apm_LGetAcmpPstTmp(), 500000u);  // no style header
}

TEST(StartUp, SecondStartUpGivesTheStateOfTheFirst) {
    NW_REQUIRE_PYTHON("mido");
    // The snapshot records the length of this list, so messages left by earlier tests would spoil
    // the comparison.
    Arrangio::styleconv::sEventRcv.clear();
    accomp_test::startEngine();
    const auto fresh = startUpSnapshot();
    EXPECT_TRUE(Arrangio::styleconv::sEventRcv.empty());  // the power-on codes go to destination 3

    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("multi")), 0);
    EXPECT_EQ(acc_bLoadOkNg, 127);
    // From here the test disturbs as much of the recorded state as it can: through the normal
    // calls, by playing, and by writing fields directly.
    apm_LSendMsg4(0x13, 0x05010000);
    apm_LSendMsg8(0x13, 0x05010000, 3);
    apm_LSendMsg4(0x13, 0xFF010000);
    apm_VExecApm();  // switches the message check to its task-off form
    // This message and the event after it stay unprocessed, so the second start-up meets a box
    // that is not empty.
    apm_LSendMsg4(0x13, 0x05010000);
    msg_VSendEvent(&box(), 4);
    gl_idList[7] = 3;
    apm_bMetroVoice = 5;
    apm_bMetroVolume = 90;
    // Any valid address other than the start-up value will do, since the pointer is just compared.
    acc_psWexLoadWork = &apm_bMetroVoice;
    acc_VPartObjAllPartSetDynamicsExpand(50);
    acc_VPartObjAllPartSetAbcMdPartOn(0);
    acc_sTrackObject[3].trkOff = 0;
    acc_sTrackObject[3].trkData[0] = 1;
    acc_sTrackObject[3].keyBuf[0].source = 60;
    acc_sPlayObject.chordChgTimer = -960;
    acc_LPlayStart();
    acc_VChgChord(5, 0, 5, 0);
    for (int i = 0; i < 40; ++i) acc_LPlaySequence();  // into the second bar
    acc_sPlayObject.sendVarPrmFn(0x42, 1, 2, &acc_sPlayObject);
    my_acc_VTrkObjResetRpnNrpn();
    // Without this check the final comparison could pass simply because nothing had been
    // disturbed.
    ASSERT_NE(startUpSnapshot(), fresh);

    // Playing has filled the list. It must be empty both for the count in the snapshot and to show
    // that the start-up itself captures nothing.
    Arrangio::styleconv::sEventRcv.clear();
    initMyKernel();
    initMyItron();
    initMyCantor8();
    EXPECT_EQ(startUpSnapshot(), fresh);
    EXPECT_EQ(loadedHeader(), nullptr);
    EXPECT_TRUE(Arrangio::styleconv::sEventRcv.empty());
}

TEST(CommonUtilities, FixedExamples) {
    std::uint8_t buffer[16];
    sys_InzAllocBlk(buffer, sizeof buffer);
    // Sizes are rounded up to a multiple of 8, so 5 bytes use 8 of the 16. The request for 9 then
    // fails without moving the position, which is why the 8 after it still fits exactly.
    EXPECT_EQ(sys_AllocBlk(5), buffer);
    EXPECT_EQ(sys_AllocBlkPtr, 8u);
    EXPECT_EQ(sys_AllocBlk(9), nullptr);
    EXPECT_EQ(sys_AllocBlk(8), buffer + 8);
    EXPECT_EQ(sys_AllocBlk(0xFFFFFFFF), nullptr);  // no wrap to a tiny block

    struct Cmp { const char* a; const char* b; std::uint64_t n; int expected; };
    // 0 needs all n characters to match: "ab" against "ab" over 5 gives -1 because both end early.
    // A differing letter gives the difference of the characters, 'd' - 'b' = 2, so -1 can mean
    // either an early end or a letter one lower.
    for (const Cmp& c : {Cmp{"ab", "ab", 5, -1}, Cmp{"ab", "ab", 2, 0}, Cmp{"abc", "ab", 5, 1},
                         Cmp{"ab", "ac", 5, -1}, Cmp{"ad", "ab", 5, 2}})
        EXPECT_EQ(pub_SBStrnCmp(c.a, c.b, c.n), c.expected) << c.a << " " << c.b << " " << c.n;
    // Held in a variable because the result is compared by address, and two equal string literals
    // need not share one.
    const char* ba = "ba";
    EXPECT_EQ(pub_PBStrStr(ba, "a"), ba + 1);
    const char* xab = "xab";
    EXPECT_EQ(pub_PBStrStr(xab, "ab"), xab + 1);
    EXPECT_EQ(pub_PBStrStr("", "a"), nullptr);
    EXPECT_EQ(pub_PBStrStr("abc", "d"), nullptr);

    char out[6] = {};
    pub_VChgNumToAsciiWithSpace(7, 3, out);
    EXPECT_STREQ(out, "  7");
    pub_VChgNumToAsciiWithSpace(0, 3, out);
    EXPECT_STREQ(out, "  0");
    // A number wider than the field loses its leading digits, so 1205 in three places shows 205.
    pub_VChgNumToAsciiWithSpace(1205, 3, out);
    EXPECT_STREQ(out, "205");

    EXPECT_EQ(bit_BShortDataBitCount(0xFF00FF), 16);
    // The count covers all 64 bits, although the name speaks of short data.
    EXPECT_EQ(bit_BShortDataBitCount(~0ull), 64);

    // These two return 1 for a match, the reverse of strncmp. A '?' in the first string matches
    // any character, so "Ma?n" fits "Main", while "main?b" still fails on its last letter.
    EXPECT_EQ(pub_OStrniCmp("main a", "MAIN A", 6), 1);
    EXPECT_EQ(pub_OStrniCmp("main?b", "MAIN A", 6), 0);
    EXPECT_EQ(pub_OStrnCmp("Ma?n", "Main", 4), 1);
    char padded[6];
    // The fill shows how far the copy writes: two letters, zeros up to the count of 5, and the
    // sixth byte left as 'x'.
    std::memset(padded, 'x', sizeof padded);
    pub_PBStrnCpy(padded, "ab", 5);
    EXPECT_EQ(std::string(padded, 6), std::string("ab\0\0\0x", 6));

    std::uint32_t hi = 0, lo = 0;
    pub_ILongLongAdd(1, 0xFFFFFFFF, 0, 1, &hi, &lo);  // the carry crosses the halves
    EXPECT_EQ(hi, 2u);
    EXPECT_EQ(lo, 0u);
    // Each value is a high and a low 32-bit half. Taking 1 from a low half of 0 borrows from the
    // high one, so 2:0 becomes 1:FFFFFFFF.
    pub_ILongLongSub(2, 0, 0, 1, &hi, &lo);
    EXPECT_EQ(hi, 1u);
    EXPECT_EQ(lo, 0xFFFFFFFFu);
    EXPECT_EQ(pub_ILongLongCmp(1, 0, 0, 0xFFFFFFFF), 1);
    EXPECT_EQ(pub_LChgAsciiHexToBin(4, "7fA0"), 0x7FA0u);
    // Filled with 'z' so that the comparison with "ab" proves the terminator was written. The
    // returned pointer is past both line-end characters, ready for the next line.
    char line[8] = "zzzzzzz";
    const char* text = "ab\r\ncd";
    EXPECT_EQ(pub_PBStrStrCpy(line, text), text + 4);
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(pub_SHChgAsciiToNum(2, "4x"), -1);
    // The three-digit form needs all three digits: "042" is read as decimal 42, and "42" is
    // refused with -1.
    EXPECT_EQ(pub_SHChgAsciiToNum3("042"), 42);
    EXPECT_EQ(pub_SHChgAsciiToNum3("42"), -1);

    sys_VMciCallbackSystem(1, 0x41000100);
    EXPECT_EQ(sys_OHPStatus, 1);
    // Sent while the status is 1, so wrongly treating it as an unplug message would show up as 0.
    sys_VMciCallbackSystem(1, 0x41010000);  // not the headphone message
    EXPECT_EQ(sys_OHPStatus, 1);
    sys_VMciCallbackSystem(1, 0x41000200);
    EXPECT_EQ(sys_OHPStatus, 0);
    const std::uint64_t words[2] = {1, 2};
    // The sum includes the word at the end pointer and is then inverted: 1 + 2 = 3 gives ~3. With
    // the end before the start nothing is added, which leaves ~0.
    EXPECT_EQ(sys_LGetFlashCheckSum(words, words + 1), ~std::uint64_t{3});
    EXPECT_EQ(sys_LGetFlashCheckSum(words + 1, words), ~std::uint64_t{0});
}
