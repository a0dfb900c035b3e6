// The Xilinx Virtual Cable protocol (XVC 1.0) on a simulated board: "getinfo:", "settck:" and "shift:"
// messages, each shift a run of TCK cycles with its TMS and TDI vectors and the TDO vector sent back.
#pragma once

#include <cstdint>

#include <memory>

#include "sim/serve/client_session.h"
#include "sim/simulated_board.h"

namespace torvex::sim {

class BoardLines;

// The bytes of TMS and TDI together one shift may carry, as getinfo tells the client (N in
// "xvcServer_v1.0:N"): a shift of b bits needs 2 * ceil(b / 8) of them.
inline constexpr std::uint32_t kXvcMaxVectorBytes = 2048;

// The TCK period the served board runs at: a cycle of a shift is three port accesses (TCK low with TMS
// and TDI, the TDO read, TCK high), each kPortAccessCostUs of the board's time. settck: answers it.
inline constexpr std::uint32_t kXvcTckPeriodNs = 3 * static_cast<std::uint32_t>(kPortAccessCostUs) * 1000;

class XvcSession final : public ClientSession {
public:
    explicit XvcSession(SimulatedBoard& board);
    ~XvcSession() override;

    SessionFeed feed(std::span<const char> bytes, std::string& replies) override;
    std::string summary() const override;

private:
    // One whole message at the front of pending_: its length, 0 when more bytes are needed, or a refusal.
    std::size_t take_message(std::string& replies, std::string& refusal);
    void shift(std::uint32_t bits, const char* tms, const char* tdi, std::string& replies);

    std::unique_ptr<BoardLines> lines_;
    std::string pending_;
    std::uint64_t shifts_ = 0, cycles_ = 0;
};

}  // namespace torvex::sim
