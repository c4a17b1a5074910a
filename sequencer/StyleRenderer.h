// StyleRenderer: the calls the phrase objects (and the sequencer hub) make on
// the framework's shared style renderer, so that tests can put a renderer of
// their own in its place. The default forwards each call to
// Arrangio::StyleToSMFConverter::sharedInstance().
//
// Threads: main thread, except that the asynchronous conversion calls its
// block on a thread of the renderer's own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nw::sequencer {

// A style image or a rendered MIDI file, shared and read-only.
using StyleBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
using StyleDictionary = std::map<std::string, StyleBytes>;

class StyleRenderer {
public:
    virtual ~StyleRenderer() = default;
    virtual void resetAllParameters() = 0;
    virtual void setTimeDivision(std::uint16_t ticksPerQuarter) = 0;
    virtual void setTimeSignatureNumerator(std::uint8_t numerator) = 0;
    virtual void setTimeSignatureDenominatorExponent(std::uint8_t exponent) = 0;
    virtual void readyForConvertCancellingPreviouseConvert(bool cancelPrevious) = 0;
    virtual bool setChordRootAtTime(std::int32_t root, std::int32_t type, std::int32_t bass, std::uint32_t tick) = 0;
    virtual bool setChordRootAtTime(std::int32_t root, std::int32_t type, std::uint32_t tick) = 0;
    virtual bool setSectionMeasureLength(std::int32_t section, std::uint16_t measures) = 0;
    virtual void addStyle(const StyleBytes& style, const std::string& dataKey) = 0;
    virtual StyleDictionary convertToSmf() = 0;
    virtual void convertToSmfOutputUsingBlockAsynchronously(std::function<void(StyleDictionary)> block) = 0;
};

// The renderer in use: the shared framework converter unless one was set.
StyleRenderer& styleRenderer();
// Puts `renderer` in place (null: back to the shared converter). Main
// thread, while nothing renders.
void setStyleRenderer(std::shared_ptr<StyleRenderer> renderer);

}  // namespace nw::sequencer
