// The converters' locking and cancellation, with a fake render step.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "Arrangio/SMFToStyleConverter.h"
#include "Arrangio/SMFToStyleConverterImpl.h"
#include "Arrangio/StyleToSMFConverter.h"
#include "support/FakeRenderer.h"

using namespace nw::arrangiotest;
using Arrangio::Bytes;
using Arrangio::makeData;

namespace {

// The id is the first byte of the style. The fake's output carries it right after "MThd", so a
// result can be traced back to the style it came from.
Arrangio::Data styleNamed(std::uint8_t id) { return makeData(Bytes{id, 1, 2, 3}); }

}  // namespace

TEST(ConverterConcurrency, RendersOfDifferentConvertersNeverOverlap) {
    auto fake = std::make_shared<FakeRenderer>();
    fake->holdUs = 200;
    ScopedRenderer installed(fake);
    constexpr int kThreads = 8, kPairs = 4;
    std::vector<std::thread> threads;
    std::vector<Arrangio::DataDictionary> results(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. results is shared without a
        // lock: each thread assigns only its own element, and the elements are read after the
        // joins.
        threads.emplace_back([t, &results] {
            Arrangio::StyleToSMFConverter converter;
            converter.readyForConvertCancellingPreviouseConvert(true);
            converter.setSectionMeasureLength(0, 2);
            // Ids stay distinct as long as kPairs is at most 16: thread 7, pair 3 gives 7 * 16 + 3
            // = 115, which also fits the byte.
            for (int p = 0; p < kPairs; ++p) converter.addStyle(styleNamed(std::uint8_t(t * 16 + p)), std::to_string(p));
            results[t] = converter.convertToSmf();
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(fake->maxInside.load(), 1);
    EXPECT_EQ(fake->calls.load(), kThreads * kPairs);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(results[t].size(), std::size_t(kPairs));
        for (int p = 0; p < kPairs; ++p)
            EXPECT_EQ(*results[t].at(std::to_string(p)), (Bytes{'M', 'T', 'h', 'd', std::uint8_t(t * 16 + p), 1, 2, 3}));
    }
}

TEST(ConverterConcurrency, CancelledAsynchronousBatchNeverCallsItsBlock) {
    auto fake = std::make_shared<FakeRenderer>();
    ScopedRenderer installed(fake);
    Arrangio::StyleToSMFConverter converter;
    converter.readyForConvertCancellingPreviouseConvert(true);
    converter.setSectionMeasureLength(0, 1);
    converter.addStyle(styleNamed(1), "a");
    converter.addStyle(styleNamed(2), "b");
    fake->holdRenders(true);
    std::atomic<bool> firstCalled{false};
    converter.convertToSmfOutputUsingBlockAsynchronously([&](Arrangio::DataDictionary) { firstCalled = true; });
    // The cancel below must land while "a" is inside the renderer. Without this wait the batch
    // could be cancelled before it starts, and the count of 2 at the end would no longer be
    // certain.
    ASSERT_TRUE(fake->waitForEntered(1));
    converter.readyForConvertCancellingPreviouseConvert(true);  // while pair "a" renders
    converter.addStyle(styleNamed(3), "c");
    std::promise<std::pair<Arrangio::DataDictionary, std::thread::id>> second;
    converter.convertToSmfOutputUsingBlockAsynchronously([&](Arrangio::DataDictionary d) {
        second.set_value({std::move(d), std::this_thread::get_id()});
    });
    // Renders are released only after the second batch is queued, so the first one is already
    // cancelled when "a" comes back.
    fake->holdRenders(false);
    auto done = second.get_future();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto [dict, thread] = done.get();
    EXPECT_FALSE(firstCalled.load());
    EXPECT_EQ(dict.size(), 1u);
    EXPECT_TRUE(dict.count("c"));
    EXPECT_NE(thread, std::this_thread::get_id()) << "the block runs on the framework's queue";
    // The two calls are "a", which was already rendering when the cancel came, and "c".
    EXPECT_EQ(fake->calls.load(), 2) << "pair b of the cancelled batch is never rendered";
}

TEST(ConverterConcurrency, LaterPhraseRequestCancelsAQueuedOne) {
    Arrangio::SMFToStyleConverter converter;
    // A track body of four bytes: delta time 0 and the end-of-track event FF 2F 00.
    converter.setSourcePatternSMF(makeData(Bytes{0x00, 0xFF, 0x2F, 0x00}));
    std::promise<void> release;
    // A shared_future can be copied along with the lambda that captures it; a plain future can
    // only be moved.
    auto gate = release.get_future().share();
    // Hold the converter's queue so both requests are queued before either runs.
    Arrangio::SMFToStyleConverterAccess::queue(converter).async([gate] { gate.wait(); });
    std::atomic<int> firstCalls{0};
    std::promise<std::pair<Arrangio::Data, std::thread::id>> second;
    converter.convertToStyleOutputUsingBlockAsynchronously([&](Arrangio::Data) { ++firstCalls; });
    converter.convertToStyleOutputUsingBlockAsynchronously([&](Arrangio::Data image) {
        second.set_value({image, std::this_thread::get_id()});
    });
    // Opening the gate any earlier could let the first request run to its end before the second
    // one exists to cancel it.
    release.set_value();
    auto done = second.get_future();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto [image, thread] = done.get();
    ASSERT_TRUE(image);
    // The 4 is the source body set above; the other terms are fixed parts, giving 175 bytes in
    // all.
    EXPECT_EQ(image->size(), 14u + 8 + 54 + 4 + 95);
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(firstCalls.load(), 0);
}

TEST(ConverterConcurrency, ConverterMayGoWhileItsJobIsQueued) {
    // The promise is declared outside the inner block because the callback holds a reference to it
    // and may run after the converter is destroyed.
    std::promise<Arrangio::Data> result;
    {
        Arrangio::SMFToStyleConverter converter;
        converter.setSourcePatternSMF(makeData(Bytes{0x00, 0xFF, 0x2F, 0x00}));
        converter.convertToStyleOutputUsingBlockAsynchronously([&](Arrangio::Data image) { result.set_value(image); });
    }
    auto done = result.get_future();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(done.get());
}
