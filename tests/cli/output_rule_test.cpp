// torvex-cli's outputs: an output that is one of the command's inputs is refused before anything runs,
// an existing file is replaced only when the question is answered Yes, and "-" is a standard stream.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "tests/support/temp_dir.h"

namespace torvex::cli {
namespace {

namespace fs = std::filesystem;
using test::read_whole;

class OutputRule : public ::testing::Test {
protected:
    void SetUp() override {
        // A board named through sim: can be written back to its file, so the tests work on a copy
        // and the example in the source tree stays as it is.
        fs::copy_file(fs::path(TORVEX_SOURCE_DIR) / "examples/boards/demo.board", dir_.file("p.board"));
        // The argument jed(...) is evaluated first, so this line runs two commands: jedec new for
        // a.jed, then op program with it. A failure here keeps the test body from running.
        ASSERT_EQ(run({"--port", port(), "op", "program", "--pos", "1", jed("a.jed", "4210")}).status, kExitOk);
    }

    struct Run {
        int status;
        std::string out, err;
    };
    Run run(std::vector<std::string> args) {
        std::ostringstream out, err;
        CliContext context{{}, out, err, false, fs::path(TORVEX_SOURCE_DIR) / "build/test/cli/torvex-cli", {}};
        const int status = run_cli(args, context);
        return {status, out.str(), err.str()};
    }
    std::string port() const { return "sim:" + dir_.file("p.board"); }
    // A fuse file for the model, made by jedec new.
    std::string jed(const std::string& name, const std::string& model) {
        const std::string path = dir_.file(name);
        if (!fs::exists(path)) {
            EXPECT_EQ(run({"jedec", "new", "--device", model, "-o", path}).status, kExitOk);
        }
        return path;
    }

