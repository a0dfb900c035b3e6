// The quor program from its command line: headless key scripts, screenshots, data file at start, VCD.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "quor/model/file_formats.h"
#include "quor/model/vcd.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    return torvex::test::read_whole(p);
}

class ProgramTest : public ::testing::Test {
protected:
    torvex::test::TempDir temp_{"quor-program"};
    const fs::path& dir_ = temp_.path();

    // Runs quor in the test's folder; returns the exit code, keeps what it printed.
    int quor(const std::string& args, const std::string& prefix = "") {
        const std::string cmd =
            "cd '" + dir_.string() + "' && " + prefix + " '" QUOR_PROGRAM "' " + args + " >out.txt 2>err.txt";
        const int status = std::system(cmd.c_str());
        out_ = slurp(dir_ / "out.txt");
        err_ = slurp(dir_ / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void write_data_file(const std::string& name, const torvex::quor::AnalyserState& st) {
        std::ofstream out(dir_ / name, std::ios::binary);
        ASSERT_TRUE(torvex::quor::write_data_file(out, st));
    }

    std::string out_, err_;
};

TEST_F(ProgramTest, HeadlessScriptWithScreenshotAndDataFileAtStart) {
    torvex::quor::AnalyserState st;
    st.settings.clock_select = 4;
    write_data_file("RUN.LA", st);
    ASSERT_EQ(quor("--headless --keys 'F1 X' --screenshot shot.png RUN"), 0) << err_;
    EXPECT_EQ(out_, "QUOR Terminated Normally.\n");
    EXPECT_EQ(slurp(dir_ / "shot.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(slurp(dir_ / "QUOR.CFG"), std::string("\x78\x03\x01\x00\x64\x00", 6));  // zoom 100 kept
}

TEST_F(ProgramTest, KeysFromAFileAndTheScreenshotAtQ) {
    std::ofstream(dir_ / "keys.txt") << "A\nP P\nQ\n";
    ASSERT_EQ(quor("--headless --keys @keys.txt --screenshot menu.png"), 0) << err_;
    EXPECT_EQ(slurp(dir_ / "QUOR.CFG"), std::string("\x78\x02\x03\x00\x32\x00", 6));
    EXPECT_TRUE(fs::exists(dir_ / "menu.png"));
}

TEST_F(ProgramTest, BadStartsEndWithStatusOne) {
    EXPECT_EQ(quor("--headless MISSING"), 1);
    EXPECT_NE(err_.find("MISSING.LA"), std::string::npos);
    EXPECT_EQ(quor("--headless --port parallel-cable"), 1);
    EXPECT_EQ(quor("--headless", "QUOR_PORT=parallel-cable"), 1);
    EXPECT_FALSE(fs::exists(dir_ / "QUOR.CFG"));
}

// A command line that cannot be run says why, shows the usage and ends with 2 before anything starts.
TEST_F(ProgramTest, UsageErrorsEndWithStatusTwo) {
    for (const std::string args :
         {"--bogus", "--headless --keys 'NOSUCHKEY'", "--headless --keys @none.txt", "--export-vcd IN", "ONE TWO"}) {
        EXPECT_EQ(quor(args), 2) << args;
        EXPECT_EQ(err_.rfind("quor: ", 0), 0u) << err_;
        EXPECT_NE(err_.find("usage: quor"), std::string::npos) << err_;
        EXPECT_EQ(out_, "") << args;
    }
    EXPECT_FALSE(fs::exists(dir_ / "QUOR.CFG"));
    EXPECT_EQ(quor("--help"), 0);
    EXPECT_EQ(out_.rfind("usage: quor", 0), 0u) << out_;
}

TEST_F(ProgramTest, WithoutADisplayGraphicsFailWithStatusOne) {
    EXPECT_EQ(quor("--keys Q </dev/null", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"), 1);
    EXPECT_EQ(out_.rfind("Graphics error:", 0), 0u) << out_;
    EXPECT_NE(out_.find("\nProgram aborted...\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "QUOR.CFG"));
}

// SDL2 (and the display and sound libraries it brings) is loaded only when a window is to open: a run
// without one never maps it. The loader's own report (LD_DEBUG) says which libraries a run loads.
TEST_F(ProgramTest, OnlyAWindowLoadsTheDisplayLibrary) {
    for (const std::string args : {"--version", "--help", "--headless --keys Q"}) {
        ASSERT_EQ(quor(args, "LD_DEBUG=libs"), 0) << args;
        EXPECT_NE(err_.find("libstdc++"), std::string::npos) << args << ": the loader reported nothing";
        EXPECT_EQ(err_.find("libSDL2"), std::string::npos) << args;
    }
    EXPECT_EQ(quor("--keys Q </dev/null", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LD_DEBUG=libs"), 1);
    EXPECT_NE(err_.find("libSDL2"), std::string::npos);
}

// A conversion replaces an existing file under its output's name only with --yes (nobody at standard
// input to ask): otherwise the file is left as it was, exit status 1.
TEST_F(ProgramTest, ConversionsReplaceAnExistingFileOnlyWithYes) {
    torvex::quor::AnalyserState st;
    st.samples.set_level(3, 100, true);
    write_data_file("IN.LA", st);
    ASSERT_EQ(quor("--export-vcd IN fresh.vcd </dev/null"), 0) << err_;
    for (const std::string& conversion :
         {std::string("--export-vcd IN old.vcd"), std::string("--import-vcd fresh.vcd OLD")}) {
        SCOPED_TRACE(conversion);
        const std::string name = conversion.ends_with("OLD") ? "OLD.LA" : "old.vcd";
        std::ofstream(dir_ / name) << "the user's own file\n";
        EXPECT_EQ(quor(conversion + " </dev/null"), 1);
        EXPECT_NE(err_.find(name + " already exists; it is left as it was (--yes replaces it)"), std::string::npos)
            << err_;
        EXPECT_EQ(slurp(dir_ / name), "the user's own file\n");
        EXPECT_EQ(quor(conversion + " --yes </dev/null"), 0) << err_;
        EXPECT_NE(slurp(dir_ / name), "the user's own file\n");
    }
    EXPECT_EQ(quor("--yes IN </dev/null"), 2) << "--yes belongs to the conversions";
}

TEST_F(ProgramTest, VcdExportAndImportRoundTrip) {
    torvex::quor::AnalyserState st;
    for (int s = 0; s < torvex::quor::kSampleCount; s += 3) st.samples.set_level(5, s, true);
    st.samples.set_level(32, 16384, true);
    st.channels[4].label.assign("WR");
    st.settings.clock_select = 1;
    write_data_file("IN.LA", st);
    ASSERT_EQ(quor("--export-vcd IN out.vcd"), 0) << err_;
    const std::string vcd = slurp(dir_ / "out.vcd");
    EXPECT_NE(vcd.find("$var wire 1 % WR $end"), std::string::npos);
    EXPECT_NE(vcd.find("$timescale 10 ns $end"), std::string::npos);
    EXPECT_NE(vcd.find("\n#81920 0% 1@\n"), std::string::npos);  // sample 16 384 at 50 ns a sample
    ASSERT_EQ(quor("--import-vcd out.vcd BACK"), 0) << err_;
    EXPECT_EQ(err_, "");  // nothing from the display library in the conversions
    EXPECT_EQ(out_, "wrote BACK.LA: 32 channels, window as the file's $timezero places it (trigger at sample 16384)\n");
    const std::string back = slurp(dir_ / "BACK.LA");
    const std::string in = slurp(dir_ / "IN.LA");
    ASSERT_EQ(back.size(), torvex::quor::kDataFileSize);
    EXPECT_EQ(back.substr(0, torvex::quor::kDontCareOffset), in.substr(0, torvex::quor::kDontCareOffset));
    EXPECT_EQ(static_cast<int>(back[torvex::quor::kSettingsOffset + 3]), 1);

    std::ofstream(dir_ / "bad.vcd") << "$enddefinitions $end\n";
    EXPECT_EQ(quor("--import-vcd bad.vcd X"), 1);
    EXPECT_NE(err_.find("bad.vcd"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "X.LA"));
}

// The window on the command line, before or after the names; a period of no clock rate warned on stderr.
TEST_F(ProgramTest, ImportWindowAndPeriodWarning) {
    std::ofstream(dir_ / "late.vcd") << "$timescale 1 us $end $var wire 1 ! a $end $enddefinitions $end\n"
                                        "#0 0!\n#5000 1!\n#5005 0!\n#5010 1!\n#6000\n";
    ASSERT_EQ(quor("--import-vcd late.vcd LATE --from 5ms --samples 10"), 0) << err_;
    EXPECT_EQ(out_, "wrote LATE.LA: 1 channels, window from 5 ms (--from); 1190 samples outside the window dropped\n");
    EXPECT_EQ(err_,
              "quor: warning: sample period 5 us is none of the clock rates (imported as the external clock); "
              "--export-vcd LATE.LA FILE.vcd --period 5us writes it back at that period\n");
    EXPECT_EQ(quor("--samples 0 --import-vcd late.vcd LATE"), 2);
    EXPECT_EQ(quor("--import-vcd late.vcd LATE --from soon"), 2);
}

// A capture at 200 kHz (5 us a sample, none of the clock rates): the data file can only say External,
// the export is given the period back, and sigrok-cli reads the export at 5 us with the same samples.
TEST_F(ProgramTest, AnImportedPeriodIsKeptOnExportAndSigrokReadsIt) {
    std::string capture = "$timescale 1 us $end $var wire 1 ! strobe $end $enddefinitions $end\n#0 0!\n";
    for (int k = 0, t = 400; k < 40; ++k, t += 5 * (1 + k % 4))
        capture += "#" + std::to_string(t) + " " + "10"[k % 2] + "!\n";
    capture += "#2000\n";
    std::ofstream(dir_ / "slow.vcd") << capture;
    ASSERT_EQ(quor("--import-vcd slow.vcd SLOW"), 0) << err_;
    EXPECT_NE(err_.find("sample period 5 us is none of the clock rates"), std::string::npos) << err_;
    EXPECT_NE(err_.find("--period 5us"), std::string::npos) << err_;

    ASSERT_EQ(quor("--export-vcd SLOW slow-out.vcd --period 5us"), 0) << err_;
    EXPECT_EQ(err_, "");
    std::ifstream exported(dir_ / "slow-out.vcd");
    const auto ours = torvex::quor::read_vcd(exported);
    ASSERT_TRUE(ours) << ours.error();
    EXPECT_EQ(ours->period_fs, std::int64_t{5'000'000'000});

    // Without the period the external clock's samples are 1 ns apart, and the program says so.
    ASSERT_EQ(quor("--export-vcd SLOW unknown.vcd"), 0) << err_;
    EXPECT_NE(err_.find("the external clock's period is not known"), std::string::npos) << err_;

    if (std::system("sigrok-cli --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sigrok-cli not installed";
    const std::string cmd = "cd '" + dir_.string() + "' && sigrok-cli -I vcd -i slow-out.vcd -O vcd -o sigrok.vcd";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream read_by_sigrok(dir_ / "sigrok.vcd");
    const auto theirs = torvex::quor::read_vcd(read_by_sigrok);
    ASSERT_TRUE(theirs) << theirs.error();
    EXPECT_EQ(theirs->period_fs, std::int64_t{5'000'000'000});
    // Both windows start 25 samples before the strobe's first change.
    EXPECT_EQ(theirs->state.channels[0].label.text(), "strobe");
    EXPECT_EQ(theirs->state.samples.buffer(0), ours->state.samples.buffer(0));
}

// A capture named at start is imported, and the timing view opens at the window's first sample, 25
// samples before the first change; a data file has no view position, so it opens at the trigger.
// Imported into a .vcd, the window comes straight back out at the capture's own period, whatever it is.
TEST_F(ProgramTest, AnImportIntoAVcdKeepsThePeriodInOneStep) {
    std::ofstream(dir_ / "slow.vcd") << "$timescale 1 us $end $var wire 1 ! a $end $enddefinitions $end\n"
                                        "#0 0!\n#4000 1!\n#4005 0!\n#4015 1!\n#4100\n";
    ASSERT_EQ(quor("--import-vcd slow.vcd cut.vcd"), 0) << err_;
    EXPECT_EQ(out_,
              "wrote cut.vcd: 1 channels, window from 3875 us (the first change of any signal is at 4 ms), sample "
              "period 5 us; 775 samples outside the window dropped\n");
    EXPECT_EQ(err_, "");
    std::ifstream source(dir_ / "slow.vcd"), cut(dir_ / "cut.vcd");
    const auto before = torvex::quor::read_vcd(source);
    const auto after = torvex::quor::read_vcd(cut);
    ASSERT_TRUE(before && after) << (after ? before.error() : after.error());
    EXPECT_EQ(after->period_fs, std::int64_t{5'000'000'000});
    EXPECT_EQ(after->state.samples.buffer(0), before->state.samples.buffer(0));
    EXPECT_FALSE(fs::exists(dir_ / "cut.vcd.LA"));

    // A second a sample would take times past what the dump can hold: refused, nothing written.
    std::ofstream(dir_ / "seconds.vcd") << "$timescale 1 s $end $var wire 1 ! a $end $enddefinitions $end\n"
                                           "#0 0!\n#1 1!\n#2\n";
    EXPECT_EQ(quor("--import-vcd seconds.vcd long.vcd"), 1);
    EXPECT_NE(err_.find("the sample period 1 s is longer than"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(dir_ / "long.vcd"));
}

TEST_F(ProgramTest, ACaptureGivenAtStartOpensWhereItsDataIs) {
    std::ofstream(dir_ / "late.vcd") << "$timescale 1 us $end $var wire 1 ! a $end $enddefinitions $end\n"
                                        "#0 0!\n#90000 1!\n#90010 0!\n#90020 1!\n#100000\n";
    ASSERT_EQ(quor("--headless --keys 'F1 S V ENTER' late.vcd"), 0) << err_;
    const std::string page = slurp(dir_ / "V.CAP");
    EXPECT_NE(page.find("\nStart location : -16384\r\n"), std::string::npos) << page.substr(0, 300);
    ASSERT_EQ(quor("--import-vcd late.vcd LATE"), 0) << err_;
    ASSERT_EQ(quor("--headless --keys 'F1 S L ENTER' LATE"), 0) << err_;
    EXPECT_NE(slurp(dir_ / "L.CAP").find("\nStart location : -25\r\n"), std::string::npos);

    std::ofstream(dir_ / "broken.vcd") << "$enddefinitions $end\n";
    EXPECT_EQ(quor("--headless --keys 'F1' broken.vcd"), 1);
    EXPECT_NE(err_.find("broken.vcd"), std::string::npos) << err_;
}

TEST_F(ProgramTest, ImportOfASigrokCapture) {
    if (std::system("sigrok-cli --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sigrok-cli not installed";
    const std::string cmd = "cd '" + dir_.string() +
                            "' && sigrok-cli -d demo --config samplerate=10000000 --samples 1000 -C D0,D1,D2 -O vcd"
                            " -o demo.vcd 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(quor("--import-vcd demo.vcd DEMO"), 0) << err_;
    EXPECT_EQ(out_, "wrote DEMO.LA: 3 channels, window from 0 (the first change of any signal is at 100 ns)\n");
    const std::string la = slurp(dir_ / "DEMO.LA");
    ASSERT_EQ(la.size(), torvex::quor::kDataFileSize);
    EXPECT_EQ(la.substr(torvex::quor::kLabelOffset, 3), std::string("\x02"
                                                                    "D0",
                                                                    3));
    EXPECT_EQ(static_cast<int>(la[torvex::quor::kSettingsOffset + 3]), 2);  // 10 MHz
    EXPECT_EQ(la[torvex::quor::kUsedOffset + 3], 0);
}

}  // namespace
