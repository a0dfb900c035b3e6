// The remote_bitbang protocol on a simulated board: each character a client sends sets the cable's JTAG
// lines (TCK = SCLK, TMS = MODE, TDI = SDI), asks for TDO (SDO), or resets the chain; the board answers
// through its own port registers, so it sees exactly the levels a parallel-port cable would give it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "sim/simulated_board.h"

namespace torvex::sim {

// How a stretch of client bytes ended.
enum class BitbangStop {
    more,     // every byte was used; the client may send more
    quit,     // 'Q': the client is done
    refused,  // a byte that is no command of the protocol; nothing after it was used
};

struct BitbangFeed {
    std::size_t used = 0;  // bytes taken, the 'Q' or refused byte not counted
    BitbangStop stop = BitbangStop::more;
    unsigned char refused_byte = 0;
};

// Counts of what the client asked for, for the line the server prints when it goes.
struct BitbangCounts {
    std::uint64_t writes = 0;  // '0'..'7'
    std::uint64_t reads = 0;   // 'R'
    std::uint64_t resets = 0;  // 'r'..'u'
    std::uint64_t blinks = 0;  // 'B', 'b'
};

class RemoteBitbang {
public:
    // `board` must outlive the session. The lines start low, TRST and SRST released.
    explicit RemoteBitbang(SimulatedBoard& board);

    // Interprets `bytes` in order; every 'R' appends '0' or '1' to `replies`. Blanks and line ends are
    // passed over (a person typing at the port).
    BitbangFeed feed(std::span<const char> bytes, std::string& replies);

    const BitbangCounts& counts() const { return counts_; }

private:
    void set_lines(std::uint8_t data);

    SimulatedBoard& board_;
    std::uint16_t data_port_;
    std::uint16_t status_port_;
    std::uint8_t lines_ = 0;  // TCK, TMS, TDI as the data register bits they drive
    bool trst_ = false;
    BitbangCounts counts_;
};

}  // namespace torvex::sim
