// The HTTP client: URL rules, one curl transfer per hop, redirects followed
// by hand so credentials stay with their host.
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <sstream>

#include "platform/dispatch/Dispatch.h"

namespace nw::net {
namespace {

// "no answer within 30 s": the limit as a person writes it.
std::string noAnswerWithin(double seconds) {
    // The stream writes the number in its short form: 30 gives "30 s" and 2.5 gives "2.5 s", where
    // std::to_string would give "30.000000".
    std::ostringstream text;
    text << "no answer within " << seconds << " s";
    return text.str();
}

using Clock = std::chrono::steady_clock;

// std::tolower is undefined for negative values other than EOF, so a char goes through unsigned
// char first; bytes from 0x80 up are negative where char is signed.
std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Sizes are compared first, so names of different length cost no copies.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lowered(std::string(a)) == lowered(std::string(b));
}

using Origin = UrlOrigin;

std::optional<Origin> originOf(const std::string& url) { return urlOrigin(url); }

// curl's global setup has to be finished before a handle is made. call_once makes requests that
// start together on several threads wait for the one that runs it.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Other 3xx answers, such as 304, are final. onBody and performWith share this test, so where a
// body goes and whether another hop may follow are decided alike.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Duplicates go too: two Cookie headers, in whatever case they are written, are both removed.
void dropHeaders(std::vector<HttpHeader>& headers, std::initializer_list<std::string_view> names) {
    std::erase_if(headers, [&](const HttpHeader& h) {
        return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return sameName(h.name, n); });
    });
}

// redirectUrl is empty when the answer names no target or the transfer failed; performWith then
// returns the response as it is.
struct Transfer {
    HttpResponse response;
    std::string redirectUrl;
};

// Owns nothing: the handle, the body and the hooks must outlive curl_easy_perform.
struct BodySink {
    CURL* curl = nullptr;
    std::string* body = nullptr;
    const HttpTransferHooks* hooks = nullptr;
};

// curl may call this many times for one answer. A redirect's body goes to the response even when a
// chunk hook is set, so the hook does not see text from a page that is only passed through.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<BodySink*>(user);
    long status = 0;
    curl_easy_getinfo(sink.curl, CURLINFO_RESPONSE_CODE, &status);
    if (sink.hooks->onBodyChunk && !isRedirect(static_cast<int>(status))) {
        curl_off_t expected = -1;
        curl_easy_getinfo(sink.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        sink.hooks->onBodyChunk(std::string_view(data, size * count), static_cast<std::int64_t>(expected));
    } else {
        sink.body->append(data, size * count);
    }
    // A different count would tell curl that the write failed and end the transfer.
    return size * count;
}

// curl also calls this while it waits for data, so a cancel is noticed on a silent connection.
// Returning 1 ends curl_easy_perform with CURLE_ABORTED_BY_CALLBACK, which transferOnce reports as
// kCancelledError.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
    const auto& hooks = *static_cast<const HttpTransferHooks*>(user);
    if (hooks.cancelled && hooks.cancelled->load()) return 1;
    if (hooks.onSendProgress && ulnow > 0) hooks.onSendProgress(ulnow, ultotal);
    return 0;
}

// Gets one complete header line per call, line ending included. "Content-Type: text/html\r\n" is
// stored as Content-Type and text/html; the blank line that closes the headers has no colon and is
// skipped.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& headers = *static_cast<std::vector<HttpHeader>*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        headers.clear();  // a new answer (after 100 Continue, say) starts over
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    }
    return size * count;
}

