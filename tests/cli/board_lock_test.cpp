// Two torvex-cli processes on one board file: the board is locked from its reading to its saving, so in
// every interleaving of a setup run (programming, or verifying only) and an op program neither update is
// lost; --no-wait refuses a board another process holds. A served board is held as long as it is served.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <set>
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

// SIGINT while a command waits for the board: it stops waiting, touches nothing and exits with 130; the
// board server likewise.
TEST_F(BoardLock, ASignalEndsTheWaitForTheBoard) {
    fs::copy_file(work_.path() / "erased.board", work_.path() / "b.board", fs::copy_options::overwrite_existing);
    const std::string before = read_whole(work_.path() / "b.board");
    const std::set<std::string> names = names_in(work_.path());
    const int held = ::open((work_.path() / "b.board").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const std::vector<std::string> waiters[] = {
        {"--port", "sim:b.board", "op", "program", "--pos", "6", "a.jed"},
        {"--port", "sim:b.board", "--trace", "trace.txt", "run", "program.dld"},
        {"board", "serve", "b.board", "--xvc", "127.0.0.1:0"},
    };
    for (const auto& args : waiters) {
        SCOPED_TRACE(args[2]);
        const fs::path err = logs_.path() / "waiter.err";
        fs::remove(err);
        const Child waiter = start(work_.path(), args, logs_.path() / "waiter.out", err);
        const auto told = std::chrono::steady_clock::now() + 30s;
        while (read_whole(err).find("waiting for") == std::string::npos && std::chrono::steady_clock::now() < told)
            std::this_thread::sleep_for(1ms);
        ::kill(waiter.pid, SIGINT);
        // A command that went on waiting is ended here, and counted as a failure.
        const auto given = std::chrono::steady_clock::now() + 20s;
        const auto ended = [&] {
            siginfo_t info{};
            return ::waitid(P_PID, static_cast<id_t>(waiter.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   info.si_pid != 0;
        };
        while (!ended() && std::chrono::steady_clock::now() < given) std::this_thread::sleep_for(1ms);
        ::kill(waiter.pid, SIGKILL);
        EXPECT_EQ(wait_for(waiter), 130) << read_whole(err);
        EXPECT_NE(read_whole(err).find("stopped while waiting for b.board"), std::string::npos) << read_whole(err);
    }
    ::close(held);
    EXPECT_EQ(read_whole(work_.path() / "b.board"), before);
    EXPECT_EQ(names_in(work_.path()), names);
}

// The port a `board serve ... 127.0.0.1:0` printed in `out` once it listens (0 when it did not in time).
int served_port(const fs::path& out) {
    constexpr std::string_view kMarker = " on 127.0.0.1:";
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    for (;;) {
        const std::string text = read_whole(out);
        if (text.find("kHz at most") != std::string::npos) {
            const std::size_t at = text.find(kMarker);
            return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + kMarker.size());
        }
        if (std::chrono::steady_clock::now() > give_up) return 0;
        std::this_thread::sleep_for(1ms);
    }
}

// One remote_bitbang client that says goodbye at once; the server saves the board after it.
void one_client(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(fd, "Q", 1, MSG_NOSIGNAL), 1);
    ::close(fd);
}

bool says(const fs::path& file, const std::string& text) {
    return read_whole(file).find(text) != std::string::npos;
}

TEST_F(BoardLock, AServedBoardIsHeldUntilTheServerStops) {
    ASSERT_EQ(cli({"board", "new", "--chain", "4210,4210", "--jtag", "-o", "j.board"}), 0);
    const fs::path out = logs_.path() / "serve.out";
    const Child server = start(work_.path(), {"board", "serve", "j.board", "--remote-bitbang", "127.0.0.1:0"}, out,
                               logs_.path() / "serve.err");
    const int port = served_port(out);
    ASSERT_NE(port, 0) << read_whole(out) << read_whole(logs_.path() / "serve.err");

    const auto refused = [&](const std::vector<std::string>& args) {
        EXPECT_EQ(cli(args), 1) << read_whole(logs_.path() / "out.txt");
        EXPECT_TRUE(says(logs_.path() / "err.txt", "j.board is in use by another program"))
            << read_whole(logs_.path() / "err.txt");
    };
    refused({"--no-wait", "--port", "sim:j.board", "scan"});
    refused({"--no-wait", "board", "serve", "j.board", "--xvc", "127.0.0.1:0"});
    // Saved after a client, the board is still held: the lock went with it to the file saved.
    one_client(port);
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!says(out, "board saved to") && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(says(out, "board saved to")) << read_whole(out);
    refused({"--no-wait", "--port", "sim:j.board", "scan"});

    // A program that waits gets the board as the server saved it when it stops, and its update stays.
    const Child waiter = start(work_.path(), {"--port", "sim:j.board", "op", "program", "--pos", "2", "a.jed"},
                               logs_.path() / "op.out", logs_.path() / "op.err");
    const auto told = std::chrono::steady_clock::now() + 30s;
    while (!says(logs_.path() / "op.err", "waiting for") && std::chrono::steady_clock::now() < told)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(::waitpid(waiter.pid, nullptr, WNOHANG), 0) << read_whole(logs_.path() / "op.err");
    ::kill(server.pid, SIGTERM);
    EXPECT_EQ(wait_for(server), 0) << read_whole(logs_.path() / "serve.err");
    EXPECT_EQ(wait_for(waiter), 0) << read_whole(logs_.path() / "op.err");
    EXPECT_EQ(cli({"--port", "sim:j.board", "op", "verify", "--pos", "2", "a.jed"}), 0)
        << read_whole(logs_.path() / "out.txt");
}

}  // namespace
}  // namespace torvex::test
