/*
 * Lets one process serve a socket path while later ones pass their URL to it. claim() checks the
 * socket's folder, takes a file lock, then either reaches a server and goes through handOver(), or
 * listens itself. On the serving side a connection goes from acceptConnections() to serve(), which
 * gathers one frame, answers with one byte and queues the handler. The client side uses blocking
 * waits, while the server side runs on Qt signals and so needs the event loop.
 */
#include "app/shell/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "platform/foundation/Paths.h"

namespace nw::app {

namespace {

constexpr char kTaken = 'y';
constexpr char kDropped = 'n';
constexpr int kConnectTimeoutMs = 1000;

// 64-bit FNV-1a: the same home gives the same name in every build.
std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::filesystem::path runtimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime && *runtime == '/' && std::filesystem::is_directory(runtime, ec)) return runtime;
    // The shared temporary folder is open to every user: the socket goes into
    // a folder of our own there, which the claim checks before trusting it.
    const std::filesystem::path own = foundation::temporaryDirectory() / ("noteweave-" + std::to_string(::getuid()));
    // Only the parents are made here. The folder itself comes from mkdir, so it has its private
    // mode from the moment it exists; a failure, such as a folder already there, is left to the
    // claim's check.
    std::filesystem::create_directories(own.parent_path(), ec);
    ::mkdir(own.c_str(), 0700);
    return own;
}

// Another user who could put a socket where ours goes would be handed the
// sign-in redirects: the folder must be ours and closed to others, and a
// socket file already there ours too. A folder that does not exist is left
// to the listen, which then fails.
bool isTrustedSocketPlace(const std::filesystem::path& socket, std::string* why) {
    struct stat info {};
    const std::filesystem::path folder = socket.parent_path();
    // lstat does not follow links, so a symbolic link in the folder's place is judged as a link
    // and refused.
    if (::lstat(folder.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & S_IWOTH) != 0) {
            *why = "the folder " + folder.string() + " is not the user's own";
            return false;
        }
    }
    if (::lstat(socket.c_str(), &info) == 0 && (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid())) {
        *why = socket.string() + " is not the user's own socket";
        return false;
    }
    return true;
}

QByteArray frame(const std::optional<std::string>& url) {
    // No URL and an empty URL both give four zero bytes, the request to come to the front.
    const std::uint32_t size = url ? static_cast<std::uint32_t>(url->size()) : 0;
    QByteArray bytes;
    // Highest byte first: a URL of 300 bytes (0x012C) is announced as 00 00 01 2C.
    for (const int shift : {24, 16, 8, 0}) bytes.append(static_cast<char>((size >> shift) & 0xFF));
    if (url) bytes.append(url->data(), static_cast<qsizetype>(url->size()));
    return bytes;
}

// Holds an exclusive flock on a file beside the socket for its lifetime.
class ClaimLock {
public:
    // O_CLOEXEC matters for the lock: a flock lasts until every copy of the descriptor is closed,
    // so a child program that inherited one would keep it held.
    explicit ClaimLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_ < 0) return;
        // A signal can interrupt the wait for another process's lock; the wait is then taken up
        // again.
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~ClaimLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

private:
    int fd_;
};

}  // namespace

bool isForwardableURL(const std::string& url) {
    if (url.empty() || url.size() > kMaxForwardedURLBytes) return false;
    // Read as unsigned, bytes from 0x80 up pass; as signed characters they would be negative and
    // count as control characters.
    for (const unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return false;
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        const bool letter = std::isalpha(c) != 0;
        if (i == 0 ? !letter : !(letter || std::isdigit(c) || c == '+' || c == '-' || c == '.')) return false;
        scheme += static_cast<char>(std::tolower(c));
    }
    // The scheme is in lower case by now, so "DB-k1:" passes as "db-k1", while "db-:" has no key
    // and is refused.
    return scheme == "noteweave" || (scheme.size() > 3 && scheme.compare(0, 3, "db-") == 0);
}

std::string singleInstanceSocketPath(const std::filesystem::path& home) {
    std::error_code ec;
    // Resolves links and dots, so different spellings of one home hash to one name; the home need
    // not exist yet.
    std::filesystem::path absolute = std::filesystem::weakly_canonical(home, ec);
    if (ec) absolute = std::filesystem::absolute(home, ec).lexically_normal();
    if (!absolute.has_filename()) absolute = absolute.parent_path();  // "home/" names "home"
    std::ostringstream name;
    // The user id is written before std::hex and so stays decimal. The width holds for the next
    // value only, which pads a hash of 0xab to 00000000000000ab.
    name << "noteweave-" << ::getuid() << '-' << std::hex << std::setw(16) << std::setfill('0')
         << fnv1a(absolute.string());
    return (runtimeFolder() / name.str()).string();
}

SingleInstance::SingleInstance(std::string socketPath) : socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();  // removes the socket file it made
}

bool SingleInstance::isListening() const { return server_ && server_->isListening(); }

