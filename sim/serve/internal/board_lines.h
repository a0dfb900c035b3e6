// The cable's JTAG lines on a simulated board, as a served client sets them: TCK = SCLK, TMS = MODE,
// TDI = SDI through the data register of the board's port, TDO = SDO from its status register. The cable
// has no TRST line. On a JTAG chain TRST asserted is ISPEN high, which holds every TAP in
// Test-Logic-Reset and makes it ignore TCK, as a TRST does; on an ISP chain the reset line is ispEN:
// asserted is ISPEN low (the devices work), released ISPEN high (the board let go).
#pragma once

#include <cstdint>

#include "sim/simulated_board.h"

namespace torvex::sim {

class BoardLines {
public:
    explicit BoardLines(SimulatedBoard& board);

    void set(bool tck, bool tms, bool tdi);
    void set_trst(bool asserted);
    bool tdo();

private:
    void write();

    SimulatedBoard& board_;
    std::uint16_t data_port_;
    std::uint16_t status_port_;
    std::uint8_t lines_ = 0;
    bool trst_ = false;
    bool jtag_;
};

}  // namespace torvex::sim
