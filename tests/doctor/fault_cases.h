// The fault matrix of the simulated board: every fault its board files can hold, at every position of a
// chain, ISP and IEEE 1149.1, alone and two at once where the doctor can tell them apart, each with the
// causes the doctor must name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doctor/doctor.h"
#include "sim/board_description.h"

namespace torvex::doctor::testing {

struct FaultCase {
    std::string name;
    sim::BoardDescription board;
    std::vector<int> setup;       // the setup's rows, position 1 first
    std::vector<Cause> injected;  // what was put on the board; empty for a healthy one
    bool deep = false;
    // False where the board's lines cannot tell the cause from others: the doctor must name it among
    // them (never a wrong position) rather than alone.
    bool told_apart = true;
};

// The chain of `length` devices the matrix uses for `operation`, position 1 first (device-table rows).
std::vector<int> matrix_chain(int length, sim::ChainOperation operation);

// A board of that chain, everything healthy; the devices hold no fuse image (the board starts them erased).
sim::BoardDescription healthy_board(const std::vector<int>& rows, sim::ChainOperation operation);

// Every case of the matrix for one chain: the board-wide faults, each device fault at every position,
// and the pairs. `deep_every_position`: a weak-fuse case at every position (else one with weak fuses at
// both ends of the chain).
std::vector<FaultCase> fault_cases(int length, sim::ChainOperation operation, bool deep_every_position);

}  // namespace torvex::doctor::testing
