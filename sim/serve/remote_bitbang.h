// The remote_bitbang protocol on a simulated board: each character a client sends sets the cable's JTAG
// lines, asks for TDO, or resets the chain; the board answers through its own port registers, so it sees
// exactly the levels a parallel-port cable would give it.
#pragma once

#include <cstdint>

#include <memory>

#include "sim/serve/client_session.h"
#include "sim/simulated_board.h"

namespace torvex::sim {

class BoardLines;

// Counts of what the client asked for.
struct BitbangCounts {
    std::uint64_t writes = 0;  // '0'..'7'
    std::uint64_t reads = 0;   // 'R'
    std::uint64_t resets = 0;  // 'r'..'u'
    std::uint64_t blinks = 0;  // 'B', 'b'
};

class RemoteBitbang final : public ClientSession {
public:
    // `board` must outlive the session. The lines start low, TRST and SRST released.
    explicit RemoteBitbang(SimulatedBoard& board);
    ~RemoteBitbang() override;

    // Every 'R' appends '0' or '1' to `replies`. Blanks and line ends are passed over (a person typing at
    // the port); 'Q' quits; any other byte that is no command is refused.
    SessionFeed feed(std::span<const char> bytes, std::string& replies) override;
    std::string summary() const override;

    const BitbangCounts& counts() const { return counts_; }

private:
    std::unique_ptr<BoardLines> lines_;
    BitbangCounts counts_;
};

// "0x38 '8'": a byte as the refusals name it.
std::string byte_text(unsigned char byte);

}  // namespace torvex::sim
