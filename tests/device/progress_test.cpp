// The rows each device operation reports to the engine's progress sink, per family, on simulated boards:
// every walk counts 0..total in order while its rows are clocked, and a program walk's last report
// comes only once the board holds the file's map.
#include <gtest/gtest.h>

#include <utility>

#include "catalog/device_facts.h"
#include "engine/progress_sink.h"
#include "jedec/random_map.h"
#include "tests/device/device_rig.h"

namespace torvex::test {
namespace {

struct Seen {
    ArrayProgress report;
    std::uint64_t clocks;  // the board's SCLK edges when the report came
};

// Keeps every report; for program walks also how many fuses of `expected` the board does not hold yet.
class RecordingProgress final : public ProgressSink {
public:
    RecordingProgress(const sim::SimulatedBoard& board, int position, const FuseBuffer& expected,
                      std::uint32_t fuse_count)
        : board_(board), position_(position), expected_(expected), fuse_count_(fuse_count) {}

    void array_progress(const ArrayProgress& report) override {
        seen.push_back({report, board_.clocks()});
        if (report.work == ArrayWork::program) program_mismatches.push_back(mismatches());
    }

    std::vector<Seen> seen;
    std::vector<std::uint32_t> program_mismatches;  // one per program report

private:
    std::uint32_t mismatches() const {
        const auto held = board_.description().devices[static_cast<std::size_t>(position_ - 1)].fuses;
        std::uint32_t wrong = 0;
        for (std::uint32_t n = 0; n < fuse_count_; ++n)
            if (held[n] != (expected_.get(n) ? 1 : 0)) ++wrong;
        return wrong;
    }

