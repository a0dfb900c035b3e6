// A simulated board from board-file text, an engine with the device operations on it, and a shell
// session over both, with the log and the fuse files in a private directory per test.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog/device_table.h"
#include "engine/device/device_operations.h"
#include "engine/engine.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"
#include "shell/commands/shell_session.h"
#include "shell/model/dld_file.h"
#include "sim/simulated_board.h"
#include "tests/device/device_rig.h"
#include "tests/shell/scripted_ui.h"

namespace torvex::shell::test {

using torvex::test::read_whole;
using torvex::test::TempDir;

inline DeviceList every_device() {
    return DeviceList(std::vector<std::string>(kKnownDeviceNames.begin(), kKnownDeviceNames.end()));
}

// Board-file text of a chain (ISP unless `operation` says "jtag") on LPT1 (position 1 first), erased devices; `extra` is added after
// the header lines (e.g. "cable absent").
inline std::string board_text(const std::vector<std::string>& models, const std::string& extra = "cable looped\n",
                              const std::vector<std::string>& device_lines = {}, const std::string& operation = "isp") {
    std::string text = "port LPT1\noperation " + operation + "\npower on\nsdo-float high\n" + extra;
    for (std::size_t i = 0; i < models.size(); ++i) {
        text += "device " + models[i] + "\n";
        text += i < device_lines.size() ? device_lines[i] : std::string("security off\n");
    }
    return text;
}

struct ChainRig {
    explicit ChainRig(const std::string& board_file_text)
        : board(make_board(board_file_text)), engine(*board, *board), ui(), session(devices, engine, ui) {
        outputs = install_device_operations(engine);
        session.log_path = dir.path() / "downld.log";
    }

    static std::unique_ptr<sim::SimulatedBoard> make_board(const std::string& text) {
        std::istringstream in(text);
        auto parsed = sim::parse_board(in, "test.board");
        if (!parsed) ADD_FAILURE() << parsed.error().text();
        return parsed ? std::move(*parsed) : nullptr;
    }

    // A fuse file for the device of table row `table_row` holding a pseudo-random map from `seed`.
    std::string fuse_file(const std::string& name, int table_row, std::uint64_t seed) {
        const std::string path = dir.file(name);
        const DeviceEntry& device = device_row(table_row);
        std::ofstream out(path, std::ios::binary);
        write_jedec_file(out, {.device = device,
                               .fuses = random_fuse_map(device, seed),
                               .design_name = name,
                               .created = std::tm{},
                               .fuse_data = true,
                               .ues_field = false,
                               .security = 0});
        return path;
    }

    // Builds a setup of rows "DEVICE TOKEN FILE" as a .dld file would hold them.
    void setup_rows(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        std::istringstream in(text);
        const DldReadReport report = read_dld_rows(in, "rows.dld", session.setup());
        ASSERT_TRUE(report.messages.empty()) << report.messages.front();
    }

    std::string log() const { return read_whole(session.log_path); }

    TempDir dir;
    DeviceList devices = every_device();
    std::unique_ptr<sim::SimulatedBoard> board;
    Engine engine;
    ScriptedUi ui;
    ShellSession session;
    std::shared_ptr<const DeviceOperationOutputs> outputs;
};

}  // namespace torvex::shell::test
