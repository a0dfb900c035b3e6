// run --serial on simulated boards as real torvex-cli processes: numbers in turn, read back by ues chip;
// a failing board's number void and never given again; rework keeps a board's number; the range, a
// changed fuse file and a database that cannot be written refused before the board is touched.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/production/production_rig.h"

namespace torvex::test {
namespace {

// Checks how serial numbers are given out when torvex-cli programs simulated boards, through run
// and through stream run. Both fixtures own a rig, and each call is a separate process, so the
// next number can only come from the database that the calls share. Results are checked from three
// sides: the command's status and text, the history it left, and the board file read back.
// Refusals are checked by comparing the board file's bytes before and after.
class SerialRun : public ::testing::Test {
protected:
    // The start is 1000 in every call, also for later boards: the number a board gets follows from
    // the records already in the database. Extra options go after the fixed ones.
    Finished run(const std::string& board, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"run", rig_.setup(), "--port", "sim:" + board, "--serial", "1000"};
        args.insert(args.end(), more.begin(), more.end());
        return rig_.cli(rig_.with_db(args));
    }
    std::string chip_ues(const std::string& board) {
        const Finished shown = rig_.cli({"ues", "chip", "--pos", "1", "--port", "sim:" + board});
        EXPECT_EQ(shown.status, 0) << shown.output;
        return shown.output;
    }
    // Parsing starts at the first brace, to pass over text printed ahead of the document. With no
    // brace the whole output is parsed, so the failure comes from the JSON parser and not from
    // substr.
    nlohmann::json history(std::vector<std::string> more = {}) {
        std::vector<std::string> args{"history", "--json"};
        args.insert(args.end(), more.begin(), more.end());
        const Finished listed = rig_.cli(rig_.with_db(args));
        EXPECT_EQ(listed.status, 0) << listed.output;
        const std::size_t brace = listed.output.find('{');
        return nlohmann::json::parse(listed.output.substr(brace == std::string::npos ? 0 : brace));
    }
    // The test framework makes a new fixture for each test, so every test starts with its own
    // folder and no records, and its first number is 1000.
    ProductionRig rig_;
};

TEST_F(SerialRun, BoardsInTurnGetTheNextNumbersAndUesChipShowsThem) {
    const std::string before = read_whole(rig_.file("demo-4210.jed"));
    for (int i = 0; i < 3; ++i) {
        const std::string board = rig_.board("board" + std::to_string(i));
        const Finished ran = run(board);
        ASSERT_EQ(ran.status, 0) << ran.output;
        // The number is checked twice: as the tool reads it from the chip, and in the board file,
        // where board_holds also compares the fuses of both devices.
        EXPECT_NE(chip_ues(board).find(ProductionRig::serial_text(1000 + i)), std::string::npos);
        EXPECT_TRUE(rig_.board_holds(board, 1000 + i));
    }
    EXPECT_EQ(read_whole(rig_.file("demo-4210.jed")), before) << "the fuse file on disk is never changed";
    const nlohmann::json runs = history()["runs"];
    ASSERT_EQ(runs.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(runs[i]["serial"], 1000 + i);
        EXPECT_EQ(runs[i]["status"], "pass");
        EXPECT_EQ(runs[i]["rows"].size(), 2u);
    }
}

TEST_F(SerialRun, ADeadDeviceFailsItsNumberIsVoidAndTheNextBoardGetsTheNext) {
    ASSERT_EQ(run(rig_.board("good")).status, 0);
    const std::string dead = rig_.board("dead");
    ProductionRig::kill_device(dead, 1);  // its first device answers nothing
    const Finished failed = run(dead);
    EXPECT_EQ(failed.status, 1) << failed.output;
    const std::string next = rig_.board("next");
    ASSERT_EQ(run(next).status, 0);
    // 1000 went to the good board and 1001 to the dead one. The failed run still uses up its
    // number, so this board must hold 1002 and not 1001.
    EXPECT_NE(chip_ues(next).find(ProductionRig::serial_text(1002)), std::string::npos);
    const nlohmann::json runs = history()["runs"];
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1]["serial"], 1001);
    EXPECT_EQ(runs[1]["status"], "fail");
    EXPECT_EQ(history({"--failed"})["runs"].size(), 1u);
    EXPECT_EQ(history({"--serial", "1001"})["runs"][0]["status"], "fail");
}

