// The bounded picture fetch.
#include "audiolib/ImageFetch.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <memory>

namespace nw::audiolib {

bool isImageFetchURL(const std::string& url) {
    std::string head = url.substr(0, 8);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

std::optional<std::string> fetchImageBytes(const net::HttpClient& client, const std::string& url) {
    if (!isImageFetchURL(url)) return std::nullopt;
    net::HttpRequest request;
    request.url = url;
    std::string body;
    bool tooLarge = false;
    net::HttpTransferHooks hooks;
    hooks.cancelled = std::make_shared<std::atomic<bool>>(false);
    hooks.onBodyChunk = [&](std::string_view chunk, std::int64_t expected) {
        if (tooLarge) return;
        // The announced length stops a transfer early; the running sum catches an answer that
        // announces less than it sends. Exactly kMaxImageBytes still passes.
        if (expected > static_cast<std::int64_t>(kMaxImageBytes) || body.size() + chunk.size() > kMaxImageBytes) {
            tooLarge = true;
            body.clear();
            hooks.cancelled->store(true);
            return;
        }
        body.append(chunk);
    };
    const net::HttpResponse response = client.perform(request, hooks);
    // tooLarge is tested apart from the status, because the body was emptied and a 2xx answer
    // would otherwise come back as an empty picture.
    if (tooLarge || !response.succeeded() || response.status < 200 || response.status >= 300) return std::nullopt;
    return body;
}

}  // namespace nw::audiolib
