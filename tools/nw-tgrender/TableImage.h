// The wave table file image nw-tgrender plays, loaded at little cost: one
// read of exactly the file's size into memory mapped (and faulted in) in one
// step, no growing buffer and no second copy. PrepareWaveTable then
// unscrambles and checks it in place; the image stays where it is for the
// core's lifetime. Main thread.
#pragma once

#include "sources_softsynth/KsynIF.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace nw::tgrender {

class TableImage {
public:
    TableImage() = default;
    ~TableImage();
    TableImage(const TableImage&) = delete;
    TableImage& operator=(const TableImage&) = delete;

    // False with "cannot read PATH: REASON" (a folder or a device refused).
    bool load(const std::string& path, std::string* error);
    // PrepareWaveTable over the loaded image: 0, or why it was refused.
    uint32_t prepare(TgWaveConfig* config);

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;
};

}  // namespace nw::tgrender
