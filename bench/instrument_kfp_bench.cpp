// A 1 MB put over loopback through one KFP exchange, to a peer that reads at
// once and answers when the whole request came.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "instrument/kfp/KfpRequest.h"

namespace {

using namespace nw::instrument::kfp;

// Times a file upload to a small server running on its own thread in the same process. The server
// takes one connection at a time, reads until the length announced in the request header has
// arrived, sends a fixed reply and closes. The benchmark writes its source file first, then starts
// the server and repeats the exchange on the port the server reports.
class ReadingPeer {
public:
    ReadingPeer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        // Binding with port 0 lets the system choose a free port, which is known only after
        // getsockname.
        port_ = ntohs(a.sin_port);
        // The thread starts last because run uses fd_ as soon as it begins.
        thread_ = std::thread([this] { run(); });
    }
    ~ReadingPeer() {
        stop_ = true;
        // Joining before the close keeps the socket open for as long as run may poll it.
        thread_.join();
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }

private:
    void run() {
        std::vector<std::uint8_t> buf(1 << 16);
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms limit lets an idle thread notice stop_ without a connection having to
            // arrive.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::size_t got = 0, want = 0;
            while (want == 0 || got < want) {
                const ssize_t r = ::recv(c, buf.data(), buf.size(), 0);
                if (r <= 0) break;
                // Bytes 8 to 11 of the first read hold the body length, big-endian, and the 12
                // header bytes come on top: 00 10 00 00 gives 1048588.
                if (got == 0 && r >= 12)
                    want = 12 + (std::size_t{buf[8]} << 24 | std::size_t{buf[9]} << 16 | std::size_t{buf[10]} << 8 | buf[11]);
                got += static_cast<std::size_t>(r);
            }
            // The reply has the same layout: its length field says 4, and four zero bytes follow
            // the 12-byte header.
            const std::uint8_t reply[16] = {1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0};
            ::send(c, reply, sizeof reply, MSG_NOSIGNAL);
            ::close(c);
        }
    }
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_KfpPutOneMegabyte(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / ("kfp-bench-" + std::to_string(::getpid()) + ".mid");
    {
        // The inner scope closes the stream, so the whole file is flushed before the first put
        // reads it.
        std::ofstream out(path, std::ios::binary);
        std::vector<char> data(1 << 20, 'k');
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    ReadingPeer peer;
    KfpPutFile put;
    put.setSrcFilePath(path.c_str());
    put.setDestFilePath("C:\\SONG\\A.mid");
    std::atomic<bool> cancel{false};
    for (auto _ : state) {
        const int r = kfpRunExchange("127.0.0.1", peer.port(), put, cancel);
        if (r != 0 || put.result() != 0) state.SkipWithError("the put failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
    std::filesystem::remove(path);
}
BENCHMARK(BM_KfpPutOneMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
