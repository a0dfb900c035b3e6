// torvex-cli ate SUBCOMMAND: hands the arguments to the subcommand's routine.
#include <ostream>

#include "cli/ate_commands.h"

namespace torvex::cli {

namespace {

// Picks the ate subcommand from the first argument and passes on the rest; anything else prints
// this usage.
constexpr std::string_view kUsage =
    "usage: torvex-cli ate replay BASE [--files N]\n"
    "       torvex-cli ate generate --tester T --source FILE.isp --out BASE [--max N] [--header FILE] ...\n";

}  // namespace

int run_ate(CliContext& context, std::span<const std::string> args) {
    // The empty test must come first, since args[0] needs an element; subspan(1) drops the
    // subcommand's own name.
    if (!args.empty() && args[0] == "replay") return run_ate_replay(context, args.subspan(1));
    if (!args.empty() && args[0] == "generate") return run_ate_generate(context, args.subspan(1));
    context.err << "torvex-cli: ate: " << (args.empty() ? "which subcommand?" : "unknown subcommand '" + args[0] + "'")
                << "\n"
                << kUsage;
    // No subcommand routine has run at this point.
    return kExitUsage;
}

}  // namespace torvex::cli
