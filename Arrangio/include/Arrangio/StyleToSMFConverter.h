// Renders style images against map text (time division, time signature,
// sections, chords, tempi) into MIDI file data. Styles are added in pairs with
// a snapshot of the current map under the caller's keys; a batch is rendered
// under the converter's lock, one style after another, and renders of all
// converters in the process never overlap.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Arrangio/Canceller.h"
#include "Arrangio/Export.h"
#include "Arrangio/StyleAndMap.h"
#include "Arrangio/Types.h"

namespace Arrangio {

class ARRANGIO_EXPORT StyleToSMFConverter {
public:
    // The one shared converter, created once on first use (any thread).
    static StyleToSMFConverter& sharedInstance();

    // init: 4/4, division 480, tempo limits 5 and 300, empty maps.
    StyleToSMFConverter();
    ~StyleToSMFConverter();
    StyleToSMFConverter(const StyleToSMFConverter&) = delete;
    StyleToSMFConverter& operator=(const StyleToSMFConverter&) = delete;

    // Division 480, 4/4, empty chord, tempo and section maps.
    void resetAllParameters();
    // numerator / 2^(exponent - 2) x division x measure, truncated.
    std::uint32_t tickFromMeasure(std::uint32_t measure) const;

    // setChordRoot:ChordType:onBass:atTime: (bass 0-11, anything else = none)
    // and setChordRoot:ChordType:atTime:. NO for a root above 11 or a type
    // above 34 (negatives included), nothing stored.
    bool setChordRootAtTime(std::int32_t root, std::int32_t type, std::int32_t bass, std::uint32_t tick);
    bool setChordRootAtTime(std::int32_t root, std::int32_t type, std::uint32_t tick);
    // The same at the tick of a measure.
    bool setChordRootAtMeasure(std::int32_t root, std::int32_t type, std::int32_t bass, std::uint32_t measure);
    bool setChordRootAtMeasure(std::int32_t root, std::int32_t type, std::uint32_t measure);
    // A tempo outside tempoMin..tempoMax is stored as tempoMin. Always YES.
    bool setTempo(std::uint16_t bpm, std::uint32_t tick);
    // setSection:atMeasure: and setSection:measureLength: (the latter replaces
    // the section map by the section at 0 and "EndOfSection" after the count).
    bool setSectionAtMeasure(std::int32_t section, std::uint32_t measure);
    bool setSectionMeasureLength(std::int32_t section, std::uint16_t measures);

    // With YES the current canceller is cancelled; always a new canceller and
    // an empty set of styles.
    void readyForConvertCancellingPreviouseConvert(bool cancelPrevious);
    // Pairs the style with the current map text under the key (replacing an
    // entry of the same key); nothing when the style is nullptr or no set of
    // styles is ready.
    void addStyle(const Data& style, const std::string& dataKey);

    // Renders the added styles on the calling thread; key -> MIDI file data.
    DataDictionary convertToSmf();
    // Renders them on the framework's low-priority queue and calls the block
    // there (never on the caller's thread), unless the batch was cancelled.
    void convertToSmfOutputUsingBlockAsynchronously(std::function<void(DataDictionary)> block);
    // nullptr when cancelled before the end; a pair that fails is left out.
    std::shared_ptr<DataDictionary> convertStyleDictionaryToSmf(
        const std::map<std::string, std::shared_ptr<StyleAndMap>>& styles,
        const std::shared_ptr<Canceller>& canceller);
    Data convertToSmfFromStyle(const Data& style, const std::string& map);
    Data smfDataWithStyleData(const Data& style, const Data& mapData);

    // The map text of the current settings, and one block of it.
    std::string currentMapInfoString() const;
    static std::string stringDictionary(const StringDictionary& dictionary, const std::string& identifierName);

    // The whole of a regular file; nullptr when it cannot be read, and for a
    // folder, a device or a pipe.
    static Data dataFromURL(const std::string& path);

    std::uint8_t timeSignatureNumerator() const;
    void setTimeSignatureNumerator(std::uint8_t value);
    std::uint8_t timeSignatureDenominatorExponent() const;
    void setTimeSignatureDenominatorExponent(std::uint8_t value);
    std::uint16_t timeDivision() const;
    void setTimeDivision(std::uint16_t value);
    std::uint16_t tempoMin() const;
    std::uint16_t tempoMax() const;
    std::shared_ptr<Canceller> convertCanceller() const;
    void setConvertCanceller(std::shared_ptr<Canceller> value);
    // nullptr until readyForConvertCancellingPreviouseConvert and after a
    // conversion has taken the styles.
    std::shared_ptr<std::map<std::string, std::shared_ptr<StyleAndMap>>> styleDictionary() const;
    const StringDictionary& chordDict() const;
    const StringDictionary& tempoDict() const;
    const StringDictionary& sectionDict() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace Arrangio
