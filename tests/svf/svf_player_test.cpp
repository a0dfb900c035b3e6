// The SVF player on recorded lines: the TMS walks between states, the bit order of a scan, TDO compares
// under their mask, RUNTEST waits at the FREQUENCY in force, TRST, and a file whose STATE path is no
// path refused before a line moves.
#include "svf/svf_player.h"

#include <gtest/gtest.h>

#include "svf/svf_reader.h"

namespace torvex::svf {
namespace {

class RecordedLines final : public JtagLines {
public:
    explicit RecordedLines(std::string tdo = "") : tdo_(std::move(tdo)) {}
    bool cycle(bool tms, bool tdi, bool sample) override {
        tms_ += tms ? '1' : '0';
        tdi_ += tdi ? '1' : '0';
        if (!sample) return false;
        const bool level = samples_ < tdo_.size() ? tdo_[samples_] == '1' : true;
        ++samples_;
        return level;
    }
    void set_trst(bool asserted) override { trst_ += asserted ? 'A' : 'r'; }
    void wait_us(std::uint64_t us) override { waits_.push_back(us); }

    std::string tdo_, tms_, tdi_, trst_;
    std::size_t samples_ = 0;
    std::vector<std::uint64_t> waits_;
};

PlayOutcome play(std::string_view text, RecordedLines& lines) {
    const auto file = read_svf(std::span<const char>(text.data(), text.size()));
    EXPECT_TRUE(file) << file.error().text();
    return file ? play_svf(*file, lines) : PlayOutcome{};
}

TEST(SvfPlayer, AnInstructionScanFromResetWalksTheStandardPath) {
    RecordedLines lines;
    ASSERT_TRUE(play("SIR 5 TDI (01);", lines).ok());
    // Five TMS-high clocks first; Reset -> Idle -> Select-DR -> Select-IR -> Capture-IR -> Shift-IR; five
    // bits, TMS high on the last; Update-IR -> Idle.
    EXPECT_EQ(lines.tms_,
              "11111"
              "01100"
              "00001"
              "10");
    EXPECT_EQ(lines.tdi_.substr(10, 5), "10000");  // bit 0 first
}

TEST(SvfPlayer, ScansEndWhereEnddrAndEndirSayAndPauseStatesResumeThroughExit2) {
    RecordedLines lines;
    ASSERT_TRUE(play("ENDDR DRPAUSE;\nSDR 2 TDI (0);\nSDR 2 TDI (0);\nENDDR IDLE;\nSDR 1 TDI (0);", lines).ok());
    // Idle -> Shift-DR (100), two bits (01), Exit1 -> Pause (0); Pause -> Exit2 -> Shift (10), bits (01),
    // Pause (0); Exit2 -> Shift (10), one bit (1), Update -> Idle (10).
    EXPECT_EQ(lines.tms_,
              "11111"
              "0100"
              "01"
              "0"
              "10"
              "01"
              "0"
              "10"
              "1"
              "10");
}

TEST(SvfPlayer, TdoIsComparedUnderItsMaskAndAMismatchNamesLineAndBits) {
    RecordedLines matching("1010");
    EXPECT_TRUE(play("SDR 4 TDI (0) TDO (5) MASK (F);", matching).ok());
    RecordedLines masked("1111");
    EXPECT_TRUE(play("SDR 4 TDI (0) TDO (5) MASK (5);", masked).ok());
    RecordedLines wrong("1111");
    const PlayOutcome out = play("STATE IDLE;\nSDR 4 TDI (0) TDO (5) MASK (F);\nSIR 5 TDI (1F);", wrong);
    ASSERT_TRUE(out.mismatch);
    EXPECT_EQ(out.mismatch->text(), "line 2: TDO mismatch in SDR (4 bits): expected 0x5, read 0xF, mask 0xF");
    EXPECT_EQ(wrong.tms_.find("1100"), std::string::npos);  // the SIR after it was never shifted
}

// Every bit under the mask is compared, the first shifted and the last (shifted with TMS high, as the scan
// leaves Shift-DR) alike.
TEST(SvfPlayer, TheFirstAndTheLastBitOfAScanAreCompared) {
    for (const char* tdo : {"8", "1"}) {
        RecordedLines zeros("0000");
        const PlayOutcome out = play("SDR 4 TDI (0) TDO (" + std::string(tdo) + ") MASK (F);", zeros);
        ASSERT_TRUE(out.mismatch) << tdo;
        EXPECT_EQ(out.mismatch->text(),
                  "line 1: TDO mismatch in SDR (4 bits): expected 0x" + std::string(tdo) + ", read 0x0, mask 0xF");
    }
}

// RUNTEST gives its whole TCK count in its run state: TMS low in Run-Test/Idle and the pause states, high in
// Test-Logic-Reset.
TEST(SvfPlayer, RunTestClocksItsWholeCountInItsRunState) {
    RecordedLines idle;
    ASSERT_TRUE(play("RUNTEST 1000 TCK;", idle).ok());
    EXPECT_EQ(idle.tms_,
              "11111"
              "0" +
                  std::string(1000, '0'));  // the reset, Reset -> Idle, the run
    RecordedLines pause;
    ASSERT_TRUE(play("RUNTEST DRPAUSE 7 TCK;\nRUNTEST RESET 3 TCK;", pause).ok());
    // Idle -> Select-DR -> Capture-DR -> Exit1-DR -> Pause-DR, seven clocks there; five to Reset, three there.
    EXPECT_EQ(pause.tms_,
              "11111"
              "0"
              "1010"
              "0000000"
              "11111"
              "111");
}

TEST(SvfPlayer, RunTestWaitsItsTimeOrItsTckCountAtTheFrequencyInForce) {
    RecordedLines lines;
    const PlayOutcome out = play(
        "RUNTEST 3 TCK;\nFREQUENCY 1E3 HZ;\nRUNTEST 10 TCK;\nRUNTEST IDLE 10 TCK 1 SEC;\nFREQUENCY;\nRUNTEST 2.5E-3 "
        "SEC;",
        lines);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(lines.waits_, (std::vector<std::uint64_t>{10000, 1000000, 2500}));
    EXPECT_DOUBLE_EQ(out.stats.min_seconds, 0.01 + 1 + 0.0025);
    EXPECT_EQ(out.stats.tck_cycles, 5u + 1 + 3 + 10 + 10);  // the reset, Reset -> Idle, the three runs
}

TEST(SvfPlayer, TrstOnHoldsTheTapsInResetAndOffReleasesThem) {
    RecordedLines lines;
    ASSERT_TRUE(play("TRST ON;\nTRST OFF;\nSTATE IDLE;", lines).ok());
    EXPECT_EQ(lines.trst_, "Ar");
    EXPECT_EQ(lines.tms_,
              "11111"
              "0");
}

TEST(SvfPlayer, AStatePathThatIsNoPathIsRefusedBeforeAnyLineMoves) {
    RecordedLines lines;
    const PlayOutcome out = play("SIR 5 TDI (01);\nSTATE IDLE;\nSTATE DRPAUSE IDLE;\n", lines);
    ASSERT_TRUE(out.fault);
    EXPECT_EQ(out.fault->line, 3);
    EXPECT_TRUE(lines.tms_.empty());
    RecordedLines good;
    EXPECT_TRUE(
        play("STATE IDLE;\nSTATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;\nSTATE DREXIT2 DRUPDATE IDLE;", good).ok());
}

}  // namespace
}  // namespace torvex::svf
