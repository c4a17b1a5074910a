// The phrase-to-style converter and the byte layout of the one-section style
// image it writes.
#include "Arrangio/SMFToStyleConverter.h"

#include <cstring>

#include "Arrangio/SMFToStyleConverterImpl.h"

namespace Arrangio {
namespace {

// Copies up to the terminating zero and leaves that out, so bytes that may be 0 go through the
// list overload instead.
void append(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }
void append(Bytes& out, std::initializer_list<std::uint8_t> bytes) { out.insert(out.end(), bytes); }
void append(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
// Most significant byte first, as MIDI files store numbers: 0x123 becomes 00 00 01 23.
void appendU32(Bytes& out, std::uint32_t v) {
    append(out, {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}
// Does no bounds check; the caller guarantees four bytes from p, as the loop condition p + 8 <=
// len does below.
std::uint32_t readU32(const Bytes& b, std::size_t p) {
    return (std::uint32_t(b[p]) << 24) | (std::uint32_t(b[p + 1]) << 16) | (std::uint32_t(b[p + 2]) << 8) | b[p + 3];
}

// A chunk with a zero length, to be closed by resetLengthDataOfChunk.
Bytes openChunk(const char* id) {
    // The id must be exactly four characters, because resetLengthDataOfChunk writes the length at
    // bytes 4 to 7.
    Bytes b;
    append(b, id);
    appendU32(b, 0);
    return b;
}

}  // namespace

SMFToStyleConverter::SMFToStyleConverter() : impl_(std::make_shared<Impl>()) {
    impl_->myque = std::make_unique<styleconv::SerialQueue>("SMFToStyleConverter");
    resetAllParameters();
}

SMFToStyleConverter::~SMFToStyleConverter() {
    // Jobs hold the state; the queue finishes them before it goes.
    std::unique_ptr<styleconv::SerialQueue> queue;
    {
        // The queue is moved out under the lock but destroyed after its release. Its jobs take the
        // same mutex in snapshot, so waiting for them with the lock held would deadlock.
        std::lock_guard lock(impl_->mutex);
        queue = std::move(impl_->myque);
    }
}

// Leaves division, isRetriggerOn and the canceller as they are; in a new converter the first two
// are 0 and false.
void SMFToStyleConverter::resetAllParameters() {
    std::lock_guard lock(impl_->mutex);
    auto& p = impl_->params;
    p.timeSignatureNumerator = 4;
    p.timeSignatureDenominatorExponent = 2;
    p.sourceChordRoot = 0;
    p.sourceChordType = 0;
    // Three packed bytes that ctb2Chunk takes apart: 1, 0, and a final 1 that is written only with
    // retrigger on.
    p.patternType = 0x10001;
    p.highestKey = 7;
    p.lowLimit = 0;
    p.highLimit = 127;
    p.sourcePatternSMF = nullptr;
}

// Keeps the body of the track with the given zero-based number. False means malformed data and
// leaves the earlier source in place, though division may already have changed. True with a null
// source means the file has no such track.
bool SMFToStyleConverter::setSourcePatternSMFData(const Data& data, std::uint8_t trackChunkNumber) try {
    if (!data) return false;
    const Bytes& d = *data;
    const std::size_t len = d.size();
    if (len < 14 || std::memcmp(d.data(), "MThd", 4) != 0) return false;
    // Big-endian: 01 E0 gives 480.
    const std::uint16_t division = std::uint16_t((d[12] << 8) | d[13]);
    std::lock_guard lock(impl_->mutex);
    impl_->params.division = division;
    // 14 header bytes plus an 8-byte chunk head make 22; anything shorter cannot hold a track and
    // counts as a file without one.
    if (len < 22) {
        impl_->params.sourcePatternSMF = nullptr;
        return true;
    }
    // The header's own length field is not consulted: chunks start at 14.
    std::size_t p = 14;
    for (unsigned index = 0; p + 8 <= len; ++index) {
        if (std::memcmp(d.data() + p, "MTrk", 4) != 0) return false;
        const std::uint64_t length = readU32(d, p + 4);
        if (index == trackChunkNumber) {
            // A wanted track that is cut short is an error, whereas a skipped one that overruns
            // the data only ends the search.
            if (p + 8 + length > len) return false;
            // The 8-byte head is dropped because trackChunk writes its own. A first track of
            // length 100 is kept as bytes 22 to 121.
            impl_->params.sourcePatternSMF = makeData(Bytes(d.begin() + std::ptrdiff_t(p + 8),
                                                     d.begin() + std::ptrdiff_t(p + 8 + length)));
            return true;
        }
        // The loop condition keeps this subtraction from wrapping below zero.
        if (length > len - p - 8) break;  // the next chunk would start past the data
        p += 8 + std::size_t(length);
    }
    impl_->params.sourcePatternSMF = nullptr;
    return true;
} catch (...) {
    return false;  // out of memory (styleconv/Result.h)
}

// Format 0 with one track. The data is always 6 bytes long, so the length is written directly.
Bytes headerChunk(const StyleImageParams& p) {
    Bytes b;
    append(b, "MThd");
    append(b, {0, 0, 0, 6, 0, 0, 0, 1, std::uint8_t(p.division >> 8), std::uint8_t(p.division)});
    return b;
}

// Every event put before the body has delta time 0, so the body's own timing still starts at tick
// 0.
Bytes trackChunk(const StyleImageParams& p) {
    if (!p.sourcePatternSMF) return {};
    const Bytes& body = *p.sourcePatternSMF;
    Bytes b = openChunk("MTrk");
    // Numerator, denominator as a power of two (4 and 2 mean 4/4), 24 MIDI clocks per click and 8
    // thirty-seconds per quarter note.
    append(b, {0x00, 0xFF, 0x58, 0x04, p.timeSignatureNumerator, p.timeSignatureDenominatorExponent, 0x18, 0x08});
    // The last byte of each meta event head counts the text that follows: 4 here, 8 for "My
    // Style", 6 for "Main A". Change text and count together, or the reader loses its place in the
    // track.
    append(b, {0x00, 0xFF, 0x06, 0x04});
    append(b, "DVN2");
    append(b, {0x00, 0xFF, 0x03, 0x08});
    append(b, "My Style");
    append(b, {0x00, 0xFF, 0x06, 0x04});
    append(b, "SInt");
    // The General MIDI System On message; its length 5 includes the closing F7.
    append(b, {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    append(b, {0x00, 0xFF, 0x06, 0x06});
    append(b, "Main A");
    append(b, body);
    const std::size_t n = body.size();
    // A track needs exactly one end-of-track event, so one is added only if the body does not
    // bring its own. The size test comes first to keep the indexes from wrapping.
    const bool endsWithEot = n >= 3 && body[n - 3] == 0xFF && body[n - 2] == 0x2F && body[n - 1] == 0x00;
    if (!endsWithEot) append(b, {0x00, 0xFF, 0x2F, 0x00});
    SMFToStyleConverter::resetLengthDataOfChunk(b);
    return b;
}

// The layout is positional and always holds 57 data bytes, whatever the parameters, so a byte
// added or dropped shifts all that follow.
Bytes ctb2Chunk(const StyleImageParams& p) {
    Bytes b = openChunk("Ctb2");
    b.push_back(0);  // trkNo
    append(b, "no name ");
    // part 8, partEdit 0, every root, chord types 0..33.
    append(b, {8, 0, 0x0F, 0xFF, 0x03, 0xFF, 0xFF, 0xFF, 0xFF});
    append(b, {std::uint8_t(p.sourceChordRoot), std::uint8_t(p.sourceChordType), 0x00, 0x7F});
    // With the defaults a zone reads 01 00 07 00 7F 00, and its last byte becomes 01 with
    // retrigger on. The same zone is written three times.
    const std::uint8_t zone[6] = {std::uint8_t(p.patternType >> 16), std::uint8_t(p.patternType >> 8),
                                  p.highestKey, p.lowLimit, p.highLimit,
                                  p.isRetriggerOn ? std::uint8_t(p.patternType) : std::uint8_t(0)};
    for (int z = 0; z < 3; ++z) b.insert(b.end(), zone, zone + 6);
    // appendRoot, ngenCC, ngenCCLength, ngenCCNote, ngenCCVelo 1, ngen, ngenLength, four empty pairs.
    append(b, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    SMFToStyleConverter::resetLengthDataOfChunk(b);
    return b;
}

Bytes sdecChunk() {
    Bytes b = openChunk("Sdec");
    append(b, "Main A");
    SMFToStyleConverter::resetLengthDataOfChunk(b);
    return b;
}

// Inner chunks are closed before they are appended, and this one last, since each length comes
// from the buffer's size: 14 bytes of Sdec plus 65 of Ctb2 give 79.
Bytes csegChunk(const StyleImageParams& p) {
    Bytes b = openChunk("CSEG");
    append(b, sdecChunk());
    append(b, ctb2Chunk(p));
    SMFToStyleConverter::resetLengthDataOfChunk(b);
    return b;
}

Bytes casmChunk(const StyleImageParams& p) {
    Bytes b = openChunk("CASM");
    append(b, csegChunk(p));
    SMFToStyleConverter::resetLengthDataOfChunk(b);
    return b;
}

// Works on a copied parameter set and takes no lock. The chunk order is MThd, MTrk, CASM.
Data styleImage(const StyleImageParams& p) {
    if (!p.sourcePatternSMF) return nullptr;
    Bytes image = headerChunk(p);
    append(image, trackChunk(p));
    append(image, casmChunk(p));
    return makeData(std::move(image));
}

namespace {
// Copies everything in one locked step, so a build sees one consistent set and setters need not
// wait for it to finish.
StyleImageParams snapshot(const SMFToStyleConverter::Impl& impl) {
    std::lock_guard lock(impl.mutex);
    return impl.params;
}
}  // namespace

namespace {
// A chunk built by `make`, or nullptr when memory runs out.
template <class F>
Data guardedChunk(F&& make) noexcept {
    // The callers take their snapshot inside make, so a failure while copying the parameters also
    // ends as nullptr.
    try {
        return make();
    } catch (...) {
        return nullptr;
    }
}
}  // namespace

Data SMFToStyleConverter::hedaerChunkData() const {
    return guardedChunk([&] { return makeData(headerChunk(snapshot(*impl_))); });
}
Data SMFToStyleConverter::trackChunkData() const {
    return guardedChunk([&] {
        const auto p = snapshot(*impl_);
        // Without a source the result is nullptr, not an empty chunk.
        return p.sourcePatternSMF ? makeData(trackChunk(p)) : nullptr;
    });
}
Data SMFToStyleConverter::casmChunkData() const {
    return guardedChunk([&] { return makeData(casmChunk(snapshot(*impl_))); });
}
Data SMFToStyleConverter::csegChunkData() const {
    return guardedChunk([&] { return makeData(csegChunk(snapshot(*impl_))); });
}
Data SMFToStyleConverter::sdecChunkData() const { return guardedChunk([] { return makeData(sdecChunk()); }); }
Data SMFToStyleConverter::ctab2ChunkData() const {
    return guardedChunk([&] { return makeData(ctb2Chunk(snapshot(*impl_))); });
}

// Call it after the last append; it may be repeated, since it counts the buffer afresh without the
// 8-byte head. A 14-byte chunk gets length 6.
void SMFToStyleConverter::resetLengthDataOfChunk(Bytes& chunk) {
    if (chunk.size() < 8) return;
    const std::uint32_t length = std::uint32_t(chunk.size() - 8);
    chunk[4] = std::uint8_t(length >> 24);
    chunk[5] = std::uint8_t(length >> 16);
    chunk[6] = std::uint8_t(length >> 8);
    chunk[7] = std::uint8_t(length);
}

// Builds on the calling thread, and neither cancels a queued conversion nor waits for one.
Data SMFToStyleConverter::convertToStyle() const {
    try {
        return styleImage(snapshot(*impl_));
    } catch (...) {
        return nullptr;  // out of memory: no image
    }
}

void SMFToStyleConverter::convertToStyleOutputUsingBlockAsynchronously(std::function<void(Data)> block) try {
    auto canceller = std::make_shared<Canceller>();
    // Held until the job is queued, so concurrent calls queue in the same order as they replace
    // the canceller. The mutex is not recursive and the job locks it too, so the job must not run
    // inside async.
    std::lock_guard lock(impl_->mutex);
    if (impl_->convertCanceller) impl_->convertCanceller->cancel();
    impl_->convertCanceller = canceller;
    if (!impl_->myque) return;
    // The job holds the state (not the queue's owner), so the converter may go
    // while the job waits.
    impl_->myque->async([impl = std::weak_ptr<Impl>(impl_), canceller, block = std::move(block)] {
        // The only cancellation check: a job already past it still finishes and calls its block,
        // while a cancelled one never does.
        if (canceller->isCanceled()) return;
        // A strong reference in the waiting job would form a cycle through Impl and its queue.
        // This one lasts just for the run.
        const auto state = impl.lock();
        if (!state) return;
        Data image;
        try {
            image = styleImage(snapshot(*state));
        } catch (...) {
            image = nullptr;
        }
        // Runs on the queue's thread without the mutex, so the block may use the accessors. It
        // receives nullptr when there is no source or the build failed.
        if (block) block(image);
    });
} catch (...) {
    return;  // out of memory (styleconv/Result.h)
}

// Each call locks on its own and checks no range. A conversion may therefore snapshot between two
// setter calls and see only the first change.
#define NW_ACCESSOR(type, name, setter, field)                            \
    type SMFToStyleConverter::name() const {                              \
        std::lock_guard lock(impl_->mutex);                               \
        return impl_->field;                                              \
    }                                                                     \
    void SMFToStyleConverter::setter(type value) {                        \
        std::lock_guard lock(impl_->mutex);                               \
        impl_->field = std::move(value);                                  \
    }

NW_ACCESSOR(std::uint8_t, timeSignatureNumerator, setTimeSignatureNumerator, params.timeSignatureNumerator)
NW_ACCESSOR(std::uint8_t, timeSignatureDenominatorExponent, setTimeSignatureDenominatorExponent, params.timeSignatureDenominatorExponent)
NW_ACCESSOR(bool, isRetriggerOn, setIsRetriggerOn, params.isRetriggerOn)
NW_ACCESSOR(std::uint8_t, highestKey, setHighestKey, params.highestKey)
NW_ACCESSOR(std::uint8_t, lowLimit, setLowLimit, params.lowLimit)
NW_ACCESSOR(std::uint8_t, highLimit, setHighLimit, params.highLimit)
NW_ACCESSOR(std::uint16_t, division, setDivision, params.division)
NW_ACCESSOR(std::int32_t, sourceChordRoot, setSourceChordRoot, params.sourceChordRoot)
NW_ACCESSOR(std::int32_t, sourceChordType, setSourceChordType, params.sourceChordType)
NW_ACCESSOR(std::int32_t, patternType, setPatternType, params.patternType)
NW_ACCESSOR(Data, sourcePatternSMF, setSourcePatternSMF, params.sourcePatternSMF)
NW_ACCESSOR(std::shared_ptr<Canceller>, convertCanceller, setConvertCanceller, convertCanceller)
#undef NW_ACCESSOR

}  // namespace Arrangio
