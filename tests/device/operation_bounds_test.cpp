// Operations on a position the last scan did not find, and operations whose own scan fails: each is
// refused with a code, no file is opened or written, and no result of an absent device is left behind.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/device/device_rig.h"

namespace torvex::test {
namespace {

struct OutsideCase {
    EngineOp op;
    int position;
};

class OutsideTheChainTest : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(OutsideTheChainTest, IsRefusedAsNoDevice) {
    TempDir dir;
    Rig rig(board_of_rows({1, 3, 12}, false));
    // A file that does not exist: opening it would give -8; Read & Save would create it.
    const std::string file = dir.file("never.jed");
    EXPECT_EQ(rig.run(GetParam().op, GetParam().position, file), result::kChainEmpty);
    EXPECT_FALSE(std::filesystem::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Positions, OutsideTheChainTest,
                         ::testing::Values(OutsideCase{EngineOp::program_and_verify, 4},
                                           OutsideCase{EngineOp::verify, 0}, OutsideCase{EngineOp::read_and_save, 4},
                                           OutsideCase{EngineOp::check_file, 60}, OutsideCase{EngineOp::checksum, 4},
                                           OutsideCase{EngineOp::erase, -1}));

// 61 devices answer: the scan gives -15, and so do the operations that scan first.
TEST(ScanningOperations, ReturnTheFailedScansResult) {
    Rig rig(board_of_rows(std::vector<int>(61, 1), false));
    EngineContext& c = rig.engine.context();
    c.checksum = 0x1234;
    for (EngineOp op : {EngineOp::checksum, EngineOp::erase}) {
        EXPECT_EQ(rig.engine.dl_win_down(kStatus, kData, 1, static_cast<int>(op)), result::kTooManyChips);
        EXPECT_EQ(c.chain_length, 0);
    }
    EXPECT_EQ(c.checksum, 0x1234u);
}

TEST(ChipUes, PositionOutsideTheChainNamesIt) {
    Rig rig(board_of_rows({1, 3, 12}, false));
    for (const auto& [position, text] :
         {std::pair{5, "Chip Number  5 Is Not In The Chain!"}, std::pair{0, "Chip Number  0 Is Not In The Chain!"},
          std::pair{42, "Chip Number 42 Is Not In The Chain!"}}) {
        std::string ues = "stale";
        EXPECT_EQ(rig.chip_ues(position, true, ues), result::kNotKmrPart);
        EXPECT_EQ(ues, "");
        EXPECT_EQ(rig.outputs->chip_model, text);
    }
}

// Read & Save writes through a temporary file beside the target: a place it cannot write is reported
// (-23) and leaves nothing behind; an existing file is replaced whole.
TEST(ReadAndSave, WriteFailureIsReportedAndAGoodFileReplaced) {
    TempDir dir;
    Rig rig(board_of_rows({1}, false));
    const std::string nowhere = dir.file("no-such-dir/r.jed");
    EXPECT_EQ(rig.run(EngineOp::read_and_save, 1, nowhere), result::kOutputFileError);
    EXPECT_FALSE(std::filesystem::exists(dir.file("no-such-dir")));

    const std::string file = dir.file("r.jed");
    std::ofstream(file, std::ios::binary) << "old contents that are longer than nothing";
    ASSERT_EQ(rig.run(EngineOp::read_and_save, 1, file), result::kOk);
    const std::string text = read_whole(file);
    EXPECT_EQ(text.rfind("\x02", 0), 0u);  // starts with STX: nothing of the old file is left
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("")), std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace torvex::test