// One request, no redirects followed, within `budget`.
Transfer transferOnce(const HttpRequest& request, const std::vector<HttpFormPart>& form,
                      const HttpTransferHooks& hooks, const std::string& scheme,
                      Clock::duration budget, double timeoutSeconds) {
    Transfer t;
    t.response.url = request.url;
    CURL* curl = curl_easy_init();
    if (!curl) {
        t.response.error = "could not start a transfer";
        return t;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    // At least 1 ms: a remainder of 0.4 ms would be cut to 0, which curl takes as no time limit
    // for the transfer.
    const long budgetMs = std::max<long>(
        1, static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(budget).count()));
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, scheme.c_str());
    // With this off, a redirect comes back as an ordinary answer and its target can be read from
    // CURLINFO_REDIRECT_URL below.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for timeouts, which do not mix with transfers on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, budgetMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, budgetMs);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // A proxy named in the environment must not get loopback requests: from there, the address
    // would mean the proxy's own machine.
    if (scheme == "http") curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1");
    // curl keeps bare pointers to sink, errorText, hooks and the response's headers, so they must
    // stay in place until the handle is cleaned up.
    BodySink sink{curl, &t.response.body, &hooks};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &hooks);
    // curl does not call onProgress unless this is 0, so both cancelling and send progress depend
    // on it.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t.response.headers);

    const std::string method = request.method.empty() ? "GET" : request.method;
    const bool sendsForm = !form.empty();
    // POST, PUT and PATCH count as having a body even when it is empty and so announce a length of
    // 0; a DELETE without a body announces none.
    const bool sendsBody =
        !sendsForm && (!request.body.empty() || method == "POST" || method == "PUT" || method == "PATCH");
    curl_mime* mime = nullptr;
    if (sendsForm) {
        mime = curl_mime_init(curl);
        for (const auto& part : form) {
            curl_mimepart* p = curl_mime_addpart(mime);
            curl_mime_name(p, part.name.c_str());
            // curl copies the bytes, and the explicit size lets a file part contain zero bytes.
            curl_mime_data(p, part.value.data(), part.value.size());
            if (!part.fileName.empty()) {
                curl_mime_filename(p, part.fileName.c_str());
                curl_mime_type(p, part.contentType.empty() ? "application/octet-stream" : part.contentType.c_str());
            }
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
        // A mime body already makes the request a POST, so only another verb has to be named.
        if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "GET" && !sendsBody) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        // Replaces the verb alone. For a PUT with a body, the POSTFIELDS options below make curl
        // send the bytes as it would for a POST, under the name PUT.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (sendsBody) {
        // POSTFIELDS keeps the pointer without copying, so request must live until the transfer
        // ends. Without a size, curl would measure the body with strlen and stop at the first zero
        // byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }

    curl_slist* list = nullptr;
    for (const auto& h : request.headers) {
        // "Name;" is curl's way to send a header with an empty value.
        const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
        // The line is copied into the list, but the list itself must last until curl_easy_perform
        // returns.
        list = curl_slist_append(list, line.c_str());
    }
    // curl would add a form Content-Type to a body and hold a larger one back
    // for "100 Continue": send what the caller wrote and nothing else.
    if (sendsBody && !findHttpHeader(request.headers, "Content-Type")) list = curl_slist_append(list, "Content-Type:");
    // A name and colon with nothing after them make curl leave out the header it would add itself.
    // An Expect from the caller is kept.
    if (!findHttpHeader(request.headers, "Expect")) list = curl_slist_append(list, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);

    const CURLcode rc = curl_easy_perform(curl);
    // A transfer can fail halfway, so the partial answer is wiped and the failure reads as no
    // answer at all. Chunks already given to onBodyChunk cannot be taken back.
    if (rc != CURLE_OK) {
        t.response.status = 0;
        t.response.headers.clear();
        t.response.body.clear();
        if (rc == CURLE_ABORTED_BY_CALLBACK)
            t.response.error = kCancelledError;
        else if (rc == CURLE_OPERATION_TIMEDOUT)
            t.response.error = noAnswerWithin(timeoutSeconds);
        else
            t.response.error = errorText[0] ? errorText : curl_easy_strerror(rc);
    } else {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        t.response.status = static_cast<int>(status);
        char* location = nullptr;
        // curl completes a relative Location: "/next" comes back with the scheme and host of this
        // request. The text belongs to the handle, so it is copied before curl_easy_cleanup.
        if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            t.redirectUrl = location;
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    curl_mime_free(mime);
    return t;
}

HttpResponse failed(std::string url, std::string error) {
    HttpResponse r;
    r.url = std::move(url);
    r.error = std::move(error);
    return r;
}

// Each round checks the URL, the time left and the cancel flag, then makes one transfer. It
// returns the first answer that is not a redirect with a target; otherwise it rewrites hop and
// form for the next round.
HttpResponse performWith(const HttpClientOptions& options, const HttpRequest& request,
                         const HttpTransferHooks& hooks) {
    initCurlOnce();
    // A line break inside a name or value would begin a second header line, and a colon in a name
    // would move the point where the value starts.
    for (const auto& h : request.headers) {
        const auto breaks = [](const std::string& t) { return t.find_first_of("\r\n") != std::string::npos; };
        if (h.name.empty() || breaks(h.name) || breaks(h.value) || h.name.find(':') != std::string::npos)
            return failed(request.url, "the header \"" + h.name + "\" is not a single name: value line");
    }
    // One deadline covers all hops: with 30 s allowed and 12 s spent on the first, the second gets
    // 18 s. The error text still names the full 30 s.
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.timeoutSeconds));
    // Working copies, because a redirect may change the method, headers and body while the
    // caller's request is const.
    HttpRequest hop = request;
    std::vector<HttpFormPart> form = hooks.form;
    for (int redirects = 0;; ++redirects) {
        if (std::string refused = checkHttpUrl(hop.url, options); !refused.empty()) return failed(hop.url, refused);
        // checkHttpUrl has just parsed the same URL, so there is a value to take.
        const Origin origin = *originOf(hop.url);
        const auto budget = deadline - Clock::now();
        if (budget <= Clock::duration::zero())
            return failed(hop.url, noAnswerWithin(options.timeoutSeconds));
        // Catches a flag set before the call or between two hops, before a connection is opened.
        if (hooks.cancelled && hooks.cancelled->load()) return failed(hop.url, kCancelledError);
        Transfer t = transferOnce(hop, form, hooks, origin.scheme, budget, options.timeoutSeconds);
        if (!t.response.succeeded() || !isRedirect(t.response.status) || t.redirectUrl.empty()) return t.response;
        // With a limit of 5, five redirects are followed and a sixth fails. This error comes with
        // the status, headers and body of that last redirect.
        if (redirects >= options.maxRedirects) {
            t.response.error = "more than " + std::to_string(options.maxRedirects) + " redirects";
            return t.response;
        }
        if (std::string refused = checkHttpRedirect(hop.url, t.redirectUrl, options); !refused.empty())
            return failed(t.redirectUrl, refused);
        // Holds a value, since checkHttpRedirect has refused targets that do not parse.
        const auto next = originOf(t.redirectUrl);
        // Credentials belong to the host they were written for.
        if (!(*next == origin)) dropHeaders(hop.headers, {"Authorization", "Proxy-Authorization", "Cookie"});
        const int status = t.response.status;
        // A 303 turns any method but HEAD into GET; 301 and 302 do so for POST only. A PUT
        // answered with 302, or a POST with 307, is sent again with its method and body.
        if ((status == 303 && hop.method != "HEAD") || ((status == 301 || status == 302) && hop.method == "POST")) {
            hop.method = "GET";
            hop.body.clear();
            // A form left here would be sent with the GET, as transferOnce looks at the form
            // before the method.
            form.clear();
            dropHeaders(hop.headers, {"Content-Type", "Content-Length"});
        }
        hop.url = t.redirectUrl;
    }
}

}  // namespace

