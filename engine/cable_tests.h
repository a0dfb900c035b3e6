// The parallel ports the cable can be on, and the cable and board-power tests.
#pragma once

#include <cstdint>
#include <optional>

#include "catalog/result.h"
#include "engine/engine_context.h"
#include "engine/signals.h"

namespace torvex {

struct LptPort {
    std::int16_t number = 0;  // 1..3, 0 for none
    std::uint16_t data_port = 0;
    std::uint16_t status_port = 1;
};

inline constexpr int kLptPortCount = 3;

// The addresses of LPT n (1..3); any other n gives no port (data 0, status 1, number 0).
LptPort lpt_port(int n);

// Which LPT a data-register address belongs to; nullopt for any other address.
std::optional<int> lpt_of_data_port(std::uint16_t data_port);

// Whether the two addresses are those of LPT1..3. Any other pair is no port: nothing may be read or
// written there (data 0 / status 1 are what "no port selected" leaves in the context).
bool is_lpt_port(std::uint16_t status_port, std::uint16_t data_port);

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
