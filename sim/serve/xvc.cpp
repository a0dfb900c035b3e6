// XVC messages: "getinfo:" -> "xvcServer_v1.0:<bytes of TMS and TDI>\n"; "settck:" + period (4 bytes,
// little endian, ns) -> the period the board really runs at (it keeps its own time base, whatever was
// asked); "shift:" + bit count (4 bytes,
// little endian) + TMS bytes + TDI bytes -> TDO bytes, bit 0 of each vector the lowest bit of its first byte.
#include "sim/serve/xvc.h"

#include <string_view>

#include "sim/serve/internal/board_lines.h"
#include "sim/serve/remote_bitbang.h"

namespace torvex::sim {

XvcSession::XvcSession(SimulatedBoard& board) : lines_(std::make_unique<BoardLines>(board)) {}
XvcSession::~XvcSession() = default;

namespace {

constexpr std::string_view kGetInfo = "getinfo:";
constexpr std::string_view kSetTck = "settck:";
constexpr std::string_view kShift = "shift:";
// Length of "getinfo:", the longest of the three names; a shorter cut would let bad input pass as
// the start of a name.
constexpr std::size_t kLongestName = 8;

std::uint32_t little_endian(const char* p) {
    std::uint32_t v = 0;
    // Runs from p[3] down so that p[0] ends up lowest: 0A 00 00 00 gives 10. The unsigned cast
    // keeps bytes from 0x80 up from sign-extending over the rest.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

}  // namespace

// A return of 0 means "wait" only while `refusal` is empty, so the caller must test `refusal`
// first. Replies are appended only for a whole message, and the caller erases it afterwards.
std::size_t XvcSession::take_message(std::string& replies, std::string& refusal) {
    const std::string_view p(pending_);
    if (p.starts_with(kGetInfo)) {
        replies += "xvcServer_v1.0:" + std::to_string(kXvcMaxVectorBytes) + "\n";
        return kGetInfo.size();
    }
    if (p.starts_with(kSetTck)) {
        if (p.size() < kSetTck.size() + 4) return 0;
        // Low byte first: 3000 ns is 0x0BB8, sent as B8 0B 00 00.
        for (int i = 0; i < 4; ++i) replies.push_back(static_cast<char>((kXvcTckPeriodNs >> (8 * i)) & 0xFF));
        return kSetTck.size() + 4;
    }
    if (p.starts_with(kShift)) {
        if (p.size() < kShift.size() + 4) return 0;
        const std::uint32_t bits = little_endian(p.data() + kShift.size());
        // Widened before the + 7, which could wrap in 32 bits; 9 bits take 2 bytes.
        const std::uint64_t bytes = (static_cast<std::uint64_t>(bits) + 7) / 8;
        // Tested before waiting for the vectors, so an oversized count never makes pending_
        // collect them. 8192 bits need 2048 bytes and pass; 8193 need 2050 and are refused.
        if (2 * bytes > kXvcMaxVectorBytes) {
            refusal = "a shift of " + std::to_string(bits) + " bits needs " + std::to_string(2 * bytes) +
                      " bytes of TMS and TDI, more than the " + std::to_string(kXvcMaxVectorBytes) + " getinfo offers";
            return 0;
        }
        const std::size_t length = kShift.size() + 4 + 2 * static_cast<std::size_t>(bytes);
        if (p.size() < length) return 0;
        const char* tms = p.data() + kShift.size() + 4;
        shift(bits, tms, tms + bytes, replies);
        return length;
    }
    // Not yet a whole name: wait, unless what has come already can start none.
    const std::string_view head = p.substr(0, kLongestName);
    // "shi" may still become "shift:" and waits; "shx" begins no name and is refused.
    for (std::string_view name : {kGetInfo, kSetTck, kShift})
        if (name.starts_with(head)) return 0;
    refusal = byte_text(static_cast<unsigned char>(p.front())) + ", which starts no XVC message";
    return 0;
}

void XvcSession::shift(std::uint32_t bits, const char* tms, const char* tdi, std::string& replies) {
    ++shifts_;
    cycles_ += bits;
    std::string tdo((bits + 7) / 8, '\0');
    for (std::uint32_t i = 0; i < bits; ++i) {
        const bool m = (static_cast<unsigned char>(tms[i / 8]) >> (i % 8)) & 1;
        const bool d = (static_cast<unsigned char>(tdi[i / 8]) >> (i % 8)) & 1;
        // TDO is read while TCK is low, before the rising edge that moves the chain on.
        lines_->set(false, m, d);
        if (lines_->tdo()) tdo[i / 8] = static_cast<char>(tdo[i / 8] | (1 << (i % 8)));
        lines_->set(true, m, d);
    }
    // Ends with TCK low and TMS at its last level, adding no rising edge. Without the guard, bits
    // - 1 would wrap for an empty shift.
    if (bits > 0) lines_->set(false, (static_cast<unsigned char>(tms[(bits - 1) / 8]) >> ((bits - 1) % 8)) & 1, false);
    replies += tdo;
}

SessionFeed XvcSession::feed(std::span<const char> bytes, std::string& replies) {
    SessionFeed fed;
    pending_.append(bytes.data(), bytes.size());
    fed.used = bytes.size();
    // One call may complete several messages, answered in order; an unfinished tail stays in
    // pending_ for the next call.
    while (!pending_.empty()) {
        const std::size_t taken = take_message(replies, fed.refusal);
        if (!fed.refusal.empty()) {
            fed.stop = SessionStop::refused;
            return fed;
        }
        if (taken == 0) break;
        pending_.erase(0, taken);
    }
    return fed;
}

std::string XvcSession::summary() const {
    return std::to_string(shifts_) + " shifts, " + std::to_string(cycles_) + " TCK cycles";
}

}  // namespace torvex::sim
