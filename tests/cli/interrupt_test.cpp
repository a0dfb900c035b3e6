// SIGINT at twenty moments of a 60-row Program & Verify run of a real torvex-cli process: it ends with
// 130 and one line, every row it reported PASS verifies on the board it saved, the log's last line says
// where it stopped, and no temporary file is left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::vector<std::string> kModels = {"WXS07", "4210", "5110"};
constexpr int kRows = 60;

std::string model_of(int row) {
    return kModels[static_cast<std::size_t>(row - 1) % kModels.size()];
}

// The rows the printed table shows as PASS.
std::set<int> passed_rows(const std::string& table) {
    std::set<int> rows;
    const std::regex row_line(R"(^\s*(\d+)\s+\S+\s+Program & Verify\s+PASS\b)");
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, row_line)) rows.insert(std::stoi(m[1]));
    }
    return rows;
}

// The last line of the text that holds more than white space.
std::string last_line(const std::string& text) {
    std::istringstream in(text);
    std::string last;
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
    return last;
}

// Waits until the program has said it uses the simulated board: its signal handlers are in place by then, so
// a signal sent from here on asks for an orderly stop instead of killing a program that has not started.
void wait_until_started(const fs::path& err) {
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (read_whole(err).find("using a simulated board") == std::string::npos &&
           std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(1ms);
}

class Interrupt : public ::testing::Test {
protected:
    void SetUp() override {
        std::string chain;
        std::string setup;
        for (int row = 1; row <= kRows; ++row) {
            chain += (row > 1 ? "," : "") + model_of(row);
            setup += model_of(row) + "  PV    " + model_of(row) + ".jed \r\n";
        }
        ASSERT_EQ(run_to_end(work_.path(), {"board", "new", "--chain", chain, "-o", "erased.board"}, logs_.path()), 0);
        for (const std::string& model : kModels)
            ASSERT_EQ(run_to_end(work_.path(), {"jedec", "new", "--device", model, "-o", model + ".jed"}, logs_.path()),
                      0);
        work_.write("run.dld", setup);
    }

    // A fresh erased board as b.board, and the run started on it (`extra` before the command).
    Child start_run(const std::vector<std::string>& extra = {}) {
        fs::copy_file(work_.path() / "erased.board", work_.path() / "b.board", fs::copy_options::overwrite_existing);
        fs::remove(logs_.path() / "err.txt");  // so that the last run's notice is not taken for this one's
        std::vector<std::string> args = {"--port", "sim:b.board"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"run", "run.dld"});
        return start(work_.path(), args, logs_.path() / "out.txt", logs_.path() / "err.txt");
    }

    // How long a whole run with `extra` takes, its outputs left in place.
    std::chrono::steady_clock::duration whole_run(const std::vector<std::string>& extra = {}) {
        const Child child = start_run(extra);
        wait_until_started(logs_.path() / "err.txt");
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(wait_for(child), 0) << read_whole(logs_.path() / "out.txt");
        return std::chrono::steady_clock::now() - started;
    }

    TempDir work_{"torvex-interrupt"};
    TempDir logs_{"torvex-interrupt-logs"};
};

// The twenty moments from 5 % to 81 % of the whole run, in four cases of five that run side by side.
struct Moments {
    int first_percent, last_percent;  // every 4 %
};

class InterruptAtAMoment : public Interrupt, public ::testing::WithParamInterface<Moments> {};

TEST_P(InterruptAtAMoment, TheRunStopsInOrderAndKeepsWhatWasDone) {
    const auto whole_run = this->whole_run();
    ASSERT_EQ(passed_rows(read_whole(logs_.path() / "out.txt")).size(), std::size_t{kRows});
    const std::set<std::string> names = names_in(work_.path());

    for (int percent = GetParam().first_percent; percent <= GetParam().last_percent; percent += 4) {
        auto delay = whole_run * percent / 100;
        int status = 0;
        // A machine busy elsewhere makes runs last longer or shorter than the one measured: a run that was
        // over before its signal came is started again with half the delay.
        for (int attempt = 0; attempt < 4 && status == 0; ++attempt, delay /= 2) {
            const Child child = start_run();
            wait_until_started(logs_.path() / "err.txt");
            std::this_thread::sleep_for(delay);
            ::kill(child.pid, SIGINT);
            status = wait_for(child);
        }
        SCOPED_TRACE("SIGINT after " + std::to_string(std::chrono::duration<double>(delay * 2).count()) + " s");
        const std::string out = read_whole(logs_.path() / "out.txt");
        const std::string err = read_whole(logs_.path() / "err.txt");
        ASSERT_EQ(status, 130) << out << err;
        EXPECT_EQ(last_line(err).rfind("torvex-cli: interrupted", 0), 0u) << err;
        const std::string log = read_whole(work_.path() / "downld.log");
        EXPECT_EQ(last_line(log).rfind("Run Operation: interrupted at row ", 0), 0u) << last_line(log);
        EXPECT_EQ(names_in(work_.path()), names) << "a temporary file was left behind";

        // Every row reported PASS holds its file on the saved board: a verify-only run of those rows.
        const std::set<int> passed = passed_rows(out);
        EXPECT_LT(passed.size(), std::size_t{kRows});
        std::string verify;
        for (int row = 1; row <= kRows; ++row)
            verify += model_of(row) + (passed.contains(row) ? "  V     " : "  NOP   ") + model_of(row) + ".jed \r\n";
        work_.write("verify.dld", verify);
        const int verified = run_to_end(work_.path(), {"--port", "sim:b.board", "run", "verify.dld"}, logs_.path());
        EXPECT_EQ(verified, 0) << read_whole(logs_.path() / "out.txt");
        fs::remove(work_.path() / "verify.dld");
    }
}