// The first run gives 1000, the second finds it on the board and keeps it, and --new-serial moves
// the board on to 1001. History therefore holds two runs under 1000, and the third run is under
// 1001.
TEST_F(SerialRun, ABoardCarryingItsNumberKeepsItUnlessANewOneIsAsked) {
    const std::string board = rig_.board("rework");
    ASSERT_EQ(run(board).status, 0);
    const Finished again = run(board);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("serial 1000 (the board's own, kept)"), std::string::npos) << again.output;
    EXPECT_TRUE(rig_.board_holds(board, 1000));
    ASSERT_EQ(run(board, {"--new-serial"}).status, 0);
    EXPECT_TRUE(rig_.board_holds(board, 1001));
    EXPECT_EQ(history({"--serial", "1000"})["runs"].size(), 2u);
}

// Start and end are both 1000, so the range holds one number and the first board takes it. The
// second would need 1001; it is refused with its file unchanged and no record added, which leaves
// one run in the history.
TEST_F(SerialRun, TheEndOfTheRangeIsRefusedBeforeTheBoardIsTouched) {
    ASSERT_EQ(run(rig_.board("first"), {"--serial-end", "1000"}).status, 0);
    const std::string board = rig_.board("second");
    const std::string before = read_whole(board);
    const Finished refused = run(board, {"--serial-end", "1000"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("passes --serial-end 1000"), std::string::npos) << refused.output;
    EXPECT_EQ(read_whole(board), before);
    EXPECT_EQ(history()["runs"].size(), 1u);
}

TEST_F(SerialRun, AFuseFileChangedDuringTheLotIsRefused) {
    ASSERT_EQ(run(rig_.board("first")).status, 0);
    // An added newline is enough, as the bytes of the file count. The file belongs to the second
    // device, which takes no serial, so the check is not limited to the row with the number.
    std::ofstream(rig_.file("demo-5110.jed"), std::ios::app) << "\n";
    const std::string board = rig_.board("second");
    const std::string before = read_whole(board);
    const Finished refused = run(board);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("has changed since the lot's first run"), std::string::npos) << refused.output;
    EXPECT_EQ(read_whole(board), before);
}

TEST_F(SerialRun, ADatabaseThatCannotBeWrittenStopsTheRunBeforeTheFirstClock) {
    const std::string board = rig_.board("board");
    const std::string before = read_whole(board);
    // db() returns a reference, so this changes the path that with_db adds from here on. A folder
    // cannot be made beneath a regular file, so the database cannot be created.
    rig_.db() = rig_.file("lot.dld") + "/production.sqlite";  // its folder is a file
    // Both kinds of run must stop, as a run without a serial also has to be recorded unless
    // --no-record is given.
    for (const bool serial : {true, false}) {
        std::vector<std::string> args{"run", rig_.setup(), "--port", "sim:" + board};
        if (serial) args.insert(args.end(), {"--serial", "1000"});
        const Finished refused = rig_.cli(rig_.with_db(args));
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find("cannot be used"), std::string::npos) << refused.output;
        EXPECT_EQ(read_whole(board), before);
    }
    // --no-record runs without it; a serial cannot.
    EXPECT_EQ(rig_.cli({"run", rig_.setup(), "--port", "sim:" + board, "--no-record"}).status, 0);
    // Numbers are given out from the records, so the two options contradict each other and the
    // arguments are refused with status 2.
    EXPECT_EQ(rig_.cli({"run", rig_.setup(), "--port", "sim:" + board, "--no-record", "--serial", "1"}).status, 2);
}

TEST_F(SerialRun, TheNumberGoesIntoTheRowAskedForOrIsRefused) {
    // The setup has two rows, so row 3 does not exist.
    const Finished no_ues = run(rig_.board("a"), {"--serial-row", "3"});
    EXPECT_EQ(no_ues.status, 2) << no_ues.output;
    const std::string board = rig_.board("b");
    ASSERT_EQ(run(board, {"--serial-row", "2"}).status, 0);
    // The second device's UES is shorter: 10 digits against the 20 of the first. The number is
    // still 1000, which shows that the refused run above used none up.
    EXPECT_EQ(ProductionRig::board_ues(board, 2), production::serial_ues_text(1000, 10));
}

}  // namespace
}  // namespace torvex::test

