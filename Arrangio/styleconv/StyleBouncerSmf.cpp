/*
 * Builds, recognises and reads the meta events the bouncer uses, and rescales event times to a new
 * resolution. The create methods set event to null, check their input and pass the bytes to
 * metaEvent, so the caller gets either an error and null or an event it owns. A chord root is
 * packed into one byte, letter in the low nibble and accidental in the high one, and
 * getKFChordInfo undoes that.
 */
#include "Arrangio/styleconv/StyleBouncerSmf.h"

#include <memory>

namespace Arrangio::styleconv {
namespace {

// Root bytes of the twelve-tone roots: accidental nibble 3 natural, 4 sharp.
constexpr char kRootBytes[] = "1A2B34D5E6F7";

// Digits stand for natural letters, capitals for sharps. Root 6 is 'D', letter 4 sharp, giving
// 0x44; root 7 is '5', giving 0x35. Root 12 gives 0.
std::uint8_t rootByte(std::uint8_t root) {
    if (root >= 12) return 0;
    const char c = kRootBytes[root];
    const std::uint8_t letter = std::uint8_t(c >= 'A' ? c - 'A' + 1 : c - '0');
    return std::uint8_t((c >= 'A' ? 0x40 : 0x30) | letter);
}

CEvnt* metaEvent(std::uint64_t tick, std::uint8_t type, const std::uint8_t* data, std::size_t n) {
    auto e = std::make_unique<CEvnt>();
    e->setStatus(0xFF);
    e->setMetaType(type);
    e->setTime(tick);
    e->setData(data, n);
    return e.release();
}

}  // namespace

Result CStyleBouncerSmf::createKFChordEvent(std::uint64_t tick, std::uint8_t root, std::uint8_t type,
                                            std::uint8_t bassRoot, std::uint8_t bassType, CEvnt*& event) {
    event = nullptr;
    // Root 12 passes and becomes byte 0; 127 is allowed for the bass alone and is stored
    // unchanged.
    if (root > 12 || (bassRoot != 127 && bassRoot > 12)) return fail(1);
    const std::uint8_t data[7] = {0x43, 0x7B, 0x01, rootByte(root), type,
                                  bassRoot == 127 ? std::uint8_t(127) : rootByte(bassRoot), bassType};
    event = metaEvent(tick, 0x7F, data, 7);
    return kOk;
}

Result CStyleBouncerSmf::createKFChordEvent(std::uint64_t tick, int letter, int accidental, std::uint8_t type,
                                            int bassLetter, int bassAccidental, std::uint8_t bassType, CEvnt*& event) {
    event = nullptr;
    if (letter < 1 || letter > 8 || accidental < -1 || accidental > 1) return fail(1);
    if (bassLetter != 127 && (bassLetter < 1 || bassLetter > 8 || bassAccidental < -1 || bassAccidental > 1))
        return fail(2);
    // Accidentals -1, 0 and 1 give high nibbles 2, 3 and 4, so letter 3 with -1 is 0x23. The range
    // checks above keep the two parts from overlapping.
    auto spelled = [](int l, int a) { return std::uint8_t(l | (0x30 + 16 * a)); };
    const std::uint8_t data[7] = {0x43, 0x7B, 0x01, spelled(letter, accidental), type,
                                  bassLetter == 127 ? std::uint8_t(127) : spelled(bassLetter, bassAccidental),
                                  bassType};
    event = metaEvent(tick, 0x7F, data, 7);
    return kOk;
}

Result CStyleBouncerSmf::createTempoEvent(std::uint64_t tick, std::uint32_t bpm, CEvnt*& event) {
    event = nullptr;
    // A tempo of 0 has no length of a quarter note: refused.
    if (bpm == 0) return fail(1);
    // 120 beats give 500000 microseconds per quarter note, stored high byte first as 07 A1 20;
    // fractions are cut off.
    const auto us = std::uint32_t(60000.0 / double(bpm) * 1000.0);
    const std::uint8_t data[3] = {std::uint8_t(us >> 16), std::uint8_t(us >> 8), std::uint8_t(us)};
    event = metaEvent(tick, 0x51, data, 3);
    return kOk;
}

Result CStyleBouncerSmf::createTempoEvent(std::uint64_t tick, std::size_t length, const std::uint8_t* bytes,
                                          CEvnt*& event) {
    event = nullptr;
    if (length != 3 || !bytes) return fail(1);
    event = metaEvent(tick, 0x51, bytes, 3);
    return kOk;
}

Result CStyleBouncerSmf::createTimeSignatureEvent(std::uint64_t tick, std::uint8_t numerator, std::uint8_t exponent,
                                                  CEvnt*& event) {
    event = nullptr;
    // A bar of no beats has no length (a reader divides by it): refused, as
    // a tempo of 0 is.
    if (numerator == 0) return fail(1);
    const std::uint8_t data[4] = {numerator, exponent, 0x18, 0x08};
    event = metaEvent(tick, 0x58, data, 4);
    return kOk;
}

Result CStyleBouncerSmf::isShortEvent(const CEvnt* event, bool& answer) {
    if (!event) return fail(1);
    const auto s = event->getStatus();
    answer = s != 0xF0 && s != 0xF7 && s != 0xFF;
    return kOk;
}

Result CStyleBouncerSmf::isSpecifiedMetaEvent(const CEvnt* event, std::uint8_t metaType, bool& answer) {
    if (!event) return fail(1);
    answer = event->getStatus() == 0xFF && event->getMetaType() == metaType;
    return kOk;
}

Result CStyleBouncerSmf::getKFChordInfo(const CEvnt* event, bool& isChord, BounceChord& chord, BounceChord& bass) {
    if (!event) return fail(1);
    isChord = false;
    const Bytes& d = event->data();
    // Another event is no error: isChord is false, the result is kOk, and chord and bass keep
    // their old values. The size is tested before a byte is read.
    if (event->getStatus() != 0xFF || event->getMetaType() != 0x7F || d.size() != 7 || d[0] != 0x43 ||
        d[1] != 0x7B || d[2] != 0x01)
        return kOk;
    isChord = true;
    // Reverses the packing: 0x44 gives letter 4, accidental 1. Byte 0 reads back as letter 0 and
    // accidental -3.
    chord = {std::uint8_t(d[3] & 0x0F), std::int8_t((d[3] >> 4) - 3), d[4]};
    if (d[5] == 127) bass = {127, 127, 127};
    else bass = {std::uint8_t(d[5] & 0x0F), std::int8_t((d[5] >> 4) - 3), d[6]};
    return kOk;
}

Result CStyleBouncerSmf::getTempoInfo(const CEvnt* event, std::uint32_t& bpm) {
    if (!event) return fail(1);
    const Bytes& d = event->data();
    if (d.size() != 3) return nest(fail(1), 1);
    const std::uint32_t us = (std::uint32_t(d[0]) << 16) | (std::uint32_t(d[1]) << 8) | d[2];
    // 500000 gives 120, and 0 gives 0 instead of a division by zero. The event's kind is not
    // tested here, just its data size.
    bpm = us ? 60000000u / us : 0;
    return kOk;
}

Result CStyleBouncerSmf::getTimeSignatureInfo(const CEvnt* event, std::uint8_t& numerator, std::uint8_t& exponent) {
    if (!event) return fail(1);
    const Bytes& d = event->data();
    if (d.size() != 4) return nest(fail(1), 1);
    numerator = d[0];
    exponent = d[1];
    return kOk;
}

Result CStyleBouncerSmf::changeResolution(CSmf* file, std::uint16_t division) {
    if (!file) return fail(1);
    const std::uint16_t old = file->getHead().division;
    if (division == old) return kOk;
    file->getHead().division = division;
    // An old division of 0 has no ticks to scale from: the times stay.
    const double factor = old ? double(division) / double(old) : 1.0;
    for (auto& trk : file->getTrkList()) {
        if (!trk) continue;
        for (auto& e : trk->getEvntList()) {
            // Each time is scaled from its own value, so rounding down does not add up along the
            // track. From 480 to 960, time 1440 becomes 2880.
            const double t = factor * double(e->getTime());
            // The limit is the largest double below 2 to the power 64. Converting a bigger one to
            // 64 bits would be undefined, so such times become the maximum.
            e->setTime(t >= 18446744073709549568.0 ? ~std::uint64_t(0) : std::uint64_t(t));
        }
    }
    return kOk;
}

}  // namespace Arrangio::styleconv
