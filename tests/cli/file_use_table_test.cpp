// Every command that writes, against every kind of file it reads: a write that lands on a file the command
// reads (directly, or reached through a setup, a stream, a vector set, a header or a GenRad configuration)
// or on another of its writes is refused before anything runs, exit status 2, with both roles named, and
// every file in the folder stays as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "tests/support/temp_dir.h"

namespace torvex::cli {
namespace {

namespace fs = std::filesystem;

struct Clash {
    const char* name;
    std::vector<std::string> args;  // run in the fixture's folder, relative names from it
    const char* says;               // "WRITE ROLE ... is READ ROLE" in the words of the refusal
};

// What each command reads or writes, and the write that falls on it.
const Clash kClashes[] = {
    // --trace onto a fuse file named in the setup.
    {"run_trace_on_fuse_file", {"--trace", "a.jed", "--port", "sim:p.board", "run", "pv.dld"}, "is row 1's fuse file"},
    {"check_trace_on_fuse_file",
     {"--trace", "a.jed", "--port", "sim:p.board", "check", "pv.dld"},
     "is row 1's fuse file"},
    {"stream_run_trace_on_fuse_file",
     {"--trace", "a.jed", "--port", "sim:p.board", "stream", "run", "pv.dld"},
     "is row 1's fuse file"},
    {"stream_verify_trace_on_fuse_file",
     {"--trace", "a.jed", "--port", "sim:p.board", "stream", "verify", "pv.dld"},
     "is row 1's fuse file"},
    {"stream_build_trace_on_fuse_file",
     {"--trace", "a.jed", "--port", "sim:p.board", "stream", "build", "pv.dld", "-o", "new.isp"},
     "is row 1's fuse file"},
    // The setup itself, the log, the board, the device list.
    {"run_trace_on_setup", {"--trace", "pv.dld", "--port", "sim:p.board", "run", "pv.dld"}, "is the setup"},
    {"check_trace_on_log",
     {"--trace", "downld.log", "--port", "sim:p.board", "check", "pv.dld"},
     "the trace file downld.log is the log downld.log"},
    {"run_fuse_file_is_log", {"--port", "sim:p.board", "run", "log.dld"}, "the log downld.log is row 1's fuse file"},
    {"scan_trace_on_board", {"--trace", "p.board", "--port", "sim:p.board", "scan"}, "is the board file"},
    {"ports_trace_on_board", {"--trace", "p.board", "--port", "sim:p.board", "ports"}, "is the board file"},
    {"scan_trace_on_cable_file",
     {"--trace", "c.cfg", "--cable", "c.cfg", "--port", "sim:p.board", "scan"},
     "the trace file c.cfg is the cable file c.cfg"},
    {"ues_chip_trace_on_board",
     {"--trace", "p.board", "--port", "sim:p.board", "ues", "chip", "--pos", "1"},
     "is the board file"},
    {"scan_trace_on_a_fuse_file_the_board_names",
     {"--trace", "a.jed", "--port", "sim:from-a.board", "scan"},
     "the trace file a.jed is the board's fuse file a.jed"},
    {"run_setup_names_board",
     {"--port", "sim:p.board", "run", "board-rs.dld"},
     "row 1's Read & Save file p.board is the board file"},
    // Read & Save files: not there yet, the same place under two spellings.
    {"run_trace_on_read_and_save_file",
     {"--trace", "sub/../saved.jed", "--port", "sim:p.board", "run", "rs.dld"},
     "the trace file sub/../saved.jed is row 1's Read & Save file saved.jed"},
    {"run_read_and_save_onto_fuse_file",
     {"--yes", "--port", "sim:p.board", "run", "rs-pv.dld"},
     "is row 1's fuse file"},
    // A stream file, an SVF file, a vector file.
    {"stream_run_trace_on_stream",
     {"--trace", "s.isp", "--port", "sim:p.board", "stream", "run", "s.isp"},
     "is the stream file"},
    {"svf_play_trace_on_svf", {"--trace", "c.svf", "--port", "sim:j.board", "svf", "play", "c.svf"}, "is the SVF file"},
    {"ate_replay_trace_on_vector_file",
     {"--trace", "v1.tst", "--port", "sim:p.board", "ate", "replay", "v", "--files", "2"},
     "is the vector file"},
    // Outputs onto inputs: the header, the GenRad configuration, the source, a fuse file, the setup.
    {"ate_generate_over_its_header",
     {"--yes", "ate", "generate", "--tester", "zanpattern", "--source", "s.isp", "--header", "v0.tst", "--out", "v"},
     "the output file v0.tst is the header file v0.tst"},
    {"ate_generate_over_a_link_to_its_header",
     {"--yes", "ate", "generate", "--tester", "hp3070", "--source", "s.isp", "--header", "head-link", "--out",
      "t_hp3070"},
     "the output file t_hp300.pcf is the header file head-link"},
    {"ate_generate_over_its_genrad_configuration",
     {"--yes", "ate", "generate", "--tester", "genrad", "--source", "s.isp", "--header", "h.txt", "--genrad-config",
      "g0.gr", "--out", "g"},
     "the output file g0.gr is the GenRad configuration file g0.gr"},
    {"stream_build_over_its_fuse_file",
     {"--yes", "--port", "sim:p.board", "stream", "build", "pv.dld", "-o", "a.jed"},
     "the stream file a.jed is row 1's fuse file"},
    {"stream_build_over_its_setup",
     {"--yes", "--port", "sim:p.board", "stream", "build", "pv.dld", "-o", "pv.dld"},
     "the stream file pv.dld is the setup"},
    {"svf_export_over_its_fuse_file", {"--yes", "svf", "export", "j.dld", "-o", "a.jed"}, "is row 1's fuse file"},
    {"op_verify_trace_on_hard_link_of_fuse_file",
     {"--trace", "hard.jed", "--port", "sim:p.board", "op", "verify", "--pos", "1", "a.jed"},
     "the trace file hard.jed is the fuse file a.jed"},
    {"op_readback_over_board",
     {"--yes", "--port", "sim:p.board", "op", "readback", "--pos", "1", "p.board"},
     "the readback file p.board is the board file"},
    {"scan_board_over_board", {"--yes", "--port", "sim:p.board", "scan-board", "-o", "p.board"}, "is the board file"},
    {"scan_board_output_is_trace",
     {"--yes", "--trace", "x.dld", "--port", "sim:p.board", "scan-board", "-o", "x.dld"},
     "the trace file x.dld is the output x.dld"},
};

class FileUseTable : public ::testing::TestWithParam<Clash> {
protected:
    static void SetUpTestSuite() {
        here_ = fs::current_path();
        folder_ = new test::TempDir("torvex-file-uses");
        fs::current_path(folder_->path());
        const fs::path boards = fs::path(TORVEX_SOURCE_DIR) / "examples/boards";
        fs::copy_file(boards / "demo.board", "p.board");
        fs::copy_file(boards / "jtag.board", "j.board");
        fs::create_directory("sub");
        // A board whose first device starts from a fuse file beside it.
        std::string from_a = test::read_whole("p.board");
        const std::string first = "device zanKMR4210\n";
        from_a.insert(from_a.find(first) + first.size(), "jedec a.jed\n");
        ASSERT_EQ(run({"jedec", "new", "--device", "4210", "-o", "a.jed"}).status, kExitOk);
        ASSERT_EQ(::link("a.jed", "hard.jed"), 0);
        folder_->write("from-a.board", from_a);
        const std::string rest = "5110  NOP     \r\n26M08  NOP     \r\nWXS07  NOP     \r\n";
        folder_->write("pv.dld", "4210  PV    a.jed \r\n" + rest);
        folder_->write("rs.dld", "4210  RS    saved.jed \r\n" + rest);
        folder_->write("rs-pv.dld",
                       "4210  PV    a.jed \r\n5110  RS    a.jed \r\n26M08  NOP     \r\nWXS07  NOP     \r\n");
        folder_->write("board-rs.dld", "4210  RS    p.board \r\n" + rest);
        folder_->write("log.dld", "4210  V    downld.log \r\n" + rest);
        folder_->write("j.dld", "4210  JPV    a.jed \r\n");
        folder_->write("downld.log", "the last run's log\r\n");
        folder_->write("h.txt", "! board 7\n");
        folder_->write("c.cfg", "ftdi vid_pid 0x0403 0x6014\nftdi layout_init 0x0008 0x000b\n");
        ASSERT_EQ(run({"--port", "sim:p.board", "stream", "build", "pv.dld", "-o", "s.isp"}).status, kExitOk);
        ASSERT_EQ(run({"ate", "generate", "--tester", "zanpattern", "--source", "s.isp", "--out", "v", "--max", "500"})
                      .status,
                  kExitOk);
        ASSERT_TRUE(fs::exists("v1.tst"));
        ASSERT_EQ(run({"svf", "export", "j.dld", "-o", "c.svf"}).status, kExitOk);
        folder_->write("t_hp300.pcf", "an earlier run's vectors\n");
        fs::create_symlink("t_hp300.pcf", "head-link");
        folder_->write("g0.gr", "GenRad configuration\n");
    }
    static void TearDownTestSuite() {
        fs::current_path(here_);
        delete folder_;
    }

