// The default style renderer: the framework's shared converter.
#include "sequencer/StyleRenderer.h"

#include "Arrangio/StyleToSMFConverter.h"

namespace nw::sequencer {

namespace {

// Holds no state of its own: each call goes straight to the one shared converter, so settings made
// here are seen by other code that uses that instance.
class SharedConverter final : public StyleRenderer {
public:
    void resetAllParameters() override { c().resetAllParameters(); }
    void setTimeDivision(std::uint16_t v) override { c().setTimeDivision(v); }
    void setTimeSignatureNumerator(std::uint8_t v) override { c().setTimeSignatureNumerator(v); }
    void setTimeSignatureDenominatorExponent(std::uint8_t v) override { c().setTimeSignatureDenominatorExponent(v); }
    void readyForConvertCancellingPreviouseConvert(bool cancel) override {
        c().readyForConvertCancellingPreviouseConvert(cancel);
    }
    bool setChordRootAtTime(std::int32_t root, std::int32_t type, std::int32_t bass, std::uint32_t tick) override {
        return c().setChordRootAtTime(root, type, bass, tick);
    }
    bool setChordRootAtTime(std::int32_t root, std::int32_t type, std::uint32_t tick) override {
        return c().setChordRootAtTime(root, type, tick);
    }
    bool setSectionMeasureLength(std::int32_t section, std::uint16_t measures) override {
        return c().setSectionMeasureLength(section, measures);
    }
    void addStyle(const StyleBytes& style, const std::string& key) override { c().addStyle(style, key); }
    StyleDictionary convertToSmf() override { return c().convertToSmf(); }
    void convertToSmfOutputUsingBlockAsynchronously(std::function<void(StyleDictionary)> block) override {
        // The converter reports in its own dictionary type, so the wrapper rebuilds the entries as
        // a StyleDictionary before calling the block. The block is moved into the wrapper and so
        // outlives this call.
        c().convertToSmfOutputUsingBlockAsynchronously(
            [block = std::move(block)](Arrangio::DataDictionary d) { block(StyleDictionary(d.begin(), d.end())); });
    }

private:
    static Arrangio::StyleToSMFConverter& c() { return Arrangio::StyleToSMFConverter::sharedInstance(); }
};

// Starts null, which stands for the shared converter. Returned by reference so that
// setStyleRenderer() can replace the pointer itself.
std::shared_ptr<StyleRenderer>& slot() {
    static std::shared_ptr<StyleRenderer> renderer;
    return renderer;
}

}  // namespace

// The slot is looked up on each call. A returned reference does not keep a set renderer alive, so
// fetch it again after setStyleRenderer() rather than storing it.
StyleRenderer& styleRenderer() {
    static SharedConverter shared;
    const auto& set = slot();
    return set ? *set : static_cast<StyleRenderer&>(shared);
}

void setStyleRenderer(std::shared_ptr<StyleRenderer> renderer) { slot() = std::move(renderer); }

}  // namespace nw::sequencer
