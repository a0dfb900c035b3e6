// Test support for the production commands: a folder with simulated boards of a two-device chain, a setup
// that programs both (the 4210's UES takes the serial), torvex-cli run as a real process with a database
// of the test's own, and the boards read back as the witness (the UES each device holds, its fuse array
// against the fuse file).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "jedec/jedec_files.h"
#include "production/serial_numbers.h"
#include "sim/board_file.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {

class ProductionRig {
public:
    static constexpr int kSerialDigits = 20;  // the zanKMR4210's 80 UES bits

    explicit ProductionRig(const std::filesystem::path& parent = std::filesystem::temp_directory_path())
        : dir_("production", parent) {
        for (const char* name : {"demo-4210.jed", "demo-5110.jed"})
            std::filesystem::copy_file(std::filesystem::path(TORVEX_SOURCE_DIR) / "examples/jedec" / name,
                                       dir_.path() / name);
        dir_.write("lot.dld", "4210  PV  demo-4210.jed\n5110  PV  demo-5110.jed\n");
        db_ = dir_.file("records/production.sqlite");
    }

    const std::filesystem::path& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string setup() const { return dir_.file("lot.dld"); }
    std::string& db() { return db_; }

    // A fresh board of the chain; `extra` lines are appended to the file (e.g. a fault).
    std::string board(const std::string& name, const std::string& extra = "") {
        const std::string path = dir_.file(name + ".board");
        const Finished made = cli({"board", "new", "--chain", "zanKMR4210,zanKMR5110", "-o", path});
        EXPECT_EQ(made.status, 0) << made.output;
        if (!extra.empty()) std::ofstream(path, std::ios::app) << extra;
        return path;
    }

    // torvex-cli in the rig's folder, with the rig's database unless the arguments name another.
    Finished cli(std::vector<std::string> args, int timeout_ms = 60'000) const {
        std::vector<std::string> argv{TORVEX_CLI};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options;
        options.directory = dir_.path();
        return run_process(argv, timeout_ms, options);
    }
    std::vector<std::string> with_db(std::vector<std::string> args) const {
        args.insert(args.end(), {"--db", db_});
        return args;
    }

    // The board file as the simulator reads it (nullopt when it cannot be read).
    static std::optional<sim::BoardDescription> read_board(const std::string& path) {
        std::ifstream in(path);
        if (!in) return std::nullopt;
        auto board = sim::read_board_description(in, path, [](const std::string&) {
            return std::expected<std::vector<std::uint8_t>, std::string>(std::unexpected("no jedec lines here"));
        });
        if (!board) return std::nullopt;
        return *board;
    }
    // Rewrites the board file with `change` made to it (a fault, a dead device).
    static void change_board(const std::string& path, const std::function<void(sim::BoardDescription&)>& change) {
        auto board = read_board(path);
        ASSERT_TRUE(board) << path;
        change(*board);
        std::ofstream out(path);
        sim::write_board_description(out, *board);
    }
    // A board whose device at `position` answers nothing (it ignores the clock, its SDO floats).
    static void kill_device(const std::string& path, int position) {
        change_board(path, [position](sim::BoardDescription& board) {
            board.devices[static_cast<std::size_t>(position - 1)].no_answer = true;
        });
    }

    // The UES of the board's device `position`, as ues chip shows it.
    static std::string board_ues(const std::string& path, int position = 1) {
        const auto board = read_board(path);
        if (!board || static_cast<int>(board->devices.size()) < position) return "";
        return sim::ues_hex(board->devices[static_cast<std::size_t>(position - 1)]);
    }
    static std::string serial_text(std::int64_t serial) {
        return production::serial_ues_text(serial, kSerialDigits).value_or("?");
    }

    // Whether every device of the board holds its fuse file's array, and the first its serial's UES: what a
    // board recorded PASS must hold.
    bool board_holds(const std::string& path, std::int64_t serial) const {
        const auto board = read_board(path);
        if (!board || board->devices.size() != 2) return false;
        const char* files[] = {"demo-4210.jed", "demo-5110.jed"};
        for (std::size_t i = 0; i < 2; ++i) {
            const sim::DeviceDescription& device = board->devices[i];
            const DeviceEntry& entry = device_row(device.table_row);
            const JedecRead read = read_and_check_jedec_path(dir_.file(files[i]), entry, ChainKind::isp);
            if (read.result != result::kOk) return false;
            for (std::size_t f = 0; f < entry.fuse_count; ++f)
                if ((device.fuses[f] != 0) != read.image.fuses.get(f)) return false;
        }
        return sim::ues_hex(board->devices[0]) == serial_text(serial);
    }

private:
    TempDir dir_;
    std::string db_;
};

}  // namespace torvex::test
