// The data register bits the lines drive, and the status bit TDO comes back on.
#include "sim/serve/internal/board_lines.h"

#include "port/lpt_cable.h"

namespace torvex::sim {

namespace {

// The engine's JTAG mode wires TDI, TCK and TMS to SDI, SCLK and MODE; the reset line is ISPEN
// (board_lines.h).
constexpr std::uint8_t kTdi = kDataSdi, kTck = kDataSclk, kTms = kDataMode;
constexpr std::uint8_t kTdo = kStatusSdo;

}  // namespace

BoardLines::BoardLines(SimulatedBoard& board)
    : board_(board), jtag_(board.description().operation == ChainOperation::jtag) {
    const int lpt = board.description().lpt;
    const LptPort registers = lpt_port(lpt >= 1 && lpt <= kLptPortCount ? lpt : 1);
    data_port_ = registers.data_port;
    status_port_ = registers.status_port;
    write();
}

void BoardLines::set(bool tck, bool tms, bool tdi) {
    lines_ = static_cast<std::uint8_t>((tck ? kTck : 0) | (tms ? kTms : 0) | (tdi ? kTdi : 0));
    write();
}

void BoardLines::set_trst(bool asserted) {
    trst_ = asserted;
    write();
}

bool BoardLines::tdo() {
    return (board_.read(status_port_) & kTdo) != 0;
}

void BoardLines::write() {
    const bool ispen_high = jtag_ ? trst_ : !trst_;
    board_.write(data_port_, static_cast<std::uint8_t>(lines_ | (ispen_high ? kDataIspen : 0)));
}

}  // namespace torvex::sim
