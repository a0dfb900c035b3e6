// torvex-cli jedec and ues: the output of "jedec info" on real and written files, "jedec new" for every
// family, and the UES read and rewrite from the command line.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli_app.h"
#include "jedec/jedec_files.h"
#include "jedec_test_files.h"

namespace torvex::cli {
namespace {

// What one command call leaves behind. The two streams are kept apart so that a test can tell a
// report on out from a refusal on err.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// torvex-cli COMMAND ARGS in this process; --yes: the files these tests write over are theirs to replace.
Outcome run(std::string command, std::vector<std::string> args) {
    std::ostringstream out, err;
    CliContext context{
        .options = {}, .out = out, .err = err, .out_is_terminal = false, .executable = {}, .port_environment = {}};
    args.insert(args.begin(), {"--yes", std::move(command)});
    const int status = run_cli(args, context);
    return {status, out.str(), err.str()};
}

// Matches a whole line, not a part of one: "G: 1" is not found in "G: 10". The line feed put in
// front lets the first line match too; a last line without a line feed does not match.
bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

using CliFiles = torvex::test::TempDirTest;

TEST(JedecInfo, RealFilesShowTheirSumsAndWhetherTheyMatch) {
    const std::filesystem::path dir = std::filesystem::path(TORVEX_SHARED_DIR) / "fixtures" / "jedec-real";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no real JEDEC files at " << dir;
    const Outcome atf = run("jedec", {"info", (dir / "atf1502as_prjbureau_template_noC.jed").string()});
    EXPECT_EQ(atf.status, kExitFailed);
    EXPECT_TRUE(has_line(atf.out, "C: absent")) << atf.out;
    EXPECT_TRUE(has_line(atf.out, "fuse checksum computed: 7086 over 16808 fuses, no C field (taken as 0, differs)"))
        << atf.out;
    EXPECT_NE(atf.out.find("transmission checksum: 0000, computed 097C, differs"), std::string::npos) << atf.out;
    EXPECT_NE(atf.out.find("result: -9 File(s) given invalid"), std::string::npos) << atf.out;

    const Outcome xc = run("jedec", {"info", (dir / "xc9572xl_RGBtoHDMI_bbc.jed").string()});
    EXPECT_EQ(xc.status, kExitOk);
    EXPECT_TRUE(has_line(xc.out, "C: DB75")) << xc.out;
    EXPECT_TRUE(has_line(xc.out, "fuse checksum computed: DB75 over 46656 fuses, matches C")) << xc.out;
    EXPECT_TRUE(has_line(
        xc.out, "transmission checksum: 2036, computed CBC3, differs (2036 with CR LF line ends, which matches)"))
        << xc.out;
    EXPECT_TRUE(has_line(xc.out, "result: 0 Operation is done. No error.")) << xc.out;
}

TEST_F(CliFiles, NewWritesAFileInfoAcceptsForEveryFamily) {
    struct Case {
        std::vector<std::string> options;
        const char* isp_row;
        const char* jtag_row;
        const char* ues;
        const char* g;
    } cases[] = {
        {{"--device", "zanKMR4210"}, "1 zanKMR4210", "1 zanKMR4210", "absent", "0"},
        {{"--device", "4210", "--ues", "0123456789ABCDEF0123", "--security"},
         "1 zanKMR4210",
         "1 zanKMR4210",
         "present",
         "1"},
        {{"--device", "5110QN", "--ues", "CAFEF00D"}, "12 zanKMR5110", "21 zanKMR5110QN", "present", "0"},
        {{"--device", "zankmr6320x", "--seed", "9"}, "25 zanKMR6320X", "25 zanKMR6320X", "absent", "0"},
        {{"--device", "26M08"}, "17 zanTRV26M08", "17 zanTRV26M08", "present", "0"},
        {{"--device", "WXS09", "--ues", "12345678"}, "18 zanWXS07", "20 zanWXS11", "absent", "0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"new", "-o", path("new.jed")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome made = run("jedec", args);
        ASSERT_EQ(made.status, kExitOk) << made.err;
        const Outcome info = run("jedec", {"info", path("new.jed")});
        EXPECT_EQ(info.status, kExitOk) << info.out;
        EXPECT_TRUE(has_line(info.out, std::string("device row in an ISP chain: ") + c.isp_row)) << info.out;
        EXPECT_TRUE(has_line(info.out, std::string("device row in a JTAG chain: ") + c.jtag_row)) << info.out;
        EXPECT_TRUE(has_line(info.out, std::string("UES: ") + c.ues)) << info.out;
        EXPECT_TRUE(has_line(info.out, std::string("G: ") + c.g)) << info.out;
        EXPECT_NE(info.out.find(", matches C\n"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("transmission checksum: "), std::string::npos);
        EXPECT_EQ(info.out.find("differs"), std::string::npos) << info.out;
    }
}

TEST_F(CliFiles, SeedsGiveRepeatableMaps) {
    auto map_of = [&](const char* seed) {
        EXPECT_EQ(run("jedec", {"new", "--device", "4210", "--seed", seed, "-o", path("s.jed")}).status, kExitOk);
        return read_jedec_path(path("s.jed"), ChainKind::isp).image.fuses;
    };
    EXPECT_EQ(map_of("5"), map_of("5"));
    EXPECT_FALSE(map_of("5") == map_of("6"));
}

TEST_F(CliFiles, UesReadAndWrite) {
    ASSERT_EQ(run("jedec", {"new", "--device", "4210", "--ues", "414243", "-o", path("u.jed")}).status, kExitOk);
    const Outcome ascii = run("ues", {"read", path("u.jed"), "--ascii"});
    EXPECT_EQ(ascii.status, kExitOk);
    EXPECT_EQ(ascii.out, "ABC.......\n");
    // A shorter text leaves the rest of the UES erased (all ones), and what the file now holds is shown.
    const Outcome hex = run("ues", {"write", path("u.jed"), "12ab"});
    EXPECT_EQ(hex.status, kExitOk) << hex.err;
    EXPECT_NE(hex.out.find("UES written: 12ABFFFFFFFFFFFFFFFF\n"), std::string::npos) << hex.out;
    EXPECT_EQ(run("ues", {"read", path("u.jed")}).out, "12ABFFFFFFFFFFFFFFFF\n");
    const Outcome ascii_written = run("ues", {"write", "--ascii", path("u.jed"), "Hi"});
    EXPECT_EQ(ascii_written.status, kExitOk);
    EXPECT_NE(ascii_written.out.find("UES written: Hi........\n"), std::string::npos) << ascii_written.out;
    EXPECT_EQ(run("ues", {"read", path("u.jed")}).out, "4869FFFFFFFFFFFFFFFF\n");
    const Outcome full = run("ues", {"write", "--ascii", path("u.jed"), "0123456789"});
    EXPECT_EQ(full.status, kExitOk);
    EXPECT_EQ(run("ues", {"read", path("u.jed"), "--ascii"}).out, "0123456789\n");
}

// Text that cannot be the UES is refused before the file is touched: not hexadecimal, empty, longer than
// the UES (20 digits or 10 characters for a zanKMR4210), a character that is not printable.
TEST_F(CliFiles, UesWriteRefusesTextThatIsNotTheUes) {
    ASSERT_EQ(run("jedec", {"new", "--device", "4210", "--ues", "414243", "-o", path("u.jed")}).status, kExitOk);
    const std::string before = slurp(path("u.jed"));
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"write", path("u.jed"), "XY"}, "'X' is not a hexadecimal digit"},
        {{"write", path("u.jed"), "Hello"}, "'H' is not a hexadecimal digit"},
        {{"write", path("u.jed"), ""}, "the UES text is empty"},
        {{"write", "--ascii", path("u.jed"), ""}, "the UES text is empty"},
        {{"write", path("u.jed"), "0123456789ABCDEF01234"}, "longer than the UES (20 digits)"},
        {{"write", "--ascii", path("u.jed"), "0123456789A"}, "longer than the UES (10 characters)"},
        {{"write", "--ascii", path("u.jed"), "tab\there"}, "not printable"},
    };
    for (const Case& c : cases) {
        const Outcome o = run("ues", c.args);
        EXPECT_EQ(o.status, kExitUsage) << c.says;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(slurp(path("u.jed")), before) << c.says;
    }
}

TEST_F(CliFiles, FailuresAndUsage) {
    put("note.jed", "not a fuse file\n");
    const Outcome refused = run("ues", {"write", path("note.jed"), "00"});
    EXPECT_EQ(refused.status, kExitFailed);
    EXPECT_NE(refused.err.find("invalid"), std::string::npos) << refused.err;
    EXPECT_EQ(slurp(path("note.jed")), "not a fuse file\n");

    EXPECT_EQ(run("jedec", {"info", path("missing.jed")}).status, kExitFailed);
    EXPECT_EQ(run("ues", {"read", path("missing.jed")}).status, kExitFailed);
    const std::vector<std::vector<std::string>> usage{
        {},
        {"info"},
        {"new", "--device", "4210"},
        {"new", "--device", "nosuch", "-o", path("x.jed")},
        {"new", "--device", "ASICx", "-o", path("x.jed")},
        {"new", "--device", "4210", "--seed", "x1", "-o", path("x.jed")},
        {"new", "--device", "5110QN", "--ues", "123456789", "-o", path("x.jed")},
        {"new", "--device", "4210", "--ues", "12G4", "-o", path("x.jed")},
    };
    for (const auto& args : usage) EXPECT_EQ(run("jedec", args).status, kExitUsage) << args.size();
    EXPECT_FALSE(std::filesystem::exists(path("x.jed")));
    EXPECT_EQ(run("ues", {"write", path("u.jed")}).status, kExitUsage);
}

}  // namespace
}  // namespace torvex::cli
