// Printer destinations: the setting, its resolution, and jobs to files and commands.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "dos/printer.h"

namespace torvex::dos {
namespace {

namespace fs = std::filesystem;
using Kind = PrinterDestination::Kind;

class PrinterTest : public ::testing::Test {
protected:
    // The process id and the test name keep tests that run at the same time apart. Removing the
    // directory first clears what an interrupted run with the same id may have left, which matters
    // to the append test.
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("printer_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps "\r\n" as written, so the comparisons see the exact bytes. A file that
    // cannot be opened reads as an empty string.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A directory on PATH holding an executable "lp" (or not).
    std::string path_with_lp(bool with_lp) {
        // Two directory names let both variants exist at once; the resolution test holds both PATH
        // strings together.
        fs::path bin = dir_ / (with_lp ? "with" : "without");
        fs::create_directories(bin);
        if (with_lp) {
            // The temporary stream closes at the end of the statement, so the script is complete
            // before it is made executable.
            std::ofstream(bin / "lp") << "#!/bin/sh\ncat >/dev/null\n";
            fs::permissions(bin / "lp", fs::perms::owner_all);
        }
        // The leading entry does not exist, so the search has to carry on past it to find lp.
        return "/nonexistent-dir:" + bin.string();
    }

    fs::path dir_;
};

TEST_F(PrinterTest, SettingIsCommandOrPath) {
    struct Case {
        const char* value;
        bool ok;
        Kind kind;
        const char* target;
    };
    // A leading "|" selects a command and is dropped from the target; other text is a path, spaces
    // included. Nothing at all, or only blanks after the bar, is refused.
    const Case cases[] = {
        {"|lp -d office", true, Kind::command, "lp -d office"},
        {"|cat > /tmp/x", true, Kind::command, "cat > /tmp/x"},
        {"/dev/usb/lp0", true, Kind::path, "/dev/usb/lp0"},
        {"print out.txt", true, Kind::path, "print out.txt"},
        {"|", false, Kind::path, ""},
        {"|  ", false, Kind::path, ""},
        {"", false, Kind::path, ""},
    };
    for (const Case& c : cases) {
        auto destination = parse_printer_setting(c.value);
        ASSERT_EQ(destination.has_value(), c.ok) << c.value;
        // For refused settings the kind and target in the table are fillers and are not compared.
        if (c.ok) {
            EXPECT_EQ(*destination, (PrinterDestination{c.kind, c.target})) << c.value;
        }
    }
}

TEST_F(PrinterTest, ResolutionPrefersOverrideThenVariableThenSpooler) {
    const std::string with_lp = path_with_lp(true);
    const std::string without_lp = path_with_lp(false);
    struct Case {
        int lpt;
        std::optional<std::string> override_setting;
        std::map<std::string, std::string> environment;
        std::optional<PrinterDestination> expected;  // nullopt: an error
        const char* error_part;
    };
    // The rows run down the order of precedence. An empty variable counts as unset and falls
    // through to lp, whereas an empty override is an error even with lp on PATH. A variable serves
    // its own port alone: TORVEX_LPT1 does not help LPT2. Port 4 is refused although a spooler
    // exists.
    const Case cases[] = {
        {1, "|mine", {{"TORVEX_LPT1", "/dev/lp0"}, {"PATH", with_lp}}, PrinterDestination{Kind::command, "mine"}, ""},
        {1,
         std::nullopt,
         {{"TORVEX_LPT1", "/dev/lp0"}, {"PATH", with_lp}},
         PrinterDestination{Kind::path, "/dev/lp0"},
         ""},
        {2,
         std::nullopt,
         {{"TORVEX_LPT1", "/dev/lp0"}, {"TORVEX_LPT2", "|lpr"}},
         PrinterDestination{Kind::command, "lpr"},
         ""},
        {1, std::nullopt, {{"PATH", with_lp}}, PrinterDestination{Kind::command, "lp"}, ""},
        {3, std::nullopt, {{"TORVEX_LPT3", ""}, {"PATH", with_lp}}, PrinterDestination{Kind::command, "lp"}, ""},
        {1, std::nullopt, {{"PATH", without_lp}}, std::nullopt, "no printer: set TORVEX_LPT1"},
        {2, std::nullopt, {{"TORVEX_LPT1", "/dev/lp0"}}, std::nullopt, "no printer: set TORVEX_LPT2"},
        {1, "", {{"PATH", with_lp}}, std::nullopt, "empty printer setting"},
        {4, std::nullopt, {{"PATH", with_lp}}, std::nullopt, "LPT4"},
    };
    for (const Case& c : cases) {
        // The lookup reads the row's map and not the process environment, so printer variables set
        // on the machine running the test cannot change the outcome.
        auto lookup = [&](const std::string& name) -> std::optional<std::string> {
            auto it = c.environment.find(name);
            if (it == c.environment.end()) return std::nullopt;
            return it->second;
        };
        auto destination = resolve_printer(c.lpt, c.override_setting, lookup);
        if (c.expected) {
            ASSERT_TRUE(destination) << "LPT" << c.lpt << ": " << destination.error();
            EXPECT_EQ(*destination, *c.expected) << "LPT" << c.lpt;
        } else {
            ASSERT_FALSE(destination) << "LPT" << c.lpt << " gave " << destination->target;
            EXPECT_NE(destination.error().find(c.error_part), std::string::npos) << destination.error();
        }
    }
}

TEST_F(PrinterTest, PathOnlyCountsExecutableFiles) {
    fs::create_directories(dir_ / "a" / "lp");  // a directory named lp
    fs::create_directories(dir_ / "c");
    std::ofstream(dir_ / "c" / "lp") << "not executable";
    fs::permissions(dir_ / "c" / "lp", fs::perms::owner_read | fs::perms::owner_write);
    const std::string none = (dir_ / "a").string() + ":" + (dir_ / "c").string();
    EXPECT_FALSE(executable_on_path("lp", none));
    EXPECT_FALSE(executable_on_path("lp", ""));
    // Cutting off the "/nonexistent-dir:" prefix leaves the directory with the good lp. It comes
    // third, after the directory named lp and the non-executable file, so neither may stop the
    // search.
    EXPECT_TRUE(
        executable_on_path("lp", none + ":" + path_with_lp(true).substr(std::string("/nonexistent-dir:").size())));
}

TEST_F(PrinterTest, PathPrinterAppends) {
    const fs::path out = dir_ / "lpt1.txt";
    std::ofstream(out) << "earlier\r\n";
    // Every pass opens and closes a job of its own, so the second text would wipe out the first,
    // and the first the "earlier" line, if opening truncated the file.
    for (const char* text : {"one\r\n", "two\r\n"}) {
        auto job = open_printer({Kind::path, out.string()});
        ASSERT_TRUE(job) << job.error();
        ASSERT_TRUE((*job)->write(text));
        ASSERT_TRUE((*job)->close());
    }
    EXPECT_EQ(read(out), "earlier\r\none\r\ntwo\r\n");
}

TEST_F(PrinterTest, PathErrorsAreReported) {
    auto missing_dir = open_printer({Kind::path, (dir_ / "no" / "such" / "dir").string()});
    ASSERT_FALSE(missing_dir);
    EXPECT_NE(missing_dir.error().find("cannot open printer"), std::string::npos);

    // A FIFO that nobody reads is an error at once, not a program that hangs.
    const fs::path fifo = dir_ / "fifo";
    // Mode 0600 lets the owner write, so the failure to open comes from the missing reader and not
    // from permissions.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto unread = open_printer({Kind::path, fifo.string()});
    ASSERT_FALSE(unread);
    EXPECT_NE(unread.error().find("cannot open printer"), std::string::npos) << unread.error();

    // The skip leaves the test at this point, so the checks that need no special device stand
    // before it.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "/dev/full is absent";
    // This device opens normally and refuses the data with "no space left", so the error has to
    // come from write itself and not wait for close.
    auto full = open_printer({Kind::path, "/dev/full"});
    ASSERT_TRUE(full) << full.error();
    auto written = (*full)->write("text\r\n");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("printer write error"), std::string::npos) << written.error();
}

TEST_F(PrinterTest, CommandReceivesTheText) {
    const fs::path out = dir_ / "piped.txt";
    // The single quotes keep the shell from splitting the path if the temporary directory's name
    // has spaces.
    auto job = open_printer({Kind::command, "cat > '" + out.string() + "'"});
    ASSERT_TRUE(job) << job.error();
    ASSERT_TRUE((*job)->write("line 1\r\n"));
    ASSERT_TRUE((*job)->write("line 2\r\n"));
    // The file is read straight after this, so close has to wait until the command has finished;
    // otherwise the text could still be on its way.
    ASSERT_TRUE((*job)->close());
    EXPECT_EQ(read(out), "line 1\r\nline 2\r\n");
}

TEST_F(PrinterTest, CommandFailuresAreReportedNotFatal) {
    struct Case {
        const char* command;
        const char* error_part;
    };
    const Case cases[] = {
        {"cat >/dev/null; exit 3", "exit status 3"},
        {"no-such-printer-program-here", "could not be run"},
        // Ends without reading: the writes meet a closed pipe; the program must survive it.
        {"exit 0", "stopped reading"},
    };
    // One mebibyte is more than a pipe normally holds, so a command that does not read cannot have
    // the whole text swallowed by the buffer.
    const std::string big(1 << 20, 'x');
    for (const Case& c : cases) {
        auto job = open_printer({Kind::command, c.command});
        // Opening succeeds even for a program that does not exist, because the fault shows once
        // the shell has tried to run it.
        ASSERT_TRUE(job) << job.error();
        std::string error;
        // The first failed write ends the loop. A command that reads everything and then exits
        // with 3 gets through all four writes, and its error comes from close.
        for (int i = 0; i < 4 && error.empty(); ++i) {
            if (auto written = (*job)->write(big); !written) error = written.error();
        }
        // Close runs whether or not a write failed, but its error is taken only when no write
        // reported one, so the earliest cause is kept.
        if (auto closed = (*job)->close(); !closed && error.empty()) error = closed.error();
        EXPECT_NE(error.find(c.error_part), std::string::npos) << c.command << ": " << error;
    }
}

}  // namespace
}  // namespace torvex::dos
