// torvex-cli op and ues chip on simulated board files: the board keeps what one command programmed for
// the next, results come with their texts and exit statuses, and malformed commands do nothing.
#include <gtest/gtest.h>
#include <algorithm>

#include <regex>
#include <sstream>

#include "cli/cli_app.h"
#include "jedec/random_map.h"
#include "tests/cli/progress_frames.h"
#include "tests/device/device_rig.h"
#include "tests/support/jedec_checker.h"

namespace torvex::test {
namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class DeviceCliTest : public ::testing::Test {
protected:
    // A board file: zanKMR4220 at position 1, zanKMR4210 at 2, ISP (or JTAG) operation.
    void make_board(bool jtag) {
        board_path = dir.file("b.board");
        sim::SimulatedBoard board(board_of_rows({3, 1}, jtag));
        ASSERT_TRUE(sim::save_board_file(board, board_path).has_value());
    }

    // torvex-cli --yes --port sim:BOARD COMMAND ARGS in this process.
    Outcome run(std::string command, std::vector<std::string> args, bool terminal = false) {
        std::ostringstream out, err;
        cli::CliContext context{.options = {}, .out = out, .err = err, .out_is_terminal = terminal};
        args.insert(args.begin(), {"--yes", "--port", "sim:" + board_path, std::move(command)});
        const int status = cli::run_cli(args, context);
        return {status, out.str(), err.str()};
    }

    TempDir dir;
    std::string board_path;
};

TEST_F(DeviceCliTest, ProgramThenVerifyChecksumReadBackAndChipUesAcrossRuns) {
    for (const bool jtag : {false, true}) {
        make_board(jtag);
        const DeviceEntry& device = device_row(1);
        FuseBuffer fuses = random_fuse_map(device, 21);
        for (std::uint32_t j = 0; j < device.ues_bits; ++j) fuses.set(device.fuse_count + j, j < 8);
        const std::string file = dir.file("p.jed");
        write_fuse_file(file, device, fuses, true, 0);
        const CheckedFile src = check_file(read_whole(file));

        const Outcome programmed = run("op", {"program", "--pos", "2", file});
        EXPECT_EQ(programmed.status, cli::kExitOk) << programmed.err;
        EXPECT_NE(programmed.out.find("Operation is done. No error."), std::string::npos) << programmed.out;
        EXPECT_EQ(run("op", {"verify", "--pos", "2", file}).status, cli::kExitOk);
        EXPECT_EQ(run("op", {"verify", "--pos", "1", file}).status, cli::kExitFailed);  // a zanKMR4220

        char sum[16];
        std::snprintf(sum, sizeof sum, "checksum %04X", src.fuse_sum & 0xFFFFu);
        const Outcome checksum = run("op", {"checksum", "--pos", "2"});
        EXPECT_EQ(checksum.status, cli::kExitOk);
        EXPECT_NE(checksum.out.find(sum), std::string::npos) << checksum.out;

        const std::string saved = dir.file("r.jed");
        EXPECT_EQ(run("op", {"readback", "--pos", "2", saved}).status, cli::kExitOk);
        const CheckedFile back = check_file(read_whole(saved));
        EXPECT_EQ(back.c, std::optional<std::uint32_t>(src.fuse_sum & 0xFFFFu));
        EXPECT_EQ(back.stated_transmission, std::optional<std::uint32_t>(back.transmission_sum & 0xFFFFu));

        const Outcome ues = run("ues", {"chip", "--pos", "2"});
        EXPECT_EQ(ues.status, cli::kExitOk);
        EXPECT_EQ(ues.out, "2  zanKMR4210  FF000000000000000000\n") << (jtag ? "JTAG" : "ISP");

        EXPECT_EQ(run("op", {"erase", "--pos", "2"}).status, cli::kExitOk);
        const Outcome erased = run("op", {"verify", "--pos", "2", file});
        EXPECT_EQ(erased.status, cli::kExitFailed);
        EXPECT_NE(erased.out.find("Unsuccessful program verification."), std::string::npos);
    }
}

// On a terminal op rewrites one line through every row of each walk and clears it before the result's
// text; the output is otherwise the same as off a terminal, where no progress is written.
TEST_F(DeviceCliTest, ProgressLineOnlyOnATerminal) {
    make_board(false);
    const DeviceEntry& device = device_row(1);
    const std::string file = dir.file("p.jed");
    write_fuse_file(file, device, random_fuse_map(device, 4), false, 0);
    const Outcome plain = run("op", {"program", "--pos", "2", file});
    ASSERT_EQ(plain.status, cli::kExitOk) << plain.out;
    EXPECT_EQ(plain.out.find_first_of("\r\033"), std::string::npos) << plain.out;

    const Outcome shown = run("op", {"program", "--pos", "2", file}, true);
    ASSERT_EQ(shown.status, cli::kExitOk) << shown.out;
    // One share for the program and the two verify walks: it starts at 0%, never falls, ends at 100% with
    // the last walk's last row, and that line stays; the rest is what the command says anyway.
    const test::ProgressFrames f = test::progress_frames(shown.out);
    ASSERT_GE(f.frames.size(), 2u) << shown.out;
    EXPECT_EQ(f.frames.front(), "zanKMR4210 program, array row 1 of 96 (0%)");
    EXPECT_TRUE(std::is_sorted(f.shares.begin(), f.shares.end())) << shown.out;
    EXPECT_EQ(std::regex_replace(f.frames.back(), std::regex(", about [0-9]+( min [0-9]+)? s left"), ""),
              "zanKMR4210 verify (high level), array row 96 of 96 (100%)");
    EXPECT_TRUE(f.kept.back());
    EXPECT_EQ(f.rest, plain.out);
}

// Without a port that has cable and power the commands say why once, as the scan does: the port search's
// lines for a cable without power and the -6 text, or the -5 text when no port has the cable.
TEST_F(DeviceCliTest, NoUsablePortIsSaidOnce) {
    struct Case {
        const char* board_lines;
        const char* text;
    } cases[] = {
        {"power off\n",
         "\n\tThe zanTETHER Cable is detected on LPT1,\n\tbut the power is not ON.\n\n\n\tThe board power is off.\n"},
        {"cable absent\n", "\n\tDownload cable is not detected on LPT1.\n"},
    };
    for (const Case& c : cases) {
        board_path = dir.write("off.board", std::string("port LPT1\noperation isp\ncable looped\npower on\n") +
                                                c.board_lines + "device zanKMR4210\n");
        const Outcome op = run("op", {"checksum", "--pos", "1"});
        EXPECT_EQ(op.status, cli::kExitFailed);
        EXPECT_EQ(op.out, c.text);
        const Outcome chip = run("ues", {"chip", "--pos", "1"});
        EXPECT_EQ(chip.status, cli::kExitFailed);
        EXPECT_EQ(chip.out, c.text);
    }
}

// A secured part is refused by op as Run Operation's check refuses it: no checksum of the zeros it reads,
// no file of them.
TEST_F(DeviceCliTest, SecuredPartIsNotReadBackNorSummed) {
    sim::BoardDescription secured = board_of_rows({1}, false);
    secured.devices[0].security = true;
    board_path = dir.file("secured.board");
    ASSERT_TRUE(sim::save_board_file(sim::SimulatedBoard(secured), board_path).has_value());
    const std::string saved = dir.file("r.jed");
    const Outcome read = run("op", {"readback", "--pos", "1", saved});
    EXPECT_EQ(read.status, cli::kExitFailed);
    EXPECT_NE(read.out.find("\tCannot perform Read & Save; security fuse is set.\n"), std::string::npos) << read.out;
    EXPECT_FALSE(std::filesystem::exists(saved));
    const Outcome sum = run("op", {"checksum", "--pos", "1"});
    EXPECT_EQ(sum.status, cli::kExitFailed);
    EXPECT_NE(sum.out.find("\tCannot perform Checksum; security fuse is set.\n"), std::string::npos) << sum.out;
    EXPECT_EQ(sum.out.find("checksum "), std::string::npos) << sum.out;
}

// Under the result's text op names the cause where it is known: SDO stuck at either level from the first
// device on, the chain ending before the position, the power lost during the operation.
TEST_F(DeviceCliTest, KnownCausesAreNamedUnderTheText) {
    struct Case {
        const char* board_line;
        const char* position;
        const char* text;
        const char* note;
    } cases[] = {
        {"sdo-stuck 0\n", "1", "", "\tSDO stays at 0 from the first device on"},
        {"sdo-stuck 1\n", "1", "\tDevice is unrecognizable.\n", "\tSDO stays at 1 from the first device on"},
        {"", "9", "\tThe zanKMR device is not found.\n", "\tposition 9, chain has 4 devices.\n"},
        {"power-lost-after 3000\n", "1", "\tThe board power is off.\n",
         "\tThe board power is off.\n\tThe board lost its power during the operation.\n"},
        {"", "1", "\tOperation is done. No error.\n", ""},
    };
    for (const Case& c : cases) {
        board_path = dir.write("four.board", std::string("port LPT1\ncable looped\npower on\n") + c.board_line +
                                                 "device 4210\ndevice 5110\ndevice 26M08\ndevice WXS07\n");
        const Outcome o = run("op", {"checksum", "--pos", c.position});
        EXPECT_EQ(o.status, *c.note ? cli::kExitFailed : cli::kExitOk) << c.board_line;
        EXPECT_NE(o.out.find(c.text), std::string::npos) << o.out;
        EXPECT_NE(o.out.find(c.note), std::string::npos) << o.out;
        if (!*c.note) {
            EXPECT_EQ(o.out.find("\tSDO stays"), std::string::npos) << o.out;
        }
    }
}

// A verify that fails names the first array row and fuse that differ: fuse n of a zanKMR4210 lies in row
// n / 160 + 1 (two 80-fuse halves a row).
TEST_F(DeviceCliTest, VerifyFailureNamesTheFirstDifference) {
    make_board(false);
    const DeviceEntry& device = device_row(1);
    FuseBuffer fuses = random_fuse_map(device, 8);
    const std::string file = dir.file("p.jed");
    write_fuse_file(file, device, fuses, false, 0);
    ASSERT_EQ(run("op", {"program", "--pos", "2", file}).status, cli::kExitOk);
    for (std::uint32_t n : {0u, 2000u, 7777u, 15359u}) {
        FuseBuffer changed = fuses;
        changed.set(n, !fuses.get(n));
        changed.set(15359, !fuses.get(15359));  // the last fuse differs too: the first difference is named
        const std::string other = dir.file("q.jed");
        write_fuse_file(other, device, changed, false, 0);
        const Outcome o = run("op", {"verify", "--pos", "2", other});
        EXPECT_EQ(o.status, cli::kExitFailed);
        const std::string note =
            "\tThe first difference: array row " + std::to_string(n / 160 + 1) + ", fuse " + std::to_string(n) + ".\n";
        EXPECT_NE(o.out.find("\tUnsuccessful program verification.\n" + note), std::string::npos) << o.out;
    }
}

TEST_F(DeviceCliTest, ChipOutsideTheChainIsNamed) {
    make_board(false);
    const Outcome o = run("ues", {"chip", "--pos", "9"});
    EXPECT_EQ(o.status, cli::kExitFailed);
    EXPECT_NE(o.err.find("Chip Number  9 Is Not In The Chain!"), std::string::npos) << o.err;
}

TEST_F(DeviceCliTest, MalformedCommandsAreRefusedWithWhereTheUsageIs) {
    make_board(false);
    const std::string before = read_whole(board_path);
    const std::vector<std::vector<std::string>> bad = {
        {"program", "--pos", "1"},            // no file
        {"checksum", "--pos", "1", "x.jed"},  // a file it does not take
        {"frob", "--pos", "1"},
        {"erase"},  // no position
        {"erase", "--pos", "0"},
        {"erase", "--pos", "61"},
        {"erase", "--pos", "2x"},
        {"erase", "--pos"},
    };
    for (const auto& args : bad) {
        const Outcome o = run("op", args);
        EXPECT_EQ(o.status, cli::kExitUsage) << args[0];
        // One line saying what is wrong, and where the right form is shown.
        EXPECT_NE(o.err.find("\nsee 'torvex-cli op --help'\n"), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 2) << o.err;
    }
    EXPECT_EQ(run("ues", {"chip"}).status, cli::kExitUsage);
    EXPECT_TRUE(read_whole(board_path) == before) << "a refused command touched the board";
}

}  // namespace
}  // namespace torvex::test
