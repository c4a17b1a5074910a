/*
 * Scores a feature by the direction of its two pitch-class profiles. JointHpcpPowPdf splits the
 * feature, each VmfMixture combines its weighted components, and each VmfComponent compares its
 * mean with the profile; everything stays in logarithms. The read methods nest the same way and
 * report nothing themselves, so the caller checks the stream once at the end.
 */
#include "analysis/model/JointHpcpPowPdf.h"

#include <boost/math/special_functions/bessel.hpp>
#include <boost/numeric/ublas/io.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace harva {

namespace {

double norm(const UVector& v) {
    double s = 0.0;
    for (double x : v) s += x * x;
    return std::sqrt(s);
}

}  // namespace

VmfComponent::VmfComponent(int dimension, double k) : mean(static_cast<std::size_t>(dimension), 0.0) {
    setKappa(k);
}

void VmfComponent::setKappa(double k) {
    // Also refuses NaN. A component constructed with such a kappa keeps the defaults 10 and 0.
    if (!(k > 0.0)) return;
    const double p = static_cast<double>(mean.size());
    const double nu = p / 2.0 - 1.0;
    // Computed before the fields are written, so an exception here leaves the component as it was.
    const double bessel = boost::math::cyl_bessel_i(nu, k);
    const double value = nu * std::log(k) - (p / 2.0) * std::log(2.0 * M_PI) - std::log(bessel);
    kappa = k;
    logNorm = static_cast<double>(static_cast<float>(value));
}

double VmfComponent::logDensity(const UVector& x) const {
    const double scale = norm(mean) * norm(x);
    // A silent profile gets 0 from every component, so only the weights count. Otherwise mean (3,
    // 4) and x (4, 3) give a cosine of 24 / 25 = 0.96.
    if (!(scale > 0.0)) return 0.0;
    const std::size_t n = std::min(mean.size(), x.size());
    double dot = 0.0;
    for (std::size_t i = 0; i < n; ++i) dot += mean[i] * x[i];
    return logNorm + kappa * dot / scale;
}

void VmfComponent::read(std::istream& in) {
    in >> kappa >> logNorm;
    in >> mean;
}

VmfMixture::VmfMixture() : weights(1, 1.0), components(1) {}

double VmfMixture::logDensity(const UVector& x) const {
    const std::size_t k = std::min(weights.size(), components.size());
    std::vector<double> terms(k);
    double largest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < k; ++i) {
        terms[i] = components[i].logDensity(x) + std::log(weights[i]);
        largest = std::max(largest, terms[i]);
    }
    if (!std::isfinite(largest)) return -std::numeric_limits<double>::infinity();
    double sum = 0.0;
    // Subtracting the largest term avoids underflow: two terms of -1000 would both become 0, but
    // here they sum to 2 and give about -999.31.
    for (double t : terms) sum += std::exp(t - largest);
    return largest + std::log(sum);
}

void VmfMixture::read(std::istream& in) {
    in >> weights;
    // The weight count fixes the number of components, so the weights must be read first.
    components.assign(weights.size(), VmfComponent());
    for (auto& c : components) c.read(in);
}

JointHpcpPowPdf::JointHpcpPowPdf() : lowWork_(12), middleWork_(12) {}

void JointHpcpPowPdf::read(std::istream& in) {
    low.read(in);
    middle.read(in);
}

double JointHpcpPowPdf::logLikelihood(const double* feature) {
    for (std::size_t i = 0; i < 12; ++i) {
        lowWork_[i] = feature[i];
        middleWork_[i] = feature[12 + i];
    }
    // Adding the logarithms multiplies the two densities, treating the registers as independent.
    return low.logDensity(lowWork_) + middle.logDensity(middleWork_);
}

}  // namespace harva
