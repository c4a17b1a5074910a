// Routing: each entry point's queue and route bits, the tracks' events as
// MIDI with the bank histories and the screen reports, lost active sensing,
// a track's set-up and the voice a phrase brings when it enters its block.
#include <gtest/gtest.h>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "support/HubFixture.h"

namespace nw::sequencer {
namespace {

using test::Bytes;
using test::drainQueue;
using test::HubFixture;
using test::Queued;

// Keeps each report as three bytes: channel, then controller number and value, or the low and high
// byte of a bend. There is no lock, because the hub reports while the main queue is drained and a
// test reads the lists on that same thread.
struct Reports : SequenceManagerDelegate {
    std::vector<Bytes> cc, bend;
    void sequenceManagerReceiveControlChange(SequenceManager&, std::uint8_t ch, std::uint8_t n,
                                             std::uint8_t v) override {
        cc.push_back({ch, n, v});
    }
    void sequenceManagerReceivePitchBend(SequenceManager&, std::uint8_t ch, std::uint8_t l, std::uint8_t m) override {
        bend.push_back({ch, l, m});
    }
};

// The option bits can be read from the cases: 1 sends to the tone generator, 2 to the external
// ports. So 3 reaches both, while 5 and 9 lack the 2 and stay off the ports.
TEST(HubRouting, EachEntryPointQueuesOnItsQueueWithItsRouteBits) {
    HubFixture f;
    SequenceManager& h = *f.hub;
    const Bytes m = {0x93, 60, 100};
    struct Case {
        const char* name;
        std::function<void()> send;
        int queue;
        std::uint8_t options;
    };
    // The last argument of the external-only and internal-only calls is a switch: false falls back
    // to 7, the same as the plain main-thread call. Force damp gives 9 for either value.
    const std::vector<Case> cases = {
        {"main thread", [&] { h.outMidiMessageFromMainThread(m.data(), 3); }, 0, 7},
        {"external only", [&] { h.outMidiMessageFromMainThreadExternalOnly(m.data(), 3, true); }, 0, 2},
        {"external only NO", [&] { h.outMidiMessageFromMainThreadExternalOnly(m.data(), 3, false); }, 0, 7},
        {"internal only", [&] { h.outMidiMessageFromMainThreadInternalOnly(m.data(), 3, true); }, 0, 1},
        {"internal only NO", [&] { h.outMidiMessageFromMainThreadInternalOnly(m.data(), 3, false); }, 0, 7},
        {"force damp", [&] { h.outMidiMessageFromMainThreadForceDamp(m.data(), 3, true); }, 0, 9},
        {"force damp NO", [&] { h.outMidiMessageFromMainThreadForceDamp(m.data(), 3, false); }, 0, 9},
        {"motion", [&] { h.outMidiMessageFromCoreMotion(m.data(), 3); }, 1, 7},
        {"received", [&] { h.receivedMidiMessageFromExternal(m.data(), 3); }, 2, 5},
        {"held-note clean-up", [&] { h.receivedMidiMessageFromMainThreadNoteOff(m.data(), 3); }, 3, 5},
        {"sequencer", [&] { h.outMidiMessageFromSequencer(m.data(), 3); }, 4, 3},
    };
    for (const Case& c : cases) {
        c.send();
        // Each queue is drained after each send, not just the expected one, so a stray copy is
        // caught under the case that made it.
        for (int q = 0; q < MultiChannelAUPlayer::kQueueCount; ++q) {
            const auto got = drainQueue(*f.engine, q);
            if (q == c.queue) {
                EXPECT_EQ(got, (std::vector<Queued>{{m, c.options}})) << c.name;
            } else {
                EXPECT_TRUE(got.empty()) << c.name << " leaked into queue " << q;
            }
        }
    }
}

TEST(HubRouting, ReceivedControllersAndBendsAreReportedOnTheMainQueueOnlyForTheReportedSet) {
    HubFixture f;
    Reports reports;
    f.hub->setDelegate(&reports);
    // Controllers 7 and 94 are in the reported set and 64 is not; the note gives no report either.
    // The channel is the low four bits of the status byte, so 0xE5 is reported as channel 5.
    const std::vector<Bytes> in = {{0xB3, 7, 90}, {0xB3, 64, 127}, {0xE5, 1, 64}, {0x93, 60, 1}, {0xB0, 94, 3}};
    std::thread input([&] {
        for (const Bytes& m : in)
            f.hub->receivedMidiMessageFromExternal(m.data(), static_cast<std::uint16_t>(m.size()));
    });
    // With the input thread finished before the first check, an empty list shows that reports wait
    // for the main queue, not that the thread was late.
    input.join();
    EXPECT_TRUE(reports.cc.empty());  // nothing before the main queue runs
    dispatch::drainMainQueue();
    EXPECT_EQ(reports.cc, (std::vector<Bytes>{{3, 7, 90}, {0, 94, 3}}));
    EXPECT_EQ(reports.bend, (std::vector<Bytes>{{5, 1, 64}}));
    // All of it reaches the tone generator, none is echoed to the ports.
    f.cycles(1);
    EXPECT_EQ(f.toneGenerator().size(), in.size());
    EXPECT_TRUE(f.port.take().empty());
    // The hub was given a plain pointer, and `reports` is destroyed before the fixture, so the
    // pointer is cleared first.
    f.hub->setDelegate(nullptr);
}

TEST(HubRouting, LostActiveSensingSilencesAllSixteenChannelsInternallyThenResetsTheirControllers) {
    HubFixture f;
    f.hub->disconnectActiveSensing();
    std::vector<Queued> expected;
    // The order counts: controller 120 (all sound off) goes to all sixteen channels before 121
    // (reset all controllers) goes to the first, 32 messages in all.
    for (std::uint8_t cc : {120, 121}) {
        for (std::uint8_t ch = 0; ch < 16; ++ch) expected.push_back({{static_cast<std::uint8_t>(0xB0 | ch), cc, 0}, 1});
    }
    EXPECT_EQ(drainQueue(*f.engine, 0), expected);
}

TEST(HubRouting, TrackEventsBecomeMidiAndSequencedBanksShowOnThePartWithTheProgram) {
    HubFixture f;
    Reports reports;
    f.hub->setDelegate(&reports);
    auto& mm = model::ModelManager::sharedManager();
    SongTrack track;
    {
        dispatch::RenderThreadScope render;
        f.hub->trackSendNoteOnCh(track, 9, 36, 99, 120, 0);
        // A note-off goes out as a note-on with velocity 0, here 0x99, 36, 0. The 120 passed to
        // the note-on above appears in no message.
        f.hub->trackSendNoteOffCh(*f.hub->songSeq()->noteOffTrack(), 9, 36, 0);
        f.hub->trackSendControlChangeCh(track, 9, 0, 8, 0);
        f.hub->trackSendControlChangeCh(track, 9, 32, 2, 0);
        f.hub->trackSendControlChangeCh(track, 9, 7, 77, 0);
        f.hub->trackSendControlChangeCh(track, 9, 64, 127, 0);
        f.hub->trackSendPitchBendCh(track, 9, 0, 80, 0);
        f.hub->trackSendProgramChangeCh(track, 9, 5, 0);
    }
    const std::vector<Queued> expected = {
        {{0x99, 36, 99}, 3}, {{0x99, 36, 0}, 3},   {{0xB9, 0, 8}, 3},  {{0xB9, 32, 2}, 3},
        {{0xB9, 7, 77}, 3},  {{0xB9, 64, 127}, 3}, {{0xE9, 0, 80}, 3}, {{0xC9, 5}, 3},
    };
    EXPECT_EQ(drainQueue(*f.engine, 4), expected);
    // The track calls set the histories themselves: the main queue has not run yet.
    EXPECT_EQ(f.hub->voiceBankMSBHistory(9), 8);
    EXPECT_EQ(f.hub->voiceBankLSBHistory(9), 2);
    // Channel 9 belongs to no part by default: give it to part 5.
    auto positions = mm.commonModel().trackPositions();
    const auto saved = positions;
    // A report finds its part when the main queue runs, not when the event was sent, so mapping
    // channel 9 this late still works as long as it comes before the drain.
    positions[5] = plist::Value(std::int64_t{9});
    mm.commonModel().setTrackPositions(positions);
    const bool clockOut = f.hub->isClockOut();
    dispatch::drainMainQueue();
    // Of the four controllers sent, only 7 is reported. The bank bytes from 0 and 32 reach the
    // part's model along with program 5, as checked below.
    EXPECT_EQ(reports.cc, (std::vector<Bytes>{{9, 7, 77}}));
    EXPECT_EQ(reports.bend, (std::vector<Bytes>{{9, 0, 80}}));
    auto* part = mm.trackModelAtIndex(5);
    EXPECT_EQ(part->trackVceMSB(), 8);
    EXPECT_EQ(part->trackVceLSB(), 2);
    EXPECT_EQ(part->trackVcePgm(), 5);
    EXPECT_EQ(f.hub->isClockOut(), clockOut);
    mm.commonModel().setTrackPositions(saved);
    f.hub->setDelegate(nullptr);
}

TEST(HubRouting, ATrackStartSendsResetThenThePartsSoundSettingsInOrder) {
    HubFixture f;
    auto& mm = model::ModelManager::sharedManager();
    auto* m = mm.trackModelAtIndex(2);
    const std::int64_t values[] = {10, 11, 12, 13, 14, 15, 16, 17, 100, 64, 20, 21, 22};
    m->setFilterCutoff(values[0]), m->setFilterReso(values[1]), m->setAegAttack(values[2]);
    m->setAegDecay(values[3]), m->setAegRelease(values[4]), m->setVibratoRate(values[5]);
    m->setVibratoDepth(values[6]), m->setVibratoDelay(values[7]), m->setVolume(values[8]), m->setPan(values[9]);
    m->setVarSend(values[10]), m->setChoSend(values[11]), m->setRevSend(values[12]);
    m->setPortamentSwitch(true), m->setPortamentTime(300);  // low 8 bits: 44
    // The set-up is sent from the render thread's copies of the model, so they are refreshed after
    // the last setter and before the call.
    f.hub->refreshRenderCopiesFromModel();
    SongTrack track;
    {
        dispatch::RenderThreadScope render;
        f.hub->trackSendSetupEvents(track, 2);
        track.setTrackTag(kTrackTagRemovalPending);
        f.hub->trackSendSetupEvents(track,
                                    2);  // a track on its way out sends nothing
    }
    // Controller 121 has to lead: sent after the others it would reset some of the values just
    // given.
    std::vector<Queued> expected = {{{0xB2, 121, 0}, 3}};
    const std::pair<std::uint8_t, std::uint8_t> sent[] = {{74, 10}, {71, 11}, {73, 12}, {75, 13},  {72, 14},
                                                          {76, 15}, {77, 16}, {78, 17}, {7, 100},  {10, 64},
                                                          {94, 20}, {93, 21}, {91, 22}, {65, 127}, {5, 44}};
    for (auto [cc, value] : sent) expected.push_back({{0xB2, cc, value}, 3});
    EXPECT_EQ(drainQueue(*f.engine, 4), expected);
}

TEST(HubRouting, ABlockEntrySendsThePhrasesVoiceUnlessThereIsNoneOrThePartDoesNotLinkIt) {
    struct Case {
        const char* name;
        std::int64_t program;
        bool voiceLink;
        bool hosted;
        std::vector<Queued> expected;
    };
    // The banks go before the program because a receiver applies a bank selection at the next
    // program change; the other way round, program 40 would come from the old bank.
    const std::vector<Case> cases = {
        {"voice", 40, true, false, {{{0xB3, 0, 7}, 3}, {{0xB3, 32, 1}, 3}, {{0xC3, 40}, 3}}},
        {"program -1", -1, true, false, {}},
        {"voice link off", 40, false, false, {}},
        {"hosted instrument", 40, true, true, {}},
    };
    auto& mm = model::ModelManager::sharedManager();
    for (const Case& c : cases) {
        HubFixture f;
        auto* part = mm.trackModelAtIndex(3);
        part->setVoiceLink(c.voiceLink);
        part->setInterAppAudioManufacturer(c.hosted ? 0x41424344u : 0xFFFFFFFFu);
        part->setTrackVcePgm(0);
        f.hub->refreshRenderCopiesFromModel();
        auto track = std::make_shared<SongTrack>();
        track->setTrackCh(3);
        // Block entry finds the voice through the track's owner entry, here song slot 12, so the
        // entry is set before the call. With program -1 in it, not even the bank bytes are sent.
        f.hub->renderCopies().setOwner(kSeqModeSong, 12, track.get(), packVoice(7, 1, c.program));
        {
            dispatch::RenderThreadScope render;
            f.hub->trackDidEnterTrackBlockRange(*track, {0, 960});
        }
        EXPECT_EQ(drainQueue(*f.engine, 4), c.expected) << c.name;
        dispatch::drainMainQueue();
        // The part's own program follows on the main queue, and only where MIDI was sent: 40 in
        // the first case, still 0 in the others.
        EXPECT_EQ(part->trackVcePgm(), c.expected.empty() ? 0 : 40) << c.name;
        part->setInterAppAudioManufacturer(0xFFFFFFFFu);
        part->setVoiceLink(false);
    }
}

TEST(HubRouting, OnlyChannelsZeroToSevenWithAMappedPartGoToAHostedInstrument) {
    HubFixture f;
    // Channel 2 is part 4's, whose instrument listens on channel 0; channel 9 is
    // mapped nowhere that counts.
    f.hub->setInstAppDispToPart(2, 4);
    // Two steps lead to the hosted instrument: channel 2 gives part 4, and part 4 gives output
    // channel 0. Channel 6 gets only as far as part 1, so its note stays with the tone generator.
    f.hub->setInstAppPartToOutCh(4, 0);
    f.hub->setInstAppDispToPart(6, 1);  // part 1 has no instrument (255)
    const Bytes onTwo = {0x92, 60, 100}, onSix = {0x96, 60, 100};
    f.hub->outMidiMessageFromMainThreadInternalOnly(onTwo.data(), 3, true);
    f.hub->outMidiMessageFromMainThreadInternalOnly(onSix.data(), 3, true);
    f.cycles(1);
    // The hosted one leaves the tone generator; the other plays there.
    EXPECT_EQ(f.toneGenerator(), (std::vector<Bytes>{onSix}));
}

}  // namespace
}  // namespace nw::sequencer