    const sim::SimulatedBoard& board_;
    int position_;
    const FuseBuffer& expected_;
    std::uint32_t fuse_count_;
};

using Walk = std::pair<ArrayWork, int>;  // what a walk does and how many rows it reports

struct ProgressCase {
    const char* name;
    std::vector<int> chain;  // table rows, position 1 first
    bool jtag;
    int position;
    EngineOp op;
    std::vector<Walk> walks;
};

// Rows: 1 zanKMR4210 (96 rows), 17 zanTRV26M08 (44 array rows, then its architecture and UES rows),
// 19 zanWXS09 (12 rows and 3 architecture rows, walked 0..15), 21 zanKMR5110QN (102 rows).
const ProgressCase kCases[] = {
    {"kmr_program",
     {1},
     false,
     1,
     EngineOp::program_and_verify,
     {{ArrayWork::program, 96}, {ArrayWork::verify, 96}, {ArrayWork::verify_high_level, 96}}},
    {"kmr_verify", {1}, false, 1, EngineOp::verify, {{ArrayWork::verify, 96}, {ArrayWork::verify_high_level, 96}}},
    {"kmr_checksum", {1}, false, 1, EngineOp::checksum, {{ArrayWork::checksum, 96}}},
    {"kmr_read_back", {1}, false, 1, EngineOp::read_and_save, {{ArrayWork::read_back, 96}}},
    {"user_code_part_in_jtag_chain",
     {1, 21},
     true,
     2,
     EngineOp::program_and_verify,
     {{ArrayWork::program, 102}, {ArrayWork::verify, 102}, {ArrayWork::verify_high_level, 102}}},
    {"trv_program",
     {1, 17},
     false,
     2,
     EngineOp::program_and_verify,
     {{ArrayWork::program, 46}, {ArrayWork::verify, 46}}},
    // Verify alone does not check the UES, so its row is not walked.
    {"trv_verify", {17}, false, 1, EngineOp::verify, {{ArrayWork::verify, 45}}},
    {"trv_checksum", {17}, false, 1, EngineOp::checksum, {{ArrayWork::checksum, 46}}},
    {"trv_read_back", {17}, false, 1, EngineOp::read_and_save, {{ArrayWork::read_back, 46}}},
    {"wxs_program",
     {19, 1},
     false,
     1,
     EngineOp::program_and_verify,
     {{ArrayWork::program, 16}, {ArrayWork::verify, 16}}},
    {"wxs_verify", {19}, false, 1, EngineOp::verify, {{ArrayWork::verify, 16}}},
    {"wxs_checksum", {19}, false, 1, EngineOp::checksum, {{ArrayWork::checksum, 16}}},
    {"wxs_read_back", {19}, false, 1, EngineOp::read_and_save, {{ArrayWork::read_back, 16}}},
    // Checking a fuse file and erasing walk no row.
    {"check_file", {1}, false, 1, EngineOp::check_file, {}},
    {"erase", {1}, false, 1, EngineOp::erase, {}},
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressTest : public ::testing::TestWithParam<ProgressCase> {
protected:
    const ProgressCase& c() const { return GetParam(); }
    const DeviceEntry& device() const { return device_row(c().chain[static_cast<std::size_t>(c().position - 1)]); }
    TempDir dir;
};

TEST_P(ProgressTest, ReportsEveryRowInOrderWhileItIsWalked) {
    Rig rig(board_of_rows(c().chain, c().jtag));
    const FuseBuffer fuses = random_fuse_map(device(), 5);
    const std::string file = dir.file("map.jed");
    write_fuse_file(file, device(), fuses, false, 0);
    // Operations that read the device find the map there already.
    if (c().op != EngineOp::program_and_verify) {
        ASSERT_EQ(rig.run(EngineOp::program_and_verify, c().position, file), result::kOk);
    }

    RecordingProgress progress(*rig.board, c().position, fuses, jedec_fuse_count(device()));
    rig.engine.set_progress_sink(&progress);
    const bool with_file = c().op != EngineOp::checksum && c().op != EngineOp::erase;
    const std::string target = c().op == EngineOp::read_and_save ? dir.file("back.jed") : file;
    ASSERT_EQ(rig.run(c().op, c().position, with_file ? target : std::string()), result::kOk);

    std::size_t k = 0;
    for (const auto& [work, total] : c().walks) {
        SCOPED_TRACE(std::string(array_work_name(work)));
        for (int done = 0; done <= total; ++done, ++k) {
            ASSERT_LT(k, progress.seen.size()) << "report " << done << " of " << total << " missing";
            const ArrayProgress& r = progress.seen[k].report;
            EXPECT_EQ(r.device, device().model_name);
            ASSERT_EQ(r.work, work) << "report " << k;
            ASSERT_EQ(r.done, done);
            ASSERT_EQ(r.total, total);
            // Rows are clocked between two reports of one walk: none is reported ahead of its work.
            if (done > 0) {
                EXPECT_GT(progress.seen[k].clocks, progress.seen[k - 1].clocks) << "row " << done;
            }
        }
    }
    EXPECT_EQ(k, progress.seen.size()) << "reports beyond the walks expected";

    if (c().op == EngineOp::program_and_verify) {
        const auto& left = progress.program_mismatches;
        ASSERT_FALSE(left.empty());
        EXPECT_GT(left.front(), 0u);  // erased when the walk starts
        for (std::size_t i = 1; i < left.size(); ++i) EXPECT_LE(left[i], left[i - 1]) << "report " << i;
        EXPECT_EQ(left.back(), 0u);  // the whole map is on the board by the walk's last report
    }
}

// A secured part is refused before any row is read: there is nothing to report.
TEST(Progress, VerifyOfASecuredPartReportsNoRow) {
    sim::BoardDescription board = board_of_rows({1}, false);
    board.devices[0].security = true;
    Rig rig(std::move(board));
    TempDir dir;
    const FuseBuffer fuses = random_fuse_map(device_row(1), 3);
    const std::string file = dir.file("map.jed");
    write_fuse_file(file, device_row(1), fuses, false, 0);
    RecordingProgress progress(*rig.board, 1, fuses, jedec_fuse_count(device_row(1)));
    rig.engine.set_progress_sink(&progress);
    EXPECT_EQ(rig.run(EngineOp::verify, 1, file), result::kReadProtected);
    EXPECT_TRUE(progress.seen.empty());
}

const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Families, ProgressTest, ::testing::ValuesIn(kCases), kCaseName);

}  // namespace
}  // namespace torvex::test
