// Every program's output over every kind of file that may stand under its name, driven as a user drives
// it: torvex-cli processes (the board saved back, --trace, Read & Save, op readback, the UES rewrite, the
// -o of jedec new, board new, sdn encode and svf export, the .dld saves, downld.log, the .isp save, tester
// vectors), quor processes (the VCD export and import) and quor's own writers (.LA, .CAP, PCX, QUOR.CFG).
// Afterwards no link or special file has been replaced, no temporary file is left, and the output holds
// either the whole new contents or, when it was refused, its old ones, with the failure said in the
// writer's words.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dos/key_script.h"
#include "quor/app/analyser_port.h"
#include "quor/app/screens.h"
#include "quor/model/file_formats.h"
#include "tests/files/output_kinds.h"
#include "tests/files/program_run.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

Outcome run_cli(const fs::path& dir, const std::vector<std::string>& args) {
    return run_program(TORVEX_CLI, dir, args);
}

// The inputs every command works on, made once: the demo board, a fuse file for its first device, a
// setup that programs it, one of a JTAG chain, and a capture of quor's with its VCD form.
struct Inputs {
    TempDir dir{"torvex-inputs"};
    Inputs() {
        fs::copy_file(fs::path(TORVEX_SOURCE_DIR) / "examples/boards/demo.board", dir.file("p.board"));
        const Outcome made = run_cli(dir.path(), {"jedec", "new", "--device", "4210", "--seed", "3", "-o", "a.jed"});
        EXPECT_EQ(made.succeeded, true) << made.said;
        dir.write("pv.dld", "4210  PV    a.jed \r\n5110  NOP     \r\n26M08  NOP     \r\nWXS07  NOP     \r\n");
        dir.write("j.dld", "4210  JPV    a.jed \r\n");
        std::ofstream capture(dir.file("c.LA"), std::ios::binary);
        EXPECT_TRUE(quor::write_data_file(capture, quor::AnalyserState{}));
        capture.close();
        const Outcome vcd = run_program(QUOR, dir.path(), {"--export-vcd", "c.LA", "c.vcd"});
        EXPECT_EQ(vcd.succeeded, true) << vcd.said;
        const Outcome isp = run_cli(dir.path(), {"--port", "sim:p.board", "stream", "build", "pv.dld", "-o", "s.isp"});
        EXPECT_EQ(isp.succeeded, true) << isp.said;
    }
    void copy_to(const fs::path& work) const {
        for (const char* name : {"p.board", "a.jed", "pv.dld", "j.dld", "c.LA", "c.vcd", "s.isp"})
            fs::copy_file(dir.path() / name, work / name);
    }
};

const Inputs& inputs() {
    static const Inputs made;
    return made;
}

// Where one write happens: the command's own directory, and the output as the command names it.
struct Place {
    fs::path work;
    std::string output;    // relative to `work`
    fs::path output_path;  // the same, as the test finds it
};

struct Writer {
    std::string name;
    std::string output_name;
    bool output_in_work = false;  // the output is named by the program, in its current directory
    // A writer that reads its output first (and writes it back) finds these contents there.
    std::function<std::string()> reads_first = {};
    std::function<Outcome(const Place&)> write;
    std::string refusal = {};  // what it says when the output may not be written ("" where it says nothing)
    // The new contents as they are compared: what changes from one run to the next taken out.
    std::function<std::string(std::string)> comparable = [](std::string text) { return text; };
};

Outcome cli_writer(const Place& place, std::vector<std::string> args) {
    for (std::string& a : args)
        if (const std::size_t at = a.find("OUT"); at != std::string::npos) a.replace(at, 3, place.output);
    return run_cli(place.work, args);
}

// A fuse file without its creation dates and the transmission checksum that covers them.
std::string without_date(std::string text) {
    for (std::size_t date; (date = text.find("CREATION DATE:")) != std::string::npos;)
        text.erase(date, text.find('\r', date) - date);
    const std::size_t end = text.rfind('\x03');
    if (end != std::string::npos) text.erase(end + 1, 4);
    return text;
}

// Tester vectors without the times their file was begun and ended.
std::string without_file_times(std::string text) {
    for (const char* mark : {"Begin file", "end file"}) {
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) text.erase(at, text.find('\n', at) - at);
    }
    return text;
}

std::string file_text(const fs::path& path) {
    return read_whole(path);
}

