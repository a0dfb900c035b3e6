// gang as a real torvex-cli process: every board its own serial, log and record; a dead board fails
// alone; the range checked for every port before any board is touched; the --json document.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/production/production_rig.h"

namespace torvex::test {
namespace {

// Runs the gang command as a separate process on simulated boards kept in files, then judges it
// from outside: exit status, printed output, log files and what the board files hold. The rig
// supplies the setup, the boards and the database, which all runs in one test share.
class Gang : public ::testing::Test {
protected:
    Finished gang(const std::vector<std::string>& boards, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"gang", rig_.setup(), "--serial", "1000"};
        // Numbering starts at 1000 in every call, and each board file becomes a port of its own.
        for (const std::string& b : boards) args.insert(args.end(), {"--port", "sim:" + b});
        args.insert(args.end(), more.begin(), more.end());
        return rig_.cli(rig_.with_db(args));
    }
    ProductionRig rig_;
};

TEST_F(Gang, EveryBoardItsOwnNumberLogAndRecordAndADeadOneFailsAlone) {
    std::vector<std::string> boards;
    for (int i = 0; i < 4; ++i) boards.push_back(rig_.board("b" + std::to_string(i)));
    ProductionRig::kill_device(boards[2], 1);
    const Finished ran = gang(boards, {"--json"});
    EXPECT_EQ(ran.status, 1) << ran.output;
    // Skips whatever was printed ahead of the JSON document, which opens with a brace alone on its
    // line.
    const nlohmann::json document = nlohmann::json::parse(ran.output.substr(ran.output.find("{\n")));
    EXPECT_FALSE(document["ok"]);
    ASSERT_EQ(document["boards"].size(), 4u);
    std::set<std::int64_t> numbers;
    for (std::size_t i = 0; i < 4; ++i) {
        const nlohmann::json& board = document["boards"][i];
        EXPECT_EQ(board["port"], "sim:" + boards[i]);
        EXPECT_EQ(board["ok"], i != 2) << board;
        EXPECT_EQ(board["rows"].size(), 2u);
        // The dead board has a number as well, so four boards use four numbers.
        ASSERT_TRUE(board["serial"].is_number()) << board;
        numbers.insert(board["serial"].get<std::int64_t>());
        if (i != 2) {
            EXPECT_TRUE(rig_.board_holds(boards[i], board["serial"]));
        }
        // Its log: downld-PORT.log, the port's spec with its separators as "_".
        const std::string ending = std::filesystem::path(boards[i]).filename().string() + ".log";
        int logs = 0;
        for (const auto& entry : std::filesystem::directory_iterator(rig_.path())) {
            const std::string name = entry.path().filename().string();
            logs += name.starts_with("downld-sim_") && name.ends_with(ending) ? 1 : 0;
        }
        EXPECT_EQ(logs, 1) << ending;
    }
    // Compared as a set: which board gets which number is left open.
    EXPECT_EQ(numbers, (std::set<std::int64_t>{1000, 1001, 1002, 1003}));
}

TEST_F(Gang, TheRangeMustHoldEveryPortBeforeAnyBoardIsTouched) {
    const std::vector<std::string> boards{rig_.board("x"), rig_.board("y"), rig_.board("z")};
    std::vector<std::string> before;
    for (const std::string& b : boards) before.push_back(read_whole(b));
    // Three ports need 1000 to 1002, one past the end.
    const Finished refused = gang(boards, {"--serial-end", "1001"});
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("passes --serial-end 1001"), std::string::npos) << refused.output;
    for (std::size_t i = 0; i < boards.size(); ++i) EXPECT_EQ(read_whole(boards[i]), before[i]);
    // Two ports fit exactly, which also shows that the refused gang used up no number.
    EXPECT_EQ(gang({boards[0], boards[1]}, {"--serial-end", "1001"}).status, 0);
}

TEST_F(Gang, APortGivenTwiceOrNoneIsRefused) {
    const std::string board = rig_.board("once");
    // Status 2 is for a bad command line, 1 for a gang that was refused its range or had a board
    // fail.
    EXPECT_EQ(gang({board, board}).status, 2);
    EXPECT_EQ(gang({}).status, 2);
}

}  // namespace
}  // namespace torvex::test