    test::TempDir dir_{"torvex-outputs"};
};

TEST_F(OutputRule, AnOutputThatIsAnInputIsRefusedBeforeAnythingRuns) {
    ASSERT_EQ(::symlink("p.board", dir_.file("alias.board").c_str()), 0);
    const std::string jed_file = jed("a.jed", "4210");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {"trace over the board", {"--trace", dir_.file("p.board"), "--port", port(), "scan"}, "the trace file"},
        {"trace over the board through a link",
         {"--trace", dir_.file("alias.board"), "--port", port(), "scan"},
         "is the board file"},
        {"trace over the fuse file verified",
         {"--trace", jed_file, "--port", port(), "op", "verify", "--pos", "1", jed_file},
         "is the fuse file"},
        {"readback over the board",
         {"--yes", "--port", port(), "op", "readback", "--pos", "1", dir_.file("p.board")},
         "the readback file"},
        {"readback over the trace",
         {"--yes", "--trace", jed_file, "--port", port(), "op", "readback", "--pos", "1", jed_file},
         "the trace file " + jed_file + " is the readback file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string board_before = read_whole(dir_.file("p.board"));
        const std::string jed_before = read_whole(jed_file);
        const auto names_before = test::names_in(dir_.path());
        const Run r = run(c.args);
        EXPECT_EQ(r.status, kExitUsage) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was run"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_whole(dir_.file("p.board")), board_before);
        EXPECT_EQ(read_whole(jed_file), jed_before);
        EXPECT_EQ(test::names_in(dir_.path()), names_before);
    }
}

// Every output a person names: an existing file is asked about before anything runs, kept on No or when
// nobody can answer (no terminal, no --yes), replaced on --yes. A board file above all.
TEST_F(OutputRule, AnExistingFileIsReplacedOnlyWhenTheAnswerIsYes) {
    const std::string fuses = jed("a.jed", "4210");
    dir_.write("pv.dld", "4210  PV    " + fuses + " \r\n5110  NOP     \r\n26M08  NOP     \r\nWXS07  NOP     \r\n");
    dir_.write("j.dld", "4210  JPV    " + fuses + " \r\n");
    ASSERT_EQ(run({"--port", port(), "stream", "build", dir_.file("pv.dld"), "-o", dir_.file("s.isp")}).status,
              kExitOk);
    struct Writer {
        const char* name;
        std::vector<std::string> args;  // "OUT" stands for the output
        std::string target;             // the file that stands there
        const char* asks = "already exists.";
    };
    const std::string out = dir_.file("kept.out");
    const Writer writers[] = {
        {"op readback", {"--port", port(), "op", "readback", "--pos", "1", "OUT"}, out},
        {"jedec new", {"jedec", "new", "--device", "4210", "-o", "OUT"}, out},
        {"board new", {"board", "new", "--chain", "4210,5110", "-o", "OUT"}, out},
        {"sdn encode", {"sdn", "encode", "4210", "5110", "-o", "OUT"}, out},
        {"svf export", {"svf", "export", dir_.file("j.dld"), "-o", "OUT"}, out},
        {"scan-board", {"--port", port(), "scan-board", "-o", "OUT"}, out},
        {"stream build", {"--port", port(), "stream", "build", dir_.file("pv.dld"), "-o", "OUT"}, out},
        {"ate generate",
         {"ate", "generate", "--tester", "zanpattern", "--source", dir_.file("s.isp"), "--out", dir_.file("kept")},
         dir_.file("kept0.tst")},
        {"board new over a board", {"board", "new", "--chain", "4210", "-o", "OUT"}, dir_.file("p.board")},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const std::string old = read_whole(w.target).empty() ? "the user's own file\r\n" : read_whole(w.target);
        std::ofstream(w.target, std::ios::binary) << old;
        std::vector<std::string> args = w.args;
        for (std::string& a : args)
            if (a == "OUT") a = w.target;
        for (const char* answer : {"", "--no"}) {
            std::vector<std::string> asked = args;
            if (*answer != '\0') asked.insert(asked.begin(), answer);
            const Run kept = run(asked);
            EXPECT_EQ(kept.status, kExitFailed) << kept.out << kept.err;
            EXPECT_NE(kept.out.find(w.target + " " + w.asks), std::string::npos) << kept.out;
            EXPECT_NE(kept.out.find("is left as it was"), std::string::npos) << kept.out;
            EXPECT_EQ(kept.out.find("Scan Board"), std::string::npos) << "asked before anything ran";
            EXPECT_EQ(read_whole(w.target), old);
        }
        args.insert(args.begin(), "--yes");
        const Run replaced = run(args);
        EXPECT_EQ(replaced.status, kExitOk) << replaced.out << replaced.err;
        EXPECT_NE(read_whole(w.target), old);
    }
}

// A bad option is said before any question about the output: exit status 2, nothing asked, nothing written.
TEST_F(OutputRule, UsageErrorsComeBeforeTheOverwriteQuestion) {
    const std::string target = dir_.write("existing.jed", "the user's own file\r\n");
    const std::vector<std::vector<std::string>> bad = {
        {"jedec", "new", "--device", "4210", "--ues", "XYZ", "-o", target},
        {"jedec", "new", "--device", "4210", "--ues", "123456789012345678901", "-o", target},
        {"jedec", "new", "--device", "KMR9999", "-o", target},
        {"board", "new", "--chain", "4210,NOSUCH", "-o", target},
        {"sdn", "encode", "4210", "NOSUCH", "-o", target},
        {"--port", port(), "op", "readback", "--pos", "0", target},
    };
    for (const auto& args : bad) {
        for (const char* answer : {"", "--yes"}) {
            std::vector<std::string> line = args;
            if (*answer != '\0') line.insert(line.begin(), answer);
            SCOPED_TRACE(line[0] + " " + line[1] + " " + line[2]);
            const Run r = run(line);
            EXPECT_EQ(r.status, kExitUsage) << r.out << r.err;
            EXPECT_EQ(r.out.find("already exists"), std::string::npos) << r.out;
            EXPECT_EQ(read_whole(target), "the user's own file\r\n");
        }
    }
}

TEST_F(OutputRule, DashIsStandardOutputForOutputsAndStandardErrorForTheTrace) {
    const fs::path here = fs::current_path();
    // A file wrongly created as "-" would land in the working directory, so that is moved to the
    // temporary directory, where the last check looks for it.
    fs::current_path(dir_.path());
    const Run made = run({"jedec", "new", "--device", "4210", "-o", "-"});
    // The trace goes to the process's own standard error, not to the context's err stream, so
    // run() alone would not see it. Capturing starts after jedec new and covers the scan only.
    testing::internal::CaptureStderr();
    const Run traced = run({"--trace", "-", "--port", port(), "scan"});
    const std::string trace = testing::internal::GetCapturedStderr();
    // The working directory belongs to the whole process, so it is restored before the checks.
    fs::current_path(here);
    EXPECT_EQ(made.status, kExitOk) << made.err;
    // rfind with position 0 can match only at the very start, so this is a "starts with" test.
    EXPECT_EQ(made.out.rfind("\x02", 0), 0u) << "the fuse file itself, from its STX";
    EXPECT_NE(made.err.find("wrote -: zanKMR4210"), std::string::npos) << made.err;
    EXPECT_EQ(traced.status, kExitOk) << traced.err;
    EXPECT_FALSE(trace.empty());
    EXPECT_FALSE(fs::exists(dir_.path() / "-"));
}

// "-o -" of every command that writes a file: standard output holds exactly what the file would hold,
// what the command says goes to standard error, and no file named "-" appears.
TEST_F(OutputRule, DashOutputHoldsTheFileAloneOnStandardOutput) {
    // The setup text below embeds this path, so a.jed has to be known before pv.dld and j.dld are
    // written.
    const std::string fuses = jed("a.jed", "4210");
    const std::string program = dir_.write("pv.dld", "4210  PV    " + fuses +
                                                         " \r\n5110  NOP     \r\n26M08  NOP     \r\n"
                                                         "WXS07  NOP     \r\n");
    const std::string jtag = dir_.write("j.dld", "4210  JPV    " + fuses + " \r\n");
    struct Writer {
        const char* name;
        std::vector<std::string> args;  // "OUT" stands for the output
        const char* says;               // on standard error
    };
    const Writer writers[] = {
        {"scan-board", {"--port", port(), "scan-board", "-o", "OUT"}, "Scan Board: successful."},
        {"stream build", {"--port", port(), "stream", "build", program, "-o", "OUT"}, "Build"},
        {"board new", {"board", "new", "--chain", "4210,5110", "-o", "OUT"}, "2 devices, ISP, all erased"},
        {"sdn encode", {"sdn", "encode", "4210", "5110", "-o", "OUT"}, "2 devices"},
        {"svf export", {"svf", "export", jtag, "-o", "OUT"}, "1 rows of a JTAG chain"},
    };
    const fs::path here = fs::current_path();
    fs::current_path(dir_.path());
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        // Works on a copy of the arguments, so the table keeps its "OUT" and the same row serves
        // both the file run and the "-" run.
        const auto with_output = [&](const std::string& output) {
            std::vector<std::string> args = w.args;
            for (std::string& a : args)
                if (a == "OUT") a = output;
            return args;
        };
        // Without this, the second writer would find the first one's output and, with no --yes,
        // refuse to replace it.
        fs::remove(dir_.file("written.out"));
        const Run to_file = run(with_output(dir_.file("written.out")));
        // Stops here on failure, since the "-" run has nothing to be compared with if the file was
        // not written.
        ASSERT_EQ(to_file.status, kExitOk) << to_file.out << to_file.err;
        const Run to_dash = run(with_output("-"));
        EXPECT_EQ(to_dash.status, kExitOk) << to_dash.err;
        // Equality of the whole text also shows that no message slipped in: one extra line on
        // standard output would break it.
        EXPECT_EQ(to_dash.out, read_whole(dir_.file("written.out")));
        EXPECT_NE(to_dash.err.find(w.says), std::string::npos) << to_dash.err;
        EXPECT_FALSE(fs::exists(dir_.path() / "-"));
    }
    fs::current_path(here);
}

}  // namespace
}  // namespace torvex::cli
