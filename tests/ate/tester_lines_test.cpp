// What each tester's rewriter writes for a few lines: the clock halves of HP and Teradyne 1800, the
// clock return before a change of SDI, the waits, the L200 blocks.
#include <gtest/gtest.h>

#include "ate/internal/tester_lines.h"

namespace torvex::ate::test {
namespace {

// Runs rewrite_lines on a few zanPATTERN-style lines per tester and compares the text it returns.
// The table-driven test compares the whole output of one short input, so a changed line order, an
// extra line or a missing newline fails it. The two plain tests below it cover what the table
// leaves out: numbering that needs more than a handful of vectors, and the HP 3065 wait with a
// cycle time other than the default.
struct LinesCase {
    // Becomes the end of the gtest test name, so it must be unique and hold only letters, digits
    // and underscores.
    std::string name;
    Tester tester;
    // A vector line is four pin characters and the SDO expectation. A C in the third place is a
    // whole SCLK clock, and the fourth place is SDI. Lines beginning with N are comments, except
    // that "N$ wait" asks for a delay.
    std::vector<std::string> lines;
    std::string expected;
};

class TesterLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(TesterLinesTest, RewritesAsTheTesterReadsIt) {
    EXPECT_EQ(rewrite_lines({.tester = GetParam().tester}, GetParam().lines), GetParam().expected);
}

// Waits are worth tracing. Teradyne 1800 builds them from 10 ms and 1 ms pulses: 25m gives two of
// the first and five of the second, and 30u still takes one 1 ms pulse. HP 3065 repeats hold_vec
// once per cycle and twice more, so 500 us at 1 us gives 502. L200 blocks name only the pins that
// differ from the previous vector, which is why a first line of 0100X moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Lines, TesterLinesTest,
    ::testing::Values(
        // Each expectation is compared in the low half of the next clock.
        LinesCase{"HpClockPairs",
                  Tester::hp3070,
                  {"00C1H", "00C1L", "00C1X"},
                  "\"0001X\"\n\"0011X\"\n\"0001H\"\n\"0011X\"\n\"0001L\"\n\"0011X\"\n"},
        LinesCase{
            "Tera1800ClockPairs", Tester::tera1800, {"00C1H", "00C1L"}, "LLLLLHX;\nLLLLHHX;\nLLLLLHU;\nLLLLHHX;\n"},
        // SDI changes right after a clock: SCLK low first, then the pending expectation on its own.
        LinesCase{"HpClockReturn",
                  Tester::hp3065,
                  {"00C1H", "00C0X"},
                  "\"0001X\"\n\"0011X\"\n\"0001X\"\n\"0001H\"\n\"0000X\"\n\"0010X\"\n"},
        LinesCase{"GenRadClockReturn", Tester::genrad, {"00C1H", "00C0X"}, "00C1H\n0001X\n0001H\n00C0X\n"},
        LinesCase{"Tera1800ClockReturn",
                  Tester::tera1800,
                  {"00C1H", "00C0X"},
                  "LLLLLHX;\nLLLLHHX;\nLLLLLHX;\nLLLLLHU;\nLLLLLLX;\nLLLLHLX;\n"},
        LinesCase{"L200ClockReturn",
                  Tester::teral200,
                  {"01C1X", "0100X"},
                  "!-----------1:01C1X-----------------\nMH   SCLK  SDI \nFTEST;\n"
                  "!-----------2:0101X-----------------\nML   SCLK \nFTEST;\n"
                  "!-----------3:0100X-----------------\nML   SDI \nFTEST;\n"},
        LinesCase{"NoReturnWithoutAChange", Tester::genrad, {"00C1X", "00C1X", "0011X"}, "00C1X\n00C1X\n0011X\n"},
        // A vector that changes no pin and expects nothing: the comment and FTEST only.
        LinesCase{"L200NothingChanges", Tester::teral200, {"0100X"}, "!-----------1:0100X-----------------\nFTEST;\n"},
        LinesCase{"L200Expectations",
                  Tester::teral200,
                  {"0100H", "0100X"},
                  "!-----------1:0100H-----------------\nOH SDO\nFTEST;\n"
                  "!-----------2:0100X-----------------\nIOX SDO\nFTEST;\n"},
        LinesCase{
            "Comments", Tester::tera1800, {"N$  End of ISP device ID check."}, "'N$  End of ISP device ID check.\n"},
        LinesCase{"HpComment", Tester::hp3070, {"N Begin the bscanEN sequence"}, "!N Begin the bscanEN sequence\n"},
        LinesCase{"Hp3070Wait", Tester::hp3070, {"N$ wait 10m"}, "end pcf\nwait 10m\npcf\n"},
        LinesCase{"Hp3065Wait",
                  Tester::hp3065,
                  {"N$ wait 500u"},
                  "! Delay 500us Cycle= 0.001ms\nend pcf\nrepeat 502 times\nexecute hold_vec\nend repeat\npcf\n"},
        LinesCase{"GenRadWait", Tester::genrad, {"N$ wait 10m"}, "+wait 10m\n"},
        LinesCase{"Tera1800ShortWaitIsOneMillisecond",
                  Tester::tera1800,
                  {"N$ wait 30u"},
                  " 'Pulse the 1ms delay 1shot\nBegin REPEAT 1;\nLH----X;\nLL----X;\nEnd REPEAT;\n"},
        LinesCase{"Tera1800Wait25",
                  Tester::tera1800,
                  {"N$ wait 25m"},
                  " 'Waiting 25 milliseconds\n 'Pulse the 10ms delay 1shot\nBegin REPEAT 2;\nHL----X;\nLL----X;\n"
                  "End REPEAT;\n 'Pulse the 1ms delay 1shot\nBegin REPEAT 5;\nLH----X;\nLL----X;\nEnd REPEAT;\n"},
        LinesCase{"L200Wait",
                  Tester::teral200,
                  {"N$ wait 10m"},
                  "! Waiting 10 ms\nML SCLK patc loop 10;\npatc wait 1000;\npatc endloop;\n!N$ wait 10m\n\n"}),
    [](const auto& info) { return info.param.name; });

// Each clock line becomes a low and a high half here, and both count. The tenth vector is
// therefore the high half of the fifth clock, which is why the number follows an SCLK-high line.
// Twelve vectors stop short of a second number.
TEST(TesterLines, EveryTenthVectorIsNumberedForHpAndTeradyne1800) {
    const std::vector<std::string> lines(6, "00C1X");  // six clocks: twelve vectors
    const std::string hp = rewrite_lines({.tester = Tester::hp3070}, lines);
    EXPECT_NE(hp.find("\"0011X\"\n! Vector 10\n"), std::string::npos) << hp;
    EXPECT_EQ(hp.find("! Vector 20"), std::string::npos);
    const std::string tera = rewrite_lines({.tester = Tester::tera1800}, lines);
    EXPECT_NE(tera.find("LLLLHHX;\n' Vector 10\n"), std::string::npos) << tera;
    EXPECT_EQ(rewrite_lines({.tester = Tester::genrad}, lines).find("Vector"), std::string::npos);
}

// The cycle is given as text in microseconds and printed in milliseconds. 10 ms at 250 us is 40
// cycles, and the two extra ones make 42.
TEST(TesterLines, Hp3065CycleTime) {
    EXPECT_EQ(
        rewrite_lines({.tester = Tester::hp3065, .hp3065_cycle_us = "250"}, std::vector<std::string>{"N$ wait 10m"}),
        "! Delay 10ms Cycle= 0.250ms\nend pcf\nrepeat 42 times\nexecute hold_vec\nend repeat\npcf\n");
}

}  // namespace
}  // namespace torvex::ate::test
