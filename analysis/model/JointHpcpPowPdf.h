// The emission density of one chord class: a pair of von Mises-Fisher
// mixtures on the 12-dimensional sphere, one scoring the low-register
// pitch-class profile (feature values 0-11), one the middle-register profile
// (12-23). Only a profile's direction counts, not its loudness. Read from the
// text form of two mixtures (uBLAS vector text "[n](a,b,...)").
//
// Threads: an evaluation writes the work vectors, so one density is used by
// one thread at a time (its engine's analysis thread).
#pragma once

#include <boost/numeric/ublas/vector.hpp>

#include <istream>
#include <memory>
#include <new>
#include <vector>

namespace harva {

// uBLAS's storage still calls the allocator's construct and destroy, which
// the C++20 std::allocator no longer has.
template <class T>
struct UblasAllocator : std::allocator<T> {
    using value_type = T;
    UblasAllocator() = default;
    template <class U>
    UblasAllocator(const UblasAllocator<U>&) {}
    template <class U>
    struct rebind {
        using other = UblasAllocator<U>;
    };
    void construct(T* p, const T& value) { ::new (static_cast<void*>(p)) T(value); }
    void destroy(T* p) { p->~T(); }
};

using UVector = boost::numeric::ublas::vector<double, boost::numeric::ublas::unbounded_array<double, UblasAllocator<double>>>;

class VmfComponent {
public:
    // Dimension `dimension`, mean all zeros, the given kappa and its logNorm.
    explicit VmfComponent(int dimension = 12, double kappa = 10.0);

    // (p/2 - 1) ln k - (p/2) ln 2pi - ln I(p/2 - 1, k), rounded to single
    // precision; boost's overflow_error when the Bessel value overflows.
    // Leaves both fields unchanged for a kappa of 0 or below.
    void setKappa(double kappa);

    // logNorm + kappa cos(mean, x); 0 when either vector has no length.
    double logDensity(const UVector& x) const;

    // kappa, logNorm, mean; the stream's failed state tells a bad component.
    void read(std::istream& in);

    double kappa = 10.0;
    double logNorm = 0.0;
    UVector mean;
};

class VmfMixture {
public:
    VmfMixture();

    // log-sum-exp over the components of log density + ln weight; minus
    // infinity when the largest term is not finite.
    double logDensity(const UVector& x) const;

    // Weight vector, then one component per weight.
    void read(std::istream& in);

    UVector weights;
    std::vector<VmfComponent> components;
};

class JointHpcpPowPdf {
public:
    JointHpcpPowPdf();

    // Low mixture, then middle mixture.
    void read(std::istream& in);

    // Log density of a feature of at least 24 values (values past 24 ignored).
    double logLikelihood(const double* feature);
    double logLikelihood(const std::vector<double>& feature) { return logLikelihood(feature.data()); }

    VmfMixture low;
    VmfMixture middle;

private:
    UVector lowWork_;
    UVector middleWork_;
};

}  // namespace harva
