// torvex-cli op run in-process on a simulated board file with a fault, and the witness of what it did:
// the board file read back after the run, the output, the exit status. An exit status of 0 is only
// accepted where the device really holds (program), matches (verify), has the printed sum (checksum) or
// equals the file written (readback).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/device_table.h"
#include "cli/cli_app.h"
#include "cli/cli_command.h"
#include "jedec/random_map.h"
#include "sim/simulated_board.h"
#include "tests/device/device_rig.h"
#include "tests/support/jedec_checker.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {

enum class SweepOp { program, verify, checksum, readback };
inline constexpr SweepOp kSweepOps[] = {SweepOp::program, SweepOp::verify, SweepOp::checksum, SweepOp::readback};

inline const char* op_word(SweepOp op) {
    switch (op) {
        case SweepOp::program: return "program";
        case SweepOp::verify: return "verify";
        case SweepOp::checksum: return "checksum";
        case SweepOp::readback: return "readback";
    }
    return "";
}

struct OpOutcome {
    int status = -1;
    std::string out;
    std::string err;
    sim::BoardDescription board;  // the board file after the run
    std::string read_back;        // the readback file ("" when none was written)
};

// The device's first `count` image fuses against a fuse map.
inline bool image_equals(const sim::DeviceDescription& device, const FuseBuffer& fuses, std::uint32_t count) {
    if (device.fuses.size() < count) return false;
    for (std::uint32_t n = 0; n < count; ++n)
        if ((device.fuses[n] != 0) != fuses.get(n)) return false;
    return true;
}

class FaultRig {
public:
    // A board whose device at `position` (table row `row`) holds map `held` (the others erased), and the two
    // fuse files: "held.jed" (what it holds) and "other.jed" (a different map, what program writes).
    FaultRig(std::vector<int> rows, int position, std::uint64_t held_seed = 11, std::uint64_t other_seed = 23)
        : rows_(std::move(rows)), position_(position) {
        const DeviceEntry& device = device_row(row());
        held_ = random_fuse_map(device, held_seed);
        other_ = random_fuse_map(device, other_seed);
        write_fuse_file(dir_.file("held.jed"), device, held_, false, 0);
        write_fuse_file(dir_.file("other.jed"), device, other_, false, 0);
        base_ = board_of_rows(rows_, false);
        sim::DeviceDescription& d = base_.devices[static_cast<std::size_t>(position_ - 1)];
        for (std::uint32_t n = 0; n < jedec_fuse_count(device); ++n) d.fuses[n] = held_.get(n) ? 1 : 0;
    }

    // The FILE argument of the operation: what program writes, what verify compares, where readback saves.
    std::string file_for(SweepOp op) const {
        switch (op) {
            case SweepOp::program: return dir_.file("other.jed");
            case SweepOp::verify: return dir_.file("held.jed");
            case SweepOp::checksum: break;
            case SweepOp::readback: return dir_.file("r.jed");
        }
        return "";
    }

    int row() const { return rows_[static_cast<std::size_t>(position_ - 1)]; }
    const sim::BoardDescription& base() const { return base_; }

    // Saves `board` as the rig's board file (the readback file of an earlier run removed); its path.
    std::string write_board(const sim::BoardDescription& board) {
        const std::string board_path = dir_.file("b.board");
        std::remove(file_for(SweepOp::readback).c_str());
        EXPECT_TRUE(sim::save_board_file(sim::SimulatedBoard(board), board_path).has_value());
        return board_path;
    }

    // The arguments of torvex-cli op OP --pos POSITION [FILE].
    std::vector<std::string> op_args(SweepOp op) const {
        std::vector<std::string> args{op_word(op), "--pos", std::to_string(position_)};
        if (op != SweepOp::checksum) args.push_back(file_for(op));
        return args;
    }

    // What the run left: the board file and the readback file.
    void collect(OpOutcome& o) const {
        auto loaded = sim::load_board_file(dir_.file("b.board"));
        EXPECT_TRUE(loaded.has_value());
        if (loaded) o.board = (*loaded)->description();
        o.read_back = read_whole(file_for(SweepOp::readback));
    }

    // torvex-cli op OP on `board`, in this process; the board file read back after it.
    OpOutcome run(SweepOp op, const sim::BoardDescription& board) {
        const std::string board_path = write_board(board);
        std::ostringstream out, err;
        cli::CliContext context{
            .options = {}, .out = out, .err = err, .out_is_terminal = false, .executable = {}, .port_environment = {}};
        OpOutcome o;
        std::vector<std::string> args = op_args(op);
        args.insert(args.begin(), {"--port", "sim:" + board_path, "op"});
        o.status = cli::run_cli(args, context);
        o.out = out.str();
        o.err = err.str();
        collect(o);
        return o;
    }

    // Whether an exit status of 0 was earned: what the device at the position really is after the run.
    std::string wrong_success(SweepOp op, const OpOutcome& o) const {
        const DeviceEntry& device = device_row(row());
        const sim::DeviceDescription& now = o.board.devices[static_cast<std::size_t>(position_ - 1)];
        const std::uint32_t fuses = jedec_fuse_count(device);
        switch (op) {
            case SweepOp::program:
                return image_equals(now, other_, fuses) ? "" : "exit 0, but the device does not hold the file";
            case SweepOp::verify:
                return image_equals(now, held_, fuses) ? "" : "exit 0, but the device does not match the file";
            case SweepOp::checksum: {
                char sum[32];
                std::snprintf(sum, sizeof sum, "checksum %04X", static_cast<unsigned>(sim::fuse_checksum(now)));
                return o.out.find(sum) != std::string::npos ? "" : std::string("exit 0, but the device's ") + sum;
            }
            case SweepOp::readback: {
                const CheckedFile file = check_file(o.read_back);
                if (!file.framed() || file.qf.value_or(0) < fuses) return "exit 0, but no whole file was written";
                for (std::uint32_t n = 0; n < fuses; ++n)
                    if (file.fuse(n) != now.fuses[n])
                        return "exit 0, but the file differs at fuse " + std::to_string(n);
                return "";
            }
        }
        return "unknown operation";
    }

    // The rule every sweep checks: exit 0 only where it was earned; otherwise exit 1 with one of
    // `expected` in the output (and no readback file left behind).
    void expect_honest(SweepOp op, const OpOutcome& o, const std::vector<std::string>& expected,
                       const std::string& where) const {
        if (o.status == cli::kExitOk) {
            const std::string wrong = wrong_success(op, o);
            EXPECT_EQ(wrong, "") << where << "\n" << o.out;
            return;
        }
        EXPECT_EQ(o.status, cli::kExitFailed) << where << "\n" << o.out << o.err;
        bool said = false;
        for (const std::string& text : expected) said = said || o.out.find(text) != std::string::npos;
        EXPECT_TRUE(said) << where << ": no \"" << expected.front() << "\" (or the like) in\n" << o.out;
        if (op == SweepOp::readback) {
            EXPECT_EQ(o.read_back, "") << where << ": a file was written";
        }
    }

private:
    // Every run saves the board twice (synced); in memory that costs nothing.
    TempDir dir_{"torvex-sweep", memory_temp_parent()};
    std::vector<int> rows_;
    int position_;
    FuseBuffer held_;
    FuseBuffer other_;
    sim::BoardDescription base_;
};

}  // namespace torvex::test
