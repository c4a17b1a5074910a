// When memory runs out inside the framework, its entry points answer their
// failure value (nullptr, NO, a result code) and no exception leaves them.
// This program replaces operator new: on the arming thread it can fail every
// allocation from a size on, or exactly the k-th one, so each allocation of a
// call is made to fail once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "Arrangio/Arrangio.h"
#include "Arrangio/styleconv/SmfStyle.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/TestHome.h"

namespace {

thread_local bool tArmed = false;
thread_local bool tFired = false;
thread_local long tCount = 0;
thread_local long tFailAt = -1;                         // the k-th allocation fails
thread_local std::size_t tFailFrom = static_cast<std::size_t>(-1);  // and any this large

}  // namespace

namespace {

// Only the throwing forms fail: a nothrow request (a sort's scratch buffer)
// has its own fallback and is no failure of the call.
void* allocate(std::size_t n, bool mayFail = true) {
    if (mayFail && tArmed && (n >= tFailFrom || tCount++ == tFailAt)) {
        tFired = true;
        return nullptr;
    }
    return std::malloc(n ? n : 1);
}

}  // namespace

// Every form, so that no block of one allocator reaches the other's free.
void* operator new(std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, false); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, false); }
// The replacement pair is malloc/free on both sides; the compiler cannot see
// that the frees belong to the replaced operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using Arrangio::Bytes;
using Arrangio::Data;
namespace sc = Arrangio::styleconv;

// Arms the failing allocator on this thread for the lifetime of the object.
struct FailingAllocations {
    FailingAllocations(long failAt, std::size_t failFrom) {
        tCount = 0, tFailAt = failAt, tFailFrom = failFrom, tFired = false, tArmed = true;
    }
    ~FailingAllocations() { tArmed = false; }
    bool fired() const { return tFired; }
};

// A phrase of `pairs` note-on/note-off pairs, as a MIDI file of one track.
Data phrase(std::size_t pairs) {
    Bytes track;
    for (std::size_t i = 0; i < pairs; ++i) track.insert(track.end(), {0x00, 0x90, 60, 100, 0x10, 0x80, 60, 0});
    Bytes smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    for (int s = 24; s >= 0; s -= 8) smf.push_back(std::uint8_t(track.size() >> s));
    smf.insert(smf.end(), track.begin(), track.end());
    return Arrangio::makeData(std::move(smf));
}

Data styleOf(const Data& smf) {
    Arrangio::SMFToStyleConverter converter;
    EXPECT_TRUE(converter.setSourcePatternSMFData(smf, 0));
    return converter.convertToStyle();
}

TEST(OutOfMemory, EntryPointsAnswerTheirFailureValueOnALargeInput) {
    const Data big = phrase(1 << 18);  // 2 MiB of track
    const Data style = styleOf(big);
    ASSERT_TRUE(style);
    nw::testing::TestHome home;
    nw::testing::writeFile(home.tmp() / "big.mid", *big);
    constexpr std::size_t kLarge = 256 * 1024;

    Arrangio::SMFToStyleConverter converter;
    ASSERT_TRUE(converter.setSourcePatternSMFData(phrase(4), 0));
    {
        FailingAllocations failing(-1, kLarge);
        EXPECT_NO_THROW(EXPECT_FALSE(converter.setSourcePatternSMFData(big, 0)));
        EXPECT_NO_THROW(EXPECT_EQ(Arrangio::StyleToSMFConverter::dataFromURL((home.tmp() / "big.mid").string()),
                                  nullptr));
        EXPECT_TRUE(failing.fired());
    }
    converter.setSourcePatternSMF(std::make_shared<const Bytes>(big->begin() + 22, big->end()));
    const std::string hugeMap(kLarge * 2, '\n');
    Arrangio::StyleToSMFConverter toSmf;
    sc::CSmfStyleDecorator model;
    {
        FailingAllocations failing(-1, kLarge);
        EXPECT_NO_THROW(EXPECT_EQ(converter.convertToStyle(), nullptr));
        EXPECT_NO_THROW(EXPECT_EQ(converter.trackChunkData(), nullptr));
        sc::Result r = 0;
        EXPECT_NO_THROW(r = model.load(*style));
        EXPECT_STREQ(sc::styleLoadFailure(r), "out of memory") << std::hex << r;
        EXPECT_NO_THROW(EXPECT_EQ(toSmf.convertToSmfFromStyle(style, hugeMap), nullptr));
        EXPECT_TRUE(failing.fired());
    }
    // Memory back: the same calls succeed.
    EXPECT_TRUE(converter.setSourcePatternSMFData(big, 0));
    EXPECT_TRUE(converter.convertToStyle());
    EXPECT_EQ(model.load(*style), sc::kOk);
}

TEST(OutOfMemory, EveryAllocationOfALoadAndAConversionMayFail) {
    // Each allocation of the call fails once, in turn, until one run needs
    // no more than were failed: every run answers failure or success.
    const Data smf = phrase(3);
    const Data style = styleOf(smf);
    ASSERT_TRUE(style);
    // The objects are made outside: a constructor may throw like any other.
    Arrangio::SMFToStyleConverter phraseConverter;
    Arrangio::StyleToSMFConverter mapConverter;
    sc::CSmfStyleDecorator model;
    Bytes stored;
    struct Call {
        const char* what;
        std::function<bool()> succeeded;  // false: the failure value
    };
    const std::vector<Call> calls = {
        {"phrase to style",
         [&] { return phraseConverter.setSourcePatternSMFData(smf, 0) && phraseConverter.convertToStyle() != nullptr; }},
        {"style model load and store",
         [&] { return model.load(*style) == sc::kOk && model.store(stored) == sc::kOk && !stored.empty(); }},
        {"map text",
         [&] {
             mapConverter.resetAllParameters();
             return mapConverter.setChordRootAtMeasure(2, 1, 4) && mapConverter.setTempo(120, 0) &&
                    mapConverter.setSectionMeasureLength(1, 4) && !mapConverter.currentMapInfoString().empty();
         }},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.what);
        bool finished = false;
        for (long k = 0; k < 100000 && !finished; ++k) {
            bool ok = false, fired = false;
            {
                FailingAllocations failing(k, static_cast<std::size_t>(-1));
                EXPECT_NO_THROW(ok = call.succeeded()) << "allocation " << k;
                fired = failing.fired();
            }
            if (fired) {
                EXPECT_FALSE(ok) << "allocation " << k << " failed, yet the call reported success";
            } else {
                EXPECT_TRUE(ok) << "no allocation failed, yet the call failed";
                finished = true;
            }
        }
        EXPECT_TRUE(finished);
    }
}

}  // namespace
