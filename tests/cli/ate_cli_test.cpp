// torvex-cli ate generate and ate replay as a user runs them, a real process: a saved stream becomes
// tester files with the counts at the end; options it cannot use are refused with exit 2 and the reason;
// the set replays on the board it was made for, which then verifies, and fails on a board with a weak
// device at a line that compares it, naming the file and the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

// Runs torvex-cli as a separate process and judges it by its exit status, its two output texts and
// the files it leaves. Before each test the fixture makes an erased two-device board, a setup
// list, the stream built from it and a copy of the board with one weak fuse. The tests then
// generate tester files from that stream, and some replay them on one of the boards. Board and
// vector files carry the state from one process to the next, so the order of the runs within a
// test matters.
std::string text_of(const fs::path& path) {
    // Binary mode keeps line ends as the program wrote them, so patterns over this text allow for
    // a carriage return. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines_of(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class AteCli : public ::testing::Test {
protected:
    struct Run {
        int status;
        std::string out, err;
    };
    // Reads both logs back as soon as the process ends and returns them by value, so an earlier
    // Run can still be examined after later calls. It asserts nothing itself: gtest's fatal
    // assertions need a function returning void, so callers check the status.
    Run cli(const std::vector<std::string>& args) {
        const int status = run_to_end(dir(), args, logs_.path());
        return {status, text_of(logs_.path() / "out.txt"), text_of(logs_.path() / "err.txt")};
    }
    const fs::path& dir() const { return work_.path(); }

    // An erased two-device board, its setup (fuse files of the examples) and the stream built from it.
    void SetUp() override {
        // The fuse files are named by full path because they stay in the source tree, while the
        // other files here are named relative to dir().
        const fs::path jedec = fs::path(TORVEX_SOURCE_DIR) / "examples/jedec";
        fuse_files_ = {(jedec / "demo-4210.jed").string(), (jedec / "demo-26m08.jed").string()};
        ASSERT_EQ(cli({"board", "new", "--chain", "4210,26M08", "-o", "good.board"}).status, 0);
        // The lines follow the chain order given to board new: 4210 at position 1, 26M08 at
        // position 2. The unnamed stream closes at the end of the statement, so the list is
        // complete on disk before stream build reads it.
        std::ofstream(dir() / "chain.dld")
            << "4210  PV  " << fuse_files_[0] << "\n26M08  PV  " << fuse_files_[1] << "\n";
        const Run built = cli({"--port", "sim:good.board", "stream", "build", "chain.dld", "-o", "chain.isp"});
        ASSERT_EQ(built.status, 0) << built.out << built.err;
        // The same erased board, its first device with a fuse that reads programmed at the high level.
        std::string board = text_of(dir() / "good.board");
        // The newline belongs to the search text: the insertion then starts on a fresh line
        // directly below the first device, and a longer model name beginning the same cannot
        // match.
        const std::string first = "device zanKMR4210\n";
        ASSERT_NE(board.find(first), std::string::npos) << board;
        board.insert(board.find(first) + first.size(), "weak-fuse 0\n");
        std::ofstream(dir() / "weak.board") << board;
    }

    TempDir work_{"torvex-ate-cli"};
    // Kept apart from work_ so that the captured output never lies among the files a test makes or
    // counts.
    TempDir logs_{"torvex-ate-cli-logs"};
    // In chain order, so position p uses element p - 1.
    std::vector<std::string> fuse_files_;
};

struct Refused {
    std::vector<std::string> options;  // after "ate generate"
    std::string says;                  // in standard error (or output, for the dialog's own text)
};

