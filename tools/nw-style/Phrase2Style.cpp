// nw-style phrase2style: one track of a phrase's MIDI file as a one-section
// style, through libArrangio.so's converter, with the channel-table settings
// the app gives it (pattern type, source chord, limits, highest key, time
// signature). The time signature defaults to the phrase's own.
#include <optional>
#include <string>

#include "Arrangio/Arrangio.h"
#include "Arrangio/styleconv/Smf.h"
#include "platform/foundation/AtomicFile.h"
#include "tools/nw-style/Commands.h"

namespace nw_style {
namespace {

struct Meter {
    std::uint8_t numerator = 4, exponent = 2;
};

// A numerator of 1-255 over a denominator of 1, 2, 4, 8 or 16, as the app
// takes a project's time signature.
bool usableMeter(long numerator, long exponent) { return numerator >= 1 && numerator <= 255 && exponent >= 0 && exponent <= 4; }

// "N/D" as a meter.
std::optional<Meter> parseMeter(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const auto n = nw::tools::parseInteger(text.substr(0, slash), 1, 255);
    const auto d = nw::tools::parseInteger(text.substr(slash + 1), 1, 16);
    if (!n || !d) return std::nullopt;
    for (long e = 0; e <= 4; ++e)
        if ((1L << e) == *d) return Meter{std::uint8_t(*n), std::uint8_t(e)};
    return std::nullopt;
}

// The phrase's own time signature: the earliest one in any track (the first
// track's on a tie), when it is one the app could set; 4/4 without one.
Meter phraseMeter(const std::vector<std::uint8_t>& file) {
    Arrangio::styleconv::CSmf smf;
    smf.load(file.data(), file.size());  // what loaded is looked at, complete or not
    Meter meter;
    std::optional<std::uint64_t> at;
    for (const auto& track : smf.getTrkList()) {
        if (!track) continue;
        for (const auto& e : track->getEvntList()) {
            if (e->getStatus() != 0xFF || e->getMetaType() != 0x58 || e->data().size() < 2) continue;
            if (at && e->getTime() >= *at) break;
            if (!usableMeter(e->data()[0], e->data()[1])) continue;
            meter = {e->data()[0], e->data()[1]};
            at = e->getTime();
            break;
        }
    }
    return meter;
}

}  // namespace

int phrase2style(const nw::tools::Args& a) {
    if (a.size() < 4) return nw::tools::usageError(kSpec, "wrong arguments for phrase2style");
    const std::string &in = a[1], &trackText = a[2], &out = a[3];
    const auto track = nw::tools::parseInteger(trackText, 0, 255);
    if (!track) return nw::tools::usageError(kSpec, "track must be a number from 0 to 255: " + trackText);
    Arrangio::SMFToStyleConverter converter;
    std::optional<Meter> meter;
    for (std::size_t i = 4; i < a.size();) {
        const std::string& option = a[i];
        const auto values = [&](std::size_t n) { return i + n < a.size(); };
        if (option == "--pattern-type" && values(1)) {
            const auto v = parseNumber(a[i + 1], 0xFFFFFF);
            if (!v) return nw::tools::usageError(kSpec, "--pattern-type must be 0xRRTTGG (at most 0xFFFFFF): " + a[i + 1]);
            converter.setPatternType(std::int32_t(*v));
            // The retrigger rule GG reaches the channel table as given.
            converter.setIsRetriggerOn(true);
            i += 2;
        } else if ((option == "--source-chord" || option == "--limits") && values(2)) {
            const bool chord = option == "--source-chord";
            const auto first = nw::tools::parseInteger(a[i + 1], 0, chord ? 11 : 255);
            const auto second = nw::tools::parseInteger(a[i + 2], 0, chord ? 34 : 255);
            if (!first || !second)
                return nw::tools::usageError(kSpec, option + (chord ? " needs ROOT 0-11 and TYPE 0-34: "
                                                                    : " needs LOW and HIGH 0-255: ") +
                                                        a[i + 1] + " " + a[i + 2]);
            if (chord) {
                converter.setSourceChordRoot(std::int32_t(*first));
                converter.setSourceChordType(std::int32_t(*second));
            } else {
                converter.setLowLimit(std::uint8_t(*first));
                converter.setHighLimit(std::uint8_t(*second));
            }
            i += 3;
        } else if (option == "--highest-key" && values(1)) {
            const auto key = nw::tools::parseInteger(a[i + 1], 0, 11);
            if (!key) return nw::tools::usageError(kSpec, "--highest-key must be a root from 0 to 11: " + a[i + 1]);
            converter.setHighestKey(std::uint8_t(*key));
            i += 2;
        } else if (option == "--time-signature" && values(1)) {
            meter = parseMeter(a[i + 1]);
            if (!meter)
                return nw::tools::usageError(kSpec, "--time-signature must be N/D, N 1-255, D 1, 2, 4, 8 or 16: " + a[i + 1]);
            i += 2;
        } else {
            return nw::tools::usageError(kSpec, "unknown option for phrase2style, or its values missing: " + option);
        }
    }
    std::string error;
    auto bytes = nw::tools::readInputFile(in, &error);
    if (!bytes) return nw::tools::failure(kSpec, error);
    if (!meter) meter = phraseMeter(*bytes);
    converter.setTimeSignatureNumerator(meter->numerator);
    converter.setTimeSignatureDenominatorExponent(meter->exponent);
    if (!converter.setSourcePatternSMFData(Arrangio::makeData(std::move(*bytes)), std::uint8_t(*track)))
        return nw::tools::failure(kSpec, in + " is not a MIDI file whose tracks can be read up to track " + trackText);
    const auto image = converter.convertToStyle();
    if (!image) return nw::tools::failure(kSpec, in + " has no track " + trackText);
    if (!nw::foundation::writeFileAtomically(out, *image, &error)) return nw::tools::failure(kSpec, error);
    return 0;
}

}  // namespace nw_style
