// The fuse array side of a device: what a verify loads into the data register and what a program or
// erase action commits, for the three families' register layouts.
#pragma once

#include <cstdint>

#include "sim/internal/device.h"

namespace torvex::sim {

// The action an opcode starts on this device (none for register selects and for what the device ignores).
ActionKind action_of(const Device& device, std::uint8_t opcode);

bool is_verify(ActionKind action);

// Milliseconds the action must be held before it commits (0 for verifies).
std::uint32_t required_pulse_ms(const Device& device, ActionKind action);

// A verify: loads the fuse cells of the data (or architecture) register at once.
void load_verify(Device& device, ActionKind action);

// A program or erase whose pulse was long enough.
void commit_action(Device& device, ActionKind action);

// Sizes of the family's registers.
std::uint32_t data_register_length(const DeviceEntry& entry);

}  // namespace torvex::sim