TEST_F(AteCli, OptionsItCannotUseExitTwoWithTheReasonAndWriteNothing) {
    // Most rows spoil or leave out one option and use zanpattern, which needs no header. The two
    // --cycle rows also lack a header, yet expect the --cycle reason to be given. 4294967296 is 2
    // to the 32nd, one more than an unsigned 32-bit number holds.
    const std::vector<Refused> cases = {
        {{"--tester", "hp9999", "--source", "chain.isp", "--out", "v/B"},
         "--tester takes zanpattern, hp3070, hp3065, genrad, tera1800, teral200, not 'hp9999'"},
        {{"--tester", "hp307", "--source", "chain.isp", "--out", "v/B"}, "did you mean 'hp3070'?"},
        {{"--source", "chain.isp", "--out", "v/B"}, "--tester TESTER is missing"},
        {{"--tester", "zanpattern", "--out", "v/B"}, "--source FILE.isp is missing"},
        {{"--tester", "zanpattern", "--source", "chain.isp"}, "--out BASE is missing"},
        {{"--tester", "zanpattern", "--source", "chain.isp", "--out", "v/B", "--max"},
         "option --max needs a value (N)"},
        {{"--tester", "zanpattern", "--source", "chain.isp", "--out", "v/B", "--max", "many"}, "--max wants a whole"},
        {{"--tester", "zanpattern", "--source", "chain.isp", "--out", "v/B", "--max", "-5"}, "--max wants a whole"},
        {{"--tester", "zanpattern", "--source", "chain.isp", "--out", "v/B", "--max", "12x"}, "--max wants a whole"},
        {{"--tester", "zanpattern", "--source", "chain.isp", "--out", "v/B", "--max", "4294967296"},
         "--max wants a whole"},
        {{"--tester", "hp3065", "--source", "chain.isp", "--out", "v/B", "--cycle", "fast"}, "--cycle wants"},
        {{"--tester", "hp3065", "--source", "chain.isp", "--out", "v/B", "--cycle", "-2"}, "--cycle wants"},
        {{"--tester", "zanpattern", "--source", "chain.isp", "--out", "v/B", "--frobnicate", "1"},
         "unknown option '--frobnicate'"},
        // Every tester but zanPATTERN needs a header file: the option is named.
        {{"--tester", "hp3070", "--source", "chain.isp", "--out", "v/B"}, "--tester hp3070 needs --header FILE"},
        {{"--tester", "genrad", "--source", "chain.isp", "--out", "v/B", "--max", "3"},
         "--tester genrad needs --header FILE"},
    };
    // The directory must exist before the loop, since fs::is_empty throws on a missing path. It is
    // checked after each row, so a stray file is blamed on the row that wrote it.
    fs::create_directory(dir() / "v");
    for (const Refused& c : cases) {
        std::vector<std::string> args = {"ate", "generate"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Run r = cli(args);
        const std::string shown = c.options.front() + " ...";
        EXPECT_EQ(r.status, 2) << shown << "\n" << r.out << r.err;
        // Both texts are searched together, since the reason may be in either one.
        EXPECT_NE((r.err + r.out).find(c.says), std::string::npos) << shown << "\n" << r.out << r.err;
        EXPECT_TRUE(fs::is_empty(dir() / "v")) << shown;
    }
}

TEST_F(AteCli, EachTesterWritesItsFilesAndTheCounts) {
    std::ofstream(dir() / "head.txt") << "! board 7\n";
    const std::vector<std::pair<std::string, std::string>> testers = {{"zanpattern", ".tst"}, {"hp3070", ".pcf"},
                                                                      {"hp3065", ".pcf"},     {"genrad", ".gr"},
                                                                      {"tera1800", ".asc"},   {"teral200", ".asc"}};
    for (const auto& [tester, extension] : testers) {
        // One directory for each tester, because two pairs share an extension: with the same base,
        // hp3070 and hp3065 would both write BOARD10.pcf.
        const fs::path out = dir() / tester;
        fs::create_directory(out);
        const Run r = cli({"ate", "generate", "--tester", tester, "--source", "chain.isp", "--out",
                           (out / "BOARD1").string(), "--max", "20000", "--header", "head.txt", "--cycle", "2"});
        ASSERT_EQ(r.status, 0) << tester << "\n" << r.out << r.err;
        // Captures the file count from the "built" line, then the file count and the vector total
        // from the closing line. The two file counts are printed separately and must agree.
        const std::regex counts(
            R"(\n(\d+) file\(s\) built\.\r?\n[\s\S]*\nate generate: (\d+) file\(s\) written, (\d+) tester vector line\(s\): successful\n$)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, counts)) << tester << "\n" << r.out;
        const int files = std::stoi(m[1]);
        EXPECT_EQ(std::stoi(m[2]), files) << tester;
        EXPECT_GT(files, 1) << tester << ": the maximum splits the set";
        // File numbers start at 0 and follow the base name directly, so the first zanpattern file
        // is BOARD10.tst and the second BOARD11.tst.
        for (int n = 0; n < files; ++n) {
            const fs::path file = out / ("BOARD1" + std::to_string(n) + extension);
            ASSERT_TRUE(fs::exists(file)) << file;
            EXPECT_EQ(text_of(file).rfind("! board 7\n", 0), 0u) << file << ": every file starts with the header";
        }
        // The first unused number must have no file, which shows that the printed count is not too
        // low.
        EXPECT_FALSE(fs::exists(out / ("BOARD1" + std::to_string(files) + extension))) << tester;
        // The last file closes with the run's total, the number printed.
        const std::string last = text_of(out / ("BOARD1" + std::to_string(files - 1) + extension));
        EXPECT_NE(last.find("N Total zanPATTERN count = " + std::string(m[3])), std::string::npos) << tester;
    }
}

// Tester file names keep six characters of the base name's: a longer one is said to be cut, in one line,
// so that a person sees that another base beginning the same would write the same files.
TEST_F(AteCli, ABaseNameCutToSixCharactersIsSaid) {
    std::ofstream(dir() / "head.txt") << "! board 7\n";
    // Passes --yes so that no question about existing files can stop these runs. The repeated run
    // further down leaves it out on purpose.
    const auto generate = [&](const std::string& out) {
        return cli({"--yes", "ate", "generate", "--tester", "hp3070", "--header", "head.txt", "--source", "chain.isp",
                    "--out", out});
    };
    const Run cut = generate("t_hp3070");
    ASSERT_EQ(cut.status, 0) << cut.out << cut.err;
    // The first six characters, t_hp30, and file number 0 make t_hp300.pcf.
    EXPECT_TRUE(fs::exists(dir() / "t_hp300.pcf"));
    EXPECT_NE(cut.out.find("note: --out t_hp3070 keeps the first six characters of t_hp3070: the files are "
                           "t_hp300.pcf, t_hp301.pcf, ..., as for any --out that begins with t_hp30\n"),
              std::string::npos)
        << cut.out;
    // Five characters fit whole, so no note is due.
    const Run whole = generate("short");
    ASSERT_EQ(whole.status, 0) << whole.out << whole.err;
    EXPECT_EQ(whole.out.find("note:"), std::string::npos) << whole.out;
    // A second run with another long base asks before it replaces the first run's files.
    const std::string first_run = text_of(dir() / "t_hp300.pcf");
    // t_hp3065 is also cut to t_hp30 and so aims at the files of the first run. Without --yes the
    // command must end with status 1 and leave the old content as it was.
    const Run again = cli({"ate", "generate", "--tester", "hp3070", "--header", "head.txt", "--source", "chain.isp",
                           "--out", "t_hp3065"});
    EXPECT_EQ(again.status, 1) << again.out << again.err;
    EXPECT_NE(again.out.find("t_hp300.pcf already exists."), std::string::npos) << again.out;
    EXPECT_EQ(text_of(dir() / "t_hp300.pcf"), first_run);
}

// A board without power: said as op says it, not as a missing cable.
TEST_F(AteCli, ReplayOnABoardWithoutPowerSaysThePowerIsOff) {
    ASSERT_EQ(cli({"ate", "generate", "--tester", "zanpattern", "--source", "chain.isp", "--out", "B"}).status, 0);
    std::string board = text_of(dir() / "good.board");
    const std::size_t power = board.find("power on");
    ASSERT_NE(power, std::string::npos) << board;
    // 8 is the length of "power on", the text being replaced.
    board.replace(power, 8, "power off");
    std::ofstream(dir() / "off.board") << board;
    const Run replay = cli({"--port", "sim:off.board", "ate", "replay", "B"});
    EXPECT_EQ(replay.status, 1) << replay.out << replay.err;
    EXPECT_NE(replay.err.find("the replay did not start (the board power is off)"), std::string::npos) << replay.err;
    EXPECT_NE(replay.out.find("The board power is off."), std::string::npos) << replay.out;
    // The same sentence must come from op verify, so both commands describe an unpowered board
    // alike.
    const Run op = cli({"--port", "sim:off.board", "op", "verify", "--pos", "1", fuse_files_[0]});
    EXPECT_NE(op.out.find("The board power is off."), std::string::npos) << op.out << op.err;
}

TEST_F(AteCli, ReplayPassesOnTheGoodBoardAndNamesTheFailingLineOnAWeakOne) {
    fs::create_directory(dir() / "v");
    const Run made =
        cli({"ate", "generate", "--tester", "zanpattern", "--source", "chain.isp", "--out", "v/B1", "--max", "20000"});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(made.out, m, std::regex(R"(ate generate: (\d+) file\(s\) written)"))) << made.out;
    // Copied out of the match because m is filled again by the search in the weak board's output.
    const std::string files = m[1];

    // The set was split by --max, so the replay is told how many files to play. This run also
    // programs good.board, which was erased until now: the verifies below pass only after it.
    const Run good = cli({"--port", "sim:good.board", "ate", "replay", "v/B1", "--files", files});
    EXPECT_EQ(good.status, 0) << good.out << good.err;
    EXPECT_NE(good.out.find("End ATE Download: Successful."), std::string::npos) << good.out;
    EXPECT_EQ(good.out.find("SDO ="), std::string::npos) << good.out;
    for (int p = 1; p <= 2; ++p) {
        const Run verified = cli({"--port", "sim:good.board", "op", "verify", "--pos", std::to_string(p),
                                  fuse_files_[static_cast<std::size_t>(p - 1)]});
        EXPECT_EQ(verified.status, 0) << "position " << p << "\n" << verified.out << verified.err;
    }

    // weak.board was copied in SetUp, before any replay, so it is still erased here and differs
    // from the good board's starting state only by its weak fuse.
    const Run weak = cli({"--port", "sim:weak.board", "ate", "replay", "v/B1", "--files", files});
    EXPECT_EQ(weak.status, 1) << weak.out << weak.err;
    EXPECT_NE(weak.out.find("End ATE Download: Failed."), std::string::npos) << weak.out;
    // The lazy middle part joins the first reported mismatch to the nearest "Fail From File" line
    // after it. Group 1 is the line number and group 2 the file name.
    const std::regex mismatch(
        R"(SDO = L, expected H line = (\d+) vector # = \d+ \s*\r?\n[\s\S]*?ATE Download: Fail From File ([^\r\n]+):)");
    ASSERT_TRUE(std::regex_search(weak.out, m, mismatch)) << weak.out.substr(0, 3000);
    const std::vector<std::string> lines = lines_of(dir() / std::string(m[2]));
    const std::size_t number = std::stoul(m[1]);
    // Must stop the test when the number lies past the end of the file, since the next checks
    // index with it.
    ASSERT_GE(lines.size(), number) << m[2];
    EXPECT_EQ(lines[number - 1].size(), 5u) << m[2] << ":" << number;
    EXPECT_EQ(lines[number - 1].back(), 'H') << m[2] << ":" << number << " is the line that expects SDO high";
}

}  // namespace
}  // namespace torvex::test
