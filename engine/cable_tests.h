// Selecting the parallel port the cable is on (port/lpt_cable.h), and the cable and board-power tests.
#pragma once

#include <cstdint>
#include <optional>

#include "catalog/result.h"
#include "engine/engine_context.h"
#include "engine/signals.h"
#include "port/lpt_cable.h"

namespace torvex {

// Makes LPT n the context's port (any other n: no port). Returns what was selected.
LptPort select_lpt_port(EngineContext& context, int n);

// Drive the sense line high and low 10 ms apart; the cable is there when status bit 5 changed.
// Leaves the data register at 0x00.
bool check_cable(Signals& s);

// Two samples of status bit 3, 5 ms apart; both must be high. Leaves the data register at 0x00.
bool check_power(Signals& s);

// Both tests in the order every operation starts with: 0, -5 (no cable) or -6 (no board power). Run
// again after each walk of a device's array and before an operation reports success, so that a board that
// lost its power (or its cable) half-way never passes for one that did the work.
EngineResult test_cable_and_power(Signals& s);

// The cable test without waits: 0x05, 0x00, 0x40, read, 0x00, read; bit 5 must differ.
bool cable_present_quick(Signals& s);

}  // namespace torvex
