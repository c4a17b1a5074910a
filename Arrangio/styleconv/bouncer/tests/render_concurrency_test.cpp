// The real bouncer behind the converters' threads: renders from several
// threads give identical files, and a cancelled batch stops after the render
// in progress.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "Arrangio/StyleToSMFConverter.h"
#include "Arrangio/styleconv/BounceObject.h"
#include "Arrangio/styleconv/bouncer/StyleBounceMap.h"
#include "RenderRig.h"
#include "platform/testing/Process.h"

namespace sc = Arrangio::styleconv;

namespace {

// The bouncer's renderer, holding the first render until the test lets it go.
class HoldingRenderer : public sc::bounce::MapRenderer {
public:
    // The call is counted and announced before the first caller blocks, so waitForCalls(1) can
    // return while that render is still held. Later calls see a count above zero and pass straight
    // through, whether or not release() has run.
    sc::Result execute2(const sc::bounce::RenderRequest& request, sc::Bytes& output, bool& errorFlag) override {
        {
            std::unique_lock lock(mutex_);
            const bool first = calls_++ == 0;
            changed_.notify_all();
            if (first) changed_.wait(lock, [&] { return released_; });
        }
        // The lock's block has ended here, so calls() and release() never wait for a real render
        // to finish.
        return bouncer_.execute2(request, output, errorFlag);
    }
    bool waitForCalls(int n) {
        std::unique_lock lock(mutex_);
        // False means that 20 seconds passed with fewer than n calls; a count already reached
        // returns at once.
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return calls_ >= n; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    sc::BouncerRenderer bouncer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    bool released_ = false;
};

// The destructor sets null rather than the renderer that was there before, so each test calls
// SB_Init_ext before its first render.
struct Installed {
    explicit Installed(std::shared_ptr<sc::bounce::MapRenderer> r) { sc::bounce::setMapRenderer(std::move(r)); }
    ~Installed() { sc::bounce::setMapRenderer(nullptr); }
};

// Builds its own converter on each call, so threads share only the style data. A result without
// key "p" comes back as null for the caller to assert on.
Arrangio::Data coreRender(const Arrangio::Data& style) {
    Arrangio::StyleToSMFConverter c;
    render_test::setCoreMap(c);
    c.readyForConvertCancellingPreviouseConvert(true);
    c.addStyle(style, "p");
    auto d = c.convertToSmf();
    return d.count("p") ? d.at("p") : nullptr;
}

}  // namespace

TEST(BouncerConcurrency, ThreadsRenderingThroughTheirOwnConvertersGetIdenticalFiles) {
    NW_REQUIRE_PYTHON("mido");
    render_test::Rig rig;
    const auto style = Arrangio::makeData(rig.phraseStyle("P", 0x000101));
    SB_Init_ext(nullptr, 0x100);  // installs the bouncer
    SB_Term();
    const auto reference = coreRender(style);
    ASSERT_TRUE(reference);
    // Without this check, files that are identical but hold no notes would pass the comparison
    // below.
    ASSERT_FALSE(rig.notes(*reference).empty());
    constexpr int kThreads = 8;
    // Sized before the threads start: each one assigns only its own element, the vector never
    // reallocates, and the joins come before any read.
    std::vector<Arrangio::Data> files(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { files[t] = coreRender(style); });
    for (auto& th : threads) th.join();
    for (const auto& f : files) {
        ASSERT_TRUE(f);
        EXPECT_EQ(*f, *reference);
    }
}

TEST(BouncerConcurrency, CancelledBatchStopsAfterTheRenderInProgress) {
    NW_REQUIRE_PYTHON("mido");
    render_test::Rig rig;
    const auto style = Arrangio::makeData(rig.phraseStyle("P", 0x000101));
    SB_Init_ext(nullptr, 0x100);
    SB_Term();
    const auto reference = coreRender(style);
    ASSERT_TRUE(reference);

    auto holding = std::make_shared<HoldingRenderer>();
    // Declared before the converter, so the converter is destroyed first and the renderer is
    // cleared after it.
    Installed installed(holding);
    Arrangio::StyleToSMFConverter converter;
    render_test::setCoreMap(converter);
    converter.readyForConvertCancellingPreviouseConvert(true);
    for (const char* key : {"a", "b", "c", "d"}) converter.addStyle(style, key);
    std::atomic<bool> firstCalled{false};
    converter.convertToSmfOutputUsingBlockAsynchronously([&](Arrangio::DataDictionary) { firstCalled = true; });
    // Cancelling before the first render has begun could leave it uncounted, and the total below
    // would not be 2.
    ASSERT_TRUE(holding->waitForCalls(1));
    converter.readyForConvertCancellingPreviouseConvert(true);  // while pair "a" is held
    converter.addStyle(style, "next");
    std::promise<Arrangio::DataDictionary> second;
    converter.convertToSmfOutputUsingBlockAsynchronously([&](Arrangio::DataDictionary d) { second.set_value(d); });
    // Released only once the cancellation and the next batch are in place, so "b" cannot start in
    // between.
    holding->release();
    auto done = second.get_future();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const auto dict = done.get();
    EXPECT_FALSE(firstCalled.load());
    // One call for the held "a" plus one for "next" makes 2; an uncancelled batch would give 4 + 1
    // = 5.
    EXPECT_EQ(holding->calls(), 2) << "no second pair of the cancelled batch renders";
    ASSERT_TRUE(dict.count("next"));
    EXPECT_EQ(*dict.at("next"), *reference);
}
