// Every reader of torvex-cli given a file that never ends (/dev/zero, /dev/urandom): a clear error that
// names the file, reading stopped at the format's limit, and memory far below what the whole would take.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "tests/support/temp_dir.h"

namespace torvex::cli {
namespace {

namespace fs = std::filesystem;

struct Reader {
    const char* name;
    // The command line with FILE standing for the endless file; `dir` holds the boards it needs.
    std::vector<std::string> (*args)(const std::string& file, const test::TempDir& dir);
    const char* says;  // what the error says besides the file's name
};

std::string demo_board(const test::TempDir& dir) {
    const std::string path = dir.file("demo.board");
    if (!fs::exists(path)) fs::copy_file(fs::path(TORVEX_SOURCE_DIR) / "examples/boards/demo.board", path);
    return path;
}

const Reader kReaders[] = {
    {"jedec info",
     [](const std::string& f, const test::TempDir&) {
         return std::vector<std::string>{"jedec", "info", f};
     },
     "a fuse file may hold at most 16777216 bytes"},
    {"ues read",
     [](const std::string& f, const test::TempDir&) {
         return std::vector<std::string>{"ues", "read", f};
     },
     "a fuse file may hold at most 16777216 bytes"},
    {"board show",
     [](const std::string& f, const test::TempDir&) {
         return std::vector<std::string>{"board", "show", f};
     },
     "a board file may hold at most 16777216 bytes"},
    {"board file as the port",
     [](const std::string& f, const test::TempDir&) {
         return std::vector<std::string>{"--port", "sim:" + f, "scan"};
     },
     "a board file may hold at most 16777216 bytes"},
    {"a board line naming it",
     [](const std::string& f, const test::TempDir& dir) {
         return std::vector<std::string>{"board", "show",
                                         dir.write("line.board", "port LPT1\ndevice zanKMR4210\njedec " + f + "\n")};
     },
     "a fuse file may hold at most 16777216 bytes"},
    {"op verify",
     [](const std::string& f, const test::TempDir& dir) {
         return std::vector<std::string>{"--port", "sim:" + demo_board(dir), "op", "verify", "--pos", "1", f};
     },
     ""},
    {"check of a setup file",
     [](const std::string& f, const test::TempDir& dir) {
         return std::vector<std::string>{"--port", "sim:" + demo_board(dir), "check", f};
     },
     "a setup file may hold at most 1048576 bytes"},
    {"sdn decode",
     [](const std::string& f, const test::TempDir&) {
         return std::vector<std::string>{"sdn", "decode", f};
     },
     "a device list may hold at most 65536 bytes"},
};

struct Outcome {
    int status = -1;
    std::string text;         // standard output and error together
    long peak_kilobytes = 0;  // the child's peak resident size
};

// Runs the command in a child of its own, so that its peak memory is its own to measure.
Outcome run_in_child(const std::vector<std::string>& args) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::ostringstream out, err;
        CliContext context{{}, out, err, false, fs::path(TORVEX_SOURCE_DIR) / "build/test/cli/torvex-cli", {}};
        const int status = run_cli(args, context);
        const std::string text = out.str() + err.str();
        if (::write(pipe_ends[1], text.data(), text.size()) < 0) ::_exit(99);
        ::_exit(status);
    }
    ::close(pipe_ends[1]);
    Outcome outcome;
    char block[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], block, sizeof block)) > 0;) outcome.text.append(block, std::size_t(n));
    ::close(pipe_ends[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.peak_kilobytes = usage.ru_maxrss;
    return outcome;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsMeasured = false;  // the sanitizer's own shadow memory would be counted
#else
constexpr bool kMemoryIsMeasured = true;
#endif

TEST(EndlessInput, EveryReaderStopsAtItsLimitWithAClearError) {
    for (const char* endless : {"/dev/zero", "/dev/urandom"}) {
        for (const Reader& reader : kReaders) {
            SCOPED_TRACE(std::string(reader.name) + " on " + endless);
            test::TempDir dir;
            const Outcome outcome = run_in_child(reader.args(endless, dir));
            EXPECT_EQ(outcome.status, 1) << outcome.text;
            EXPECT_NE(outcome.text.find(endless), std::string::npos) << outcome.text;
            EXPECT_NE(outcome.text.find(reader.says), std::string::npos) << outcome.text;
            if (kMemoryIsMeasured) EXPECT_LT(outcome.peak_kilobytes, 64 * 1024) << outcome.text;
        }
    }
}

}  // namespace
}  // namespace torvex::cli
