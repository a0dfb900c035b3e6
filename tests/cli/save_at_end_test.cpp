// Every command that holds the board saves it at its end and writes its trace then: when the board or the
// trace cannot be written (the rename onto it refused), the command fails (exit 1) and says which, whatever
// its work did.
#include <regex>

#include "tests/cli/cli_fixture.h"
#include "tests/files/failing_system_calls.h"

namespace torvex::cli {
namespace {

TEST_F(Cli, ABoardOrATraceThatCannotBeSavedFailsTheCommand) {
    const std::string jed = (fs::path(TORVEX_SOURCE_DIR) / "examples/jedec/demo-4210.jed").string();
    const std::string setup =
        file("pv.dld", "4210  PV    " + jed + " \r\n5110  NOP     \r\n26M08  NOP     \r\nWXS07  NOP     \r\n");
    const std::string jtag_setup = file("j.dld", "4210  PV    " + jed + " \r\n5110QN  NOP     \r\n5120  NOP     \r\n");
    const std::string isp = (dir_ / "s.isp").string(), svf = (dir_ / "j.svf").string();
    const std::string vectors = (dir_ / "V").string(), trace = (dir_ / "trace.txt").string();
    // What the commands play, and a board whose first device holds the map (for an erase).
    for (const std::vector<std::string>& made :
         {std::vector<std::string>{"--port", board("demo.board"), "stream", "build", setup, "-o", isp},
          {"svf", "export", jtag_setup, "-o", svf},
          {"ate", "generate", "--tester", "zanpattern", "--source", isp, "--out", vectors, "--max", "100000"}}) {
        const Run r = run(made);
        ASSERT_EQ(r.status, kExitOk) << made[2] << "\n" << r.out << r.err;
        if (made[0] == "ate") {
            ASSERT_NE(r.out.find("1 file(s) written"), std::string::npos) << r.out;
        }
    }
    fs::copy_file(dir_ / "demo.board", dir_ / "programmed.board");
    ASSERT_EQ(run({"--port", board("programmed.board"), "run", setup}).status, kExitOk);

    const struct {
        const char* start;  // the board file the command works on (copied first)
        std::vector<std::string> args;
        const char* said;
    } kCommands[] = {
        {"demo.board", {"op", "program", "--pos", "1", jed}, "the board could not be saved"},
        {"programmed.board", {"op", "erase", "--pos", "1"}, "the board could not be saved"},
        {"demo.board", {"run", setup}, "the board could not be saved"},
        {"demo.board", {"stream", "run", isp}, "the board could not be saved"},
        {"demo.board", {"ate", "replay", vectors}, "the board could not be saved"},
        {"jtag.board", {"svf", "play", svf}, "the board could not be saved"},
        {"demo.board", {"--trace", trace, "scan"}, "the trace file could not be written"},
        {"programmed.board",
         {"--trace", trace, "op", "verify", "--pos", "1", jed},
         "the trace file could not be written"},
        {"programmed.board", {"--trace", trace, "check", setup}, "the trace file could not be written"},
    };
    for (const auto& command : kCommands) {
        const std::string where = command.args[0] == "--trace" ? command.args[2] : command.args[0];
        fs::copy_file(dir_ / command.start, dir_ / "b.board", fs::copy_options::overwrite_existing);
        std::vector<std::string> args = {"--port", board("b.board")};
        args.insert(args.end(), command.args.begin(), command.args.end());
        Run r;
        {
            const test::FailingCallsInstalled failing(test::FailingCall::rename);
            r = run(args);
            EXPECT_GT(failing.failures(), 0) << where;
        }
        EXPECT_EQ(r.status, kExitFailed) << where << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(command.said), std::string::npos) << where << "\n" << r.err;
        EXPECT_EQ(test::read_whole(dir_ / "b.board"), test::read_whole(dir_ / command.start))
            << where << ": the board file changed";
    }
}

}  // namespace
}  // namespace torvex::cli
