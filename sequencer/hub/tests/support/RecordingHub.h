// A hub with slot 0 ready for pattern recording: a valid phrase of the given
// length without data, its pattern phrase made by the hub, record grid a
// quarter note (240 ticks), replace mode over all events, 120 bpm; helpers to
// run cycles until the phrase's track reaches a tick, to receive MIDI on an
// input thread of its own and to read the timer's tempo. Main thread.
#pragma once

#include <thread>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "support/HubFixture.h"

namespace nw::sequencer::test {

struct RecDelegate : SequenceManagerDelegate {
    std::vector<std::int32_t> recStates;
    void sequenceManagerReceiveControlChange(SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    void sequenceManagerReceivePitchBend(SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    bool respondsToDidChangeRecState() const override { return true; }
    void sequenceManagerDidChangeRecState(SequenceManager&, std::int32_t s, SeqMode, std::int64_t) override {
        recStates.push_back(s);
    }
};

struct RecHub : HubFixture {
    model::ModelManager& mm = model::ModelManager::sharedManager();
    RecDelegate d;
    std::vector<SongTrackNotice> notices;
    // With `renderer`, the hub renders through it (HubFixture).
    explicit RecHub(double phraseLength = 8.0, std::int64_t recTempo = 5, bool oneLoop = false,
                    std::shared_ptr<StyleRenderer> renderer = nullptr)
        : HubFixture(std::move(renderer)) {
        mm.newProject();
        model::AppModel& app = mm.appModel();
        app.setRecQuantize(3);  // a quarter note: 240 ticks
        app.setRecMode(0);
        app.setRecTarget(0);
        app.setRecTempo(recTempo);
        app.setRecIsOneLoop(oneLoop);
        app.setActiveSection(0);
        mm.commonModel().setTempo(120);
        model::PhraseModel* p = mm.phraseModelAtIndex(0);
        p->setIsValid(true);
        p->setPhraseLength(phraseLength);
        p->setSmfData(std::nullopt);  // a valid phrase without data
        EXPECT_TRUE(hub->createPatternPhraseAtIndex(0, std::nullopt));
        hub->setDelegate(&d);
        hub->setBpm(120);
    }
    ~RecHub() {
        hub->setDelegate(nullptr);
        mm.appModel().setRecIsOneLoop(false);
        mm.appModel().setRecTempo(5);
        mm.newProject();
    }
    const SongTrackRecRef& track() { return hub->patternPhraseAtIndex(0)->songTrack(); }
    // Render cycles on this thread, the main queue drained after each.
    void cycle() {
        clock.advance(kCycleSeconds);
        ASSERT_TRUE(driver->renderCycles(1));
        dispatch::drainMainQueue();
        while (auto n = hub->dequeSongTrackNotice()) notices.push_back(std::move(*n));
    }
    void until(std::uint32_t trackTick) {
        for (int i = 0; i < 2000 && track()->trackPositionTick() < trackTick; ++i) cycle();
    }
    // Received on an input thread of its own, as the port's thread would.
    void receive(std::vector<std::uint8_t> bytes) {
        std::thread input([&] { hub->receivedMidiMessageFromExternal(bytes.data(), static_cast<std::uint16_t>(bytes.size())); });
        input.join();
    }
    float timerBpm() const { return static_cast<float>(60.0 / (hub->midiTimer()->tickIntervalSec() * 240.0)); }
};

}  // namespace nw::sequencer::test
