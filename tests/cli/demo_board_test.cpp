// On the demo board (no --port, no TORVEX_PORT) a command that programs or erases devices ends its output
// with its outcome and "(simulated board)" (so do the SVF and vector players); on a named port, or for a
// command that changes nothing, not.
#include <fstream>

#include "tests/cli/cli_fixture.h"

namespace torvex::cli {
namespace {

std::string last_line(const std::string& text) {
    const auto end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const auto start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end + 1 - (start == std::string::npos ? 0 : start + 1));
}

TEST_F(Cli, DemoBoardResultsSayTheBoardIsSimulated) {
    const Run erased = run({"op", "erase", "--pos", "1"});
    EXPECT_EQ(erased.status, kExitOk) << erased.err;
    EXPECT_EQ(last_line(erased.out), "done (simulated board)") << erased.out;

    const fs::path jed = fs::path(TORVEX_SOURCE_DIR) / "examples/jedec/demo-4210.jed";
    const Run failed = run({"op", "program", "--pos", "2", jed.string()});  // position 2 is a zanKMR5110
    EXPECT_EQ(failed.status, kExitFailed);
    EXPECT_EQ(last_line(failed.out), "failed (simulated board)") << failed.out;

    // A named board, from the option or the environment, is what the user chose: no such line.
    const Run named = run({"op", "erase", "--pos", "1", "--port", board("demo.board")});
    EXPECT_EQ(named.status, kExitOk);
    EXPECT_EQ(named.out.find("(simulated board)"), std::string::npos) << named.out;
    const Run environment = run({"op", "erase", "--pos", "1"}, board("demo.board"));
    EXPECT_EQ(environment.out.find("(simulated board)"), std::string::npos) << environment.out;
    // A verify changes nothing.
    const Run verified = run({"op", "verify", "--pos", "1", jed.string()});
    EXPECT_EQ(verified.out.find("(simulated board)"), std::string::npos) << verified.out;
}

// The players drive the chain as a programmer would: their results are marked too.
TEST_F(Cli, DemoBoardPlayersSayTheBoardIsSimulated) {
    const std::string svf = (dir_ / "reset.svf").string();
    std::ofstream(svf) << "STATE RESET;\nRUNTEST 10 TCK;\n";
    const std::vector<std::vector<std::string>> lines = {
        {"svf", "play", svf},
        {"ate", "replay", (fs::path(TORVEX_SOURCE_DIR) / "examples/vectors/demo").string()},
    };
    for (const auto& line : lines) {
        const Run r = run(line);
        EXPECT_EQ(r.status, kExitOk) << line[0] << r.err;
        EXPECT_EQ(last_line(r.out), "done (simulated board)") << line[0] << "\n" << r.out;
    }
}

}  // namespace
}  // namespace torvex::cli
