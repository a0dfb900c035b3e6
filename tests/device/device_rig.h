// A simulated board with an engine on it, as the device tests drive it: the chain is scanned, a
// position chosen, and an operation run through dl_win_down; fuse files live in a private directory.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cable_tests.h"
#include "engine/device/device_operations.h"
#include "engine/engine.h"
#include "jedec/fuse_layout.h"
#include "jedec/jedec_writer.h"
#include "sim/simulated_board.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {

inline constexpr std::uint16_t kData = 0x378;
inline constexpr std::uint16_t kStatus = 0x379;

// Writes a fuse file of `device` holding `fuses` through the engine's writer.
inline void write_fuse_file(const std::string& path, const DeviceEntry& device, const FuseBuffer& fuses, bool ues_field,
                            int security) {
    std::ofstream out(path, std::ios::binary);
    write_jedec_file(out, {.device = device,
                           .fuses = fuses,
                           .design_name = path,
                           .created = std::tm{},
                           .fuse_data = true,
                           .ues_field = ues_field,
                           .security = security});
}

struct Rig {
    explicit Rig(sim::BoardDescription description)
        : board(std::make_unique<sim::SimulatedBoard>(std::move(description))), engine(*board, *board) {
        outputs = install_device_operations(engine);
        engine.select_lpt_port(1);
    }

    EngineResult scan() { return engine.get_daisychain_elements(); }

    // As torvex-cli does: scan, make `position` current, run the operation.
    EngineResult run(EngineOp op, int position, const std::string& file = {}) {
        const EngineResult s = scan();
        if (s != result::kOk) return s;
        return engine.dl_win_down(kStatus, kData, static_cast<std::int16_t>(position), static_cast<int>(op),
                                  file.empty() ? std::nullopt : std::optional<std::string_view>(file));
    }

    // Operation 12 into a buffer of the UES windows' size; the text as the engine left it.
    EngineResult chip_ues(int position, bool hex, std::string& text) {
        const EngineResult s = scan();
        if (s != result::kOk) return s;
        engine.context().ues_hex = hex ? 1 : 0;
        std::vector<char> buffer(134, '\0');
        const EngineResult r = engine.dl_win_down(kStatus, kData, static_cast<std::int16_t>(position),
                                                  static_cast<int>(EngineOp::read_chip_ues), std::nullopt, buffer);
        text = buffer.data();
        return r;
    }

    std::unique_ptr<sim::SimulatedBoard> board;
    Engine engine;
    std::shared_ptr<const DeviceOperationOutputs> outputs;
};

inline sim::BoardDescription board_of_rows(const std::vector<int>& rows, bool jtag) {
    sim::BoardDescription board;
    board.operation = jtag ? sim::ChainOperation::jtag : sim::ChainOperation::isp;
    for (int row : rows) board.devices.push_back(sim::erased_device(row));
    return board;
}

}  // namespace torvex::test
