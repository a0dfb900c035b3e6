// The erase before programming: the zanKMR6320 gets "initialize" before its global erase (and no other
// part does), and a file that carries a UES is programmed after "erase all", which clears the UES a chip
// already holds (programming can only clear UES bits, so a different UES would survive in part).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "jedec/fuse_layout.h"
#include "jedec/random_map.h"
#include "tests/device/device_rig.h"

namespace torvex::test {
namespace {

// The instructions the trace shows loaded into the device, in order ("initialize", "global bulk erase").
std::vector<std::string> instructions_of(const std::string& trace) {
    std::vector<std::string> names;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("] = ");
        if (line.find("instruct ") != std::string::npos && at != std::string::npos &&
            line.find("flowthru") == std::string::npos)
            names.push_back(line.substr(at + 4));
    }
    return names;
}

TEST(Erase, TheZanKmr6320IsInitializedBeforeItsGlobalErase) {
    TempDir dir;
    for (const int row : {10, 1, 11}) {  // zanKMR6320, zanKMR4210, zanKMR7410
        Rig rig(board_of_rows({row}, false));
        std::ostringstream trace;
        ASSERT_EQ(rig.scan(), result::kOk);
        rig.engine.set_trace_stream(&trace);
        ASSERT_EQ(rig.engine.dl_win_down(kStatus, kData, 1, static_cast<int>(EngineOp::erase)), result::kOk);
        rig.engine.set_trace_stream(nullptr);
        const std::vector<std::string> names = instructions_of(trace.str());
        const auto erase = std::find(names.begin(), names.end(), "global bulk erase");
        ASSERT_NE(erase, names.end()) << row << "\n" << trace.str();
        const bool initialized = erase != names.begin() && *(erase - 1) == "initialize";
        EXPECT_EQ(initialized, row == 10) << row;
        EXPECT_EQ(std::count(names.begin(), names.end(), "initialize"), row == 10 ? 1 : 0) << row;
    }
}

// The chip holds a UES of zeros; the file's UES has ones in it. Only "erase all" brings those ones back.
TEST(Erase, AFileWithAUesReplacesADifferentUesOnTheChip) {
    TempDir dir;
    for (const int row : {1, 12}) {  // zanKMR4210, zanKMR5110
        const DeviceEntry& device = device_row(row);
        sim::BoardDescription board = board_of_rows({row}, false);
        const std::uint32_t first = ues_first_fuse(device);
        for (std::uint32_t j = 0; j < device.ues_bits; ++j) board.devices[0].fuses[first + j] = 0;
        FuseBuffer fuses = random_fuse_map(device, 6);
        for (std::uint32_t j = 0; j < device.ues_bits; ++j) fuses.set(first + j, j % 3 != 1);
        const std::string file = dir.file("u.jed");
        write_fuse_file(file, device, fuses, true, 0);
        Rig rig(std::move(board));
        EXPECT_EQ(rig.run(EngineOp::program_and_verify, 1, file), result::kOk) << row;
        const std::vector<std::uint8_t> held = rig.board->description().devices[0].fuses;
        for (std::uint32_t j = 0; j < device.ues_bits; ++j)
            EXPECT_EQ(held[first + j], fuses.get(first + j) ? 1 : 0) << row << " UES bit " << j;
    }
}

}  // namespace
}  // namespace torvex::test