INSTANTIATE_TEST_SUITE_P(AtAnyMoment, InterruptAtAMoment,
                         ::testing::Values(Moments{5, 21}, Moments{25, 41}, Moments{45, 61}, Moments{65, 81}),
                         [](const ::testing::TestParamInfo<Moments>& info) {
                             return "at_" + std::to_string(info.param.first_percent) + "_to_" +
                                    std::to_string(info.param.last_percent) + "_percent";
                         });

// Asked twice, the program ends at once, whether the second signal comes with the first or while the
// orderly stop is saving the board, the log and the trace: no hidden temporary file stays beside them, and
// each of them is its old whole self or a new whole one.
struct SecondSignal {
    int percent;                           // of the whole run, when the first signal comes
    std::chrono::microseconds then_after;  // when the second one follows it
};
// The eight moments, two to a case.
struct SecondSignals {
    const char* name;
    SecondSignal moments[2];
};

class InterruptTwice : public Interrupt, public ::testing::WithParamInterface<SecondSignals> {};

TEST_P(InterruptTwice, TheSecondSignalEndsAtOnceLeavingNoTemporaryFile) {
    const std::vector<std::string> trace = {"--trace", "trace.txt"};
    const auto whole_run = this->whole_run(trace);
    const std::set<std::string> names = names_in(work_.path());
    ASSERT_TRUE(names.contains("trace.txt"));

    for (const SecondSignal& moment : GetParam().moments) {
        SCOPED_TRACE("at " + std::to_string(moment.percent) + " %, the second signal " +
                     std::to_string(moment.then_after.count()) + " us after the first");
        const Child child = start_run(trace);
        wait_until_started(logs_.path() / "err.txt");
        std::this_thread::sleep_for(whole_run * moment.percent / 100);
        ::kill(child.pid, SIGINT);
        std::this_thread::sleep_for(moment.then_after);
        ::kill(child.pid, SIGINT);
        const int status = wait_for(child);
        EXPECT_TRUE(status == 130 || status == 0) << status << read_whole(logs_.path() / "err.txt");

        EXPECT_EQ(names_in(work_.path()), names) << "a temporary file was left behind";
        const std::string log = last_line(read_whole(work_.path() / "downld.log"));
        EXPECT_EQ(log.rfind("Run Operation: ", 0), 0u) << "the log is not whole: " << log;
        EXPECT_EQ(run_to_end(work_.path(), {"board", "show", "b.board"}, logs_.path()), 0)
            << read_whole(logs_.path() / "err.txt");
    }
}

INSTANTIATE_TEST_SUITE_P(
    ASecondSignal, InterruptTwice,
    ::testing::Values(SecondSignals{"at_5_and_20_percent_with_the_first", {{5, 0us}, {20, 0us}}},
                      SecondSignals{"at_35_and_50_percent_200_and_1000_us_later", {{35, 200us}, {50, 1000us}}},
                      SecondSignals{"at_65_and_80_percent_3_and_10_ms_later", {{65, 3000us}, {80, 10000us}}},
                      SecondSignals{"at_95_percent_with_the_first_and_2_ms_later", {{95, 0us}, {95, 2000us}}}),
    [](const ::testing::TestParamInfo<SecondSignals>& info) { return std::string(info.param.name); });

// Check Configuration Setup stopped by SIGINT: the row whose fuse file is a FIFO holds the check until the
// signal has come; the check then stops before the next row, says where in its log, and exits with 130.
TEST_F(Interrupt, CheckStopsBeforeTheNextRowAndSaysWhere) {
    fs::copy_file(work_.path() / "erased.board", work_.path() / "b.board", fs::copy_options::overwrite_existing);
    for (const int held : {1, 30, kRows - 1}) {
        SCOPED_TRACE("held at row " + std::to_string(held));
        const fs::path fifo = work_.path() / "held.jed";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::string setup;
        for (int row = 1; row <= kRows; ++row)
            setup += model_of(row) + "  PV    " + (row == held ? "held" : model_of(row)) + ".jed \r\n";
        work_.write("check.dld", setup);
        fs::remove(logs_.path() / "err.txt");
        const Child child = start(work_.path(), {"--port", "sim:b.board", "check", "check.dld"},
                                  logs_.path() / "out.txt", logs_.path() / "err.txt");
        wait_until_started(logs_.path() / "err.txt");
        const int writer = ::open(fifo.c_str(), O_WRONLY);  // returns once the check opened the file
        ASSERT_GE(writer, 0);
        ::kill(child.pid, SIGINT);
        // The signal ends the check's wait for the held row's bytes; whether they still reach it does not
        // matter (a write after it let the file go fails, hence no SIGPIPE here).
        const std::string jedec = read_whole(work_.path() / (model_of(held) + ".jed"));
        const auto old_pipe = ::signal(SIGPIPE, SIG_IGN);
        [[maybe_unused]] const ssize_t written = ::write(writer, jedec.data(), jedec.size());
        ::signal(SIGPIPE, old_pipe);
        ::close(writer);

        const int status = wait_for(child);
        const std::string err = read_whole(logs_.path() / "err.txt");
        EXPECT_EQ(status, 130) << err;
        EXPECT_EQ(last_line(err).rfind("torvex-cli: interrupted", 0), 0u) << err;
        EXPECT_EQ(last_line(read_whole(work_.path() / "downld.log")),
                  "Check configuration setup: interrupted at row " + std::to_string(held + 1) + " of " +
                      std::to_string(kRows) + "; the board is released.\r");
        fs::remove(fifo);
    }
}

}  // namespace
}  // namespace torvex::test
