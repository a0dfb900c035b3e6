// torvex-cli setup show / set: scan-board -o, then rows given their files, gives a setup that passes check;
// a mistyped device gets the nearest names; a setup the reader had to mend is not written back.
#include "tests/shell/demo_cli_fixture.h"

namespace torvex::shell::test {
namespace {

using SetupCli = DemoCliFixture;

// Runs the command line as a user would: scan-board writes a setup, setup set changes a row of it,
// and setup show, check and the bytes on disk tell what the file then holds. Each call finds the
// result of the one before in mine.dld, so the steps must succeed in order. The refusals expect
// status 2 for arguments that do not fit, and 1 for a setup that is missing or that the reader had
// to mend.
TEST_F(SetupCli, ScanBoardThenSetRowsGivesASetupThatPassesCheck) {
    ASSERT_EQ(cli({"scan-board", "-o", "mine.dld"}).status, 0);
    // The names stand in the order of the scanned chain, and row N takes files[N - 1].
    const char* files[] = {"demo-4210.jed", "demo-5110.jed", "demo-26m08.jed", "demo-wxs07.jed"};
    for (int row = 1; row <= 4; ++row) {
        const CliRun set = cli({"setup", "set", "mine.dld", "--row", std::to_string(row), "--file",
                                std::string("examples/jedec/") + files[row - 1]});
        ASSERT_EQ(set.status, 0) << set.err;
    }
    // Only the operation is given, and the listing below shows that the row keeps its device and
    // file.
    const CliRun verify_row = cli({"setup", "set", "mine.dld", "--row", "2", "--op", "v"});
    ASSERT_EQ(verify_row.status, 0) << verify_row.err;
    const CliRun shown = cli({"setup", "show", "mine.dld"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out,
              " 1  4210    PV   examples/jedec/demo-4210.jed\n"
              " 2  5110    V    examples/jedec/demo-5110.jed\n"
              " 3  26M08   PV   examples/jedec/demo-26m08.jed\n"
              " 4  WXS07   PV   examples/jedec/demo-wxs07.jed\n");
    const CliRun checked = cli({"check", "mine.dld"});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out.find("FAIL"), std::string::npos) << checked.out;
    // The file is the .dld writer's form.
    EXPECT_EQ(torvex::test::read_whole(dir.path() / "mine.dld").substr(0, 47),
              "4210  PV    examples/jedec/demo-4210.jed \r\n5110");
}

TEST_F(SetupCli, RefusalsLeaveTheFileAsItWas) {
    ASSERT_EQ(cli({"scan-board", "-o", "mine.dld"}).status, 0);
    // Taken once and compared after the whole table has run, so a write by any of the refused
    // commands would show.
    const std::string before = torvex::test::read_whole(dir.path() / "mine.dld");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"setup", "set", "mine.dld", "--row", "1", "--device", "WXS7"}, 2, "did you mean 'WXS07'?"},
        {{"setup", "set", "mine.dld", "--row", "9", "--op", "V"}, 2, "no row 9 in mine.dld"},
        {{"setup", "set", "mine.dld", "--row", "1", "--op", "VERIFY"}, 2, "unknown operation 'VERIFY'"},
        {{"setup", "set", "mine.dld", "--op", "V"}, 2, "--row N is missing"},
        {{"setup", "set", "mine.dld", "--row", "x1"}, 2, "--row takes a whole number, not 'x1'"},
        {{"setup", "show", "missing.dld"}, 1, "missing.dld"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(torvex::test::read_whole(dir.path() / "mine.dld"), before);

    // A row whose operation the reader replaced would be written back as Program & Verify: refused.
    const std::string mended = "4210  PV    a.jed \r\n5110  VERIFY    b.jed \r\n";
    dir.write("mended.dld", mended);
    // The edit is for row 1 while the unknown operation stands in row 2. The refusal concerns the
    // whole file, since saving one row writes them all.
    const CliRun r = cli({"setup", "set", "mended.dld", "--row", "1", "--file", "c.jed"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not changed"), std::string::npos) << r.err;
    EXPECT_EQ(torvex::test::read_whole(dir.path() / "mended.dld"), mended);
}

}  // namespace
}  // namespace torvex::shell::test
