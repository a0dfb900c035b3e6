// A setup's relative file names are taken from the setup's own folder, wherever the command is started;
// absolute names stay as written, and a missing file is named by the path that was tried.
#include "tests/shell/demo_cli_fixture.h"

namespace torvex::shell::test {
namespace {

namespace fs = std::filesystem;

class SetupFolder : public DemoCliFixture {
protected:
    // Commands start in an empty folder beside the copied examples, where no fuse file is.
    void SetUp() override {
        // The base class must run first, because the new folder is made under the fixture's dir.
        // Only then does the current path move, so "../examples" climbs from elsewhere back to the
        // copied examples.
        DemoCliFixture::SetUp();
        fs::create_directory(dir.path() / "elsewhere");
        fs::current_path(dir.path() / "elsewhere");
    }
};

TEST_F(SetupFolder, ChecksRunsAndBuildsFromAnotherCurrentFolder) {
    const std::string relative = "../examples/setups/demo.dld";
    const std::string absolute = dir.file("examples/setups/demo.dld");
    // The same rows with absolute names, in a folder that holds no fuse file either.
    std::string rows;
    // Each name serves twice: upper-cased in the model column and as written in the file name. For
    // example, 26m08 gives the row model 26M08 with the file demo-26m08.jed.
    for (const char* name : {"4210", "5110", "26m08", "wxs07"}) {
        std::string model = name;
        // The cast to unsigned char is needed because toupper is undefined for a negative char
        // value.
        for (char& c : model) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        rows += model + "  PV    " + dir.file(std::string("examples/jedec/demo-") + name + ".jed") + " \r\n";
    }
    fs::create_directory(dir.path() / "plain");
    const std::string absolute_rows = dir.write("plain/absolute.dld", rows);
    // The first word picks the command, and the setup's name takes three forms: relative,
    // absolute, and a setup whose rows themselves hold absolute names. Both builds write the same
    // chain.isp, so the second one meets the first one's output.
    const std::vector<std::vector<std::string>> lines = {
        {"check", relative},
        {"check", absolute},
        {"check", absolute_rows},
        {"run", relative},
        {"run", absolute_rows},
        {"stream", "build", relative, "-o", "chain.isp"},
        {"stream", "build", absolute, "-o", "chain.isp"},
    };
    for (const auto& line : lines) {
        const CliRun r = cli(line, true);
        // The failure text shows the setup's name: a two-word line has it at index 1, a stream
        // build at index 2.
        EXPECT_EQ(r.status, 0) << line[0] << " " << line[line.size() > 2 ? 2 : 1] << "\n" << r.out << r.err;
        EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    }
}

TEST_F(SetupFolder, AMissingFileIsNamedByThePathTried) {
    fs::create_directory(dir.path() / "sub");
    dir.write("sub/gone.dld", "4210  V    gone.jed \r\n5110  NOP     \r\n26M08  NOP     \r\nWXS07  NOP     \r\n");
    const CliRun check = cli({"check", "../sub/gone.dld"});
    EXPECT_EQ(check.status, 1);
    // The reported path joins the setup's folder as typed with the row's file name: "../sub/" and
    // "gone.jed" give "../sub/gone.jed", not an absolute path.
    EXPECT_NE(check.out.find("\tFile ../sub/gone.jed is not found.\n"), std::string::npos) << check.out;

    dir.write("sub/gone-pv.dld", "4210  PV    gone.jed \r\n5110  NOP     \r\n26M08  NOP     \r\nWXS07  NOP     \r\n");
    const CliRun build = cli({"stream", "build", "../sub/gone-pv.dld", "-o", "chain.isp"});
    EXPECT_EQ(build.status, 1);
    EXPECT_NE(build.out.find("\t../sub/gone.jed\n"), std::string::npos) << build.out;
    // A bare name is looked up in the current folder, elsewhere, so this shows that a failed build
    // leaves no output there.
    EXPECT_FALSE(fs::exists("chain.isp"));
}

TEST_F(SetupFolder, ReadAndSaveWritesBesideTheSetup) {
    fs::create_directory(dir.path() / "sub");
    dir.write("sub/rs.dld", "4210  NOP     \r\n5110  RS    read.jed \r\n26M08  NOP     \r\nWXS07  NOP     \r\n");
    const CliRun run = cli({"run", dir.file("sub/rs.dld")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The device name inside the file shows that row 2's chip was really read, not just that a
    // file was created.
    EXPECT_NE(torvex::test::read_whole(dir.path() / "sub/read.jed").find("zanKMR5110"), std::string::npos);
    EXPECT_FALSE(fs::exists("read.jed")) << "written in the current folder";

    // Now that it is there, the check warns about the file beside the setup.
    const CliRun check = cli({"check", dir.file("sub/rs.dld")});
    EXPECT_NE(check.out.find("\tWarning: file already exists.\n"), std::string::npos) << check.out;
}

TEST_F(SetupFolder, SetWarnsOfAFuseFileThatIsNotBesideTheSetup) {
    fs::create_directory(dir.path() / "sub");
    const std::string setup =
        dir.write("sub/mine.dld", "4210  PV     \r\n5110  NOP     \r\n26M08  NOP     \r\nWXS07  NOP     \r\n");
    // Names are tried from sub, the setup's folder. The first climbs to the examples and is found;
    // the last would need sub/examples, which does not exist, so it must warn.
    const struct {
        std::string file;
        bool warned;
    } cases[] = {
        {"../examples/jedec/demo-4210.jed", false},
        {dir.file("examples/jedec/demo-4210.jed"), false},
        {"examples/jedec/demo-4210.jed", true},
    };
    for (const auto& c : cases) {
        // Every pass sets row 1 of the same setup, replacing the name left by the pass before. A
        // missing file only warns: the status stays 0 and the name is still stored.
        const CliRun r = cli({"setup", "set", setup, "--row", "1", "--file", c.file});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string warning =
            "warning: row 1's file " + c.file + " is not found (tried " + dir.file("sub/" + c.file);
        if (c.warned)
            EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
        else
            EXPECT_EQ(r.err.find("warning"), std::string::npos) << c.file << ": " << r.err;
        EXPECT_NE(torvex::test::read_whole(setup).find(c.file), std::string::npos) << "written as given";
    }
}

}  // namespace
}  // namespace torvex::shell::test
