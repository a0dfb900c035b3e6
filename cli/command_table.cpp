// Every torvex-cli command, in the order --help lists them: add one line (and declare its routine in
// your own header) for a new command.
#include <algorithm>
#include <array>

#include "cli/ate_commands.h"
#include "cli/board_commands.h"
#include "cli/cli_command.h"
#include "cli/commands.h"
#include "cli/console_ui.h"
#include "cli/device_commands.h"
#include "cli/jedec_commands.h"
#include "cli/svf_commands.h"

namespace torvex::cli {

namespace {

// Each entry gives the name, the argument usage (empty if there is none), the summary, a full
// example line and the routine, in that order. Adjacent string literals are joined with nothing
// between them, so a piece that is continued on the next line has to end with its own space. The
// array's size follows from the entries. JSON support is not recorded here: a command that offers
// it also needs a row in has_json_output.
const std::array kCommands{
    CliCommand{"ports", "", "LPT1 to LPT3 as the engine sees them (cable, power) and the port it selects",
               "torvex-cli ports", run_ports},
    CliCommand{"scan", "", "scan the chain on the selected port: position, model, device code, ISP or JTAG",
               "torvex-cli scan --port sim:examples/boards/jtag.board", run_scan},
    CliCommand{"devices", "", "the device table: model, family, device code, fuses, ISP or JTAG chains",
               "torvex-cli devices --json", run_devices},
    CliCommand{"jedec", "info FILE | new --device MODEL [--seed N] [--security] [--ues HEX] -o FILE",
               "what a fuse file holds (fields, checksums, device, result); a pseudo-random fuse file",
               "torvex-cli jedec info examples/jedec/demo-4210.jed", run_jedec},
    CliCommand{"board",
               "new --chain M1,M2[,...] [--jtag] -o FILE | show FILE | serve FILE --remote-bitbang|--xvc [HOST:]PORT",
               "write a simulated board file for a chain of models; show what a board file holds per device; "
               "serve a JTAG board to OpenOCD (remote_bitbang) or an XVC client",
               "torvex-cli board new --chain zanKMR4210,zanKMR5110 -o two.board", run_board},
    CliCommand{"op", "program|verify|checksum|readback|erase|checkfile --pos P [FILE]",
               "one engine operation on the device at chain position P, with its result",
               "torvex-cli op verify --pos 1 examples/jedec/demo-4210.jed", run_op},
    CliCommand{"ues", "read FILE [--ascii] | write FILE TEXT [--ascii] | chip --pos P [--ascii]",
               "the UES of a fuse file, shown or rewritten", "torvex-cli ues read examples/jedec/demo-4210.jed --ascii",
               run_ues},
    CliCommand{"scan-board", "[-o SETUP.dld]",
               "Scan Board: a setup of one Program & Verify row per device found; saved with -o",
               "torvex-cli scan-board -o mine.dld", run_scan_board},
    CliCommand{"check", "SETUP.dld",
               "Check Configuration Setup: the setup against the board, every row checked; log in downld.log",
               "torvex-cli check examples/setups/demo.dld", run_check},
    CliCommand{"setup", "show FILE.dld | set FILE.dld --row N [--device M] [--file F] [--op OP]",
               "a setup's rows shown; one row's device, fuse file or operation changed (docs/setup-format.md)",
               "torvex-cli setup set mine.dld --row 1 --file examples/jedec/demo-4210.jed", run_setup},
    CliCommand{"run", "SETUP.dld", "Run Operation: every row's operation on its device; log in downld.log",
               "torvex-cli run examples/setups/demo.dld", run_run},
    CliCommand{"svf", "export SETUP.dld -o FILE.svf | play FILE.svf | info FILE.svf",
               "a JTAG chain's rows as SVF for other JTAG tools; an SVF file played through the port, or counted",
               "torvex-cli svf info chain.svf", run_svf},
    CliCommand{
        "stream",
        "build SETUP.dld [-o FILE.isp] | run FILE.isp|SETUP.dld | verify FILE.isp|SETUP.dld | info FILE.isp [--steps]",
        "the chain-wide stream: build it from a setup (saved with -o), play it to program or verify every "
        "device at once, show what an .isp file holds",
        "torvex-cli stream build examples/setups/demo.dld -o demo.isp", run_stream},
    CliCommand{"ate",
               "replay BASE [--files N] | generate --tester zanpattern|hp3070|hp3065|genrad|tera1800|teral200 "
               "--source FILE.isp --out BASE [--max N] [--header FILE] [--no-blank-check] [--cycle US] "
               "[--genrad-config FILE]",
               "Simulate ATE Testing: the zanPATTERN files BASE0.tst, BASE1.tst, ... played through the port, "
               "every SDO expectation compared; Generate ATE Vectors: tester vector files from a saved stream",
               "torvex-cli ate replay examples/vectors/demo", run_ate},
    CliCommand{"sdn", "encode NAME... -o FILE | decode FILE", "make or inspect a device list file (TORVEX.SDN)",
               "torvex-cli sdn decode TORVEX.SDN", run_sdn},
};

}  // namespace

std::span<const CliCommand> command_table() {
    // The span refers to an array with static storage, so the entries and pointers to them remain
    // valid for the whole run.
    return kCommands;
}

// Looks for a row that fits the command and its first argument. With "jedec", the arguments "info
// a.jed" give true and "new" gives false, while no arguments at all give true because the info
// form has a row. "stream" is true whatever follows it, and "svf" is always false, having no row.
// Only the first argument is examined, so an option placed before the subcommand would hide it.
bool has_json_output(std::string_view command, std::span<const std::string> args) {
    // A subcommand of "" stands for the command's every form; no `args` asks whether any form has one.
    struct JsonForm {
        std::string_view command, subcommand;
    };
    // This list is kept by hand beside kCommands, and nothing checks one against the other: a
    // renamed command that is not renamed here too silently stops matching. A command with JSON
    // for only some of its forms takes one row per form, as "ate" does.
    constexpr std::array kJsonForms{
        JsonForm{"devices", ""}, JsonForm{"ports", ""},     JsonForm{"scan", ""},        JsonForm{"check", ""},
        JsonForm{"run", ""},     JsonForm{"op", ""},        JsonForm{"jedec", "info"},   JsonForm{"board", "show"},
        JsonForm{"stream", ""},  JsonForm{"ate", "replay"}, JsonForm{"ate", "generate"},
    };
    // front() on an empty span is undefined, so the empty case is settled first.
    const std::string_view subcommand = args.empty() ? std::string_view() : std::string_view(args.front());
    return std::any_of(kJsonForms.begin(), kJsonForms.end(), [&](const JsonForm& form) {
        // args.empty() is tested on its own because an empty subcommand text is not the same
        // thing: for "board" with one argument of "", the text is empty too, yet it matches
        // neither the "show" row nor the question about any form, and the answer is false.
        return form.command == command && (form.subcommand.empty() || args.empty() || form.subcommand == subcommand);
    });
}

}  // namespace torvex::cli
