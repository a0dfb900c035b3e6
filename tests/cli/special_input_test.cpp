// Inputs that can be read only once, and waits that may never end, in real torvex-cli processes: a setup
// given as a FIFO, as a pipe on standard input (/dev/stdin) or as `<(...)` (/dev/fd/N) is read whole once
// by check and run; and whatever a command waits for (a FIFO's writer, a board another program holds, the
// rest of an SVF play), the first SIGINT or SIGTERM ends it in order within a second, exit status 130.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Every wait here would last for ever without the stop; ending well inside this shows the stop ended it,
// on however busy a machine (bench/cli/stop_latency measures how soon: within a second).
constexpr auto kEnded = 5s;

// How the setup reaches the program.
enum class Way { fifo, standard_input, process_substitution };

struct Process {
    pid_t pid = -1;
};

// torvex-cli in `dir`, output in out.txt and err.txt; `input` (when not -1) becomes its standard input and
// its descriptor 63, as a shell hands a pipe to `<(...)`.
Process start(const fs::path& dir, const std::vector<std::string>& args, int input = -1) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(97);
        const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = input >= 0 ? input : ::open("/dev/null", O_RDONLY);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::dup2(in, 0);
        ::dup2(in, 63);
        std::vector<char*> argv{const_cast<char*>(TORVEX_CLI)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(TORVEX_CLI, argv.data());
        ::_exit(98);
    }
    return {pid};
}

