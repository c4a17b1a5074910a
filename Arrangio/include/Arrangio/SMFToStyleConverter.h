// Turns one track of a phrase's Standard MIDI File into a one-section style
// image: a format-0 MIDI file whose track carries the style markers, followed
// by a CASM chunk that tells the accompaniment engine how to transpose it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Arrangio/Canceller.h"
#include "Arrangio/Export.h"
#include "Arrangio/Types.h"

namespace Arrangio {

class ARRANGIO_EXPORT SMFToStyleConverter {
public:
    // init: the defaults of resetAllParameters and a private serial queue
    // labelled "SMFToStyleConverter".
    SMFToStyleConverter();
    // Waits for an asynchronous job already running; queued jobs still run.
    ~SMFToStyleConverter();
    SMFToStyleConverter(const SMFToStyleConverter&) = delete;
    SMFToStyleConverter& operator=(const SMFToStyleConverter&) = delete;

    // Numerator 4, exponent 2, chord root 0, type 0, pattern type 0x10001,
    // highest key 7, limits 0 and 127, no source track. division and
    // isRetriggerOn are left as they are.
    void resetAllParameters();

    // Keeps the body of the MTrk chunk `trackChunkNumber` (counted from 0).
    // NO for data shorter than 14 bytes, without "MThd", with a chunk other than
    // "MTrk" before the wanted one, or with the wanted chunk running past the
    // data (the source is then unchanged). A number beyond the last chunk keeps
    // no source and still answers YES.
    bool setSourcePatternSMFData(const Data& data, std::uint8_t trackChunkNumber);

    // The image (header, track and CASM chunk), or nullptr without a source.
    // Runs on the calling thread.
    Data convertToStyle() const;

    // Cancels the previous request and queues a job on the converter's queue;
    // the job calls `block` there with convertToStyle's result (possibly
    // nullptr) unless a later request cancelled it before it ran.
    void convertToStyleOutputUsingBlockAsynchronously(std::function<void(Data)> block);

    // Building blocks of the image, each a new buffer.
    Data hedaerChunkData() const;
    Data trackChunkData() const;  // nullptr without a source
    Data casmChunkData() const;
    Data csegChunkData() const;
    Data sdecChunkData() const;
    Data ctab2ChunkData() const;
    // Writes size - 8 big-endian at offsets 4-7 when the buffer holds 8 bytes.
    static void resetLengthDataOfChunk(Bytes& chunk);

    std::uint8_t timeSignatureNumerator() const;
    void setTimeSignatureNumerator(std::uint8_t value);
    std::uint8_t timeSignatureDenominatorExponent() const;
    void setTimeSignatureDenominatorExponent(std::uint8_t value);
    bool isRetriggerOn() const;
    void setIsRetriggerOn(bool value);
    std::uint8_t highestKey() const;
    void setHighestKey(std::uint8_t value);
    std::uint8_t lowLimit() const;
    void setLowLimit(std::uint8_t value);
    std::uint8_t highLimit() const;
    void setHighLimit(std::uint8_t value);
    std::uint16_t division() const;
    void setDivision(std::uint16_t value);
    std::int32_t sourceChordRoot() const;
    void setSourceChordRoot(std::int32_t value);
    std::int32_t sourceChordType() const;
    void setSourceChordType(std::int32_t value);
    // Bits 16-23 the transposition rule, 8-15 the table, 0-7 the retrigger rule.
    std::int32_t patternType() const;
    void setPatternType(std::int32_t value);
    Data sourcePatternSMF() const;
    void setSourcePatternSMF(Data value);
    std::shared_ptr<Canceller> convertCanceller() const;
    void setConvertCanceller(std::shared_ptr<Canceller> value);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    friend struct SMFToStyleConverterAccess;
};

}  // namespace Arrangio
