// Development logging: a named channel that prints to standard error unless a
// handler (a test, an on-screen console) takes its messages. Any thread; the
// render thread never logs.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace nw::platform {

class LogChannel {
public:
    using Handler = std::function<void(const std::string&)>;

    explicit LogChannel(const char* tag) : tag_(tag) {}

    // nullptr puts standard error back.
    void setHandler(Handler handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }

    void log(const std::string& message) {
        std::lock_guard lock(mutex_);
        if (handler_) {
            handler_(message);
        } else {
            std::fprintf(stderr, "[%s] %s\n", tag_, message.c_str());
        }
    }

private:
    const char* tag_;
    std::mutex mutex_;
    Handler handler_;
};

}  // namespace nw::platform
