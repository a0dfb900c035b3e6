// The stages of a diagnosis, in the order they run. Each returns false when what it found leaves nothing
// further to measure.
#pragma once

#include "doctor/internal/session.h"

namespace torvex::doctor {

// The cable-sense loop on the selected port (and, when it has no cable, on the others), then board power.
bool check_cable_and_power(Session& s);
// SDO with nothing clocked: a level that changes is a line nobody drives.
bool check_sdo_at_rest(Session& s);
// The chain: its length and IDs by the pattern, where it breaks, the lines in and out, slowed when the
// result is off at speed. Fills s.rows when the chain was read whole.
bool check_chain(Session& s);
// The devices found against the setup: length, model, version.
void compare_with_setup(Session& s);
// Chain-wide reads of every zanKMR device: the security fuse and the signature register (non-ISP variant).
bool check_devices(Session& s);
// Every zanKMR array at both read levels.
bool check_weak_fuses(Session& s);

}  // namespace torvex::doctor