SingleInstance::Outcome SingleInstance::claim(const std::optional<std::string>& url, std::string* error) {
    std::string why;
    if (!isTrustedSocketPlace(socketPath_, &why)) {
        if (error) *error = "cannot listen on " + socketPath_ + ": " + why;
        return Outcome::NotListening;
    }
    // Held until claim() returns, over the probe, the removal and the listen. Without it two
    // starting processes could both find no server, and the second would delete the socket file
    // the first had just made.
    ClaimLock lock(socketPath_ + ".lock");
    const QString path = QString::fromStdString(socketPath_);
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kConnectTimeoutMs)) return handOver(probe, url, error);

    // Nobody answers: a socket file still there is a dead process's.
    QLocalServer::removeServer(path);
    server_ = std::make_unique<QLocalServer>();
    // The access option takes effect only if set before listen().
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(kMaxPendingConnections);
    if (!server_->listen(path)) {
        if (error) *error = "cannot listen on " + socketPath_ + ": " + server_->errorString().toStdString();
        server_.reset();
        return Outcome::NotListening;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, this, [this] { acceptConnections(); });
    return Outcome::Listening;
}

SingleInstance::Outcome SingleInstance::handOver(QLocalSocket& socket, const std::optional<std::string>& url,
                                                 std::string* error) {
    const QByteArray bytes = frame(url);
    socket.write(bytes);
    // A failed wait only ends the writing; the answer read below still decides the outcome.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kAnswerTimeoutMs)) break;
    char answer = 0;
    // The answer may have arrived during the writes, so the buffer is looked at before waiting.
    // The wait fails on a timeout and also when the server closes the connection.
    while (socket.bytesAvailable() < 1 && socket.waitForReadyRead(kAnswerTimeoutMs)) {
    }
    // With nothing to read, `answer` stays 0, which is neither reply and ends as Unanswered.
    if (socket.bytesAvailable() >= 1) socket.read(&answer, 1);
    socket.disconnectFromServer();
    if (answer == kTaken) return Outcome::HandedOver;
    if (error)
        *error = answer == kDropped ? "the running noteweave dropped the URL"
                                    : "the running noteweave did not answer within " +
                                              std::to_string(kAnswerTimeoutMs / 1000) + " s";
    return Outcome::Unanswered;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (connections_ >= kMaxPendingConnections) {
            // serve() has not connected any signals for this socket, so it must be deleted here by
            // hand; it was never counted either.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket) {
    // Counted while the socket lives; every way out ends in deleteLater.
    ++connections_;
    // Tied to destruction, which happens once, and not to deleteLater, which several paths may
    // call for the same socket.
    QObject::connect(socket, &QObject::destroyed, this, [this] { --connections_; });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    // One deadline covers the whole frame and is not restarted by new bytes, so a client sending a
    // byte at a time is still cut off.
    deadline->start(kFrameTimeoutMs);
    struct Frame {
        QByteArray bytes;
        bool answered = false;
    };
    // Shared because the frame must outlive this function: the readyRead connection holds it until
    // the socket goes.
    auto frame = std::make_shared<Frame>();
    QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket, frame, deadline] {
        const QByteArray more = socket->readAll();
        if (frame->answered) return;  // bytes after the frame are ignored
        frame->bytes.append(more);
        if (frame->bytes.size() < 4) return;
        std::uint32_t size = 0;
        // The reverse of frame(): 00 00 01 2C builds up as 0, 0, 1, then 1 * 256 + 44 = 300. The
        // unsigned cast keeps a byte above 0x7F from setting the higher bits.
        for (int i = 0; i < 4; ++i) size = (size << 8) | static_cast<unsigned char>(frame->bytes[i]);
        if (size > kMaxForwardedURLBytes) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        // A frame may come in pieces; the next readyRead goes on from the bytes kept. At least 4
        // are present here, so the subtraction cannot go below zero.
        if (static_cast<std::uint32_t>(frame->bytes.size() - 4) < size) return;
        frame->answered = true;
        deadline->stop();
        const std::string url = frame->bytes.mid(4, static_cast<qsizetype>(size)).toStdString();
        const bool activation = size == 0;
        const bool taken = activation || isForwardableURL(url);
        // The answer goes out before the handler runs, so the client's wait does not depend on how
        // long the handler takes.
        socket->write(taken ? &kTaken : &kDropped, 1);
        socket->flush();
        socket->disconnectFromServer();
        if (!taken) return;
        // On a later pass, so the handler may run loops of its own.
        QTimer::singleShot(0, this, [this, url, activation] {
            // The URL is held by copy because the socket and its frame may be gone by now; with
            // `this` as context, the call is dropped if the instance is destroyed first.
            if (activation) {
                if (activationHandler_) activationHandler_();
            } else if (urlHandler_) {
                urlHandler_(url);
            }
        });
    });
}

}  // namespace nw::app