// quor's writers, each on a session of its own whose files go to the output's directory.
template <typename Write>
Outcome quor_writer(const Place& place, const std::string& keys, Write write) {
    auto script = dos::parse_key_script(keys);
    if (!script) return {false, "bad key script"};
    dos::ScriptKeySource source(std::move(*script));
    quor::Keyboard keyboard(source, false);
    quor::gfx::Graphics graphics;
    quor::NullAnalyserPort port;
    quor::Session s(graphics, keyboard, port);
    s.directory = place.output_path.parent_path();
    s.now = [] {
        std::tm day{};
        day.tm_mday = 1;
        day.tm_year = 126;
        return day;
    };
    return write(s);
}

// quor's "I/O error. Operation not complete." screen, drawn in light red across the work area.
bool io_error_shown(const quor::Session& s) {
    for (int x = 200; x < 600; ++x)
        if (s.gfx.framebuffer().pixel(x, 210) == quor::gfx::kLightRed) return true;
    return false;
}

const std::vector<Writer>& writers() {
    static const std::vector<Writer> table = {
        {.name = "board saved back",
         .output_name = "b.board",
         .reads_first = [] { return file_text(inputs().dir.path() / "p.board"); },
         .write =
             [](const Place& p) {
                 return cli_writer(p, {"--port", "sim:OUT", "op", "program", "--pos", "1", "a.jed"});
             },
         .refusal = "the board could not be saved"},
        {.name = "trace",
         .output_name = "trace.txt",
         .write =
             [](const Place& p) {
                 return cli_writer(p, {"--port", "sim:p.board", "--trace", "OUT", "scan"});
             },
         .refusal = "cannot create the trace file"},
        {.name = "Read & Save",
         .output_name = "read.jed",
         .write =
             [](const Place& p) {
                 std::ofstream(p.work / "rs.dld", std::ios::binary)
                     << "4210  RS    " + p.output + " \r\n5110  NOP     \r\n26M08  NOP     \r\nWXS07  NOP     \r\n";
                 return cli_writer(p, {"--yes", "--port", "sim:p.board", "run", "rs.dld"});
             },
         .refusal = "Error opening output file.",
         .comparable = without_date},
        {.name = "UES rewrite",
         .output_name = "u.jed",
         .reads_first = [] { return file_text(inputs().dir.path() / "a.jed"); },
         .write =
             [](const Place& p) {
                 return cli_writer(p, {"ues", "write", "OUT", "12AB"});
             },
         .refusal = "File(s) given not found or cannot be opened.",
         .comparable = without_date},
        {.name = "op readback",
         .output_name = "back.jed",
         .write =
             [](const Place& p) {
                 return cli_writer(p, {"--yes", "--port", "sim:p.board", "op", "readback", "--pos", "1", "OUT"});
             },
         .refusal = "Error opening output file.",
         .comparable = without_date},
        {.name = "board new",
         .output_name = "new.board",
         .write =
             [](const Place& p) {
                 return cli_writer(p, {"--yes", "board", "new", "--chain", "4210,5110", "-o", "OUT"});
             },
         .refusal = "it is read-only"},
        {.name = "sdn encode",
         .output_name = "list.sdn",
         .write =
             [](const Place& p) {
                 return cli_writer(p, {"--yes", "sdn", "encode", "4210", "5110", "-o", "OUT"});
             },
         .refusal = "it is read-only"},
        {.name = "svf export",
         .output_name = "chain.svf",
         .write =
             [](const Place& p) {
                 return cli_writer(p, {"--yes", "svf", "export", "j.dld", "-o", "OUT"});
             },
         .refusal = "it is read-only"},
        {.name = "quor VCD export",
         .output_name = "c.vcd",
         .write =
             [](const Place& p) {
                 return run_program(QUOR, p.work, {"--export-vcd", "c.LA", p.output, "--yes"});
             },
         .refusal = "it is read-only"},
        {.name = "quor VCD import",
         .output_name = "IMPORT.LA",
         .write =
             [](const Place& p) {
                 return run_program(QUOR, p.work, {"--import-vcd", "c.vcd", p.output, "--yes"});
             },
         .refusal = "it is read-only"},
        {.name = "ate generate",
         .output_name = "V0.tst",
         .write =
             [](const Place& p) {
                 const std::string base = p.output.substr(0, p.output.size() - std::string("0.tst").size());
                 return cli_writer(
                     p, {"--yes", "ate", "generate", "--tester", "zanpattern", "--source", "s.isp", "--out", base});
             },
         .refusal = "it is read-only",
         .comparable = without_file_times},
        {.name = "jedec new",
         .output_name = "n.jed",
         .write =
             [](const Place& p) {
                 return cli_writer(p, {"--yes", "jedec", "new", "--device", "5110", "--seed", "9", "-o", "OUT"});
             },
         .refusal = "it is read-only",
         .comparable = without_date},
        {.name = "scan-board -o",
         .output_name = "scan.dld",
         .write =
             [](const Place& p) {
                 return cli_writer(p, {"--yes", "--port", "sim:p.board", "scan-board", "-o", "OUT"});
             },
         .refusal = "No SAVE is done."},
        {.name = "setup set",
         .output_name = "set.dld",
         .reads_first = [] { return file_text(inputs().dir.path() / "pv.dld"); },
         .write =
             [](const Place& p) {
                 return cli_writer(p, {"setup", "set", "OUT", "--row", "2", "--op", "V"});
             },
         .refusal = "cannot write ../out/set.dld: it is read-only"},
        {.name = "downld.log",
         .output_name = "downld.log",
         .output_in_work = true,
         .write =
             [](const Place& p) {
                 return cli_writer(p, {"--yes", "--port", "sim:p.board", "run", "pv.dld"});
             },
         .refusal = "the log downld.log could not be written"},
        {.name = "stream save",
         .output_name = "chain.isp",
         .write =
             [](const Place& p) {
                 return cli_writer(p, {"--yes", "--port", "sim:p.board", "stream", "build", "pv.dld", "-o", "OUT"});
             },
         .refusal = "ISP Stream to File Operation: unsuccessful."},
        {.name = "quor data file",
         .output_name = "DATA.LA",
         .write =
             [](const Place& p) {
                 return quor_writer(p, "D A T A ENTER", [](quor::Session& s) {
                     quor::save_data_file(s);
                     return Outcome{!io_error_shown(s), ""};
                 });
             }},
        {.name = "quor text page",
         .output_name = "PAGE.CAP",
         .write =
             [](const Place& p) {
                 return quor_writer(p, "", [](quor::Session& s) {
                     quor::write_text_page_to_file(s, "PAGE");
                     return Outcome{!io_error_shown(s), ""};
                 });
             }},
        {.name = "quor picture",
         .output_name = "SHOT.PCX",
         .write =
             [](const Place& p) {
                 return quor_writer(p, "", [](quor::Session& s) {
                     return Outcome{quor::write_screen_pcx(s, "SHOT.PCX"), ""};
                 });
             }},
        {.name = "quor settings",
         .output_name = "QUOR.CFG",
         .write =
             [](const Place& p) {
                 // The settings are written on the way out; a failure there is not worth stopping the
                 // quit for, so only the file tells.
                 return quor_writer(p, "", [](quor::Session& s) {
                     quor::write_settings_file(s);
                     return Outcome{std::nullopt, ""};
                 });
             }},
    };
    return table;
}

