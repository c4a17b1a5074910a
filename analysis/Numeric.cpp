#include "analysis/Numeric.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Numeric {

template <typename T>
T median(T* values, int n) {
    assert(n >= 1);
    const int m = n / 2;
    std::nth_element(values, values + m, values + n);
    return values[m];
}

template float median<float>(float*, int);
template double median<double>(double*, int);

float log_normal(float x, float mean, float deviation) {
    const float z = (x - mean) / deviation;
    return -0.5f * z * z - std::log(deviation) - 0.918685f;
}

}  // namespace Numeric

int wrapIndex(int value, int length) {
    assert(length > 0);
    // The same result as adding or removing whole lengths one at a time,
    // without a loop whose length depends on the value.
    int r = value % length;
    if (r < 0) r += length;
    return r;
}