// Waits until process `p` has run `seconds` of processor time of its own (at most a minute).
bool wait_for_cpu_time(Process p, double seconds) {
    const auto until = Clock::now() + 60s;
    while (Clock::now() < until) {
        std::ifstream stat("/proc/" + std::to_string(p.pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // utime and stime are the 14th and 15th fields; the 2nd, the name in parentheses, holds no ')'.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long long ticks = 0;
        for (int k = 3; k <= 15 && fields >> field; ++k)
            if (k >= 14) ticks += std::stoll(field);
        if (static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK)) >= seconds) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// The exit status; a death by a signal counts as -1 (the handlers were not in place: no orderly stop).
int exit_status(Process p) {
    int status = 0;
    ::waitpid(p.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SpecialInputs : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path examples = fs::path(TORVEX_SOURCE_DIR) / "examples";
        fs::copy_file(examples / "boards/demo.board", dir() / "p.board");
        fs::copy_file(examples / "boards/jtag.board", dir() / "j.board");
        ASSERT_EQ(exit_status(start(dir(), {"jedec", "new", "--device", "4210", "-o", "a.jed"})), 0);
        // Absolute names: a setup read from a pipe has no folder of its own to find its files in.
        setup_ = "4210  PV    " + (dir() / "a.jed").string() +
                 " \r\n5110  NOP     \r\n26M08  NOP     \r\nWXS07  NOP     \r\n";
        work_.write("s.dld", setup_);
    }
    const fs::path& dir() const { return work_.path(); }
    std::string err() const { return read_whole(dir() / "err.txt"); }
    std::string out() const { return read_whole(dir() / "out.txt"); }

    // A FIFO at `name` with nobody at its write end.
    fs::path fifo(const std::string& name) const {
        const fs::path path = dir() / name;
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }
    // Waits until the program holds `fifo` open for reading (a writer may then open it without waiting);
    // the descriptor of that writer, which never writes.
    static int wait_for_reader(const fs::path& fifo) {
        const auto until = Clock::now() + 10s;
        while (Clock::now() < until) {
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) return writer;
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    bool wait_for_err(const std::string& text) const {
        const auto until = Clock::now() + 10s;
        while (Clock::now() < until) {
            if (err().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // Sends `signal` and gives the exit status, with how long the program took to end after it. A program
    // still there after five seconds is killed: -1.
    static std::pair<int, Clock::duration> stop(Process p, int signal) {
        const auto sent = Clock::now();
        ::kill(p.pid, signal);
        int status = 0;
        while (::waitpid(p.pid, &status, WNOHANG) == 0) {
            if (Clock::now() - sent > 5s) {
                ::kill(p.pid, SIGKILL);
                ::waitpid(p.pid, &status, 0);
                return {-1, Clock::now() - sent};
            }
            std::this_thread::sleep_for(5ms);
        }
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Clock::now() - sent};
    }

    TempDir work_{"torvex-special-inputs"};
    std::string setup_;
};

TEST_F(SpecialInputs, CheckAndRunReadASetupThatCanBeReadOnlyOnce) {
    for (const char* command : {"check", "run"}) {
        for (const Way way : {Way::fifo, Way::standard_input, Way::process_substitution}) {
            const std::string name = way == Way::fifo             ? "a FIFO"
                                     : way == Way::standard_input ? "/dev/stdin"
                                                                  : "/dev/fd/63";
            SCOPED_TRACE(std::string(command) + " on " + name);
            fs::copy_file(fs::path(TORVEX_SOURCE_DIR) / "examples/boards/demo.board", dir() / "p.board",
                          fs::copy_options::overwrite_existing);
            Process p;
            if (way == Way::fifo) {
                const fs::path path = fifo("s.fifo");
                p = start(dir(), {"--port", "sim:p.board", command, path.string()});
                const int writer = wait_for_reader(path);
                ASSERT_GE(writer, 0);
                ::fcntl(writer, F_SETFL, 0);
                EXPECT_EQ(::write(writer, setup_.data(), setup_.size()), static_cast<ssize_t>(setup_.size()));
                ::close(writer);
                fs::remove(path);
            } else {
                int ends[2];
                ASSERT_EQ(::pipe(ends), 0);
                // The whole setup is in the pipe and its writer gone before the program starts.
                EXPECT_EQ(::write(ends[1], setup_.data(), setup_.size()), static_cast<ssize_t>(setup_.size()));
                ::close(ends[1]);
                const std::string arg = way == Way::standard_input ? "/dev/stdin" : "/dev/fd/63";
                p = start(dir(), {"--port", "sim:p.board", command, arg}, ends[0]);
                ::close(ends[0]);
            }
            EXPECT_EQ(exit_status(p), 0) << out() << err();
            EXPECT_NE(out().find("  4  WXS07"), std::string::npos) << "all four rows read:\n" << out();
            EXPECT_NE(out().find("  1  4210    Program & Verify  PASS"), std::string::npos) << out();
        }
    }
}

struct Wait {
    const char* name;
    std::vector<std::string> args;  // "FIFO" stands for the FIFO that is never written
    const char* fifo_name;          // the FIFO's name ("" for none)
};

// Every command that reads a file that may be a FIFO, waiting there for a writer that never writes.
const Wait kFifoWaits[] = {
    {"check_setup", {"--port", "sim:p.board", "check", "FIFO"}, "s.dld.fifo"},
    {"run_setup", {"--port", "sim:p.board", "run", "FIFO"}, "s.dld.fifo"},
    {"op_fuse_file", {"--port", "sim:p.board", "op", "verify", "--pos", "1", "FIFO"}, "f.jed"},
    {"stream_run_stream", {"--port", "sim:p.board", "stream", "run", "FIFO"}, "f.isp"},
    {"ate_replay_vectors", {"--port", "sim:p.board", "ate", "replay", "v"}, "v0.tst"},
    {"ate_generate_source",
     {"ate", "generate", "--tester", "zanpattern", "--source", "src", "--out", "out/v"},
     "src.isp"},
    {"ate_generate_header",
     {"ate", "generate", "--tester", "hp3070", "--source", "s.isp", "--header", "FIFO", "--out", "out/v"},
     "head"},
    {"ate_generate_genrad_configuration",
     {"ate", "generate", "--tester", "genrad", "--source", "s.isp", "--header", "s.dld", "--genrad-config", "FIFO",
      "--out", "out/v"},
     "config"},
    {"svf_play_file", {"--port", "sim:j.board", "svf", "play", "FIFO"}, "c.svf"},
};

void PrintTo(const Wait& wait, std::ostream* os) {
    *os << wait.name;
}

class FifoWait : public SpecialInputs, public ::testing::WithParamInterface<std::tuple<Wait, int>> {};

TEST_P(FifoWait, TheFirstSignalEndsTheWaitWithinASecond) {
    const auto& [wait, signal] = GetParam();
    fs::create_directory(dir() / "out");
    ASSERT_EQ(exit_status(start(dir(), {"--port", "sim:p.board", "stream", "build", "s.dld", "-o", "s.isp"})), 0)
        << err();
    const fs::path path = fifo(wait.fifo_name);
    std::vector<std::string> args = wait.args;
    for (std::string& a : args)
        if (a == "FIFO") a = path.string();
    const Process p = start(dir(), args);
    const int writer = wait_for_reader(path);
    ASSERT_GE(writer, 0) << "the program never opened " << path << "\n" << err();
    std::this_thread::sleep_for(200ms);  // it waits in the read by now
    const auto [status, took] = stop(p, signal);
    ::close(writer);
    EXPECT_EQ(status, 130) << out() << err();
    EXPECT_LT(took, kEnded);
    const std::string said = out() + err();
    EXPECT_NE(said.find("stopped while waiting for "), std::string::npos) << said;
    EXPECT_NE(said.find(wait.fifo_name), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(dir() / "out")) << "nothing was generated";
}

INSTANTIATE_TEST_SUITE_P(EveryInput, FifoWait,
                         ::testing::Combine(::testing::ValuesIn(kFifoWaits), ::testing::Values(SIGINT, SIGTERM)),
                         [](const ::testing::TestParamInfo<std::tuple<Wait, int>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == SIGINT ? "_SIGINT" : "_SIGTERM");
                         });

// An output that is a FIFO waits for its reader: the first signal ends that wait too.
TEST_F(SpecialInputs, TheFirstSignalEndsTheWaitForAReaderOfAnOutput) {
    const fs::path path = fifo("out.fifo");
    const std::vector<std::vector<std::string>> writers = {
        {"--trace", path.string(), "--port", "sim:p.board", "scan"},
        {"jedec", "new", "--device", "4210", "-o", path.string()},
    };
    for (const auto& args : writers) {
        SCOPED_TRACE(args[0]);
        const Process p = start(dir(), args);
        std::this_thread::sleep_for(300ms);
        const auto [status, took] = stop(p, SIGINT);
        EXPECT_EQ(status, 130) << out() << err();
        EXPECT_LT(took, kEnded);
        EXPECT_NE(err().find("stopped while waiting for a reader of " + path.string()), std::string::npos) << err();
    }
}

// A question on a terminal waits for a person: the first signal ends that wait, and the file is kept.
TEST_F(SpecialInputs, TheFirstSignalEndsTheWaitForAnAnswer) {
    work_.write("kept.jed", "the user's own file\n");
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int slave = ::open(terminal.c_str(), O_RDWR);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        if (::chdir(dir().c_str()) != 0) ::_exit(97);
        ::execl(TORVEX_CLI, TORVEX_CLI, "jedec", "new", "--device", "4210", "-o", "kept.jed", nullptr);
        ::_exit(98);
    }
    std::string shown;
    const auto until = Clock::now() + 10s;
    while (shown.find("Yes or No?") == std::string::npos && Clock::now() < until) {
        struct pollfd one {
            .fd = master, .events = POLLIN, .revents = 0
        };
        if (::poll(&one, 1, 100) <= 0) continue;
        char text[256];
        const ssize_t n = ::read(master, text, sizeof text);
        if (n > 0) shown.append(text, static_cast<std::size_t>(n));
    }
    ASSERT_NE(shown.find("Yes or No?"), std::string::npos) << shown;
    const auto [status, took] = stop({pid}, SIGINT);
    ::close(master);
    EXPECT_EQ(status, 130) << shown;
    EXPECT_LT(took, kEnded);
    EXPECT_EQ(read_whole(dir() / "kept.jed"), "the user's own file\n");
}

TEST_F(SpecialInputs, TheFirstSignalEndsTheWaitForABoardAnotherProgramHolds) {
    const int held = ::open((dir() / "p.board").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const Process p = start(dir(), {"--port", "sim:p.board", "scan"});
    ASSERT_TRUE(wait_for_err("waiting for")) << err();
    const auto [status, took] = stop(p, SIGTERM);
    ::close(held);
    EXPECT_EQ(status, 130) << err();
    EXPECT_LT(took, kEnded);
}

TEST_F(SpecialInputs, SvfPlayStopsAtTheNextStatementAndSavesTheBoard) {
    // The three devices of the JTAG board programmed: a play of many seconds.
    std::string rows;
    for (const char* model : {"4210", "5110QN", "5120"}) {
        const std::string jed = (dir() / (std::string(model) + ".jed")).string();
        ASSERT_EQ(exit_status(start(dir(), {"jedec", "new", "--device", model, "-o", jed})), 0) << err();
        rows += std::string(model) + "  JPV    " + jed + " \r\n";
    }
    work_.write("j.dld", rows);
    ASSERT_EQ(exit_status(start(dir(), {"svf", "export", "j.dld", "-o", "j.svf"})), 0) << err();
    // The programming, then a long tail of short waits that the stop falls into (the simulated board's
    // time costs no real time, its clocks do).
    std::string tail;
    for (int i = 0; i < 3000; ++i) tail += "RUNTEST 1000000 TCK;\n";
    work_.write("long.svf", read_whole(dir() / "j.svf") + tail);
    // How much of its own time the programming takes here (a sanitizer makes it many times longer), played
    // whole on a copy of the board.
    fs::copy_file(dir() / "j.board", dir() / "scratch.board");
    struct rusage used {};
    int whole = 0;
    const Process programming = start(dir(), {"--port", "sim:scratch.board", "svf", "play", "j.svf"});
    ASSERT_EQ(::wait4(programming.pid, &whole, 0, &used), programming.pid);
    ASSERT_TRUE(WIFEXITED(whole) && WEXITSTATUS(whole) == 0) << err();
    const double programming_seconds = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                                       static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    const Process p = start(dir(), {"--port", "sim:j.board", "svf", "play", "long.svf"});
    ASSERT_TRUE(wait_for_err("simulated board")) << err();
    // Past the programming and into the tail, however busy the machine is.
    ASSERT_TRUE(wait_for_cpu_time(p, 2 * programming_seconds + 0.3)) << err();
    const auto [status, took] = stop(p, SIGINT);
    EXPECT_EQ(status, 130) << out() << err();
    EXPECT_LT(took, kEnded) << "the next statement, and the board saved";
    EXPECT_NE(err().find("long.svf: stopped before line "), std::string::npos) << err();
    EXPECT_EQ(out().find("played, every TDO compare matched"), std::string::npos) << out();
    // The board was saved with what was played before the stop: the first device verifies.
    const int verified = exit_status(
        start(dir(), {"--port", "sim:j.board", "op", "verify", "--pos", "1", (dir() / "4210.jed").string()}));
    EXPECT_EQ(verified, 0) << out() << err();
}

}  // namespace
}  // namespace torvex::test