// One run of a writer: a fresh command directory with the inputs, and an output directory beside it
// that the command names relatively, so that every run names its output alike.
struct WriteRun {
    TempDir root{"torvex-writer"};
    fs::path work = root.path() / "work";
    fs::path out = root.path() / "out";
    WriteRun() {
        fs::create_directory(work);
        fs::create_directory(out);
        inputs().copy_to(work);
    }
    fs::path output_dir(const Writer& writer) const { return writer.output_in_work ? work : out; }
    Place place(const Writer& writer) const {
        return {.work = work,
                .output = writer.output_in_work ? writer.output_name : "../out/" + writer.output_name,
                .output_path = output_dir(writer) / writer.output_name};
    }
};

// What the writer writes over a plain file (or a new one): the contents every other kind must end with.
std::string reference_contents(const Writer& writer) {
    WriteRun run;
    const Place place = run.place(writer);
    if (writer.reads_first) std::ofstream(place.output_path, std::ios::binary) << writer.reads_first();
    const Outcome outcome = writer.write(place);
    EXPECT_NE(outcome.succeeded, false) << outcome.said;
    const std::string text = read_whole(place.output_path);
    EXPECT_FALSE(text.empty()) << "the writer wrote nothing";
    if (writer.reads_first) {
        EXPECT_NE(text, writer.reads_first()) << "the writer did not change its file";
    }
    return writer.comparable(text);
}

// Where two texts part ("" when they are equal): the outputs are too long for a whole-text diff.
std::string difference(const std::string& now, const std::string& wanted) {
    if (now == wanted) return "";
    const auto parted = std::mismatch(now.begin(), now.end(), wanted.begin(), wanted.end());
    const std::size_t at = static_cast<std::size_t>(parted.first - now.begin());
    return std::to_string(now.size()) + " bytes instead of " + std::to_string(wanted.size()) + ", from byte " +
           std::to_string(at) + ": \"" + now.substr(at, 60) + "\" instead of \"" + wanted.substr(at, 60) + "\"";
}

void PrintTo(const Writer& writer, std::ostream* os) {
    *os << writer.name;
}

