// Opening the FT232H / FT2232H backends: the chip on the USB through libftdi1 ("ftdi:"), and the
// simulated FT232H in front of a simulated board ("ftdi-sim:").
#pragma once

#include "connect/internal/backend.h"
#include "sim/simulated_board.h"

namespace torvex::connect {

// Opens the adapter's channel in MPSSE mode and checks that it answers as one; the error names the
// adapter and carries libftdi's words.
std::expected<std::unique_ptr<Backend>, std::string> open_ftdi_backend(const PortChoice& choice);

// The engine's cable through a simulated FT232H driving `board` (wired as a bare FT232H: `layout` is
// the cable file's, which must put ispEN and nTRST where the bare FT232H has them to reach the board). TORVEX_FTDI_SIM_FAULTS makes the chip
// lie for the tests ("flip-tdo:N", "flip-pin:N", "short:N", "late:N", comma-separated; N counts answers).
std::expected<std::unique_ptr<Cable>, std::string> open_simulated_ftdi(sim::SimulatedBoard& board,
                                                                       const FtdiLayout& layout);

}  // namespace torvex::connect
