// First- and second-order filter sections of the effect blocks. The feedback
// coefficients are stored with the sign they are added with. Render thread.
#pragma once

namespace keff::vx30 {

class CSysFilter1F {
public:
    virtual ~CSysFilter1F() = default;
    void Clear() { x1 = y1 = 0.0f; }
    void Set(float nb0, float nb1, float na1) { b0 = nb0; b1 = nb1; a1 = na1; }
    // out may equal in.
    void Process(float* out, const float* in, int n);

    float x1 = 0.0f, y1 = 0.0f;
    float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
};

class CSysFilter2F {
public:
    virtual ~CSysFilter2F() = default;
    void Clear() { x1 = x2 = y1 = y2 = 0.0f; }
    void Process(float* out, const float* in, int n);

    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

}  // namespace keff::vx30
