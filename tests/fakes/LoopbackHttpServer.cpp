// The loopback server on cpp-httplib, its request log and its bounds.
#include "tests/fakes/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace nw::fakes {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// cpp-httplib files the connection's addresses among the request headers.
bool isAddedByServer(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

}  // namespace

std::optional<std::string> findHeader(const HeaderList& headers, std::string_view name) {
    for (const auto& [n, v] : headers) {
        if (equalsIgnoringCase(n, name)) return v;
    }
    return std::nullopt;
}

ScriptedAnswer ScriptedAnswer::text(int status, std::string body) {
    ScriptedAnswer a;
    a.status = status;
    a.body = std::move(body);
    return a;
}

ScriptedAnswer ScriptedAnswer::chunks(std::string body, std::size_t chunkSize) {
    ScriptedAnswer a;
    a.body = std::move(body);
    a.chunked = true;
    a.chunkSize = std::max<std::size_t>(1, chunkSize);
    return a;
}

ScriptedAnswer ScriptedAnswer::redirect(int status, std::string location) {
    ScriptedAnswer a;
    a.status = status;
    a.headers.emplace_back("Location", std::move(location));
    return a;
}

struct LoopbackHttpServer::State {
    Limits limits;
    httplib::Server server;
    std::thread listener;
    std::thread watchdog;
    int port = -1;

    mutable std::mutex mutex;
    std::condition_variable stopped;  // wakes the watchdog and held-back answers
    bool stopping = false;
    std::map<std::pair<std::string, std::string>, std::vector<ScriptedAnswer>> script;
    std::map<std::pair<std::string, std::string>, std::size_t> served;
    std::vector<RecordedRequest> log;
    std::vector<std::string> problems;

    // Server threads.
    void handle(const httplib::Request& req, httplib::Response& res);
    void shutdown();
};

void LoopbackHttpServer::State::handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    if (auto q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
    for (const auto& [name, value] : req.headers) {
        if (!isAddedByServer(name)) r.headers.emplace_back(name, value);
    }
    r.body = req.body;
    for (const auto& [name, part] : req.files) r.form.push_back({part.name, part.content, part.filename, part.content_type});

    std::optional<ScriptedAnswer> answer;
    {
        std::lock_guard lock(mutex);
        const std::string what = r.method + " " + r.path;
        log.push_back(r);
        if (log.size() > limits.maxRequests) {
            problems.push_back("request " + std::to_string(log.size()) + " (" + what + ") is past the bound of " +
                               std::to_string(limits.maxRequests) + " requests");
        } else if (auto it = script.find({r.method, r.path}); it == script.end()) {
            problems.push_back("unscripted request " + what);
        } else {
            std::size_t& n = served[it->first];
            answer = it->second[std::min(n, it->second.size() - 1)];
            ++n;
        }
    }
    if (!answer) {
        res.status = 599;
        res.set_content("no scripted answer", "text/plain");
        return;
    }
    if (answer->delaySeconds > 0) {
        std::unique_lock lock(mutex);
        stopped.wait_for(lock, std::chrono::duration<double>(answer->delaySeconds), [&] { return stopping; });
    }
    res.status = answer->status;
    for (const auto& [name, value] : answer->headers) res.set_header(name, value);
    if (!answer->chunked) {
        if (!answer->body.empty() || answer->status != 204) res.set_content(answer->body, answer->contentType);
        return;
    }
    auto body = std::make_shared<std::string>(answer->body);
    const std::size_t step = answer->chunkSize;
    res.set_chunked_content_provider(answer->contentType, [body, step](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= body->size()) {
            sink.done();
            return true;
        }
        const std::size_t n = std::min(step, body->size() - offset);
        return sink.write(body->data() + offset, n);
    });
}

void LoopbackHttpServer::State::shutdown() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    stopped.notify_all();
    server.stop();
}

LoopbackHttpServer::LoopbackHttpServer() : LoopbackHttpServer(Limits{}) {}

LoopbackHttpServer::LoopbackHttpServer(Limits limits) : state_(std::make_shared<State>()) {
    State& s = *state_;
    s.limits = limits;
    auto handler = [&s](const httplib::Request& req, httplib::Response& res) { s.handle(req, res); };
    const std::string any = "(.*)";
    s.server.Get(any, handler).Post(any, handler).Put(any, handler).Patch(any, handler).Delete(any, handler).Options(
        any, handler);
    s.server.set_keep_alive_max_count(limits.maxRequests + 1);
    s.port = s.server.bind_to_any_port("127.0.0.1");
    if (s.port <= 0) {
        ADD_FAILURE() << "the loopback HTTP server could not bind 127.0.0.1";
        s.port = -1;
        return;
    }
    s.listener = std::thread([&s] { s.server.listen_after_bind(); });
    // stop() only reaches a server that is already listening.
    for (int i = 0; i < 5000 && !s.server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s.watchdog = std::thread([&s] {
        std::unique_lock lock(s.mutex);
        if (s.stopped.wait_for(lock, std::chrono::duration<double>(s.limits.maxSeconds), [&] { return s.stopping; }))
            return;
        s.problems.push_back("still serving after its bound of " + std::to_string(s.limits.maxSeconds) + " s");
        lock.unlock();
        s.shutdown();
    });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
    verify();
}

void LoopbackHttpServer::stop() {
    State& s = *state_;
    s.shutdown();
    if (s.listener.joinable()) s.listener.join();
    if (s.watchdog.joinable()) s.watchdog.join();
}

int LoopbackHttpServer::port() const { return state_->port; }

std::string LoopbackHttpServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

std::string LoopbackHttpServer::url(std::string_view pathAndQuery) const {
    return baseUrl() + std::string(pathAndQuery);
}

void LoopbackHttpServer::answer(std::string method, std::string path, ScriptedAnswer answer) {
    std::lock_guard lock(state_->mutex);
    state_->script[{std::move(method), std::move(path)}].push_back(std::move(answer));
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->log;
}

std::size_t LoopbackHttpServer::requestCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->log.size();
}

std::vector<std::string> LoopbackHttpServer::problems() const {
    std::lock_guard lock(state_->mutex);
    return state_->problems;
}

bool LoopbackHttpServer::verify() {
    std::vector<std::string> found;
    {
        std::lock_guard lock(state_->mutex);
        found.swap(state_->problems);
    }
    for (const auto& p : found) ADD_FAILURE() << "loopback HTTP server (port " << state_->port << "): " << p;
    return found.empty();
}

}  // namespace nw::fakes
