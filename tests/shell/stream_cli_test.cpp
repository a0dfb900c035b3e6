// torvex-cli stream ... end to end on a copy of the demo board: build with -o, info, run from the .isp
// file, verify from the setup, the progress line, the player's steps in the trace, and the refusals.
#include <gtest/gtest.h>

#include "tests/shell/demo_cli_fixture.h"

namespace torvex::shell::test {
namespace {

using StreamCli = DemoCliFixture;

TEST_F(StreamCli, BuildSaveInfoRunAndVerify) {
    const CliRun build = cli({"stream", "build", example_setup("demo.dld"), "-o", "chain.isp"});
    ASSERT_EQ(build.status, 0) << build.out << build.err;
    EXPECT_NE(build.out.find("ISP Stream to File Operation: successful."), std::string::npos) << build.out;
    EXPECT_NE(build.out.find("  1  4210    Program & Verify  DONE"), std::string::npos) << build.out;

    const CliRun info = cli({"stream", "info", "chain.isp", "--steps"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("chain                ISP, 4 chip(s)"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("    0  header"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("  final"), std::string::npos) << info.out;

    const CliRun run = cli({"stream", "run", "chain.isp"}, std::nullopt, true, {"--trace", dir.file("run.trace")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("End: Vozov Azizivid->Run Vozov Azizivid."), std::string::npos);
    EXPECT_NE(run.out.find("step 1 of "), std::string::npos) << "the progress line follows the steps";
    const std::string trace = read_whole(dir.file("run.trace"));
    EXPECT_NE(trace.find("stream step     0  header"), std::string::npos) << trace.substr(0, 400);
    EXPECT_NE(trace.find("row group   type  3"), std::string::npos);

    // The chain the stream programmed verifies one device at a time and by the stream.
    const CliRun one = cli({"op", "verify", "--pos", "3", "examples/jedec/demo-26m08.jed"});
    EXPECT_EQ(one.status, 0) << one.out << one.err;
    const CliRun verify = cli({"stream", "verify", example_setup("demo.dld")});
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_NE(verify.out.find("  4  WXS07   Program & Verify  PASS"), std::string::npos) << verify.out;
}

TEST_F(StreamCli, RefusalsKeepFilesAsTheyWere) {
    EXPECT_EQ(cli({"stream", "build", example_setup("demo.dld"), "-o", example_setup("demo.dld")}).status, 2)
        << "the setup is not written over";
    EXPECT_EQ(read_whole(dir.file(example_setup("demo.dld"))).substr(0, 4), "4210");
    EXPECT_EQ(cli({"stream"}).status, 2);
    EXPECT_EQ(cli({"stream", "info"}).status, 2);
    dir.write("bad.isp", std::string("\x00\x01\x02", 3));
    const CliRun info = cli({"stream", "info", "bad.isp"});
    EXPECT_EQ(info.status, 1);
    EXPECT_NE(info.err.find("neither an ISP nor a JTAG chain"), std::string::npos) << info.err;
    const CliRun run = cli({"stream", "run", "bad.isp"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("File(s) given not recognizable JEDEC file(s)."), std::string::npos) << run.out;
}

}  // namespace
}  // namespace torvex::shell::test
