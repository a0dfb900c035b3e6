// What real torvex-cli processes write where: --json gives one document on standard output for every
// command that has one (parsed with the same library, keys and values checked, failing runs included),
// --quiet leaves the results table and the errors, --verbose the engine's trace on standard error, and
// --progress logged progress lines where there is no terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

struct Output {
    int status;
    std::string out, err;
};

class OutputMode : public ::testing::Test {
protected:
    // A folder of its own with the demo board, the example fuse files and setups (which name the fuse files
    // from their own folder).
    void SetUp() override {
        const fs::path examples = fs::path(TORVEX_SOURCE_DIR) / "examples";
        fs::copy_file(examples / "boards/demo.board", dir_.path() / "demo.board");
        fs::copy(examples / "jedec", dir_.path() / "jedec");
        fs::copy(examples / "setups", dir_.path() / "setups");
    }

    Output run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--port", "sim:demo.board"});
        const fs::path logs = dir_.path() / "logs";
        fs::create_directories(logs);
        const int status = run_to_end(dir_.path(), args, logs);
        return {status, read_whole(logs / "out.txt"), read_whole(logs / "err.txt")};
    }

    TempDir dir_{"torvex-output"};
};

// Checksums are written in one case everywhere: upper, as the JEDEC C field.
const std::regex kHex4("[0-9A-F]{4}");

// One command line, in order (later lines use what earlier ones made), its exit status and the values the
// document holds at the given places; `hex` names places that hold a 16-bit checksum as four hex digits.
struct JsonCase {
    std::vector<std::string> args;
    int status;
    std::vector<std::pair<std::string, nlohmann::json>> values;
    std::vector<std::string> hex = {};
};

