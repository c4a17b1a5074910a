/*
 * Replaces the module's hook table with static functions that work on the current object, so
 * protocol code talks to canned replies. A send records the request, then moves the scripted
 * replies and the responder's into one queue; a receive takes from the front of that queue or
 * reports a time-out. The free functions build the messages tests put there. Because the hooks
 * reach the object through one static pointer, only one may live at a time.
 */
#include "ScriptedHooks.h"

#include "instrument/oxa/OxaCodec.h"

namespace nw::instrument::oxa::testing {

ScriptedHooks* ScriptedHooks::current_ = nullptr;

ScriptedHooks::ScriptedHooks() : saved_(oxaHooks()) {
    current_ = this;
    OxaPlatformHooks& h = oxaHooks();
    h.sendMessage = &ScriptedHooks::send;
    h.receiveMessage = &ScriptedHooks::receive;
    h.clearReceived = [] {
        ++current_->clears;
        current_->replies_.clear();
    };
    h.log = [](const char*) {};
    h.isCancelled = [] { return current_->cancelled; };
    h.clearCancel = [] { current_->cancelled = false; };
    h.progress = [](std::uint32_t) {};
}

ScriptedHooks::~ScriptedHooks() {
    oxaHooks() = saved_;
    current_ = nullptr;
}

void ScriptedHooks::send(const std::uint8_t* b, std::uint32_t n) {
    ScriptedHooks& s = *current_;
    Bytes req(b, b + n);
    s.sent.push_back(req);
    // Scripted replies join the queue once, ahead of the responder's, so a clear made before this
    // send does not lose them.
    for (auto& r : s.script_) s.replies_.push_back(std::move(r));
    s.script_.clear();
    if (s.responder_) {
        for (auto& r : s.responder_(req)) s.replies_.push_back(std::move(r));
    }
}

const std::uint8_t* ScriptedHooks::receive(std::uint32_t timeout, std::int32_t* status, std::uint32_t* length) {
    ScriptedHooks& s = *current_;
    ++s.receives;
    if (s.onReceive) s.onReceive();
    if (s.replies_.empty()) {
        // The time-out is in milliseconds and the clock in seconds: 500 moves it by 0.5.
        if (s.clock_) s.clock_->advance(timeout / 1000.0);
        *status = static_cast<std::int32_t>(kOxaNoReply);
        *length = 0;
        return nullptr;
    }
    // Kept in a member so the returned pointer outlives the pop; it holds until the next receive
    // that finds a reply.
    s.held_ = std::move(s.replies_.front());
    s.replies_.pop_front();
    *status = 1;
    *length = static_cast<std::uint32_t>(s.held_.size());
    return s.held_.data();
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A count byte, then 7-bit digits, highest first: 300 gives 02 02 2C. Zero still gets one digit,
// 01 00.
Bytes numberField(std::uint64_t value) {
    Bytes digits;
    do {
        digits.insert(digits.begin(), static_cast<std::uint8_t>(value & 0x7F));
        value >>= 7;
    } while (value != 0);
    digits.insert(digits.begin(), static_cast<std::uint8_t>(digits.size()));
    return digits;
}

Bytes statusReply(std::uint8_t code, std::uint64_t error, const Bytes& text) {
    Bytes r = {0xF0, 0x43, 0x50, 0x00, 0x05, 0x7F, 0x01, code};
    if (code != 0) {
        r = cat({r, numberField(error), {static_cast<std::uint8_t>(text.size() >> 7), static_cast<std::uint8_t>(text.size() & 0x7F)}, text});
    }
    r.push_back(0xF7);
    return r;
}

Bytes packedField(const Bytes& text) {
    Bytes packed(oxaEncodeBufferSize(text.size()));
    const auto n = oxaEncode7bit(text.data(), static_cast<std::uint32_t>(text.size()), packed.data());
    packed.resize(n);
    return cat({{static_cast<std::uint8_t>(n >> 7), static_cast<std::uint8_t>(n & 0x7F)}, packed});
}

Bytes packetMessage(const Bytes& payload, std::uint8_t counter) {
    // Counts the bytes from index 6 up to the checksum: a 200-byte payload gives 203, written 01
    // 4B.
    const std::size_t L = payload.size() + 3;
    Bytes r = {0xF0, 0x43, 0x50, 0x01, static_cast<std::uint8_t>((L >> 7) & 0x7F), static_cast<std::uint8_t>(L & 0x7F),
               0x02, 0x02, counter};
    r.insert(r.end(), payload.begin(), payload.end());
    // The checksum brings the sum from index 6 to a multiple of 128: an empty payload with counter
    // 0 sums to 4 and gets 7C.
    unsigned sum = 0;
    for (std::size_t i = 6; i < r.size(); ++i) sum += r[i];
    r.push_back((0u - sum) & 0x7F);
    r.push_back(0xF7);
    return r;
}

}  // namespace nw::instrument::oxa::testing
