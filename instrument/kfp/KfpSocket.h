// The non-blocking IPv4 TCP client under one KFP exchange. Every wait is a
// select of at most 50 ms, after which the wait re-reads the injectable clock
// and the exchange's cancel flag, so a silent instrument is measured on the
// clock tests drive. Lives on the exchange thread's stack; that thread only.
#pragma once

#include <sys/select.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace nw::instrument::kfp {

class KfpSocket {
public:
    KfpSocket() = default;
    virtual ~KfpSocket();
    KfpSocket(const KfpSocket&) = delete;
    KfpSocket& operator=(const KfpSocket&) = delete;

    // Each answers 0 or a KFP code: 2 cancelled, 10 failure, 11 (receive) no byte in 61 s.
    int open();
    // `address` must be dotted IPv4 text; anything else gives 10 without connecting.
    int connect(const char* address, std::uint16_t port, const std::atomic<bool>& cancel);
    int send(const std::uint8_t* bytes, std::size_t count, const std::atomic<bool>& cancel);
    // A count of 0 means the instrument closed the connection.
    int receive(std::uint8_t* buffer, std::size_t capacity, std::size_t* outCount, const std::atomic<bool>& cancel);
    bool isReadable();
    void close();

    int fd() const { return socketFd; }

    static constexpr double kSliceSeconds = 0.05;
    static constexpr double kSilentReceiveSeconds = 61.0;

private:
    // select on a copy of fdSet for one slice; >0 ready, 0 slice over, <0 error.
    int waitSlice(bool forWrite, double seconds);

    int socketFd = -1;
    fd_set fdSet{};
};

}  // namespace nw::instrument::kfp
