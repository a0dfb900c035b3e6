// The chain-wide values and the step layout of a stream, as one table of setups; the refusals of the
// working file; and the places some shares must land.
#include <gtest/gtest.h>

#include "stream/build_stream.h"
#include "stream/internal/stream_layout.h"
#include "stream/stream_file.h"
#include "tests/stream/stream_rig.h"

namespace torvex::stream::test {
namespace {

// Checks a stream's shape first and its bits second. The table tests scan working-file text into
// rows and lay them out without reading a fuse file, then compare the chain values and selected
// step lengths; the refusal tests expect the scan's result to come back unchanged from
// build_stream. The content tests write real fuse files through StreamRig, build the whole stream
// and cut single steps out of it as strings of 0 and 1. Those strings are in shift order, the
// first bit sent standing first.
struct StepLength {
    int step;
    int length;
};

// The expected side of one setup. The lengths are a selection, so a step that is not listed is not
// checked by the test.
struct LayoutCase {
    const char* name;
    const char* rows;  // the working file ("DEVICE OPERATION FILE" lines); files need not exist here
    bool jtag;
    // These are compared in turn with instruction_slot, blank_check_groups, rows_at_once,
    // blank_check_end, half_rows_bound and last_step. In each setup q = 9 + 12 * m and s = q + 6 *
    // h + 7. For the 4210 alone that is 9 + 12 * 16 = 201 and 201 + 6 * 192 + 7 = 1360. Where
    // there is a blank check, m * w covers h / 2 rows, here 16 * 6 = 96.
    int slot, m, w, q, h, s;
    std::uint16_t erase_ms, program_ms;
    std::vector<StepLength> lengths;
};

const LayoutCase kLayouts[] = {
    {"kmr4210_alone",
     "4210 PV a.jed\n",
     false,
     5,
     16,
     6,
     201,
     192,
     1360,
     160,
     40,
     {{0, 16},
      {1, 5},
      {2, 5},
      {3, 80},
      {4, 80},
      {5, 0},
      {6, 0},
      {7, 0},
      {8, 5},
      // Row group 0: address instruction, the 96 address bits, data instruction, data, program, verify.
      {201, 5},
      {202, 96},
      {203, 5},
      {204, 80},
      {205, 5},
      {206, 5},
      {209, 80},
      // Later groups shift one address bit; the last group is the UES group.
      {213, 5},
      {214, 1},
      {1353, 0},
      {1354, 0},
      {1356, 80},
      {1357, 5},
      {1358, 5},
      {1359, 5},
      {1360, 5}}},
    // No zanKMR work: instruction slot 0, so no address instructions and no security step; the data
    // shift, program and verify instructions keep 5 bits per device.
    {"trv_and_wxs",
     "26M08 PV a.jed\nWXS07 PV b.jed\n",
     false,
     0,
     0,
     0,
     9,
     46,
     292,
     160,
     40,
     {{0, 24},
      {1, 0},
      {2, 0},
      {3, 0},
      {4, 0},
      {8, 10},
      {9, 0},
      {10, 0},
      {11, 10},
      {12, 138 + 24},
      {13, 10},
      {14, 10},
      {292, 0}}},
    // An erase pulse above 200 ms: one row at a time in the blank check, for the whole chain.
    {"slow_erase_device_in_chain",
     "4210 PV a.jed\n4210X PV b.jed\n",
     false,
     5,
     110,
     1,
     1329,
     220,
     2656,
     220,
     80,
     {{10, 96 + 110}, {22, 1}}},
    // Verify only: no pulses, no erase step, no program instructions, no UES group.
    {"verify_only",
     "4210 V a.jed\n4220 NOP\n",
     false,
     5,
     0,
     0,
     9,
     192,
     1168,
     0,
     0,
     {{8, 0},
      {9, 10},
      {10, 96},
      {12, 80},
      {13, 0},
      {14, 10},
      {1157, 80},
      {1158, 0},
      {1159, 10},
      {1160, 10},
      {1161, 0},
      {1162, 0},
      {1163, 0},
      {1164, 0},
      {1165, 0},
      {1166, 0},
      {1167, 0}}},
    // A device code above 255: a JTAG chain, with its own identification steps.
    {"jtag_by_device_code",
     "5110QN PV a.jed\n4210 PV b.jed\n",
     true,
     5,
     102,
     1,
     1233,
     204,
     2464,
     220,
     80,
     {{0, 32 + 1 + 32}, {1, 0}, {2, 10}, {3, 8 + 8 + 1}, {4, 0}, {8, 10}}},
    // Rows of different lengths: the blank check's groups 0-95 check both, 96-101 the 5110 alone. The reads
    // of group 95 are read back on their own (the 4210 leaves the chain), as are those of the last group.
    {"blank_check_rows_change",
     "4210 PV a.jed\n5110 PV b.jed\n",
     false,
     5,
     102,
     1,
     1233,
     204,
     2464,
     220,
     40,
     {{1148, 0}, {1152, 120}, {1157, 120}, {1160, 10}, {1163, 10}, {1164, 40}, {1169, 40}, {1172, 0}, {1232, 10}}},
    {"jtag_by_operation", "4210 JPV a.jed\n", true, 5, 16, 6, 201, 192, 1360, 160, 40, {{0, 33}, {3, 16}}},
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, ChainValuesAndStepLengths) {
    const LayoutCase& c = GetParam();
    const BuildRows rows = scan_build_rows(c.rows);
    ASSERT_EQ(rows.result, result::kOk) << rows.problem;
    const StreamLayout layout = lay_out_stream(rows, false);
    const ChainValues& v = layout.chain;
    EXPECT_EQ(v.jtag, c.jtag);
    EXPECT_EQ(v.instruction_slot, c.slot);
    EXPECT_EQ(v.blank_check_groups, c.m);
    EXPECT_EQ(v.rows_at_once, c.w);
    EXPECT_EQ(v.blank_check_end, c.q);
    EXPECT_EQ(v.half_rows_bound, c.h);
    EXPECT_EQ(v.last_step, c.s);
    EXPECT_EQ(v.erase_pulse_ms, c.erase_ms);
    EXPECT_EQ(v.program_pulse_ms, c.program_ms);
    // Steps 0 to s make s + 1 entries, and one closing entry follows the last step.
    ASSERT_EQ(layout.steps.size(), static_cast<std::size_t>(c.s) + 2);
    for (const StepLength& l : c.lengths)
        EXPECT_EQ(layout.steps[static_cast<std::size_t>(l.step)], l.length) << "step " << l.step;
}

INSTANTIATE_TEST_SUITE_P(Setups, LayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Adds no separator, so the line passed in must bring its own newline.
std::string lines(int count, const std::string& line) {
    std::string text;
    for (int k = 0; k < count; ++k) text += line;
    return text;
}

// The rows are a std::string and not a literal pointer because some cases are put together at run
// time.
struct RefusalCase {
    const char* name;
    std::string rows;
    EngineResult result;
};

// Sixty-one rows is one above the longest chain that is accepted. Program rows without files end
// like rows of NOP, because a program row that names no file counts as nothing and leaves the
// chain without work.
const RefusalCase kRefusals[] = {
    {"sixty_one_rows", lines(61, "4210 PV a.jed\n"), result::kTooManyChips},
    {"unknown_device", "4210 PV a.jed\nXYZ PV b.jed\n", result::kUnrecognizedDevice},
    {"checksum_operation", "4210 C a.jed\n", result::kUnknownOperation},
    {"every_row_nothing", "4210 NOP\n4220 NOP a.jed\n", result::kFileDeviceMismatch},
    {"program_rows_without_files", "4210 PV\n4220 PV\n", result::kFileDeviceMismatch},
    {"file_name_too_long", "4210 PV " + std::string(130, 'f') + "\n", result::kFileNotFound},
    {"line_too_long", "4210 PV a.jed" + std::string(300, ' ') + "\n", result::kFileNotFound},
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, WorkingFileIsRefused) {
    const BuildRows rows = scan_build_rows(GetParam().rows);
    EXPECT_EQ(rows.result, GetParam().result);
    // The refused rows are handed on as they are: build_stream must repeat the scan's result and
    // return no stream.
    EXPECT_EQ(build_stream(rows).result, GetParam().result);
    EXPECT_FALSE(build_stream(rows).stream.has_value());
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutRows, SixtyRowsAreAChain) {
    const BuildRows rows = scan_build_rows(lines(60, "4210 PV a.jed\n"));
    ASSERT_EQ(rows.result, result::kOk);
    EXPECT_EQ(rows.rows.size(), 60u);
    EXPECT_EQ(lay_out_stream(rows, false).chain.chips, 60);
}

TEST(LayoutRows, ProgramRowWithoutFileCountsAsNothing) {
    const BuildRows rows = scan_build_rows("4210 PV\n4220 V a.jed\n");
    ASSERT_EQ(rows.result, result::kOk);
    EXPECT_EQ(rows.rows[0].operation_code, kNothingCode);
    EXPECT_EQ(rows.rows[0].half_rows, 0);
    // The only program row has dropped out, so the V row alone decides the mode.
    EXPECT_EQ(rows.mode, StreamMode::verify_only);
}

// --- where shares land -------------------------------------------------------------------------------

std::string step_bits(const TurboStream& s, int step) {
    // A step ends where the next one begins, so step + 1 must have an offset too. A step of length
    // 0 gives an empty string.
    const std::vector<std::uint64_t> offsets = s.bit_offsets();
    std::string bits;
    for (std::uint64_t p = offsets[static_cast<std::size_t>(step)]; p < offsets[static_cast<std::size_t>(step) + 1];
         ++p)
        bits += s.bit(p) ? '1' : '0';
    return bits;
}

// For example, 2 in 8 bits becomes "01000000" and 16 in 5 bits becomes "00001".
std::string lsb_first(std::uint32_t value, int bits) {
    std::string text;
    for (int b = 0; b < bits; ++b) text += ((value >> b) & 1u) != 0 ? '1' : '0';
    return text;
}

TEST(StreamContent, Kmr4210AloneLandsItsAddressAndHalfRowsInReverse) {
    StreamRig rig({1}, false);
    const std::string working = rig.working_file({{"4210", "PV", 5}});
    const BuildResult built = build_stream(working);
    ASSERT_EQ(built.result, result::kOk) << built.problem;
    const TurboStream& s = *built.stream;
    // A single 1 is shifted in behind 95 zeros. Each later group then shifts one more 0, which
    // moves that 1 on by one row instead of loading the whole address again.
    EXPECT_EQ(step_bits(s, 202), std::string(95, '0') + "1");
    EXPECT_EQ(step_bits(s, 214), "0");
    std::string first_half, last_half;
    for (std::uint32_t n = 0; n < 80; ++n) first_half += rig.maps[0].get(n) ? '1' : '0';
    for (std::uint32_t n = 15360 - 80; n < 15360; ++n) last_half += rig.maps[0].get(n) ? '1' : '0';
    // A row group has its two data steps at offsets 3 and 8. Step 201 + 12 * 95 + 3 = 1344 lies in
    // the last of the 96 groups and holds fuses 0 to 79, while step 209 in the first group holds
    // fuses 15280 to 15359: the rows are played from the highest address down.
    EXPECT_EQ(step_bits(s, 201 + 12 * 95 + 3), first_half);
    EXPECT_EQ(step_bits(s, 201 + 8), last_half);
    // The erase: erase all, since the file carries a UES.
    EXPECT_EQ(step_bits(s, 8), lsb_first(16, 5));
}

// The UES group goes only when programmed zanKMR rows carry no UES (R < T): with the zanKMR row only
// verified (T = 0) it stays, and the stream still plays.
TEST(StreamContent, UesGroupStaysWhenNoZanKmrRowIsProgrammed) {
    StreamRig rig({1, 17}, false);
    const std::vector<RowSpec> rows = {{"4210", "V", 3}, {"26M08", "PV", 4}};
    rig.working_file(rows);
    ASSERT_EQ(rig.device_op(EngineOp::program_and_verify, 1, rig.files[0]), result::kOk);
    ASSERT_EQ(rig.op(EngineOp::stream_build, rig.working_file(rows)), result::kOk) << rig.holder->problem;
    const int u = rig.holder->chain->ues_step;
    ASSERT_NE(u, kNoStep);
    EXPECT_EQ(rig.holder->chain->ues_sum, 0u);
    const TurboStream& s = *rig.holder->stream();
    EXPECT_EQ(s.steps[static_cast<std::size_t>(u)], 0) << "R = 0";
    for (int step : {u - 1, u + 1, u + 2}) EXPECT_EQ(s.steps[static_cast<std::size_t>(step)], 10) << "step " << step;
    EXPECT_EQ(decode_stream(encode_stream(s).bytes).result, result::kOk) << "its layout fits";
    EXPECT_EQ(rig.op(EngineOp::stream_run), result::kOk) << "failing step " << rig.holder->failing_step;
    EXPECT_EQ(rig.wrong_fuses(2, false), 0u);
}

// Without any UES in the programmed zanKMR rows' files (R = 0 < T) the group goes.
TEST(StreamContent, UesGroupGoesWhenNoProgrammedFileCarriesAUes) {
    StreamRig rig({1}, false);
    ASSERT_EQ(rig.op(EngineOp::stream_build, rig.working_file({{"4210", "PV", 3, false}})), result::kOk);
    const int u = rig.holder->chain->ues_step;
    const TurboStream& s = *rig.holder->stream();
    for (int step : {u - 1, u, u + 1, u + 2, u + 3}) EXPECT_EQ(s.steps[static_cast<std::size_t>(step)], 0);
}

TEST(StreamContent, IdentificationStepHoldsTheLastRowFirst) {
    StreamRig rig({2, 1}, false);
    const BuildResult built = build_stream(rig.working_file({{"4220", "PV", 5}, {"4210", "PV", 6}}));
    ASSERT_EQ(built.result, result::kOk) << built.problem;
    // Code 1 of the 4210 comes before code 2 of the 4220, the reverse of the row order. Eight zero
    // bits close the step.
    EXPECT_EQ(step_bits(*built.stream, 0), lsb_first(1, 8) + lsb_first(2, 8) + std::string(8, '0'));
}

TEST(StreamContent, RowsWithoutUesCloseTheUesStep) {
    StreamRig rig({1, 1}, false);
    const BuildResult with_one = build_stream(rig.working_file({{"4210", "PV", 5, true}, {"4210", "PV", 6, false}}));
    ASSERT_EQ(with_one.result, result::kOk) << with_one.problem;
    const int u = with_one.chain.ues_step;
    // Two 4210s with a UES would need 2 x 80 bits here.
    EXPECT_EQ(with_one.stream->steps[static_cast<std::size_t>(u)], 80) << "one UES share, not two";

    const BuildResult with_none = build_stream(rig.working_file({{"4210", "PV", 5, false}, {"4210", "PV", 6, false}}));
    ASSERT_EQ(with_none.result, result::kOk) << with_none.problem;
    // With no UES in the chain the steps around the UES data empty as well, but their places
    // remain, so step numbers do not move.
    for (int step : {u - 1, u, u + 1, u + 2, u + 3})
        EXPECT_EQ(with_none.stream->steps[static_cast<std::size_t>(step)], 0) << "step " << step;
    EXPECT_EQ(with_none.stream->steps[static_cast<std::size_t>(u - 4)], 10) << "the read-back before the UES group";
}

}  // namespace
}  // namespace torvex::stream::test
