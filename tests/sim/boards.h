// Boards built in memory for the tests: a chain of models, ISP or IEEE 1149.1.
#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "sim/simulated_board.h"

namespace torvex::sim::testing {

// Turns a list of model names into erased devices on a board description, the first name at chain
// position 1, and can build the simulated board straight from it.
inline BoardDescription chain_of(std::initializer_list<std::string_view> models,
                                 ChainOperation operation = ChainOperation::isp) {
    BoardDescription board;
    board.operation = operation;
    for (std::string_view model : models) {
        const auto row = find_row_by_model(model);
        EXPECT_TRUE(row.has_value()) << model;
        // An unknown model has already failed the test above but does not stop it: row 1 stands
        // in, so the chain keeps its length and later devices keep their positions.
        board.devices.push_back(erased_device(row.value_or(1)));
    }
    return board;
}

inline std::unique_ptr<SimulatedBoard> board_of(std::initializer_list<std::string_view> models,
                                                ChainOperation operation = ChainOperation::isp) {
    return std::make_unique<SimulatedBoard>(chain_of(models, operation));
}

}  // namespace torvex::sim::testing