TEST_F(OutputMode, JsonDocumentOfEveryCommandAlsoWhenItFails) {
    const std::vector<JsonCase> cases = {
        // An erased board: nothing verifies yet.
        {{"op", "verify", "--pos", "1", "jedec/demo-4210.jed"},
         1,
         {{"/ok", false},
          {"/operation", "verify"},
          {"/position", 1},
          {"/device", "zanKMR4210"},
          {"/simulated_board", true}}},
        {{"run", "setups/demo-verify.dld"},
         1,
         {{"/command", "run"},
          {"/rows/0/position", 1},
          {"/rows/0/status", "FAIL"},
          {"/rows/0/pass", false},
          {"/rows/3/device", "WXS07"}}},
        {{"check", "setups/demo.dld"},
         0,
         {{"/command", "check"},
          {"/rows/0/operation", "Program & Verify"},
          {"/rows/2/pass", true},
          {"/rows/1/file", "../jedec/demo-5110.jed"}}},
        {{"run", "setups/demo.dld"},
         0,
         {{"/rows/0/status", "PASS"},
          {"/rows/0/code", 0},
          {"/rows/0/result", "Operation is done. No error."},
          {"/rows/3/status", "PASS"},
          {"/code", nullptr}}},
        {{"op", "verify", "--pos", "2", "jedec/demo-5110.jed"},
         0,
         {{"/code", 0}, {"/file", "jedec/demo-5110.jed"}, {"/checksum", nullptr}}},
        {{"op", "checksum", "--pos", "1"}, 0, {{"/operation", "checksum"}, {"/code", 0}}, {"/checksum"}},
        {{"run", "setups/demo-checksum.dld"},
         0,
         {{"/rows/0/operation", "Checksum"}, {"/rows/0/pass", true}},
         {"/rows/0/checksum"}},
        {{"op", "verify", "--pos", "9", "jedec/demo-4210.jed"}, 1, {{"/device", nullptr}, {"/position", 9}}},
        {{"jedec", "info", "jedec/demo-4210.jed"},
         0,
         {{"/file", "jedec/demo-4210.jed"},
          {"/isp_device/model", "zanKMR4210"},
          {"/fuse_checksum/matches", true},
          {"/code", 0},
          {"/ues", false}},
         {"/fuse_checksum/computed", "/transmission_checksum/computed"}},
        {{"jedec", "info", "missing.jed"}, 1, {{"/code", -8}, {"/file", "missing.jed"}}},
        {{"board", "show", "demo.board"},
         0,
         {{"/chain", "ISP"}, {"/power", true}, {"/devices/0/model", "zanKMR4210"}, {"/devices/3/position", 4}},
         {"/devices/0/checksum"}},
        {{"board", "show", "missing.board"}, 1, {{"/file", "missing.board"}}},
        {{"stream", "build", "setups/demo.dld", "-o", "demo.isp"},
         0,
         {{"/command", "stream build"}, {"/rows/0/device", "4210"}}},
        {{"stream", "info", "demo.isp", "--steps"},
         0,
         {{"/chain", "ISP"}, {"/chips", 4}, {"/steps/0/step", 0}},
         {"/checksum"}},
        {{"stream", "info", "missing.isp"}, 1, {{"/file", "missing.isp"}}},
        {{"stream", "verify", "demo.isp"}, 0, {{"/command", "stream verify"}, {"/setup", "demo.isp"}}},
        {{"ate", "generate", "--tester", "zanpattern", "--source", "demo.isp", "--out", "vec"},
         0,
         {{"/tester", "zanpattern"}, {"/out", "vec"}, {"/code", 0}}},
        {{"ate", "generate", "--tester", "zanpattern", "--source", "missing.isp", "--out", "vec2"}, 1, {{"/files", 0}}},
        {{"ate", "replay", "vec"}, 0, {{"/started", true}, {"/files_played", 1}, {"/files_failed", 0}}},
        {{"ate", "replay", "missing"}, 1, {{"/base", "missing"}}},
    };
    for (const JsonCase& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        const Output r = run(args);
        const std::string line = c.args.front() + " " + c.args.at(1);
        EXPECT_EQ(r.status, c.status) << line << "\n" << r.err;
        nlohmann::json doc;
        // The whole of standard output is one document: parse() refuses anything before or after it.
        ASSERT_NO_THROW(doc = nlohmann::json::parse(r.out)) << line << "\n" << r.out;
        EXPECT_EQ(doc.at("ok"), c.status == 0) << line;
        for (const auto& [place, value] : c.values)
            EXPECT_EQ(doc.value(nlohmann::json::json_pointer(place), nlohmann::json("(missing)")), value)
                << line << " " << place << "\n"
                << doc.dump(1);
        for (const std::string& place : c.hex) {
            const auto& value = doc.at(nlohmann::json::json_pointer(place));
            EXPECT_TRUE(value.is_string() && std::regex_match(value.get<std::string>(), kHex4))
                << line << " " << place << ": " << value;
        }
    }
}

// A failed stream play: the document holds the play's code and the chips it names, from a setup (whose
// build said "no error") and from a stream file alike.
TEST_F(OutputMode, FailedStreamPlayGivesItsCodeAndChips) {
    std::string board = read_whole(dir_.path() / "demo.board");
    const std::string second = "device zanKMR5110\n";
    board.insert(board.find(second) + second.size(), "weak-fuse 0\n");  // the blank check reads it wrong
    std::ofstream(dir_.path() / "demo.board") << board;
    const Output run_setup = run({"stream", "run", "setups/demo.dld", "--json"});
    EXPECT_EQ(run_setup.status, 1) << run_setup.err;
    const auto doc = nlohmann::json::parse(run_setup.out);
    EXPECT_EQ(doc.at("ok"), false);
    EXPECT_EQ(doc.at("code"), -11) << doc.dump(1);
    EXPECT_EQ(doc.at("failing_chips"), nlohmann::json::array({2})) << doc.dump(1);
    EXPECT_EQ(doc.at("more_failing_chips"), false);

    // The board erased by that run: nothing verifies.
    ASSERT_EQ(run({"stream", "build", "setups/demo.dld", "-o", "demo.isp"}).status, 0);
    const Output verify = run({"stream", "verify", "demo.isp", "--json"});
    EXPECT_EQ(verify.status, 1) << verify.err;
    const auto verified = nlohmann::json::parse(verify.out);
    EXPECT_EQ(verified.at("code"), -11) << verified.dump(1);
    EXPECT_FALSE(verified.at("failing_chips").empty()) << verified.dump(1);
}