class WriterOverOutputKinds : public ::testing::TestWithParam<Writer> {};

TEST_P(WriterOverOutputKinds, NeverReplacesALinkOrDeviceAndWritesWholeOrNotAtAll) {
    const Writer& writer = GetParam();
    // A FIFO whose reader went away gives a write EPIPE; the signal that comes with it would end the test.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string expected = reference_contents(writer);
    for (const OutputCase& kind : output_cases()) {
        SCOPED_TRACE(kind.name);
        WriteRun run;
        const fs::path dir = run.output_dir(writer);
        const OutputSpec spec{.name = writer.output_name,
                              .old_contents = writer.reads_first ? writer.reads_first() : "the old contents\r\n"};
        auto made = kind.make(dir, spec);
        if (!made) {
            std::cout << "[ SKIPPED  ] " << writer.name << " over a " << kind.name << ": " << made.error() << "\n";
            continue;
        }
        // A writer that reads its output first cannot work on a file that has no old contents to give.
        const bool accepted = kind.accepted && (!writer.reads_first || kind.holds_old_contents);
        std::set<std::string> expected_names = names_in(dir);
        if (accepted) expected_names.insert(made->created.begin(), made->created.end());

        // A FIFO's other end: the old contents handed to a writer that reads them first, then the new ones
        // read a moment later, as a reader that comes late would (a program that kept the FIFO open for
        // reading itself would write them to its own end, and they would be lost).
        auto other_end = std::async(std::launch::async, [&made, feed = bool(writer.reads_first)] {
            if (feed && made->feeder) {
                made->feeder();
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            return made->reader ? made->reader() : std::string();
        });
        const Outcome outcome = writer.write(run.place(writer));
        while (made->release && other_end.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            made->release();
        const std::string seen = other_end.get();

        EXPECT_FALSE(outcome.crashed) << outcome.said;
        if (outcome.succeeded) {
            EXPECT_EQ(*outcome.succeeded, accepted) << outcome.said;
        }
        if (kind.name == "read-only file" && !writer.refusal.empty()) {
            EXPECT_NE(outcome.said.find(writer.refusal), std::string::npos) << outcome.said;
        }
        EXPECT_EQ(names_in(dir), expected_names) << "a file was left behind or one went missing";
        EXPECT_TRUE(made->still_as_it_was()) << "the file or link under the name was replaced";
        if (const auto now = made->contents_now(seen)) {
            if (accepted) {
                EXPECT_EQ(difference(writer.comparable(*now), expected), "") << "not the whole new contents";
            } else {
                EXPECT_EQ(difference(*now, made->old_contents), "") << "a refused write changed the file";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachWriter, WriterOverOutputKinds, ::testing::ValuesIn(writers()),
                         [](const ::testing::TestParamInfo<Writer>& info) {
                             std::string name;
                             for (const char c : info.param.name)
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

// A link that leads back to itself as the output of a program: refused (each run is bounded, so a walk
// of the links that never ends fails here), the link left as it was and nothing made beside it.
TEST(WriterOutputKinds, ASymlinkLoopAsTheOutputIsRefused) {
    const struct {
        const char* program;
        std::vector<std::string> args;
    } kRuns[] = {
        {TORVEX_CLI, {"jedec", "new", "--device", "4210", "-o", "loop"}},
        {TORVEX_CLI, {"board", "new", "--chain", "4210,5110", "-o", "loop"}},
        {TORVEX_CLI, {"--port", "sim:p.board", "--trace", "loop", "scan"}},
        {TORVEX_CLI, {"--yes", "--port", "sim:p.board", "op", "readback", "--pos", "1", "loop"}},
        {TORVEX_CLI, {"--port", "sim:p.board", "stream", "build", "pv.dld", "-o", "loop"}},
        {QUOR, {"--export-vcd", "c.LA", "loop"}},
    };
    for (const auto& run : kRuns) {
        SCOPED_TRACE(run.args[run.args.size() - 2] + " " + run.args.back());
        TempDir work("torvex-loop");
        inputs().copy_to(work.path());
        ASSERT_EQ(::symlink("loop", (work.path() / "loop").c_str()), 0);
        const std::set<std::string> names = names_in(work.path());
        const Outcome outcome = run_program(run.program, work.path(), run.args);
        EXPECT_FALSE(outcome.crashed) << outcome.said;
        EXPECT_EQ(outcome.succeeded, false) << outcome.said;
        EXPECT_EQ(names_in(work.path()), names);
        EXPECT_EQ(fs::read_symlink(work.path() / "loop"), "loop");
    }
}

}  // namespace
}  // namespace torvex::test
