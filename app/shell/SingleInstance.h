// One running Noteweave per home folder. The first process listens on a
// local socket named after the user and the home; a later `noteweave URL`
// (the desktop's handler for "noteweave:" and "db-<key>:" links) connects,
// hands its URL over and exits, and the running one takes it on its main
// thread. A socket file left by a process that died is removed at the claim.
//
// Wire form, one URL per connection: a 4-byte big-endian length (at most
// kMaxForwardedURLBytes; 0 asks the running instance to come to the front),
// the URL's bytes, then the server's one-byte answer: 'y' taken, 'n' dropped.
// The server drops anything else: an over-long or unfinished frame, a URL
// whose scheme is neither "noteweave" nor "db-<key>", control characters.
//
// Main thread only (the server's sockets live on the Qt loop).
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace nw::app {

inline constexpr std::size_t kMaxForwardedURLBytes = 8192;

// Whether the running instance takes `url` from the socket: the scheme
// (RFC 3986 letters, case-insensitive) is "noteweave" or "db-" and a key,
// and the URL is 1 to kMaxForwardedURLBytes bytes with no control characters.
bool isForwardableURL(const std::string& url);

// <runtime folder>/noteweave-<uid>-<16 hex digits of the home's path>, the
// runtime folder being $XDG_RUNTIME_DIR when it is an absolute folder, else
// the temporary folder (platform/foundation/Paths.h).
std::string singleInstanceSocketPath(const std::filesystem::path& home);

class SingleInstance : public QObject {
public:
    enum class Outcome {
        Listening,    // this process is the first: it serves the socket now
        HandedOver,   // a running instance took the URL (or the request to come to the front)
        Unanswered,   // an instance is there but did not take it; this process must not start
        NotListening  // no instance answered and the socket could not be served
    };

    explicit SingleInstance(std::string socketPath);
    ~SingleInstance() override;  // stops serving and removes the socket file
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Once. Under a lock file beside the socket (so two starting processes
    // cannot both become the first): a running instance that answers gets
    // `url` (none: the request to come to the front); else a stale socket
    // file is removed and this process listens. `error` says why for
    // Unanswered and NotListening.
    Outcome claim(const std::optional<std::string>& url, std::string* error = nullptr);

    // Where the served URLs go (main thread, from the Qt loop), and what a
    // request to come to the front does.
    void setURLHandler(std::function<void(const std::string&)> handler) { urlHandler_ = std::move(handler); }
    void setActivationHandler(std::function<void()> handler) { activationHandler_ = std::move(handler); }

    const std::string& socketPath() const { return socketPath_; }
    bool isListening() const;

    // How long a client waits for the server's answer, and how long the
    // server waits for a frame to complete, in milliseconds.
    static constexpr int kAnswerTimeoutMs = 5000;
    static constexpr int kFrameTimeoutMs = 5000;
    // Connections served at once; more are closed at once.
    static constexpr int kMaxPendingConnections = 8;

private:
    Outcome handOver(QLocalSocket& socket, const std::optional<std::string>& url, std::string* error);
    void acceptConnections();
    void serve(QLocalSocket* socket);

    std::string socketPath_;
    std::unique_ptr<QLocalServer> server_;
    int connections_ = 0;
    std::function<void(const std::string&)> urlHandler_;
    std::function<void()> activationHandler_;
};

}  // namespace nw::app
