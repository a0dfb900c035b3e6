// Two torvex-cli processes on one board file: the board is locked from its reading to its saving, so in
// every interleaving of a setup run (programming, or verifying only) and an op program neither update is
// lost; --no-wait refuses a board another process holds.
#include <gtest/gtest.h>

#include <sys/file.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {
namespace {

using namespace std::chrono_literals;

constexpr int kDevices = 10;  // rows 1-5 belong to the setup runs, 6-10 to op program

std::string setup_of(const char* operation_of_the_first_five) {
    std::string text;
    for (int row = 1; row <= kDevices; ++row)
        text += std::string("4210  ") + (row <= 5 ? operation_of_the_first_five : "NOP") + "    a.jed \r\n";
    return text;
}

class BoardLock : public ::testing::Test {
protected:
    void SetUp() override {
        std::string chain = "4210";
        for (int row = 2; row <= kDevices; ++row) chain += ",4210";
        ASSERT_EQ(cli({"board", "new", "--chain", chain, "-o", "erased.board"}), 0);
        ASSERT_EQ(cli({"jedec", "new", "--device", "4210", "--seed", "9", "-o", "a.jed"}), 0);
        work_.write("program.dld", setup_of("PV"));
        work_.write("verify.dld", setup_of("V "));
        fs::copy_file(work_.path() / "erased.board", work_.path() / "five.board");
        ASSERT_EQ(cli({"--port", "sim:five.board", "run", "program.dld"}), 0);
    }
    int cli(const std::vector<std::string>& args) { return run_to_end(work_.path(), args, logs_.path()); }

    TempDir work_{"torvex-lock"};
    TempDir logs_{"torvex-lock-logs"};
};

TEST_F(BoardLock, NoInterleavingOfTwoProcessesLosesAnUpdate) {
    for (int i = 0; i < 20; ++i) {
        const bool verify_only = i % 2 == 1;
        const int position = 6 + (i / 2) % 5;
        const auto delay = std::chrono::milliseconds(15 * (i / 4));
        const bool run_first = i % 4 < 2;
        SCOPED_TRACE(std::string(verify_only ? "verify-only run" : "programming run") + ", op program at " +
                     std::to_string(position) + ", the second started " + std::to_string(delay.count()) + " ms later" +
                     (run_first ? " (the run first)" : " (op program first)"));
        fs::copy_file(work_.path() / (verify_only ? "five.board" : "erased.board"), work_.path() / "b.board",
                      fs::copy_options::overwrite_existing);
        const auto start_run = [&] {
            return start(work_.path(), {"--port", "sim:b.board", "run", verify_only ? "verify.dld" : "program.dld"},
                         logs_.path() / "run.out", logs_.path() / "run.err");
        };
        const auto start_op = [&] {
            return start(work_.path(),
                         {"--port", "sim:b.board", "op", "program", "--pos", std::to_string(position), "a.jed"},
                         logs_.path() / "op.out", logs_.path() / "op.err");
        };
        const Child first = run_first ? start_run() : start_op();
        std::this_thread::sleep_for(delay);
        const Child second = run_first ? start_op() : start_run();
        const int first_status = wait_for(first);
        const int second_status = wait_for(second);
        EXPECT_EQ(first_status, 0) << read_whole(logs_.path() / (run_first ? "run.out" : "op.out"));
        EXPECT_EQ(second_status, 0) << read_whole(logs_.path() / (run_first ? "op.out" : "run.out"));
        // Both updates on the board: rows 1-5 and the op's position hold the map.
        std::string check;
        for (int row = 1; row <= kDevices; ++row)
            check += std::string("4210  ") + (row <= 5 || row == position ? "V " : "NOP") + "    a.jed \r\n";
        work_.write("check.dld", check);
        EXPECT_EQ(cli({"--port", "sim:b.board", "run", "check.dld"}), 0) << read_whole(logs_.path() / "out.txt");
    }
}

// The lock held here, as another program would hold it: --no-wait refuses at once, without it the
// command says it waits and goes on once the lock is let go.
TEST_F(BoardLock, ABoardAnotherProgramHoldsIsWaitedForOrRefused) {
    fs::copy_file(work_.path() / "erased.board", work_.path() / "b.board", fs::copy_options::overwrite_existing);
    const int held = ::open((work_.path() / "b.board").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(cli({"--no-wait", "--port", "sim:b.board", "scan"}), 1);
    EXPECT_NE(read_whole(logs_.path() / "err.txt").find("b.board is in use by another program"), std::string::npos)
        << read_whole(logs_.path() / "err.txt");
    const Child waiter = start(work_.path(), {"--port", "sim:b.board", "op", "program", "--pos", "6", "a.jed"},
                               logs_.path() / "op.out", logs_.path() / "op.err");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(::waitpid(waiter.pid, nullptr, WNOHANG), 0) << "the command did not wait for the lock";
    ::close(held);
    EXPECT_EQ(wait_for(waiter), 0) << read_whole(logs_.path() / "op.err");
    EXPECT_NE(read_whole(logs_.path() / "op.err").find("waiting for"), std::string::npos)
        << read_whole(logs_.path() / "op.err");
}

}  // namespace
}  // namespace torvex::test
