// The chain doctor: a sequence of measurements from the cable outward (cable, power, SDO, the chain's
// length and IDs, where it breaks, the devices against the setup, and on request their arrays at both read
// levels) through the engine's door, each fault found told as a finding. It never programs or erases.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace torvex::doctor {

enum class FindingKind {
    no_cable,
    cable_inverted,
    cable_stuck,
    no_power,
    power_lost,
    sdo_stuck,
    sdo_float,
    sdi_open,
    dead_device,
    chain_length,
    wrong_device,
    version,
    non_isp,
    secured,
    held_in_reset,
    weak_fuse,
    ir_length,
    signal_integrity,
};

// The name of a kind as the text and the --json document give it ("dead-device").
std::string_view kind_name(FindingKind kind);
// Every kind, in the order above.
std::span<const FindingKind> all_kinds();

// One cause a finding names: its kind and the chain position it is at (position 1 is the device the
// cable's SDI drives; none for the cable, the power and the lines).
struct Cause {
    FindingKind kind{};
    std::optional<int> position;
    bool operator==(const Cause&) const = default;
};

struct Finding {
    FindingKind kind{};
    std::optional<int> position = {};
    std::string evidence = {};  // what was sent and which bits came back
    std::string check = {};     // what to probe or do
    // Causes the measurements cannot tell apart from this one: any of them fits what was seen.
    std::vector<Cause> alternatives = {};
};

// One line of what the doctor did, for the person watching (stage name and what it measured).
struct Step {
    std::string stage;
    std::string text;
};

struct Request {
    // The devices the setup names, position 1 first (device-table rows); empty: no setup, the chain is
    // taken as found.
    std::vector<int> expected_rows;
    // Also read every zanKMR array at both read levels (weak fuses); takes a read of every array.
    bool deep = false;
};

struct Diagnosis {
    std::vector<Finding> findings;
    std::vector<Step> steps;
    int devices_found = 0;  // devices that answered (0 when none could be counted)
    bool jtag = false;      // the chain answered as an IEEE 1149.1 chain
    bool ok() const { return findings.empty(); }
};

// Runs every measurement on the engine's selected port. The chain is left released (ISPEN high).
Diagnosis diagnose(Engine& engine, const Request& request);

// The diagnosis as text: one line for a healthy chain, else each finding with its evidence and check.
std::string diagnosis_text(const Diagnosis& diagnosis);

}  // namespace torvex::doctor
