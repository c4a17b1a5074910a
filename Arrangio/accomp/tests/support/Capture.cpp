/*
 * Turns each event in the shared list sEventRcv into a line of hex text and then clears that list,
 * so a second call returns just what was captured in between.
 */
#include "Capture.h"

#include <cstdio>

#include "Arrangio/styleconv/EngineSinks.h"
#include "platform/testing/Bytes.h"

namespace accomp_test {

std::vector<std::string> drainCaptured() {
    using Arrangio::styleconv::sEventRcv;
    std::vector<std::string> out;
    for (const auto& e : sEventRcv) {
        if (e->getStatus() == 0xF0) {
            std::string hex = nw::testing::hexString(e->data());
            while (!hex.empty() && hex.back() == ' ') hex.pop_back();
            out.push_back("F0 " + hex);
            continue;
        }
        char line[32];
        // Status and channel share one byte: 0xB0 on channel 10 prints as BA.
        std::snprintf(line, sizeof line, "%02X %02X %02X", e->getStatus() | e->getCh(), e->post(0), e->post(1));
        out.push_back(line);
    }
    sEventRcv.clear();
    return out;
}

}  // namespace accomp_test