    struct Run {
        int status;
        std::string out, err;
    };
    static Run run(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        CliContext context{{}, out, err, false, fs::path(TORVEX_SOURCE_DIR) / "build/test/cli/torvex-cli", {}};
        const int status = run_cli(args, context);
        return {status, out.str(), err.str()};
    }
    // Every entry of the folder with its contents (a link as its target's name).
    static std::map<std::string, std::string> snapshot() {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder_->path())) {
            const std::string name = fs::relative(entry.path(), folder_->path()).string();
            if (entry.is_symlink())
                files[name] = "-> " + fs::read_symlink(entry.path()).string();
            else if (entry.is_regular_file())
                files[name] = test::read_whole(entry.path());
            else
                files[name] = "(folder)";
        }
        return files;
    }

    static inline fs::path here_;
    static inline test::TempDir* folder_ = nullptr;
};

TEST_P(FileUseTable, AWriteOntoAFileTheCommandUsesIsRefusedBeforeAnythingRuns) {
    const Clash& c = GetParam();
    const auto before = snapshot();
    const Run r = run(c.args);
    EXPECT_EQ(r.status, kExitUsage) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; nothing was run"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "nothing was asked, nothing run";
    EXPECT_EQ(snapshot(), before) << "a file was written, made or removed";
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, FileUseTable, ::testing::ValuesIn(kClashes),
                         [](const ::testing::TestParamInfo<Clash>& info) { return std::string(info.param.name); });

// The same commands with nothing shared between what they read and write run as usual: the rule refuses
// only what it must.
TEST_F(FileUseTable, WritesThatLandNowhereElseRun) {
    const std::vector<std::vector<std::string>> fine = {
        {"--trace", "t1.trace", "--port", "sim:p.board", "check", "pv.dld"},
        {"--trace", "t2.trace", "--port", "sim:p.board", "stream", "run", "s.isp"},
        {"--yes", "ate", "generate", "--tester", "zanpattern", "--source", "s.isp", "--header", "h.txt", "--out",
         "sub/w"},
        {"--trace", "t3.trace", "--port", "sim:p.board", "op", "verify", "--pos", "1", "a.jed"},
    };
    for (const auto& args : fine) {
        const Run r = run(args);
        EXPECT_EQ(r.status, kExitOk) << args[2] << " " << args[3] << "\n" << r.out << r.err;
    }
}

}  // namespace
}  // namespace torvex::cli
