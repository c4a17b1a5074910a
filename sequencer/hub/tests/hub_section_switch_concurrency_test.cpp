// Section requests on the main thread while the render thread plays: a
// request takes over at the next bar line, and until then the playing phrase
// keeps sounding, however often the request changes within the measure.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/EventPool.h"
#include "sequencer/testing/SourcePatternRenderer.h"
#include "support/HubFixture.h"
#include "support/ObservedProject.h"

namespace nw::sequencer {
namespace {

using test::HubFixture;

// The render thread, running as many cycles as the main thread has allowed.
class GatedRender {
public:
    explicit GatedRender(HubFixture& f)
        : thread_([this, &f] {
              while (!done_.load(std::memory_order_acquire)) {
                  if (rendered_.load(std::memory_order_relaxed) < allowed_.load(std::memory_order_acquire)) {
                      f.clock.advance(HubFixture::kCycleSeconds);
                      f.driver->renderCycles(1);
                      rendered_.fetch_add(1, std::memory_order_release);
                  } else {
                      std::this_thread::yield();
                  }
              }
          }) {}
    ~GatedRender() { stop(); }
    GatedRender(const GatedRender&) = delete;
    GatedRender& operator=(const GatedRender&) = delete;

    // Main thread.
    void allow(int cycles) { allowed_.fetch_add(cycles, std::memory_order_release); }
    void waitIdle() const {
        while (rendered_.load(std::memory_order_acquire) < allowed_.load(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void stop() {
        done_.store(true, std::memory_order_release);
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::atomic<int> allowed_{0}, rendered_{0};
    std::thread thread_;
};

struct Request {
    std::uint32_t tick;
    int section;
};

std::vector<std::int32_t> slotsOf(int section) {
    std::vector<std::int32_t> slots;
    for (int part = 0; part < kPartCount; ++part) slots.push_back(section * kPartCount + part);
    return slots;
}

// Part 0 holds a phrase in section 0 (keys 60..75, one a beat) and in
// section 1 (keys 80..95), 16 beats each. The key of beat b is the phrase of
// the last request made before b's measure began, at b's place in the loop.
std::vector<int> keysTheBarLineRuleGives(const std::vector<Request>& requests, int beats) {
    std::vector<int> keys;
    for (int b = 0; b < beats; ++b) {
        int section = 0;
        for (const Request& q : requests)
            if (q.tick < static_cast<std::uint32_t>(b / 4) * 960) section = q.section;
        keys.push_back((section == 0 ? 60 : 80) + b % 16);
    }
    return keys;
}

// Plays section 0, takes `requests` (each while the render thread runs the
// next few cycles) and returns the keys part 0 struck.
std::vector<int> playRequests(const std::vector<Request>& requests, int beats) {
    test::ObservedProject project;
    auto& mm = model::ModelManager::sharedManager();
    for (int s = 0; s < 2; ++s) mm.sectionModelAtIndex(s)->setSectionLength(16);
    mm.commonModel().setChainPlay(false);
    HubFixture f(std::make_shared<testing::SourcePatternRenderer>());
    SequenceManager& h = *f.hub;
    for (const auto& [slot, first] : {std::pair{0, 60}, std::pair{8, 80}}) {
        mm.phraseModelAtIndex(slot)->setIsValid(true);
        EXPECT_TRUE(h.createPatternPhraseAtIndex(slot, std::nullopt));
        EventList events;
        for (int b = 0; b < 16; ++b)
            events.push_back(makeEvent<SongEventNoteOn>(static_cast<std::uint32_t>(b * 240),
                                                        static_cast<std::uint8_t>(first + b), 90, 120));
        EXPECT_TRUE(h.pattSeq()->setEvents(events, h.patternPhraseAtIndex(slot)->songTrack()));
    }
    h.enablePatternPhrasePlaybackAtIndexArray(slotsOf(0), 0, false);
    h.midiTimer()->setBpm(120);
    h.start();
    GatedRender render(f);
    auto step = [&] {
        render.allow(1);
        dispatch::drainMainQueue();  // beside the cycle: the render thread's reports
        render.waitIdle();
    };
    for (const Request& q : requests) {
        while (h.songSeq()->seqPositionTick() < q.tick) step();
        render.allow(4);  // about 11 ticks, run while the request is taken
        h.enablePatternPhrasePlaybackAtIndexArray(slotsOf(q.section), q.section, false);
        dispatch::drainMainQueue();
        render.waitIdle();
    }
    while (h.songSeq()->seqPositionTick() < static_cast<std::uint32_t>(beats * 240 + 120)) step();
    render.stop();
    dispatch::drainMainQueue();
    h.stop();
    dispatch::drainMainQueue();
    std::vector<int> keys;
    for (const auto& m : f.toneGenerator())
        if (m.size() == 3 && m[0] == 0x90 && m[2] > 0) keys.push_back(m[1]);
    return keys;
}

TEST(HubSectionSwitch, RequestsWithinAMeasureLeaveTheOldPhraseSoundingToTheBarLine) {
    struct Case {
        const char* name;
        std::vector<Request> requests;  // after section 0 before the start
    };
    std::vector<Case> cases = {
        {"away and back", {{168, 1}, {305, 0}}},
        {"twice away within a measure", {{168, 1}, {305, 1}, {1100, 0}}},
        {"away and back twice within a measure", {{100, 1}, {300, 0}, {500, 1}, {700, 0}}},
        {"away, back, away across bars", {{100, 1}, {500, 0}, {1000, 1}, {2100, 0}, {2500, 1}, {2700, 0}}},
    };
    // Thirty at random, none within 30 ticks of a bar line (a request is taken
    // up to a few cycles after its tick).
    std::mt19937 random(39);
    Case thirty{"thirty at random", {}};
    std::uint32_t tick = 0;
    for (int i = 0; i < 30; ++i) {
        tick += 40 + random() % 400;
        if (tick % 960 < 30) tick += 30;
        if (tick % 960 > 900) tick += 90;
        thirty.requests.push_back({tick, static_cast<int>(random() % 2)});
    }
    cases.push_back(thirty);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int beats = static_cast<int>(c.requests.back().tick / 960 + 2) * 4;
        const std::vector<int> want = keysTheBarLineRuleGives(c.requests, beats);
        std::vector<int> got = playRequests(c.requests, beats);
        EXPECT_GE(got.size(), want.size());
        got.resize(want.size());  // a missing note shows as key 0
        EXPECT_EQ(got, want);
    }
}

}  // namespace
}  // namespace nw::sequencer
