// The chain scan: how many devices the chain holds, which table row each is, and whether the chain is
// driven as an ISP or an IEEE 1149.1 chain. Results go to the context: chain length, ChainMap, JTAG flag,
// and the current position when the chain holds one device.
#pragma once

#include <optional>

#include "catalog/result.h"
#include "engine/chain_driver.h"

namespace torvex {

// The entry: tests cable and power, reads the 8-bit ISP codes; falls through to the JTAG scan when no ISP
// device answers. 0, -5, -6, -7, -15 or -16; every failure leaves chain length 0. An ISP chain is left in
// its shift state, a JTAG chain in Shift-IR after the switch to JTAG operation.
EngineResult get_daisychain_elements(ChainDriver& d);

// The JTAG scan of a chain whose devices all show their IEEE 1149.1 TAP; runs the mixed-chain scan when
// a device in bypass was seen.
EngineResult get_jtagchain_elements(ChainDriver& d);

// Mixed JTAG chain: reads the 8-bit ISP code of every device the JTAG scan found in bypass.
EngineResult get_bscanchain_elements(ChainDriver& d);

// After a scan that failed: the level SDO keeps whatever is shifted in from the first device on, through
// the devices' ISP ID registers and through their IEEE 1149.1 data registers (a stuck or undriven line);
// nullopt when SDO follows in either, or when the board has no cable or power to tell. Leaves the chain in
// idle (Test-Logic-Reset).
std::optional<int> sdo_stuck_level(ChainDriver& d);

}  // namespace torvex
