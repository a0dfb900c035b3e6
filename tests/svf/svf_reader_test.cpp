// The SVF reader: what SVF carries from statement to statement (TDI, MASK while the length stays;
// headers and trailers joined to every scan; RUNTEST's run and end state), and every malformed file
// stopped at its line.
#include "svf/svf_reader.h"

#include <gtest/gtest.h>

#include <string_view>

namespace torvex::svf {
namespace {

// The span is built from the view's length, so the text needs no terminating zero. Tests check the
// result before they dereference it. Their failure message may call error() because gtest
// evaluates the streamed part only when the check fails.
std::expected<File, ReadError> read(std::string_view text) {
    return read_svf(std::span<const char>(text.data(), text.size()));
}

// Writes a vector in shift order: the leftmost character becomes index 0, the bit clocked first.
// Hex digits in the SVF text run the other way, so the mask 0F of eight bits is written "11110000"
// here. Characters other than '1' count as 0.
Bits bits(std::string_view first_shifted_first) {
    Bits b;
    for (char c : first_shifted_first) b.push_back(c == '1');
    return b;
}

TEST(SvfReader, HeadersAndTrailersAreJoinedToEveryScanTheHeaderShiftedFirst) {
    const auto file = read("HIR 3 TDI (7);\nTIR 2 TDI (1);\nsir 4 tdi (a);  ! case does not matter\n");
    ASSERT_TRUE(file) << file.error().text();
    const Statement& sir = file->statements.back();
    EXPECT_EQ(sir.command, Command::sir);
    EXPECT_EQ(sir.line, 3);
    // Header 7 gives 111, the scan's own a (1010) gives 0101 from bit 0 up, and trailer 1 in two
    // bits gives 10: nine bits in one vector.
    EXPECT_EQ(sir.scan.tdi, bits("111"
                                 "0101"
                                 "10"));
    EXPECT_TRUE(sir.scan.expected.empty());  // nothing compared without TDO
}

// A header or trailer without TDO is shifted but not compared, around a scan that compares its own bits; one
// with TDO is compared under its own mask.
TEST(SvfReader, HeadersWithoutTdoAreMaskedOutOfTheScansCompare) {
    // Headers and trailers are statements too, so the SDR is at index 2 and the SIR at index 4.
    const auto file = read(
        "HDR 3 TDI (7);\nTDR 2 TDI (0);\nSDR 4 TDI (0) TDO (9) MASK (F);\n"
        "HIR 2 TDI (3) TDO (2) MASK (2);\nSIR 3 TDI (0) TDO (5);\n");
    ASSERT_TRUE(file) << file.error().text();
    const Scan& sdr = file->statements[2].scan;
    EXPECT_EQ(sdr.tdi, bits("111"
                            "0000"
                            "00"));
    EXPECT_EQ(sdr.expected, bits("000"
                                 "1001"
                                 "00"));
    EXPECT_EQ(sdr.mask, bits("000"
                             "1111"
                             "00"));
    const Scan& sir = file->statements[4].scan;
    // The header's TDO 2 and MASK 2 are both binary 10, hence 01 in shift order. The SIR gives no
    // MASK, so its own three bits are all compared. No TIR is in force, so nothing follows them.
    EXPECT_EQ(sir.expected, bits("01"
                                 "101"));
    EXPECT_EQ(sir.mask, bits("01"
                             "111"));
}

TEST(SvfReader, TdiAndMaskStayWhileTheLengthStaysTdoDoesNot) {
    const auto file = read(
        "SDR 8 TDI (A5) MASK (0F);\n"
        "SDR 8 TDO (FF);\n"
        "SDR 8;\n"
        "SDR 4 TDI (3) TDO (3);\n");
    ASSERT_TRUE(file) << file.error().text();
    const auto& s = file->statements;
    // A5 reads the same from both ends, so this shows only that TDI was carried over; the mask
    // below also shows the bit order.
    EXPECT_EQ(s[1].scan.tdi, bits("10100101"));
    EXPECT_EQ(s[1].scan.expected, bits("11111111"));
    EXPECT_EQ(s[1].scan.mask, bits("11110000"));
    EXPECT_TRUE(s[2].scan.expected.empty());
    EXPECT_EQ(s[3].scan.mask, bits("1111"));  // a new length: every bit compared
}

TEST(SvfReader, ValuesRunOverLinesAndCommentsOfBothKindsAreSkipped) {
    // 72 bits are 18 hex digits: FF fills bits 64 to 71 and the sixteen digits on the next line
    // fill bits 63 to 0, with only bit 0 set.
    const auto file = read(
        "// header\n"
        "SDR 72 TDI (FF\n"
        "   0000000000000001) ! the rest\n"
        "   TDO (00 0000000000000000);\n");
    ASSERT_TRUE(file) << file.error().text();
    ASSERT_EQ(file->statements.size(), 1u);
    // A statement carries the line it starts on, here the one after the comment, not the line of
    // its semicolon.
    EXPECT_EQ(file->statements[0].line, 2);
    EXPECT_EQ(file->statements[0].scan.tdi[0], 1);
    EXPECT_EQ(file->statements[0].scan.tdi[64], 1);
    EXPECT_EQ(file->statements[0].scan.tdi[63], 0);
}

TEST(SvfReader, RunTestKeepsItsRunAndEndStates) {
    const auto file = read(
        "RUNTEST DRPAUSE 5 TCK;\n"
        "RUNTEST 1E-3 SEC;\n"
        "RUNTEST IDLE 1.0E+02 TCK 2.5E-2 SEC MAXIMUM 1 SEC ENDSTATE IRPAUSE;\n"
        "RUNTEST 7 TCK;\n");
    ASSERT_TRUE(file) << file.error().text();
    const auto& s = file->statements;
    EXPECT_EQ(s[1].run.run_state, TapState::drpause);
    // No ENDSTATE has been given yet, so the end state is the run state named in the first
    // statement.
    EXPECT_EQ(s[1].run.end_state, TapState::drpause);
    EXPECT_DOUBLE_EQ(s[1].run.min_seconds, 0.001);
    EXPECT_EQ(s[2].run.tck, 100u);
    EXPECT_DOUBLE_EQ(s[2].run.min_seconds, 0.025);
    // The last RUNTEST names neither state and takes both from the statement before it.
    EXPECT_EQ(s[3].run.run_state, TapState::idle);
    EXPECT_EQ(s[3].run.end_state, TapState::irpause);
}

// A TCK count at the FREQUENCY in force is a wait, and as long a one as RUNTEST takes in seconds: a day.
TEST(SvfReader, ATckCountAtTheFrequencyInForceTakesADayAtMost) {
    // 86400 clocks at 1 Hz are exactly one day and pass; 86401 are refused in kBadFiles. The bare
    // FREQUENCY lifts the rate, so the last count is no longer turned into a time and may be far
    // larger.
    const auto file = read("FREQUENCY 1 HZ;\nRUNTEST 86400 TCK;\nFREQUENCY;\nRUNTEST 4294967295 TCK;\n");
    ASSERT_TRUE(file) << file.error().text();
    EXPECT_EQ(file->statements[3].run.tck, 4294967295u);
}

// One malformed text, the 1-based line its error must carry, and a phrase its reason must contain.
// Rewording a message in the reader breaks a row only if that phrase changes.
struct BadFile {
    const char* text;
    int line;
    const char* reason;  // part of the reason
};

const BadFile kBadFiles[] = {
    {"SIR 5;", 1, "TDI is missing"},
    {"SDR 8 TDI (00);\nSDR 16 TDO (0000);", 2, "TDI is missing"},
    {"SDR 8 TDI (1FF);", 1, "beyond its 8 bits"},
    {"SDR 8 TDI (0G);", 1, "no hexadecimal digit"},
    {"SDR 8 TDI (00) TDI (00);", 1, "given twice"},
    {"SDR 8 TDX (00);", 1, "no scan parameter"},
    {"SDR 8 TDI 00;", 1, "followed by a value"},
    {"SDR x TDI (0);", 1, "no bit length"},
    {"SDR 268435457 TDI (0);", 1, "longer than this player takes"},
    {"\n\nSIR 5 TDI (01)\nSDR 1 TDI (0)", 3, "no ';'"},
    {"SDR 8 TDI (00\n\n;", 1, "not closed"},
    {"SDR 8 TDI (00\n\n", 1, "never closed"},
    {"SDR 8 TDI 0);", 1, "')' without"},
    {"SDR 8 TDI (00); #", 1, "belongs to no SVF statement"},
    {";", 1, "no command"},
    {"FOO 1;", 1, "no SVF command"},
    {"PIO (HLX);", 1, "parallel test pins"},
    {"RUNTEST 10 SCK;", 1, "no system clock"},
    {"RUNTEST IDLE;", 1, "a TCK count or a time"},
    {"RUNTEST 1.5 TCK;", 1, "no TCK count"},
    {"RUNTEST -1 SEC;", 1, "no time in seconds"},
    {"RUNTEST 10 TCK ENDSTATE DRSHIFT;", 1, "ENDSTATE needs"},
    {"RUNTEST 10 TCK 5;", 1, "does not belong"},
    {"STATE DRSHIFT;", 1, "must end in"},
    {"STATE NOWHERE IDLE;", 1, "no TAP state"},
    {"ENDIR DRSHIFT;", 1, "needs one of"},
    {"FREQUENCY 0 HZ;", 1, "FREQUENCY takes"},
    {"FREQUENCY 1E-300 HZ;\nRUNTEST 1 TCK;", 2, "1 TCK at 1e-300 Hz take more than a day"},
    {"FREQUENCY 1 HZ;\nRUNTEST IDLE 86401 TCK;", 2, "more than a day"},
    {"TRST MAYBE;", 1, "TRST takes"},
};

TEST(SvfReader, MalformedFilesStopAtTheirLine) {
    for (const BadFile& bad : kBadFiles) {
        const auto file = read(bad.text);
        // An accepted text ends the whole test here, since error() may be called only on a failed
        // result; a wrong line or reason lets the remaining rows run.
        ASSERT_FALSE(file) << bad.text;
        EXPECT_EQ(file.error().line, bad.line) << bad.text;
        EXPECT_NE(file.error().reason.find(bad.reason), std::string::npos) << bad.text << ": " << file.error().reason;
    }
}

// A large FPGA's whole bitstream as one scan: 2^28 bits are taken (32 MiB packed), one more is not.
TEST(SvfReader, AScanOfTwoToTheTwentyEighthBitsIsTaken) {
    // A value may have fewer digits than the length needs: the single 1 sets bit 0 and the rest,
    // up to index 2^28 - 1, are zero.
    const auto file = read("SDR 268435456 TDI (1);\n");
    ASSERT_TRUE(file) << file.error().text();
    ASSERT_EQ(file->statements.size(), 1u);
    EXPECT_EQ(file->statements[0].scan.tdi.size(), 268435456u);
    EXPECT_TRUE(file->statements[0].scan.tdi[0]);
    EXPECT_FALSE(file->statements[0].scan.tdi[268435455]);
}

TEST(SvfReader, AShortFileOfLongScansCannotAskForUnboundedMemory) {
    std::string text = "SDR 268435456 TDI (0);\n";
    // Each 15-byte line reuses the carried TDI and asks for another 2^28 bits. Every scan is
    // within the limit for one scan, so it is the sum, five times 2^28 or 160 MiB packed, that
    // must be refused.
    for (int i = 0; i < 4; ++i) text += "SDR 268435456;\n";
    const auto file = read(text);
    ASSERT_FALSE(file);
    EXPECT_NE(file.error().reason.find("bits in all"), std::string::npos);
}

}  // namespace
}  // namespace torvex::svf
