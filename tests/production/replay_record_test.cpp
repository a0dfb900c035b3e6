// ate replay's record as real torvex-cli processes: a row per vector file of the set with the file's
// SHA-256 (taken by sha256sum), how it ended and what the replay said of it; the files after the one the
// replay ended in (a file it could not read) are rows without a status.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "tests/production/production_rig.h"

namespace torvex::test {
namespace {

std::string sha256sum(const std::string& file) {
    const Finished summed = run_process({find_on_path("sha256sum"), file}, 60'000);
    return summed.status == 0 ? summed.output.substr(0, 64) : "";
}

// A set of vector files from the rig's setup, and boards to play it on.
class ReplayRecord : public ::testing::Test {
protected:
    void SetUp() override {
        good_ = rig_.board("good");
        const Finished built =
            rig_.cli({"--port", "sim:" + good_, "stream", "build", rig_.setup(), "-o", rig_.file("lot.isp")});
        ASSERT_EQ(built.status, 0) << built.output;
        std::filesystem::create_directory(rig_.file("v"));
        const Finished made = rig_.cli({"ate", "generate", "--tester", "zanpattern", "--source", rig_.file("lot.isp"),
                                        "--out", rig_.file("v/B"), "--max", "8000"});
        ASSERT_EQ(made.status, 0) << made.output;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(made.output, m, std::regex(R"(ate generate: (\d+) file\(s\) written)")))
            << made.output;
        files_ = std::stoi(m[1]);
        ASSERT_GE(files_, 3) << "the set is cut into several files";
    }
    std::string vector_file(int i) const { return rig_.file("v/B" + std::to_string(i) + ".tst"); }

    // The one run the database holds after replaying `files` files on `board`.
    nlohmann::json replay(const std::string& board, int files, int expected_status) {
        const Finished played = rig_.cli(rig_.with_db(
            {"ate", "replay", rig_.file("v/B"), "--files", std::to_string(files), "--port", "sim:" + board}));
        EXPECT_EQ(played.status, expected_status) << played.output.substr(0, 2000);
        const Finished listed = rig_.cli(rig_.with_db({"history", "--json"}));
        const nlohmann::json runs = nlohmann::json::parse(listed.output.substr(listed.output.find('{')))["runs"];
        EXPECT_EQ(runs.size(), 1u);
        return runs.empty() ? nlohmann::json() : runs.back();
    }

    ProductionRig rig_;
    std::string good_;
    int files_ = 0;
};

TEST_F(ReplayRecord, EveryFileOfAPassingSetIsARowWithItsDigest) {
    const nlohmann::json run = replay(good_, files_, 0);
    EXPECT_EQ(run["command"], "ate replay");
    EXPECT_EQ(run["status"], "pass");
    ASSERT_EQ(run["rows"].size(), static_cast<std::size_t>(files_));
    for (int i = 0; i < files_; ++i) {
        const nlohmann::json& row = run["rows"][static_cast<std::size_t>(i)];
        EXPECT_EQ(row["position"], i);
        EXPECT_EQ(row["file"], vector_file(i));
        EXPECT_EQ(row["file_sha256"], sha256sum(vector_file(i))) << i;
        EXPECT_EQ(row["status"], "PASS") << i;
        EXPECT_EQ(row["code"], 0) << i;
    }
}

struct Fault {
    const char* name;
    int failing_file;  // the first file that fails; -1: any
    bool ends_replay;  // no further file is played
    int code;
    const char* said;  // in the failing row's result
};

class ReplayFault : public ReplayRecord, public ::testing::WithParamInterface<Fault> {};

// The first failing file is FAIL with its code and the replay's word, those before it PASS; those after it
// are played, or not reached when the replay ended there.
TEST_P(ReplayFault, TheFailingFileIsNamedWithItsCodeAndText) {
    const Fault& fault = GetParam();
    std::string board = good_;
    int set = files_;
    int failing = fault.failing_file;
    if (std::string_view(fault.name) == "weak_fuse") {
        // A programmed fuse that reads back erased: the vectors that compare it fail.
        board = rig_.file("weak.board");
        std::string text = read_whole(good_);
        const std::string first = "device zanKMR4210\n";
        ASSERT_NE(text.find(first), std::string::npos) << text;
        text.insert(text.find(first) + first.size(), "weak-fuse 0\n");
        std::ofstream(board) << text;
    } else if (std::string_view(fault.name) == "missing_file") {
        set = files_ + 2;
        failing = files_;
    } else {
        std::ofstream(vector_file(failing), std::ios::app) << "1101Q\n";  // SDO takes H, L or X
    }
    const nlohmann::json run = replay(board, set, 1);
    EXPECT_EQ(run["status"], "fail");
    ASSERT_EQ(run["rows"].size(), static_cast<std::size_t>(set));
    int failed_at = -1;
    for (int i = 0; i < set; ++i) {
        const nlohmann::json& row = run["rows"][static_cast<std::size_t>(i)];
        if (row["status"] == "FAIL" && failed_at < 0) failed_at = i;
        if (failed_at < 0) {
            EXPECT_EQ(row["status"], "PASS") << i;
        } else if (i > failed_at) {
            EXPECT_EQ(row["status"] == "", fault.ends_replay) << i << row;
            EXPECT_EQ(row["code"].is_null(), fault.ends_replay) << i << row;
        }
    }
    ASSERT_GE(failed_at, 0) << run.dump();
    if (failing >= 0) {
        EXPECT_EQ(failed_at, failing);
    }
    const nlohmann::json& row = run["rows"][static_cast<std::size_t>(failed_at)];
    EXPECT_EQ(row["code"], fault.code);
    EXPECT_NE(row["result"].get<std::string>().find(fault.said), std::string::npos) << row;
    EXPECT_EQ(row["file_sha256"], failing == files_ ? "" : sha256sum(vector_file(failed_at)));
}

INSTANTIATE_TEST_SUITE_P(Faults, ReplayFault,
                         ::testing::Values(Fault{"weak_fuse", -1, false, -33, "SDO = L, expected H line = "},
                                           Fault{"missing_file", -1, true, -8, ".tst"},
                                           Fault{"refused_line", 1, false, -33, "column 5 (SDO) holds"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvex::test
