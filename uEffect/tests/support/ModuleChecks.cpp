#include "ModuleChecks.h"

#include <cmath>
#include <limits>

namespace keff::up::test {

namespace {
double word(const testing::RecordingHost& h, int slot, int shift) {
    return slot < 0 ? 0.0 : h.coefficients()[static_cast<std::size_t>(slot)] / static_cast<double>((16 >> shift) * 2048);
}
}  // namespace

double groupGainDb(const testing::RecordingHost& h, const FilterGroup& g, double hz, double rate) {
    const std::complex<double> z1 = std::polar(1.0, -2 * M_PI * hz / rate);
    const std::complex<double> num = word(h, g.b0, g.ns) + word(h, g.b1, g.ns) * z1 + word(h, g.b2, g.ns) * z1 * z1;
    const std::complex<double> den = 1.0 - word(h, g.a1, g.ds) * z1 - word(h, g.a2, g.ds) * z1 * z1;
    return 20 * std::log10(std::abs(num / den));
}

bool groupStable(const testing::RecordingHost& h, const FilterGroup& g) {
    // Jury's conditions on the integer words. A pole exactly on z = 1 (or
    // z = -1) passes only when the numerator has the same zero exactly: a
    // 16-bit high-pass near 20 Hz cannot place its pole any nearer, and the
    // zero cancels it.
    auto w = [&](int slot) -> int64_t { return slot < 0 ? 0 : h.coefficients()[static_cast<std::size_t>(slot)]; };
    const int64_t s = (16 >> g.ds) * 2048, a1 = w(g.a1), a2 = w(g.a2);
    const int64_t atOne = s - a1 - a2, atMinusOne = s + a1 - a2;
    const int64_t numOne = w(g.b0) + w(g.b1) + w(g.b2), numMinusOne = w(g.b0) - w(g.b1) + w(g.b2);
    if (!(std::abs(a2) < s)) return false;
    if (atOne < 0 || (atOne == 0 && numOne != 0)) return false;
    if (atMinusOne < 0 || (atMinusOne == 0 && numMinusOne != 0)) return false;
    return true;
}

std::vector<const testing::HostCall*> callsOf(const testing::RecordingHost& host, testing::HostCall::Kind kind) {
    std::vector<const testing::HostCall*> out;
    for (const auto& c : host.log())
        if (c.kind == kind) out.push_back(&c);
    return out;
}

int64_t lastCoefficient(const testing::RecordingHost& host, uint32_t slot) {
    int64_t v = std::numeric_limits<int32_t>::min();
    for (const auto& c : host.log())
        if (c.kind == testing::HostCall::Kind::Coefficients)
            for (auto [s, w] : c.pairs)
                if (s == slot) v = w;
    return v;
}

}  // namespace keff::up::test
