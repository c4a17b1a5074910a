// Fetching a picture (artwork, avatar, waveform image) for the audio library
// screens: only http and https addresses, through the platform HTTP client
// (https, plus loopback http when its options allow it), and at most
// kMaxImageBytes. A larger answer is dropped whole: the transfer is cut as
// soon as it passes the bound (or its Content-Length says it will) and no
// bytes come back.
//
// fetchImageBytes() blocks: call it on a worker queue, never on the main
// thread or the render thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/net/HttpClient.h"

namespace nw::audiolib {

inline constexpr std::size_t kMaxImageBytes = 4u * 1024u * 1024u;

// Whether `url` is one a picture may be fetched from: "http://" or "https://".
bool isImageFetchURL(const std::string& url);

// The answer's bytes when the address is allowed, the answer is a 2xx and
// holds at most kMaxImageBytes; none otherwise.
std::optional<std::string> fetchImageBytes(const net::HttpClient& client, const std::string& url);

}  // namespace nw::audiolib
