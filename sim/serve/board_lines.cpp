// The data register bits the lines drive, and the status bit TDO comes back on.
#include "sim/serve/board_lines.h"

namespace torvex::sim {

namespace {

struct LptRegisters {
    std::uint16_t data;
    std::uint16_t status;
};
constexpr LptRegisters kLptRegisters[] = {{0x378, 0x379}, {0x278, 0x279}, {0x3BC, 0x3BD}};

constexpr std::uint8_t kTdi = 0x01, kTck = 0x02, kTms = 0x04, kIspen = 0x08;
constexpr std::uint8_t kTdo = 0x40;

}  // namespace

BoardLines::BoardLines(SimulatedBoard& board) : board_(board) {
    const int lpt = board.description().lpt;
    // An lpt outside 1 to 3 takes the first row, so the index stays inside the table; lpt 2 gives
    // 0x278 and 0x279.
    const LptRegisters& registers = kLptRegisters[lpt >= 1 && lpt <= 3 ? lpt - 1 : 0];
    data_port_ = registers.data;
    status_port_ = registers.status;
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
    // The register is written whole, so both setters keep their half in a member and come through
    // here. TCK and TDI high with TRST asserted give 0x02 | 0x01 | 0x08 = 0x0B.
    board_.write(data_port_, static_cast<std::uint8_t>(lines_ | (trst_ ? kIspen : 0)));
}

}  // namespace torvex::sim