std::optional<UrlOrigin> urlOrigin(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<UrlOrigin> out;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
            out = UrlOrigin{lowered(scheme), lowered(host), port};
        // curl allocates the three strings. Those not reached after a failed get are still null,
        // which curl_free accepts.
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return out;
}

std::optional<std::string> findHttpHeader(const std::vector<HttpHeader>& headers, std::string_view name) {
    for (const auto& h : headers) {
        if (sameName(h.name, name)) return h.value;
    }
    return std::nullopt;
}

// The host is compared as text and no name is looked up, so plain http to "localhost" is refused
// even with the setting on.
std::string checkHttpUrl(const std::string& url, const HttpClientOptions& options) {
    const auto origin = originOf(url);
    if (!origin) return "not a URL";
    if (origin->scheme == "https") return {};
    if (origin->scheme != "http") return "the scheme " + origin->scheme + " is not supported";
    if (origin->host != "127.0.0.1") return "plain http is refused for " + origin->host + ": use https";
    if (!options.allowLoopbackHttp)
        return std::string("plain http to 127.0.0.1 needs the setting \"") + kAllowLoopbackHttpKey + "\"";
    return {};
}

// The target is checked first, which is why next can be used below without a test. The https rule
// matters for a loopback target: with allowLoopbackHttp on, checkHttpUrl alone would accept it.
std::string checkHttpRedirect(const std::string& from, const std::string& to, const HttpClientOptions& options) {
    if (std::string refused = checkHttpUrl(to, options); !refused.empty()) return "a redirect refused: " + refused;
    const auto origin = originOf(from);
    const auto next = originOf(to);
    if (origin && origin->scheme == "https" && next->scheme != "https")
        return "a redirect from https to " + next->scheme + " is refused";
    return {};
}

HttpClient::HttpClient(HttpClientOptions options)
    : options_(options), queue_(dispatch::makeSerialQueue("nw.net.http")) {}

HttpClient::~HttpClient() = default;

HttpResponse HttpClient::perform(const HttpRequest& request) const { return performWith(options_, request, {}); }

HttpResponse HttpClient::perform(const HttpRequest& request, const HttpTransferHooks& hooks) const {
    return performWith(options_, request, hooks);
}

void HttpClient::performAsync(HttpRequest request, std::shared_ptr<dispatch::Queue> completionQueue,
                              std::function<void(HttpResponse)> completion) const {
    performAsync(std::move(request), {}, std::move(completionQueue), std::move(completion));
}

// The job captures a copy of the options and not this, so it can still run after the client is
// destroyed.
void HttpClient::performAsync(HttpRequest request, HttpTransferHooks hooks,
                              std::shared_ptr<dispatch::Queue> completionQueue,
                              std::function<void(HttpResponse)> completion) const {
    queue_->async([options = options_, request = std::move(request), hooks = std::move(hooks),
                   completionQueue = std::move(completionQueue), completion = std::move(completion)]() mutable {
        HttpResponse response = performWith(options, request, hooks);
        // Without a completion the request has still been sent; only its response is dropped.
        if (!completion) return;
        if (!completionQueue) {
            completion(std::move(response));
            return;
        }
        completionQueue->async([completion = std::move(completion), response = std::move(response)]() mutable {
            completion(std::move(response));
        });
    });
}

}  // namespace nw::net
