// HTTP client on libcurl: one request (method, URL, headers, body) in, one
// response (status, headers, body, error text) out.
//
// What it sends where:
// - https only. Plain http goes only to 127.0.0.1, and only when the options
//   allow it (callers set allowLoopbackHttp from the test setting
//   kAllowLoopbackHttpKey); any other URL fails before a byte is sent.
// - Redirects (301, 302, 303, 307, 308) are followed here, not by curl, at
//   most maxRedirects times, each hop under the same rule. A hop to another
//   scheme, host or port drops Authorization, Proxy-Authorization and Cookie for the
//   rest of the chain, and never goes from https down to http.
// - The whole call, redirects included, ends within timeoutSeconds.
// - A header that is not one "name: value" line (a line break in it, a ':'
//   or nothing in its name) fails the call before anything is sent.
// - Nothing is logged: headers may hold credentials.
// - HttpTransferHooks add to one call a multipart form body (curl_mime), send
//   progress, the answer chunk by chunk instead of whole, and a cancel flag.
//
// Which thread may call what:
// - perform(): any thread that may block for up to timeoutSeconds; not the
//   render thread, and in the app not the main thread.
// - performAsync(): any thread but the render thread. The request runs on the
//   client's own serial queue ("nw.net.http"), one at a time, in order; the
//   completion runs on the queue the caller names (on the client's queue when
//   none is named). The request and its completion outlive the client object.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nw::dispatch {
class Queue;
}

namespace nw::net {

// The user-defaults key of the test setting that lets plain http reach 127.0.0.1.
inline constexpr const char* kAllowLoopbackHttpKey = "allow loopback http";

struct HttpHeader {
    std::string name;
    std::string value;
    bool operator==(const HttpHeader&) const = default;
};

// The value of the first header called `name` (case-insensitive), if any.
std::optional<std::string> findHttpHeader(const std::vector<HttpHeader>& headers, std::string_view name);

// One part of a multipart/form-data body. With a file name it is a file
// part whose bytes are `value`; without, a plain field.
struct HttpFormPart {
    std::string name;
    std::string value;
    std::string fileName;
    std::string contentType;  // of a file part; empty: application/octet-stream
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<HttpHeader> headers;
    std::string body;
};

// A form body, watching and steering for one call. The callbacks run on the
// thread that performs the transfer (the client's queue for performAsync).
struct HttpTransferHooks {
    // Not empty: the request's body is this multipart form (curl writes its
    // boundary and Content-Type) and HttpRequest::body is not sent. A redirect
    // that turns the call into a GET drops it.
    std::vector<HttpFormPart> form;
    // Bytes of the request body sent so far, of `total` (0 while unknown).
    std::function<void(std::int64_t sent, std::int64_t total)> onSendProgress;
    // Set: the final answer's body is handed over chunk by chunk as it comes
    // (with its Content-Length, -1 when none) and not kept in the response.
    std::function<void(std::string_view chunk, std::int64_t expectedLength)> onBodyChunk;
    // Set to true from any thread: the call ends soon with the error kCancelledError.
    std::shared_ptr<std::atomic<bool>> cancelled;
};

inline constexpr const char* kCancelledError = "cancelled";

struct HttpResponse {
    int status = 0;  // 0 when no answer came
    std::vector<HttpHeader> headers;  // of the last answer, in order
    std::string body;
    std::string url;    // the URL the last answer came from
    std::string error;  // empty when an answer came (whatever its status)

    bool succeeded() const { return error.empty(); }
    std::optional<std::string> header(std::string_view name) const { return findHttpHeader(headers, name); }
};

struct HttpClientOptions {
    bool allowLoopbackHttp = false;
    double timeoutSeconds = 30;
    int maxRedirects = 5;
};

// A URL's scheme and host (lower-case) and port (the scheme's default when
// none is written); none when it does not parse.
struct UrlOrigin {
    std::string scheme, host, port;
    bool operator==(const UrlOrigin&) const = default;
};
std::optional<UrlOrigin> urlOrigin(const std::string& url);

// Empty when `url` may be fetched under `options`, else why not.
std::string checkHttpUrl(const std::string& url, const HttpClientOptions& options);
// Empty when a redirect from `from` to the absolute URL `to` may be followed
// under `options`, else why not.
std::string checkHttpRedirect(const std::string& from, const std::string& to, const HttpClientOptions& options);

class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();

    const HttpClientOptions& options() const { return options_; }

    HttpResponse perform(const HttpRequest& request) const;
    HttpResponse perform(const HttpRequest& request, const HttpTransferHooks& hooks) const;

    void performAsync(HttpRequest request, std::shared_ptr<dispatch::Queue> completionQueue,
                      std::function<void(HttpResponse)> completion) const;
    void performAsync(HttpRequest request, HttpTransferHooks hooks, std::shared_ptr<dispatch::Queue> completionQueue,
                      std::function<void(HttpResponse)> completion) const;

private:
    HttpClientOptions options_;
    std::shared_ptr<dispatch::Queue> queue_;
};

}  // namespace nw::net
