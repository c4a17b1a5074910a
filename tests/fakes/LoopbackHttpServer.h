// A loopback HTTP server for tests: bound to 127.0.0.1 on an ephemeral port,
// it records every request (method, path, query, headers, body) and serves
// the answers a test scripted for a method and path: status, headers, body,
// a chunked body, a redirect, an answer held back for a while.
//
// It is bounded: past `maxRequests` requests, or once `maxSeconds` have
// passed since it started, it stops serving. An unscripted request, a request
// past the count bound and the time bound running out are problems; verify()
// reports each one as a gtest failure, and the destructor reports any that
// verify() has not.
//
// Threads: the test's thread makes, scripts, reads and destroys the server;
// the server answers on its own threads. Every call is safe while requests
// are being served.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nw::fakes {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The value of the first header called `name` (case-insensitive), if any.
std::optional<std::string> findHeader(const HeaderList& headers, std::string_view name);

// One part of a multipart/form-data body as the server parsed it.
struct RecordedFormPart {
    std::string name;
    std::string content;
    std::string fileName;     // empty for a plain field
    std::string contentType;  // as the part named it
};

struct RecordedRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // the raw text after '?', empty when none
    HeaderList headers; // as sent, by name (cpp-httplib drops one with an empty value)
    std::string body;                   // empty for a multipart form: see `form`
    std::vector<RecordedFormPart> form; // the parts of a multipart/form-data body, sorted by name

    std::optional<std::string> header(std::string_view name) const { return findHeader(headers, name); }
    // The first form part called `name`, if any.
    const RecordedFormPart* formPart(std::string_view name) const {
        for (const auto& p : form)
            if (p.name == name) return &p;
        return nullptr;
    }
};

struct ScriptedAnswer {
    int status = 200;
    HeaderList headers;
    std::string body;
    std::string contentType = "text/plain";
    // Sends the body with chunked transfer encoding, `chunkSize` bytes a chunk.
    bool chunked = false;
    std::size_t chunkSize = 4;
    // Holds the answer back this long (cut short when the server stops).
    double delaySeconds = 0;

    static ScriptedAnswer text(int status, std::string body);
    static ScriptedAnswer chunks(std::string body, std::size_t chunkSize);
    static ScriptedAnswer redirect(int status, std::string location);
};

class LoopbackHttpServer {
public:
    struct Limits {
        std::size_t maxRequests = 32;
        double maxSeconds = 20;
    };

    // Starts serving; fails the test (and serves nothing) when it cannot bind.
    LoopbackHttpServer();
    explicit LoopbackHttpServer(Limits limits);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    std::string url(std::string_view pathAndQuery) const;

    // Adds an answer for `method` and `path` (no query). Several answers for
    // one method and path are served in the order given; the last repeats.
    void answer(std::string method, std::string path, ScriptedAnswer answer);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    // Problems not reported yet.
    std::vector<std::string> problems() const;

    // Reports every problem not reported yet as a gtest failure; answers true
    // when there was none.
    bool verify();

    // Stops serving now (the destructor does it too).
    void stop();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace nw::fakes
