// Every reader of the programs given a file that never ends (/dev/zero, /dev/urandom), in a process of
// its own held to 64 MB of address space: a clear error that names the file, reading stopped at the
// format's limit, less than a second of processor time, and a peak size far below what the whole would take.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

enum class Program { cli, quor, readme };

const char* path_of(Program program) {
    switch (program) {
        case Program::cli: return TORVEX_CLI;
        case Program::quor: return QUOR_PROGRAM;
        case Program::readme: return README_PROGRAM;
    }
    return "";
}

// The folder a reader runs in: the example boards, setups and fuse files, and a stream file built from them.
class Workspace {
public:
    Workspace() { fs::copy(fs::path(TORVEX_SOURCE_DIR) / "examples", dir_.path(), fs::copy_options::recursive); }
    const fs::path& path() const { return dir_.path(); }
    // `name` in the folder, a symbolic link to `target`; the name the reader is given.
    std::string link(const std::string& name, const std::string& target) const {
        fs::create_symlink(target, dir_.path() / name);
        return name;
    }
    void write(const std::string& name, const std::string& text) const { dir_.write(name, text); }

private:
    TempDir dir_{"torvex-endless"};
};

struct Reader {
    const char* name;
    Program program;
    // The command line for the endless file `file`; it may name a link to it made in `dir`, and says which.
    std::vector<std::string> (*args)(const std::string& file, const Workspace& dir, std::string& named);
    int status;
    const char* says;  // what the error says besides the file's name; empty: no error is due
};

std::vector<std::string> plain(std::vector<std::string> args) {
    return args;
}

const Reader kReaders[] = {
    {"jedec info", Program::cli,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"jedec", "info", f});
     },
     1, "a fuse file may hold at most 16777216 bytes"},
    {"ues read", Program::cli,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"ues", "read", f});
     },
     1, "a fuse file may hold at most 16777216 bytes"},
    {"op verify", Program::cli,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"--port", "sim:boards/demo.board", "op", "verify", "--pos", "1", f});
     },
     1, "a fuse file may hold at most 16777216 bytes"},
    {"board show", Program::cli,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"board", "show", f});
     },
     1, "a board file may hold at most 16777216 bytes"},
    {"board file as the port", Program::cli,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"--port", "sim:" + f, "scan"});
     },
     1, "a board file may hold at most 16777216 bytes"},
    {"a board line naming it", Program::cli,
     [](const std::string& f, const Workspace& dir, std::string&) {
         dir.write("line.board", "port LPT1\ndevice zanKMR4210\njedec " + f + "\n");
         return plain({"board", "show", "line.board"});
     },
     1, "a fuse file may hold at most 16777216 bytes"},
    {"check of a setup file", Program::cli,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"--port", "sim:boards/demo.board", "check", f});
     },
     1, "a setup file may hold at most 1048576 bytes"},
    {"setup show", Program::cli,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"setup", "show", f});
     },
     1, "a setup file may hold at most 1048576 bytes"},
    {"stream build from a setup file", Program::cli,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"--port", "sim:boards/demo.board", "stream", "build", f, "-o", "out.isp"});
     },
     1, "a setup file may hold at most 1048576 bytes"},
    {"sdn decode (the device list)", Program::cli,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"sdn", "decode", f});
     },
     1, "a device list may hold at most 65536 bytes"},
    {"stream info (an .isp file)", Program::cli,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"stream", "info", f});
     },
     1, "a stream file may hold at most 16777216 bytes"},
    {"ate generate from an .isp file", Program::cli,
     [](const std::string& f, const Workspace& dir, std::string& named) {
         named = dir.link("S.isp", f);
         return plain({"ate", "generate", "--tester", "zanpattern", "--source", named, "--out", "V"});
     },
     1, "a stream file may hold at most 16777216 bytes"},
    {"ate replay of a vector file", Program::cli,
     [](const std::string& f, const Workspace& dir, std::string& named) {
         named = dir.link("V0.tst", f);
         return plain({"--port", "sim:boards/jtag.board", "ate", "replay", "V", "--files", "1"});
     },
     1, "a vector file is text, but byte "},
    {"cable file", Program::cli,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"--port", "sim:boards/demo.board", "--cable", f, "scan"});
     },
     1, "a cable file is text, but byte "},
    {"svf info", Program::cli,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"svf", "info", f});
     },
     1, "an SVF file is text, but byte "},
    {"svf play", Program::cli,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"--port", "sim:boards/jtag.board", "svf", "play", f});
     },
     1, "an SVF file is text, but byte "},
    {"quor's .LA file", Program::quor,
     [](const std::string& f, const Workspace& dir, std::string& named) {
         named = dir.link("Z.LA", f);
         return plain({"--export-vcd", "Z", "out.vcd"});
     },
     1, "a data file may hold at most 131557 bytes"},
    {"quor's VCD import", Program::quor,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"--import-vcd", f, "OUT"});
     },
     1, "a VCD file is text, but byte "},
    {"quor viewing a VCD capture", Program::quor,
     [](const std::string& f, const Workspace& dir, std::string& named) {
         named = dir.link("Z.vcd", f);
         return plain({"--headless", named});
     },
     1, "a VCD file is text, but byte "},
    {"quor's key script", Program::quor,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"--headless", "--keys", "@" + f});
     },
     2, "a key script may hold at most 1048576 bytes"},
    // A settings file it cannot read leaves quor's settings as they were, without a word (as a missing one).
    {"quor's QUOR.CFG", Program::quor,
     [](const std::string& f, const Workspace& dir, std::string&) {
         dir.link("QUOR.CFG", f);
         return plain({"--headless"});
     },
     0, ""},
    // readme shows a text up to its Ctrl-Z, as a DOS program reads it (/dev/urandom has one early); the
    // notice it shows for a text longer than it reads is the test after this one.
    {"readme", Program::readme,
     [](const std::string& f, const Workspace&, std::string&) {
         return plain({"--keys", "ESC", "--dump", f});
     },
     0, ""},
};

