// The style-to-MIDI-file converter: the map settings, the style/map pairs and
// the batches that render them through the flat interface.
#include "Arrangio/StyleToSMFConverter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>

#include "Arrangio/StyleBouncer.h"
#include "Arrangio/styleconv/BounceObject.h"
#include "Arrangio/styleconv/MapText.h"
#include "Arrangio/styleconv/WorkQueue.h"

namespace Arrangio {

namespace sc = styleconv;
using StyleDictionary = std::map<std::string, std::shared_ptr<StyleAndMap>>;

struct StyleToSMFConverter::Impl {
    std::uint8_t timeSignatureNumerator = 4;
    std::uint8_t timeSignatureDenominatorExponent = 2;
    std::uint16_t timeDivision = 480;
    std::shared_ptr<Canceller> convertCanceller;
    std::shared_ptr<StyleDictionary> styleDictionary;
    StringDictionary chordDict, tempoDict, sectionDict;
    // The converter's lock: a whole batch renders under it (recursive, so a
    // completion block may start a synchronous conversion of its own).
    std::recursive_mutex lock;
};

namespace {

// Prints the bouncer's log lines on standard output.
class CStdLogger : public StyleBouncer::IStyleBounceLog {
public:
    void write(const char* text) override {
        if (text) std::printf("%s\n", text);
    }
};

std::shared_ptr<DataDictionary> convertBatch(StyleToSMFConverter::Impl& impl, const StyleDictionary& styles,
                                             const std::shared_ptr<Canceller>& canceller);

// One render through the flat interface.
Data renderPair(const Data& style, const Data& mapData) {
    if (!style || !mapData) return nullptr;
    CStdLogger logger;
    // Renders of all converters in the process never overlap, and the bouncer
    // object is created and destroyed under the same lock.
    std::lock_guard render(sc::bounce::renderMutex());
    // Initial setup events off, all-controller output on.
    if (SB_Init_ext(&logger, 0x100) != 0) return nullptr;
    const std::uint8_t* output = nullptr;
    std::size_t outputLength = 0;
    bool errorFlag = false;
    const std::int32_t status = SB_ExecuteMap(style->data(), style->size(), mapData->data(), mapData->size(),
                                              &output, &outputLength, &errorFlag);
    Data copy;
    try {
        if (status == 0 && output) copy = makeData(Bytes(output, output + outputLength));
    } catch (const std::bad_alloc&) {
        // Out of memory for the copy: this pair fails, but the bouncer object
        // must still go, or every later render in the process would fail.
        copy = nullptr;
    }
    const std::int32_t term = SB_Term();
    return status == 0 && term == 0 ? copy : nullptr;
}

}  // namespace

StyleToSMFConverter& StyleToSMFConverter::sharedInstance() {
    static StyleToSMFConverter* shared = new StyleToSMFConverter;  // lives for the process
    return *shared;
}

StyleToSMFConverter::StyleToSMFConverter() : impl_(std::make_shared<Impl>()) {}
StyleToSMFConverter::~StyleToSMFConverter() = default;

void StyleToSMFConverter::resetAllParameters() {
    impl_->timeDivision = 480;
    impl_->timeSignatureNumerator = 4;
    impl_->timeSignatureDenominatorExponent = 2;
    impl_->chordDict.clear();
    impl_->tempoDict.clear();
    impl_->sectionDict.clear();
}

std::uint32_t StyleToSMFConverter::tickFromMeasure(std::uint32_t measure) const {
    const double beats =
        double(impl_->timeSignatureNumerator) / std::pow(2.0, double(impl_->timeSignatureDenominatorExponent) - 2.0);
    const double ticks = beats * double(impl_->timeDivision) * double(measure);
    return ticks >= 4294967295.0 ? 0xFFFFFFFFu : std::uint32_t(ticks);
}

bool StyleToSMFConverter::setChordRootAtTime(std::int32_t root, std::int32_t type, std::int32_t bass,
                                             std::uint32_t tick) try {
    if (std::uint32_t(root) > 11 || std::uint32_t(type) > 34) return false;
    impl_->chordDict[std::to_string(tick)] = sc::chordName(root, type, bass);
    return true;
} catch (...) {
    return false;  // out of memory (styleconv/Result.h)
}

bool StyleToSMFConverter::setChordRootAtTime(std::int32_t root, std::int32_t type, std::uint32_t tick) {
    return setChordRootAtTime(root, type, 12, tick);
}

bool StyleToSMFConverter::setChordRootAtMeasure(std::int32_t root, std::int32_t type, std::int32_t bass,
                                                std::uint32_t measure) {
    return setChordRootAtTime(root, type, bass, tickFromMeasure(measure));
}

bool StyleToSMFConverter::setChordRootAtMeasure(std::int32_t root, std::int32_t type, std::uint32_t measure) {
    return setChordRootAtTime(root, type, 12, tickFromMeasure(measure));
}

bool StyleToSMFConverter::setTempo(std::uint16_t bpm, std::uint32_t tick) try {
    // An out-of-range tempo becomes the minimum, also one above the maximum.
    if (bpm < tempoMin() || bpm > tempoMax()) bpm = tempoMin();
    impl_->tempoDict[std::to_string(tick)] = std::to_string(bpm);
    return true;
} catch (...) {
    return false;  // out of memory (styleconv/Result.h)
}

bool StyleToSMFConverter::setSectionAtMeasure(std::int32_t section, std::uint32_t measure) try {
    if (section < 0 || section > 24) return false;
    impl_->sectionDict[std::to_string(tickFromMeasure(measure))] = sc::SectionStrings[section];
    return true;
} catch (...) {
    return false;  // out of memory (styleconv/Result.h)
}

bool StyleToSMFConverter::setSectionMeasureLength(std::int32_t section, std::uint16_t measures) try {
    if (section < 0 || section > 24) return false;
    impl_->sectionDict.clear();
    impl_->sectionDict["0"] = sc::SectionStrings[section];
    impl_->sectionDict[std::to_string(tickFromMeasure(measures))] = sc::SectionStrings[sc::kEndOfSection];
    return true;
} catch (...) {
    return false;  // out of memory (styleconv/Result.h)
}

void StyleToSMFConverter::readyForConvertCancellingPreviouseConvert(bool cancelPrevious) try {
    if (cancelPrevious && impl_->convertCanceller) impl_->convertCanceller->cancel();
    impl_->convertCanceller = std::make_shared<Canceller>();
    impl_->styleDictionary = std::make_shared<StyleDictionary>();
} catch (...) {
    impl_->styleDictionary = nullptr;  // out of memory (styleconv/Result.h)
}

void StyleToSMFConverter::addStyle(const Data& style, const std::string& dataKey) try {
    if (!style || !impl_->styleDictionary) return;
    (*impl_->styleDictionary)[dataKey] = std::make_shared<StyleAndMap>(style, currentMapInfoString());
} catch (...) {
    return;  // out of memory (styleconv/Result.h)
}

DataDictionary StyleToSMFConverter::convertToSmf() try {
    const auto styles = impl_->styleDictionary ? *impl_->styleDictionary : StyleDictionary{};
    impl_->styleDictionary = nullptr;
    const auto result = convertBatch(*impl_, styles, nullptr);
    return result ? *result : DataDictionary{};
} catch (...) {
    return {};  // out of memory (styleconv/Result.h)
}

void StyleToSMFConverter::convertToSmfOutputUsingBlockAsynchronously(std::function<void(DataDictionary)> block) try {
    auto canceller = impl_->convertCanceller;
    auto styles = impl_->styleDictionary ? *impl_->styleDictionary : StyleDictionary{};
    impl_->styleDictionary = nullptr;
    sc::asyncLowPriority([impl = impl_, canceller, styles = std::move(styles), block = std::move(block)] {
        const auto result = convertBatch(*impl, styles, canceller);
        if (result && block) block(*result);
    });
} catch (...) {
    return;  // out of memory (styleconv/Result.h)
}

std::shared_ptr<DataDictionary> StyleToSMFConverter::convertStyleDictionaryToSmf(
    const StyleDictionary& styles, const std::shared_ptr<Canceller>& canceller) try {
    return convertBatch(*impl_, styles, canceller);
} catch (...) {
    return nullptr;  // out of memory (styleconv/Result.h)
}

Data StyleToSMFConverter::convertToSmfFromStyle(const Data& style, const std::string& map) try {
    return smfDataWithStyleData(style, makeData(Bytes(map.begin(), map.end())));
} catch (...) {
    return nullptr;  // out of memory (styleconv/Result.h)
}

Data StyleToSMFConverter::smfDataWithStyleData(const Data& style, const Data& mapData) try {
    return renderPair(style, mapData);
} catch (...) {
    return nullptr;  // out of memory (styleconv/Result.h)
}

namespace {

// One block of map text; throws when memory runs out, so that a map is never
// made with a block missing.
std::string dictionaryText(const StringDictionary& dictionary, const std::string& identifierName) {
    if (dictionary.empty()) return {};
    // Keys in ascending numeric order (the dictionary's own order is textual).
    std::vector<std::pair<long long, const std::pair<const std::string, std::string>*>> entries;
    for (const auto& e : dictionary) entries.emplace_back(sc::decimalValue(e.first), &e);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text = identifierName + "," + std::to_string(dictionary.size()) + ",\n";
    for (const auto& e : entries) text += "\t," + e.second->first + "," + e.second->second + ",\n";
    return text;
}

}  // namespace

std::string StyleToSMFConverter::currentMapInfoString() const try {
    char head[128];
    std::snprintf(head, sizeof head, "$TimeDivision$,%d,\n$TimeSignature$,1,\n\t,0,%d,%d,\n", impl_->timeDivision,
                  impl_->timeSignatureNumerator, impl_->timeSignatureDenominatorExponent);
    return head + dictionaryText(impl_->sectionDict, "$Section$") + dictionaryText(impl_->chordDict, "$Chord$") +
           dictionaryText(impl_->tempoDict, "$Tempo$");
} catch (...) {
    return {};  // out of memory (styleconv/Result.h)
}

std::string StyleToSMFConverter::stringDictionary(const StringDictionary& dictionary,
                                                  const std::string& identifierName) try {
    return dictionaryText(dictionary, identifierName);
} catch (...) {
    return {};  // out of memory (styleconv/Result.h)
}

Data StyleToSMFConverter::dataFromURL(const std::string& path) try {
    // A regular file only: a folder opens like a file and then fails on the
    // first read, a pipe or a device may never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    Bytes bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return nullptr;
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return makeData(std::move(bytes));
} catch (...) {
    return nullptr;  // out of memory (styleconv/Result.h)
}

std::uint8_t StyleToSMFConverter::timeSignatureNumerator() const { return impl_->timeSignatureNumerator; }
void StyleToSMFConverter::setTimeSignatureNumerator(std::uint8_t v) { impl_->timeSignatureNumerator = v; }
std::uint8_t StyleToSMFConverter::timeSignatureDenominatorExponent() const {
    return impl_->timeSignatureDenominatorExponent;
}
void StyleToSMFConverter::setTimeSignatureDenominatorExponent(std::uint8_t v) {
    impl_->timeSignatureDenominatorExponent = v;
}
std::uint16_t StyleToSMFConverter::timeDivision() const { return impl_->timeDivision; }
void StyleToSMFConverter::setTimeDivision(std::uint16_t v) { impl_->timeDivision = v; }
std::uint16_t StyleToSMFConverter::tempoMin() const { return 5; }
std::uint16_t StyleToSMFConverter::tempoMax() const { return 300; }
std::shared_ptr<Canceller> StyleToSMFConverter::convertCanceller() const { return impl_->convertCanceller; }
void StyleToSMFConverter::setConvertCanceller(std::shared_ptr<Canceller> v) { impl_->convertCanceller = std::move(v); }
std::shared_ptr<StyleDictionary> StyleToSMFConverter::styleDictionary() const { return impl_->styleDictionary; }
const StringDictionary& StyleToSMFConverter::chordDict() const { return impl_->chordDict; }
const StringDictionary& StyleToSMFConverter::tempoDict() const { return impl_->tempoDict; }
const StringDictionary& StyleToSMFConverter::sectionDict() const { return impl_->sectionDict; }

namespace {

std::shared_ptr<DataDictionary> convertBatch(StyleToSMFConverter::Impl& impl, const StyleDictionary& styles,
                                             const std::shared_ptr<Canceller>& canceller) {
    std::lock_guard lock(impl.lock);
    auto result = std::make_shared<DataDictionary>();
    for (const auto& [key, pair] : styles) {
        if (canceller && canceller->isCanceled()) return nullptr;
        if (!pair) continue;
        Data smf;
        try {
            smf = renderPair(pair->style(), makeData(Bytes(pair->map().begin(), pair->map().end())));
        } catch (...) {
            smf = nullptr;  // a pair that cannot be rendered is left out
        }
        if (smf) (*result)[key] = smf;
    }
    return result;
}

}  // namespace

}  // namespace Arrangio