namespace torvex::test {
namespace {

// stream run of a setup with --serial: the stream is built with the number in the row's UES; the lot is the
// setup's, shared with run.
class SerialStream : public ::testing::Test {
protected:
    // The target is a parameter, unlike in SerialRun, so that a test can also pass a built stream
    // file, which must be refused.
    Finished stream_run(const std::string& target, const std::string& board, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"stream", "run", target, "--port", "sim:" + board, "--serial", "1000"};
        args.insert(args.end(), more.begin(), more.end());
        return rig_.cli(rig_.with_db(args));
    }
    // Gives the serial and status of each run in history's order; a run without a serial shows as
    // -1, which cannot be mistaken for a number given from 1000 up.
    std::vector<std::pair<std::int64_t, std::string>> serials() {
        const Finished listed = rig_.cli(rig_.with_db({"history", "--json"}));
        const nlohmann::json document = nlohmann::json::parse(listed.output.substr(listed.output.find('{')));
        std::vector<std::pair<std::int64_t, std::string>> out;
        for (const nlohmann::json& run : document["runs"])
            out.emplace_back(run["serial"].is_null() ? -1 : run["serial"].get<std::int64_t>(), run["status"]);
        return out;
    }
    ProductionRig rig_;
};

TEST_F(SerialStream, EachBoardGetsTheNextNumberAndAFailedOnesIsVoid) {
    const std::string before = read_whole(rig_.file("demo-4210.jed"));
    const std::string a = rig_.board("a"), b = rig_.board("b"), dead = rig_.board("dead"), c = rig_.board("c");
    // The second device is the dead one, so the board fails even though the device that takes the
    // number still answers.
    ProductionRig::kill_device(dead, 2);
    for (const auto& [board, status] : std::vector<std::pair<std::string, int>>{{a, 0}, {b, 0}, {dead, 1}, {c, 0}}) {
        const Finished ran = stream_run(rig_.setup(), board);
        EXPECT_EQ(ran.status, status) << board << "\n" << ran.output;
    }
    // run continues the same lot.
    const std::string d = rig_.board("d");
    // Five boards on one lot: the stream runs give 1000 to 1003, with 1002 lost to the dead board,
    // and run goes on with 1004. Separate counting for the two commands would give 1000 again
    // here.
    ASSERT_EQ(rig_.cli(rig_.with_db({"run", rig_.setup(), "--port", "sim:" + d, "--serial", "1000"})).status, 0);
    const std::vector<std::pair<std::int64_t, std::string>> expected{
        {1000, "pass"}, {1001, "pass"}, {1002, "fail"}, {1003, "pass"}, {1004, "pass"}};
    EXPECT_EQ(serials(), expected);
    EXPECT_TRUE(rig_.board_holds(a, 1000));
    EXPECT_TRUE(rig_.board_holds(b, 1001));
    EXPECT_TRUE(rig_.board_holds(c, 1003));
    EXPECT_TRUE(rig_.board_holds(d, 1004));
    const Finished shown = rig_.cli({"ues", "chip", "--pos", "1", "--port", "sim:" + c});
    EXPECT_NE(shown.output.find(ProductionRig::serial_text(1003)), std::string::npos) << shown.output;
    EXPECT_EQ(read_whole(rig_.file("demo-4210.jed")), before) << "the fuse file on disk is never changed";
    // A board that carries its number keeps it in the stream too.
    const Finished again = stream_run(rig_.setup(), a);
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("serial 1000 (the board's own, kept)"), std::string::npos) << again.output;
    EXPECT_TRUE(rig_.board_holds(a, 1000));
}

TEST_F(SerialStream, AStreamFileOrNoRecordIsRefusedBeforeTheBoardIsTouched) {
    const std::string board = rig_.board("board");
    ASSERT_EQ(rig_.cli({"stream", "build", rig_.setup(), "-o", rig_.file("lot.isp"), "--port", "sim:" + board}).status,
              0);
    // Taken after the build, which is also given this board's port, so that the comparison below
    // covers the three refused runs and nothing else.
    const std::string before = read_whole(board);
    const Finished from_file = stream_run(rig_.file("lot.isp"), board);
    EXPECT_EQ(from_file.status, 2) << from_file.output;
    EXPECT_NE(from_file.output.find("--serial needs the setup"), std::string::npos) << from_file.output;
    const Finished unrecorded =
        rig_.cli({"stream", "run", rig_.setup(), "--port", "sim:" + board, "--serial", "1000", "--no-record"});
    EXPECT_EQ(unrecorded.status, 2) << unrecorded.output;
    // A step without --serial has nothing to apply to and is refused like the other two.
    EXPECT_EQ(rig_.cli({"stream", "run", rig_.setup(), "--port", "sim:" + board, "--serial-step", "2"}).status, 2);
    EXPECT_EQ(read_whole(board), before);
    EXPECT_TRUE(serials().empty()) << "a refused stream run leaves no record and gives no number";
    // The same board and setup take a number once asked rightly.
    ASSERT_EQ(stream_run(rig_.setup(), board).status, 0);
    // The board gets 1000, the very first number, so none of the refusals moved the count on.
    EXPECT_EQ(serials(), (std::vector<std::pair<std::int64_t, std::string>>{{1000, "pass"}}));
}

}  // namespace
}  // namespace torvex::test