struct Outcome {
    int status = -1;
    std::string text;         // standard output and error together
    double cpu_seconds = 0;   // the child's processor time, user and system
    long peak_kilobytes = 0;  // its peak resident size
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasured = false;  // the sanitizer's shadow memory and checks would be counted
#else
constexpr bool kMeasured = true;
#endif
constexpr rlim_t kAddressSpace = rlim_t{64} << 20;

// Runs the program in `dir`, held to 64 MB of address space and (against a hang) 20 s of processor time.
Outcome run_held(Program program, const std::vector<std::string>& args, const fs::path& dir) {
    ProcessOptions options{.directory = dir, .limits = {{RLIMIT_CPU, 20}}};
    if (kMeasured) options.limits.push_back({RLIMIT_AS, kAddressSpace});
    std::vector<std::string> argv{path_of(program)};
    argv.insert(argv.end(), args.begin(), args.end());
    Process child(argv, options);
    Outcome outcome;
    outcome.status = child.wait(120000);
    outcome.text = child.output();
    const rusage& usage = child.usage();
    outcome.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    outcome.peak_kilobytes = usage.ru_maxrss;
    return outcome;
}

TEST(EndlessInput, EveryReaderStopsAtItsLimitWithAClearError) {
    for (const char* endless : {"/dev/zero", "/dev/urandom"}) {
        for (const Reader& reader : kReaders) {
            SCOPED_TRACE(std::string(reader.name) + " on " + endless);
            const Workspace dir;
            std::string named = endless;
            const std::vector<std::string> args = reader.args(endless, dir, named);
            const Outcome outcome = run_held(reader.program, args, dir.path());
            EXPECT_EQ(outcome.status, reader.status) << outcome.text;
            if (*reader.says != '\0') {
                EXPECT_NE(outcome.text.find(named), std::string::npos) << outcome.text;
                EXPECT_NE(outcome.text.find(reader.says), std::string::npos) << outcome.text;
            }
            // Within a second: a reader that read on to a large limit, or for ever, takes far longer.
            if (kMeasured) {
                EXPECT_LT(outcome.cpu_seconds, 1.0) << outcome.text;
            }
            if (kMeasured) {
                EXPECT_LT(outcome.peak_kilobytes, 64 * 1024) << outcome.text;
            }
        }
    }
}

TEST(EndlessInput, ReadmeSaysWhereItStoppedReading) {
    const Workspace dir;
    const Outcome outcome = run_held(Program::readme, {"--keys", "ESC", "--dump", "/dev/zero"}, dir.path());
    EXPECT_EQ(outcome.status, 0) << outcome.text;
    EXPECT_NE(outcome.text.find("\"/dev/zero\" is longer than 67108864 bytes"), std::string::npos) << outcome.text;
    if (kMeasured) {
        EXPECT_LT(outcome.cpu_seconds, 1.0) << outcome.text;
    }
}

}  // namespace
}  // namespace torvex::test
