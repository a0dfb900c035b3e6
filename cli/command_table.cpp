// Every torvex-cli command, in the order --help lists them: its forms, their operands and options
// (cli/cli_command.h says how to add one). The help texts, the parser and the tests of the manual page
// and the bash completion all read this table.
#include <algorithm>
#include <array>

#include "cli/ate_commands.h"
#include "cli/board_commands.h"
#include "cli/cli_command.h"
#include "cli/cmd_doctor.h"
#include "cli/commands.h"
#include "cli/console_ui.h"
#include "cli/device_commands.h"
#include "cli/jedec_commands.h"
#include "cli/production_commands.h"
#include "cli/svf_commands.h"

namespace torvex::cli {

namespace {

using K = ValueKind;

// Shared by every op form and by ues chip. It has to stay required, since run_ues_chip
// dereferences the number without a check. Designated initialisers must follow the order in which
// OptionSpec declares its fields, here and in the entries below.
constexpr OptionSpec kPosition{
    .name = "--pos", .value = "P", .help = "the chain position, 1 to 60", .kind = K::position, .required = true};
// A flag: without a value text the help prints the bare name, and the ues commands ask for it with
// has().
constexpr OptionSpec kAscii{.name = "--ascii", .help = "the UES as text, not hexadecimal"};

// The order here is the order in which the usage line and the option list show them. Options not
// marked required are printed in brackets, as in "[--seed N]".
constexpr std::array kJedecNew{
    OptionSpec{.name = "--device",
               .value = "MODEL",
               .help = "a model of the device table (torvex-cli devices)",
               .kind = K::model,
               .required = true},
    OptionSpec{.name = "--seed",
               .value = "N",
               .help = "the seed of the pseudo-random fuse map (1 if not given)",
               .kind = K::count},
    OptionSpec{.name = "--security", .help = "the file asks for the security fuse"},
    OptionSpec{.name = "--ues", .value = "HEX", .help = "the UES field, in hexadecimal digits"},
    OptionSpec{.name = "-o", .value = "FILE", .help = "the fuse file to write", .kind = K::file, .required = true},
};
// A form is its name, its operands as the help prints them, its options and the function that runs
// it; empty braces stand for no options.
constexpr std::array kJedecForms{
    CommandForm{"info", "FILE", {}, run_jedec_info},
    CommandForm{"new", "", kJedecNew, run_jedec_new},
};

// --jtag has no value and is not required, so the synopsis reads "--chain M1,M2[,...] [--jtag] -o
// FILE".
constexpr std::array kBoardNew{
    OptionSpec{.name = "--chain",
               .value = "M1,M2[,...]",
               .help = "the models from position 1 on, by commas",
               .kind = K::models,
               .required = true},
    OptionSpec{.name = "--jtag", .help = "an IEEE 1149.1 chain (zanKMR parts only), not an ISP chain"},
    OptionSpec{.name = "-o", .value = "FILE", .help = "the board file to write", .kind = K::file, .required = true},
};
// The shared alternative "listen" joins neighbouring options into "--remote-bitbang|--xvc
// [HOST:]PORT" in the synopsis. The join takes required from the first and the value text from the
// last, so the two must stay side by side and agree in both.
constexpr std::array kBoardServe{
    OptionSpec{.name = "--remote-bitbang",
               .value = "[HOST:]PORT",
               .help = "serve OpenOCD's remote_bitbang protocol",
               .required = true,
               .alternative = "listen"},
    OptionSpec{.name = "--xvc",
               .value = "[HOST:]PORT",
               .help = "serve XVC clients",
               .required = true,
               .alternative = "listen"},
};
constexpr std::array kBoardForms{
    CommandForm{"new", "", kBoardNew, run_board_new},
    CommandForm{"show", "FILE", {}, run_board_show},
    CommandForm{"serve", "FILE", kBoardServe, run_board_serve},
};

// One array for all op forms keeps their option text identical, which the joining of forms in the
// help depends on.
constexpr std::array kPositionOnly{kPosition};
// Neighbours with equal operands and options are joined in the synopsis:
// "program|verify|readback|checkfile FILE --pos P | checksum|erase --pos P". Moving checksum
// between two FILE forms would split the first group. All six share run_op, so the handler alone
// does not tell the operations apart; the form's name does.
constexpr std::array kOpForms{
    CommandForm{"program", "FILE", kPositionOnly, run_op},  CommandForm{"verify", "FILE", kPositionOnly, run_op},
    CommandForm{"readback", "FILE", kPositionOnly, run_op}, CommandForm{"checkfile", "FILE", kPositionOnly, run_op},
    CommandForm{"checksum", "", kPositionOnly, run_op},     CommandForm{"erase", "", kPositionOnly, run_op},
};

constexpr std::array kAsciiOnly{kAscii};
constexpr std::array kPositionAscii{kPosition, kAscii};
// write takes two operands, which run_ues_write reads as operand 0 (the file) and operand 1 (the
// text). The command help lists an option name once, with the wording of the first form that has
// it, so options of the same name within one command should mean the same.
constexpr std::array kUesForms{
    CommandForm{"read", "FILE", kAsciiOnly, run_ues_read},
    CommandForm{"write", "FILE TEXT", kAsciiOnly, run_ues_write},
    CommandForm{"chip", "", kPositionAscii, run_ues_chip},
};

// Not required, so scan-board can also run without saving a setup; the synopsis shows "[-o
// SETUP.dld]".
constexpr std::array kScanBoardOptions{
    OptionSpec{.name = "-o", .value = "SETUP.dld", .help = "save the setup to this file", .kind = K::file},
};

// Only the row is required; the synopsis brackets the three options that say what to change. The
// operation names stand in the help text alone, without a choices list such as --tester has.
constexpr std::array kSetupSet{
    OptionSpec{.name = "--row", .value = "N", .help = "the row to change", .kind = K::count, .required = true},
    OptionSpec{.name = "--device", .value = "M", .help = "the row's device, a name of the device list"},
    OptionSpec{.name = "--file", .value = "F", .help = "the row's fuse file", .kind = K::file},
    OptionSpec{.name = "--op", .value = "OP", .help = "the row's operation: PV, V, C, RS, E or NOP"},
};
constexpr std::array kSetupForms{
    CommandForm{"show", "FILE.dld", {}, run_setup_show},
    CommandForm{"set", "FILE.dld", kSetupSet, run_setup_set},
};

// Must stay required: run_svf_export dereferences the value of -o without asking whether it was
// given.
constexpr std::array kSvfExport{
    OptionSpec{.name = "-o", .value = "FILE.svf", .help = "the SVF file to write", .kind = K::file, .required = true},
};
// play and info have the same operand and no options, so the help joins them as "play|info
// FILE.svf" although different functions run them.
constexpr std::array kSvfForms{
    CommandForm{"export", "SETUP.dld", kSvfExport, run_svf_export},
    CommandForm{"play", "FILE.svf", {}, run_svf_play},
    CommandForm{"info", "FILE.svf", {}, run_svf_info},
};

// The serial options are single constants because kRunOptions and kGangOptions both list them,
// which gives run, stream run and gang the same names and help. The --serial of history is an
// entry of its own, since there it filters past runs instead of giving numbers out.
constexpr OptionSpec kSerial{
    .name = "--serial", .value = "START", .help = "a serial number into a row's UES, from START on", .kind = K::count};
constexpr OptionSpec kSerialStep{
    .name = "--serial-step", .value = "N", .help = "serials N apart (1 if not given)", .kind = K::count};
constexpr OptionSpec kSerialEnd{
    .name = "--serial-end", .value = "END", .help = "the last serial the lot may give", .kind = K::count};
// The row may be left out, so the help has to tell which row is then taken.
constexpr OptionSpec kSerialRow{.name = "--serial-row",
                                .value = "R",
                                .help = "the row whose UES takes it (else the first whose device has a UES)",
                                .kind = K::position};
constexpr OptionSpec kNewSerial{.name = "--new-serial",
                                .help = "a new serial even for a board that carries one the records know"};
// Used by both run and stream run, so an option added here appears in both commands. The first
// five are also gang's; --board-id is not offered there, where one call runs several boards.
constexpr std::array kRunOptions{
    kSerial,
    kSerialStep,
    kSerialEnd,
    kSerialRow,
    kNewSerial,
    OptionSpec{.name = "--board-id", .value = "TEXT", .help = "the board's own identity (a barcode) for the record"},
};
constexpr std::array kStreamBuild{
    OptionSpec{.name = "-o", .value = "FILE.isp", .help = "save the stream to this file", .kind = K::file},
};
constexpr std::array kStreamInfo{OptionSpec{.name = "--steps", .help = "every step of the stream, one a line"}};
// run and verify take the same operand, yet the help does not join them, because the comparison
// covers the options too and verify has none. "FILE.isp|SETUP.dld" is one operand that may be
// either file; without a blank in it, line wrapping keeps it whole.
constexpr std::array kStreamForms{
    CommandForm{"build", "SETUP.dld", kStreamBuild, run_stream_build},
    CommandForm{"run", "FILE.isp|SETUP.dld", kRunOptions, run_stream_run},
    CommandForm{"verify", "FILE.isp|SETUP.dld", {}, run_stream_verify},
    CommandForm{"info", "FILE.isp", kStreamInfo, run_stream_info},
};

// The help of --tester spells these names out again, so both places change together. The array
// size is written out as well: a seventh name does not compile until the 6 is raised, and a name
// taken out without lowering it leaves an empty entry at the end.
constexpr std::array<std::string_view, 6> kTesters{"zanpattern", "hp3070", "hp3065", "genrad", "tera1800", "teral200"};
// The range and the default are stated only in the help text here; the entry itself carries no
// kind and no limits.
constexpr std::array kAteReplay{
    OptionSpec{.name = "--files",
               .value = "N",
               .help = "how many files BASE0.tst, BASE1.tst, ... (0 to 5000, 1 if not "
                       "given)"},
};
// choices is a function returning the list, written as a lambda without captures; the span it
// gives stays valid because kTesters has static storage. --out is not marked as a file, as its
// value is a base name from which the names of the vector files are made.
constexpr std::array kAteGenerate{
    OptionSpec{.name = "--tester",
               .value = "TESTER",
               .help = "zanpattern, hp3070, hp3065, genrad, tera1800 or teral200",
               .kind = K::choice,
               .required = true,
               .choices = [] { return std::span<const std::string_view>(kTesters); }},
    OptionSpec{.name = "--source", .value = "FILE.isp", .help = "the saved stream", .kind = K::file, .required = true},
    OptionSpec{.name = "--out", .value = "BASE", .help = "the vector files' base name", .required = true},
    OptionSpec{.name = "--max", .value = "N", .help = "vectors a file holds at most (0: no limit)"},
    OptionSpec{.name = "--header", .value = "FILE", .help = "copied at the start of every file", .kind = K::file},
    OptionSpec{.name = "--no-blank-check", .help = "no vectors for the blank check after the erase"},
    OptionSpec{.name = "--cycle", .value = "US", .help = "the HP3065 cycle time in microseconds (0: 1 us)"},
    OptionSpec{.name = "--genrad-config",
               .value = "FILE",
               .help = "quoted as comments in the first GenRad file",
               .kind = K::file},
};
// generate has no operands: its input, tester and output base all come through required options.
constexpr std::array kAteForms{
    CommandForm{"replay", "BASE", kAteReplay, run_ate_replay},
    CommandForm{"generate", "", kAteGenerate, run_ate_generate},
};

constexpr std::array kSdnEncode{
    OptionSpec{
        .name = "-o", .value = "FILE", .help = "the device list file to write", .kind = K::file, .required = true},
};
// The dots in "NAME..." stand for a list of names, while decode takes a single file.
constexpr std::array kSdnForms{
    CommandForm{"encode", "NAME...", kSdnEncode, run_sdn_encode},
    CommandForm{"decode", "FILE", {}, run_sdn_decode},
};

// An empty form name marks a command without subcommands. title() then gives "ports" alone, and
// the synopsis never joins such a form with a neighbour.
constexpr std::array kPortsForm{CommandForm{"", "", {}, run_ports}};
constexpr std::array kScanForm{CommandForm{"", "", {}, run_scan}};
constexpr std::array kDevicesForm{CommandForm{"", "", {}, run_devices}};
constexpr std::array kScanBoardForm{CommandForm{"", "", kScanBoardOptions, run_scan_board}};
constexpr std::array kCheckForm{CommandForm{"", "SETUP.dld", {}, run_check}};
constexpr std::array kDoctorOptions{
    OptionSpec{.name = "--deep", .help = "also read every zanKMR array at both read levels (weak fuses); slower"},
};
// The brackets show the setup as optional in the usage line, unlike the plain SETUP.dld of check,
// run and gang.
constexpr std::array kDoctorForm{CommandForm{"", "[SETUP.dld]", kDoctorOptions, run_doctor}};
// The same five constants that open kRunOptions; a further serial option has to be entered in both
// arrays.
constexpr std::array kGangOptions{kSerial, kSerialStep, kSerialEnd, kSerialRow, kNewSerial};
constexpr std::array kRunForm{CommandForm{"", "SETUP.dld", kRunOptions, run_run}};
constexpr std::array kGangForm{CommandForm{"", "SETUP.dld", kGangOptions, run_gang}};
// --setup and --since take values, while --failed and --csv are flags. The date form is described
// in the help text only, as for the --since of report.
constexpr std::array kHistoryOptions{
    OptionSpec{.name = "--serial", .value = "S", .help = "the runs of the board with that serial", .kind = K::count},
    OptionSpec{.name = "--since", .value = "DATE", .help = "runs started from DATE (YYYY-MM-DD, UTC) on"},
    OptionSpec{.name = "--setup", .value = "FILE", .help = "the runs of that setup", .kind = K::file},
    OptionSpec{.name = "--failed", .help = "only the runs that did not pass"},
    OptionSpec{.name = "--csv", .help = "CSV on standard output: one line per row of each run"},
};
constexpr std::array kHistoryForm{CommandForm{"", "", kHistoryOptions, run_history}};
constexpr std::array kReportOptions{
    OptionSpec{.name = "--since", .value = "DATE", .help = "runs started from DATE (YYYY-MM-DD, UTC) on"}};
constexpr std::array kReportForm{CommandForm{"", "", kReportOptions, run_report}};

// Each entry holds the name, the summary, one example and the forms. Summaries are split at white
// space and wrapped again, so a line break in one would be lost, whereas a "\n" in an option's
// help does start a new line. Summaries made of several literals need the blank at the end of each
// piece, or two words run together. The example is printed as it stands.
const std::array kCommands{
    CliCommand{"ports", "LPT1 to LPT3 as the engine sees them (cable, power) and the port it selects",
               "torvex-cli ports", kPortsForm},
    CliCommand{"scan", "scan the chain on the selected port: position, model, device code, ISP or JTAG",
               "torvex-cli scan --port sim:examples/boards/jtag.board", kScanForm},
    CliCommand{"devices", "the device table: model, family, device code, fuses, ISP or JTAG chains",
               "torvex-cli devices --json", kDevicesForm},
    CliCommand{"jedec", "what a fuse file holds (fields, checksums, device, result); a pseudo-random fuse file",
               "torvex-cli jedec info examples/jedec/demo-4210.jed", kJedecForms},
    CliCommand{"board",
               "write a simulated board file for a chain of models; show what a board file holds per device; "
               "serve a board to OpenOCD or torvex-cli (remote_bitbang: JTAG or ISP) or an XVC client (JTAG)",
               "torvex-cli board new --chain zanKMR4210,zanKMR5110 -o two.board", kBoardForms},
    CliCommand{"op", "one engine operation on the device at chain position P, with its result",
               "torvex-cli op verify --pos 1 examples/jedec/demo-4210.jed", kOpForms},
    CliCommand{"ues", "the UES of a fuse file, shown or rewritten",
               "torvex-cli ues read examples/jedec/demo-4210.jed --ascii", kUesForms},
    CliCommand{"scan-board", "Scan Board: a setup of one Program & Verify row per device found; saved with -o",
               "torvex-cli scan-board -o mine.dld", kScanBoardForm},
    CliCommand{"check", "Check Configuration Setup: the setup against the board, every row checked; log in downld.log",
               "torvex-cli check examples/setups/demo.dld", kCheckForm},
    CliCommand{"doctor",
               "find where a chain breaks and what to probe: cable, power, SDO, length, IDs against the setup, "
               "secured and non-ISP parts; nothing is programmed",
               "torvex-cli doctor examples/setups/demo.dld", kDoctorForm},
    CliCommand{"setup", "a setup's rows shown; one row's device, fuse file or operation changed (docs/setup-format.md)",
               "torvex-cli setup set mine.dld --row 1 --file examples/jedec/demo-4210.jed", kSetupForms},
    CliCommand{"run", "Run Operation: every row's operation on its device; log in downld.log",
               "torvex-cli run examples/setups/demo.dld", kRunForm},
    CliCommand{"gang",
               "the setup run on several boards at once, one --port each; every board recorded, serials from "
               "--serial on",
               "torvex-cli gang examples/setups/demo.dld --port sim:a.board --port sim:b.board", kGangForm},
    CliCommand{"history", "the runs the production database holds, filtered; as text, --json or --csv",
               "torvex-cli history --failed", kHistoryForm},
    CliCommand{"report", "per setup and day: boards, first-pass yield, failures by cause, mean board time",
               "torvex-cli report --since 2027-01-01", kReportForm},
    CliCommand{"svf",
               "a JTAG chain's rows as SVF for other JTAG tools; an SVF file played through the port, or counted",
               "torvex-cli svf info chain.svf", kSvfForms},
    CliCommand{"stream",
               "the chain-wide stream: build it from a setup (saved with -o), play it to program or verify every "
               "device at once, show what an .isp file holds",
               "torvex-cli stream build examples/setups/demo.dld -o demo.isp", kStreamForms},
    CliCommand{"ate",
               "Simulate ATE Testing: the zanPATTERN files BASE0.tst, BASE1.tst, ... played through the port, "
               "every SDO expectation compared; Generate ATE Vectors: tester vector files from a saved stream",
               "torvex-cli ate replay examples/vectors/demo", kAteForms},
    CliCommand{"sdn", "make or inspect a device list file (TORVEX.SDN)", "torvex-cli sdn decode TORVEX.SDN", kSdnForms},
};

}  // namespace

// The span refers to the static table, so pointers to its entries and their options may be kept
// for the rest of the program.
std::span<const CliCommand> command_table() {
    return kCommands;
}

// True when the form, or with an empty form some form of the command, is listed as having JSON
// output. So jedec with "info" or with "" gives true, jedec with "new" gives false, and a command
// not listed, such as ues, gives false for every form.
bool has_json_output(std::string_view command, std::string_view form) {
    // A form of "" stands for the command's every form; an empty `form` asks whether any form has one.
    struct JsonForm {
        std::string_view command, form;
    };
    // Kept apart from kCommands, with names matched exactly, so a renamed or new command has to be
    // changed here as well. An entry with an empty form also covers forms added later, as for
    // stream; ate names its two forms one by one, so a third would count as without JSON until it
    // is listed.
    constexpr std::array kJsonForms{
        JsonForm{"devices", ""}, JsonForm{"ports", ""},     JsonForm{"scan", ""},        JsonForm{"check", ""},
        JsonForm{"run", ""},     JsonForm{"op", ""},        JsonForm{"jedec", "info"},   JsonForm{"board", "show"},
        JsonForm{"stream", ""},  JsonForm{"ate", "replay"}, JsonForm{"ate", "generate"}, JsonForm{"gang", ""},
        JsonForm{"history", ""}, JsonForm{"report", ""},    JsonForm{"doctor", ""},
    };
    return std::any_of(kJsonForms.begin(), kJsonForms.end(), [&](const JsonForm& json) {
        // The command must match in every case; after that an empty form on either side is enough,
        // and only two named forms are compared with each other. For board with "serve", the one
        // board entry is "show", so the result is false.
        return json.command == command && (json.form.empty() || form.empty() || json.form == form);
    });
}

}  // namespace torvex::cli
