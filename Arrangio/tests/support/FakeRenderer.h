// A render step for tests: records what it was asked and how many renders ran
// at once, answers with a small MIDI file naming the map, and can hold a render
// until the test lets it go.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Arrangio/styleconv/BounceObject.h"

namespace nw::arrangiotest {

class FakeRenderer : public Arrangio::styleconv::bounce::MapRenderer {
public:
    Arrangio::styleconv::Result execute2(const Arrangio::styleconv::bounce::RenderRequest& request,
                                         Arrangio::styleconv::Bytes& output, bool& errorFlag) override;

    // A style whose first byte is this value fails to render.
    static constexpr std::uint8_t kFailingStyle = 0xEE;

    void holdRenders(bool hold);
    // Waits until a render has entered (and is held), up to 10 s.
    bool waitForEntered(int count);

    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::atomic<int> calls{0};
    std::mutex mutex;
    std::vector<std::string> maps;  // under mutex
    std::vector<Arrangio::styleconv::bounce::RenderRequest> requests;  // under mutex
    int holdUs = 0;  // microseconds each render takes

private:
    std::condition_variable changed_;
    bool hold_ = false;
    int entered_ = 0;
};

// Installs a renderer for the lifetime of the object.
struct ScopedRenderer {
    explicit ScopedRenderer(std::shared_ptr<Arrangio::styleconv::bounce::MapRenderer> r) {
        Arrangio::styleconv::bounce::setMapRenderer(std::move(r));
    }
    ~ScopedRenderer() { Arrangio::styleconv::bounce::setMapRenderer(nullptr); }
};

}  // namespace nw::arrangiotest
