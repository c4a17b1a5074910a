// The interface every effect block offers its host, the status codes shared
// with the tone generator's other interfaces, and the three factories.
// Everything here may be called from the render thread except the factories
// and the destructor, which the host calls at start and shutdown.
#pragma once

#include <cstdint>

namespace keff {

constexpr int32_t kEffOk = 0;
constexpr int32_t kEffNotSupported = static_cast<int32_t>(0x80000001u);
constexpr int32_t kEffBadArgument = static_cast<int32_t>(0x80000002u);

// Two float pointers, left then right.
struct KeffBufferPair {
    float* left;
    float* right;
};

class CKeffIF {
public:
    virtual ~CKeffIF() = default;
    virtual int32_t GetVersion(int* a, int* b, int* c, int* d) = 0;
    virtual int32_t Reset() = 0;
    virtual int32_t SetSampleRate(float rate) = 0;
    virtual int32_t Reserved2(int a, int b) = 0;
    virtual int32_t Reserved3(int a, int b, int c) = 0;
    virtual int32_t SetParameter(int kind, unsigned index, int16_t value) = 0;
    virtual int32_t GetParameter(int kind, unsigned index, int16_t* out) = 0;
    // In place is the normal use: the host passes the same pair twice.
    virtual int32_t Process(KeffBufferPair in, KeffBufferPair out, int frames) = 0;
};

// Allocate without throwing; null when memory is short.
CKeffIF* CreateReverbBlock();
CKeffIF* CreateChorusBlock();
CKeffIF* CreateVariationBlock();

}  // namespace keff