TEST_F(OutputMode, JsonFormsAreRefusedWhereACommandHasNone) {
    const Output r = run({"jedec", "new", "--device", "4210", "-o", "x.jed", "--json"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "torvex-cli: jedec new has no --json output\nsee 'torvex-cli --help'\n");
    EXPECT_FALSE(fs::exists(dir_.path() / "x.jed"));
}

// --quiet keeps the row table and nothing before it; a failure is still said, on standard error.
TEST_F(OutputMode, QuietLeavesTheTableAndTheErrors) {
    // On the erased board nothing verifies.
    const Output rows = run({"--quiet", "run", "setups/demo-verify.dld"});
    EXPECT_EQ(rows.status, 1);
    EXPECT_EQ(rows.out.find("Index:"), std::string::npos) << rows.out;
    EXPECT_NE(rows.out.find("FAIL"), std::string::npos) << rows.out;
    EXPECT_NE(rows.err.find("torvex-cli: row 1 (4210): "), std::string::npos) << rows.err;

    const Output normal = run({"run", "setups/demo.dld"});
    ASSERT_EQ(normal.status, 0) << normal.err;
    const auto table = normal.out.find("\nrow  device");
    ASSERT_NE(table, std::string::npos) << normal.out;
    ASSERT_NE(normal.out.find("Index: 1"), std::string::npos);
    for (const char* quiet : {"-q", "--quiet"}) {
        const Output r = run({"run", "setups/demo.dld", quiet});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, normal.out.substr(table)) << quiet;
    }
    const Output failed = run({"-q", "op", "verify", "--pos", "2", "missing.jed"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_NE(failed.err.find("torvex-cli: op verify --pos 2: -8 "), std::string::npos) << failed.err;
    fs::copy_file(fs::path(TORVEX_SOURCE_DIR) / "examples/boards/no-power.board", dir_.path() / "no-power.board");
    const Output scan = run({"-q", "scan", "--port", "sim:no-power.board"});
    EXPECT_EQ(scan.status, 1);
    EXPECT_EQ(scan.out, "");
    EXPECT_NE(scan.err.find("torvex-cli: scan: -6 "), std::string::npos) << scan.err;
}

TEST_F(OutputMode, VerboseTracesTheEngineOnStandardError) {
    const Output plain = run({"scan"});
    EXPECT_EQ(plain.err.find("entering function get_daisychain_elements"), std::string::npos) << plain.err;
    for (const char* verbose : {"-v", "--verbose"}) {
        const Output r = run({"scan", verbose});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, plain.out) << verbose;
        EXPECT_NE(r.err.find("entering function get_daisychain_elements"), std::string::npos) << r.err;
    }
    struct Refused {
        std::vector<std::string> args;
        const char* error;
    };
    for (const Refused& c : {Refused{{"-q", "scan", "-v"}, "--quiet and --verbose exclude each other"},
                             Refused{{"-v", "--trace", "t.txt", "scan"}, "--trace FILE excludes it"}}) {
        const Output r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir_.path() / "t.txt"));
    }
}

// Without a terminal the progress is there only when asked for: whole lines with the share done, and
// with --json on standard error, the document alone on standard output.
TEST_F(OutputMode, ProgressWithoutATerminalOnlyWhenAsked) {
    const std::regex progress_line(R"((^|\n)progress: row [0-9]+ of 4[^\n\r]*\([0-9]+%[^\n\r]*\)\n)");
    const Output plain = run({"run", "setups/demo.dld"});
    EXPECT_EQ(plain.out.find('%'), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find('\r'), std::string::npos);
    const Output forced = run({"run", "setups/demo.dld", "--progress"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(std::regex_search(forced.out, progress_line)) << forced.out;
    EXPECT_EQ(forced.out.find('\r'), std::string::npos);
    EXPECT_EQ(forced.out.find('\033'), std::string::npos);

    const Output json = run({"--progress", "--json", "run", "setups/demo.dld"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(nlohmann::json::accept(json.out)) << json.out;
    EXPECT_TRUE(std::regex_search(json.err, progress_line)) << json.err;
}

}  // namespace
}  // namespace torvex::test
