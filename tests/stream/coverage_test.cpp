// A play is a success only when it compared at least one bit of every chip the stream programs or
// verifies: which chips a run of compares reaches, and a stream whose verify instructions do nothing.
#include <gtest/gtest.h>

#include "stream/internal/compare_coverage.h"
#include "stream/stream_file.h"
#include "tests/stream/stream_rig.h"

namespace torvex::stream::test {
namespace {

// The five opcode bits of every chip, the last chip's first, least significant bit first.
std::vector<bool> instruction_bits(const std::vector<std::uint8_t>& opcodes_row1_first) {
    std::vector<bool> bits;
    for (auto op = opcodes_row1_first.rbegin(); op != opcodes_row1_first.rend(); ++op)
        for (int b = 0; b < 5; ++b) bits.push_back(((*op >> b) & 1u) != 0);
    return bits;
}

void give(CompareCoverage& c, const std::vector<std::uint8_t>& opcodes) {
    const std::vector<bool> bits = instruction_bits(opcodes);
    c.instruction(static_cast<int>(bits.size()), [&](int s) { return bits[static_cast<std::size_t>(s)]; });
}

// ISP codes, row 1 first: stored the last row first, eight bits each, least significant first.
CompareCoverage isp_chain(const std::vector<std::uint8_t>& codes) {
    std::vector<bool> bits;
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        for (int b = 0; b < 8; ++b) bits.push_back(((*code >> b) & 1u) != 0);
    CompareCoverage c(static_cast<int>(codes.size()));
    c.learn_isp_codes([&](int s) { return bits[static_cast<std::size_t>(s)]; });
    return c;
}

constexpr std::uint8_t kDataShift = 2, kVerifyEven = 10, kFlowthru = 14, kProgramEven = 7;
constexpr std::uint8_t k4210 = 1, kTrv = 8, kWxs = 112;

struct CoverageCase {
    const char* name;
    std::vector<std::uint8_t> codes;  // row 1 first
    std::vector<std::uint8_t> select, verify;
    int compared;  // bits compared after the verify
    std::vector<int> uncompared;
};

const CoverageCase kCoverage[] = {
    // The chip nearest SDO (row 2) shifts out first: 80 bits reach only it.
    {"first_register_only", {k4210, k4210}, {kDataShift, kDataShift}, {kVerifyEven, kVerifyEven}, 80, {0}},
    {"one_bit_of_the_next", {k4210, k4210}, {kDataShift, kDataShift}, {kVerifyEven, kVerifyEven}, 81, {}},
    // A chip in flow-through has no register in the chain.
    {"flow_through_between",
     {k4210, kTrv, kWxs},
     {kDataShift, kFlowthru, kDataShift},
     {kVerifyEven, kFlowthru, kVerifyEven},
     25,
     {}},
    {"trv_register", {kTrv, k4210}, {kDataShift, kDataShift}, {kVerifyEven, kVerifyEven}, 80, {0}},
    {"nothing_compared", {k4210, kWxs}, {kDataShift, kDataShift}, {kVerifyEven, kVerifyEven}, 0, {0, 1}},
    // A stream that verifies nothing says nothing of any chip.
    {"no_verify_at_all", {k4210, kWxs}, {kDataShift, kDataShift}, {kFlowthru, kFlowthru}, 104, {0, 1}},
    // A programmed chip never verified is not compared.
    {"programmed_not_verified", {k4210, k4210}, {kDataShift, kDataShift}, {kProgramEven, kVerifyEven}, 160, {0}},
    // A code the table does not know: nothing of that chip can be said compared.
    {"unknown_code", {0x77, k4210}, {kDataShift, kDataShift}, {kVerifyEven, kVerifyEven}, 4000, {0}},
};

class CoverageTest : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageTest, NamesTheChipsNoCompareReached) {
    const CoverageCase& c = GetParam();
    CompareCoverage coverage = isp_chain(c.codes);
    give(coverage, c.verify);
    give(coverage, c.select);
    coverage.compared(c.compared);
    EXPECT_EQ(coverage.uncompared(), c.uncompared);
}

INSTANTIATE_TEST_SUITE_P(Chains, CoverageTest, ::testing::ValuesIn(kCoverage),
                         [](const auto& info) { return std::string(info.param.name); });

// A verify-only stream of a programmed chain whose verify instructions were all made flow-through, its
// checksum made right: the layout fits, the identification passes, and the play compares nothing of any
// chip: no success, every chip named.
TEST(PlayCoverage, StreamThatVerifiesNothingIsNoSuccess) {
    StreamRig rig({1, 12}, false);
    const std::vector<RowSpec> rows = {{"4210", "V", 3}, {"5110", "V", 4}};
    rig.working_file(rows);
    for (int p = 1; p <= 2; ++p)
        ASSERT_EQ(rig.device_op(EngineOp::program_and_verify, p, rig.files[static_cast<std::size_t>(p - 1)]),
                  result::kOk);
    ASSERT_EQ(rig.op(EngineOp::stream_build, rig.working_file(rows)), result::kOk);
    ASSERT_EQ(rig.op(EngineOp::stream_verify), result::kOk) << "the stream as built verifies";
    TurboStream s = *rig.holder->stream();
    const std::vector<std::uint64_t> at = s.bit_offsets();
    const std::vector<bool> flowthru = instruction_bits({kFlowthru, kFlowthru});
    for (int i = kHeaderSteps; i < s.last_step(); ++i)
        if ((body_type(i) == 5 || body_type(i) == 10) && s.steps[static_cast<std::size_t>(i)] == 10)
            for (std::size_t b = 0; b < flowthru.size(); ++b)
                s.set_bit(at[static_cast<std::size_t>(i)] + b, flowthru[b]);
    const std::string path = rig.dir.file("nothing.isp");
    ASSERT_EQ(save_stream(s, path), result::kOk);
    ASSERT_EQ(rig.op(EngineOp::stream_load, path), result::kOk) << rig.holder->problem;
    EXPECT_EQ(rig.op(EngineOp::stream_verify), result::kVerifyFailed);
    EXPECT_EQ(rig.engine.context().failing_chip_text, "Chip(s) #1,2");
    EXPECT_EQ(rig.op(EngineOp::stream_run), result::kVerifyFailed);
}

}  // namespace
}  // namespace torvex::stream::test
