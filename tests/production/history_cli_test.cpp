// history and report over a database of varied runs (passes, failures, retests, a gang, a barcode, runs
// without serials), read by Python's json and csv modules, the report's figures counted again from the
// records by that script (check_history.py).
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/production/production_rig.h"

namespace torvex::test {
namespace {

// Runs torvex-cli as a real process on simulated boards and checks what its history and report
// commands give back afterwards. The first test fills a database with varied runs, saves three
// documents and has a Python script compare them. The others cover a database that does not exist
// yet, refused options, and which commands leave a record. Where runs are made they come before
// the listing, since the listing shows what earlier processes stored in the rig's database.
TEST(HistoryDocuments, ParseAndTheReportCountsWhatTheRecordsHold) {
    const std::string python = find_on_path("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    ProductionRig rig;
    const std::string a = rig.board("a"), b = rig.board("b"), c = rig.board("c");
    const std::string dead = rig.board("dead");
    // Positions count from 1, so this kills the zanKMR5110 and leaves the first device, whose UES
    // takes the serial, answering.
    ProductionRig::kill_device(dead, 2);
    const auto run = [&](const std::string& board, std::vector<std::string> more) {
        std::vector<std::string> args{"run", rig.setup(), "--port", "sim:" + board};
        args.insert(args.end(), more.begin(), more.end());
        return rig.cli(rig.with_db(args)).status;
    };
    EXPECT_EQ(run(a, {"--serial", "1000"}), 0);
    EXPECT_EQ(run(dead, {"--serial", "1000"}), 1);
    EXPECT_EQ(run(a, {"--serial", "1000"}), 0);  // retest: not a new board
    // The comma and the quotes in this id force quoting in the CSV and escaping in the JSON, so a
    // plain split on commas would misread it.
    EXPECT_EQ(run(b, {"--board-id", "PCB, \"7\""}), 0);
    EXPECT_EQ(run(dead, {"--board-id", "PCB-8"}), 1);
    EXPECT_EQ(run(dead, {}), 1);
    EXPECT_EQ(run(c, {"--operator", "night shift"}), 0);
    // Each port of a gang counts as a run of its own: the seven single runs above and these three
    // boards make the 10 runs looked for below. One dead board is enough for status 1.
    const Finished gang = rig.cli(rig.with_db({"gang", rig.setup(), "--serial", "1000", "--port", "sim:" + b, "--port",
                                               "sim:" + c, "--port", "sim:" + dead}));
    EXPECT_EQ(gang.status, 1) << gang.output;

    const auto save = [&](std::vector<std::string> args, const std::string& name) {
        ProcessOptions options;
        options.directory = rig.path();
        // Standard output goes to a file of its own and errors are dropped, so the script reads
        // the document with nothing mixed in.
        options.out_file = rig.file(name);
        options.err_file = "/dev/null";
        std::vector<std::string> argv{TORVEX_CLI};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(run_process(rig.with_db(argv), 60'000, options).status, 0) << name;
        return rig.file(name);
    };
    const std::string json = save({"history", "--json"}, "history.json");
    const std::string csv = save({"history", "--csv"}, "history.csv");
    const std::string report = save({"report", "--json"}, "report.json");
    const Finished checked = run_process(
        {python, std::string(TORVEX_SOURCE_DIR) + "/tests/production/check_history.py", json, csv, report}, 60'000);
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_NE(checked.output.find("10 runs"), std::string::npos) << checked.output;
}

TEST(HistoryDocuments, NoDatabaseYetIsNoRunsAndIsNotMade) {
    ProductionRig rig;
    const Finished listed = rig.cli(rig.with_db({"history", "--json"}));
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.output.find("\"runs\": []"), std::string::npos) << listed.output;
    EXPECT_FALSE(std::filesystem::exists(rig.db()));
    // Status 2 is the refusal of the arguments themselves: two formats at once, or a time that
    // cannot be read.
    EXPECT_EQ(rig.cli(rig.with_db({"history", "--json", "--csv"})).status, 2);
    EXPECT_EQ(rig.cli(rig.with_db({"history", "--since", "last week"})).status, 2);
}

}  // namespace
}  // namespace torvex::test

namespace torvex::test {
namespace {

TEST(Recording, EveryCommandThatWorksOnTheBoardIsRecordedOnce) {
    ProductionRig rig;
    const std::string board = "sim:" + rig.board("b");
    const std::string demo = rig.file("demo.board");
    std::filesystem::copy_file(std::string(TORVEX_SOURCE_DIR) + "/examples/boards/demo.board", demo);
    const std::string vectors = std::string(TORVEX_SOURCE_DIR) + "/examples/vectors/demo";
    // Each command line is paired with the name history must give it; an empty name means no
    // record. The order matters: stream run programs the board that the two verifies then compare,
    // and the recorded names are checked in this order.
    const std::vector<std::pair<std::vector<std::string>, std::string>> commands{
        {{"stream", "run", rig.setup(), "--port", board}, "stream run"},
        {{"stream", "verify", rig.setup(), "--port", board}, "stream verify"},
        {{"op", "verify", "--pos", "1", rig.file("demo-4210.jed"), "--port", board}, "op verify"},
        {{"ate", "replay", vectors, "--port", "sim:" + demo}, "ate replay"},
        {{"op", "checkfile", "--pos", "1", rig.file("demo-4210.jed"), "--port", board}, ""},  // no board: none
        {{"run", rig.setup(), "--port", board, "--no-record"}, ""},
    };
    std::vector<std::string> expected;
    for (const auto& [args, recorded] : commands) {
        const bool unrecorded = std::find(args.begin(), args.end(), "--no-record") != args.end();
        const Finished ran = rig.cli(unrecorded ? args : rig.with_db(args));
        EXPECT_EQ(ran.status, 0) << ran.output;
        if (!recorded.empty()) expected.push_back(recorded);
    }
    const Finished listed = rig.cli(rig.with_db({"history", "--json"}));
    const nlohmann::json runs = nlohmann::json::parse(listed.output.substr(listed.output.find('{')))["runs"];
    std::vector<std::string> commands_recorded;
    for (const nlohmann::json& run : runs) {
        commands_recorded.push_back(run["command"]);
        EXPECT_EQ(run["status"], "pass") << run;
        EXPECT_FALSE(run["setup_sha256"].get<std::string>().empty()) << run;
    }
    EXPECT_EQ(commands_recorded, expected);
    // Index 2 is op verify, the third recorded command. It is given a fuse file instead of a
    // setup, so both digests are of that one file.
    EXPECT_EQ(runs[2]["rows"][0]["device"], "zanKMR4210");
    EXPECT_EQ(runs[2]["rows"][0]["file_sha256"], runs[2]["setup_sha256"]);
}

}  // namespace
}  // namespace torvex::test
