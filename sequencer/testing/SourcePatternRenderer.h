// SourcePatternRenderer: a StyleRenderer test double. It records the map it
// is given (time division, time signature, chords, section and measures) and
// answers each added style with the style's own header and first track chunk:
// the phrase's pattern as it was made into the style, unharmonised, so that
// tests can predict every note. Like the real renderer, whose one-section
// style has a channel table for source channel 1 only, it drops the channel
// messages on every other channel. Its asynchronous form calls the block on a
// thread of its own, never for a batch cancelled before it ran.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "sequencer/StyleRenderer.h"

namespace nw::sequencer::testing {

class SourcePatternRenderer : public StyleRenderer {
public:
    struct Chord {
        std::int32_t root, type, bass;  // bass 12: none
        std::uint32_t tick;
        bool operator==(const Chord&) const = default;
    };

    ~SourcePatternRenderer() override;

    void resetAllParameters() override;
    void setTimeDivision(std::uint16_t v) override { timeDivision = v; }
    void setTimeSignatureNumerator(std::uint8_t v) override { numerator = v; }
    void setTimeSignatureDenominatorExponent(std::uint8_t v) override { exponent = v; }
    void readyForConvertCancellingPreviouseConvert(bool cancelPrevious) override;
    bool setChordRootAtTime(std::int32_t root, std::int32_t type, std::int32_t bass, std::uint32_t tick) override;
    bool setChordRootAtTime(std::int32_t root, std::int32_t type, std::uint32_t tick) override {
        return setChordRootAtTime(root, type, 12, tick);
    }
    bool setSectionMeasureLength(std::int32_t s, std::uint16_t m) override;
    void addStyle(const StyleBytes& style, const std::string& dataKey) override;
    StyleDictionary convertToSmf() override;
    void convertToSmfOutputUsingBlockAsynchronously(std::function<void(StyleDictionary)> block) override;

    // While held, asynchronous batches wait on their threads until released,
    // so that a test can cancel one before it runs.
    void holdAsync();
    void releaseAsync();
    // Waits until every asynchronous batch so far has ended.
    void waitForAsync();

    // The style's header chunk and first track chunk, or null when it has none.
    static StyleBytes sourcePattern(const StyleBytes& style);
    // The track chunk's channel messages on channel 1 and everything else,
    // or null when the chunk does not parse.
    static StyleBytes channelOneOnly(const StyleBytes& pattern);

    // The map as last given.
    std::uint16_t timeDivision = 480;
    std::uint8_t numerator = 4, exponent = 2;
    std::vector<Chord> chords;
    std::int32_t section = -1;
    std::uint16_t measures = 0;
    std::vector<std::string> addedKeys;
    int conversions = 0;

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, StyleBytes>> pending_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::thread> threads_;
    std::condition_variable released_;
    bool held_ = false;
};

}  // namespace nw::sequencer::testing
