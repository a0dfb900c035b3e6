// torvex-cli board serve BOARD --remote-bitbang [HOST:]PORT | --xvc [HOST:]PORT: the simulated board as a
// remote_bitbang target (a JTAG chain, or an ISP chain with ispEN on TRST) or, for a JTAG chain, a Xilinx
// Virtual Cable server, until SIGINT or SIGTERM;
// the board is saved back after every client and when the server stops. The board file is locked all the
// while, as every command that reads and saves it locks it (--no-wait: refused when another program holds it).
#include <optional>
#include <ostream>
#include <system_error>

#include "cli/board_commands.h"
#include "engine/stop_request.h"
#include "files/file_lock.h"
#include "sim/serve/board_server.h"
#include "sim/serve/remote_bitbang.h"
#include "sim/serve/stop_signal.h"
#include "sim/serve/xvc.h"
#include "sim/simulated_board.h"

namespace torvex::cli {

int run_board_serve(CliContext& context, const CommandArgs& args) {
    const std::string& file = args.operand(0);
    const bool xvc = args.has("--xvc");
    auto address = sim::parse_listen_address(*args.value(xvc ? "--xvc" : "--remote-bitbang"));
    if (!address) return refuse_usage(context, args, address.error());

    std::optional<files::FileLock> lock;
    if (auto locked = files::FileLock::acquire(
            file,
            context.options.wait_for_board ? files::FileLock::Wait::until_free : files::FileLock::Wait::not_at_all,
            [&](const std::string& line) { context.err << "torvex-cli: " << line << "\n"
                                                       << std::flush; },
            [] { return stop_requested(); })) {
        lock.emplace(std::move(*locked));
    } else if (std::error_code ec; std::filesystem::exists(file, ec)) {
        // A file that is not there is said by the reading below, in the board file's own words.
        context.err << "torvex-cli: board serve: " << locked.error() << "\n";
        return kExitFailed;
    }
    auto loaded = sim::load_board_file(file);
    if (!loaded) {
        context.err << "torvex-cli: " << loaded.error().text() << "\n";
        return kExitFailed;
    }
    sim::SimulatedBoard& board = **loaded;
    const bool jtag = board.description().operation == sim::ChainOperation::jtag;
    if (!jtag && xvc) {
        context.err << "torvex-cli: board serve: " << file
                    << " holds an ISP chain ('operation isp'); XVC carries only a chain of IEEE 1149.1 TAPs "
                       "('operation jtag'); serve it with --remote-bitbang\n";
        return kExitFailed;
    }
    auto server = sim::BoardServer::listen(*address);
    if (!server) {
        context.err << "torvex-cli: board serve: " << server.error() << "\n";
        return kExitFailed;
    }
    sim::StopSignal stop;
    const sim::ListenAddress& bound = (*server)->address();
    const unsigned tck_khz = static_cast<unsigned>(1000 / (2 * sim::kPortAccessCostUs));
    context.out << "board serve: simulated board " << file << " (" << board.device_count() << " devices, "
                << (jtag ? "JTAG" : "ISP") << "), not real hardware, as "
                << (xvc ? "an XVC server" : "a remote_bitbang target") << " on " << bound.host << ":" << bound.port
                << "\n"
                << "board serve: time base: each line change or TDO read costs the board " << sim::kPortAccessCostUs
                << " us, so TCK runs at " << tck_khz
                << " kHz at most; program and erase pulses are held in TCK cycles at that rate, and the time a "
                   "client waits between two messages passes on the board too\n"
                << std::flush;

    auto save = [&]() {
        if (auto saved = sim::save_board_file(board, file, lock ? &*lock : nullptr); !saved) {
            context.err << "torvex-cli: board serve: the board could not be saved: " << saved.error() << "\n";
            return false;
        }
        context.out << "board serve: board saved to " << file << "\n" << std::flush;
        return true;
    };
    sim::ServeEvents events{
        [&](std::string_view line) { context.out << "board serve: " << line << "\n"
                                                 << std::flush; }, save};
    const sim::BoardServer::SessionMaker make_session =
        [xvc](sim::SimulatedBoard& b) -> std::unique_ptr<sim::ClientSession> {
        if (xvc) return std::make_unique<sim::XvcSession>(b);
        return std::make_unique<sim::RemoteBitbang>(b);
    };
    bool ok = (*server)->serve(board, make_session, stop.fd(), events);
    if (stop.signal_number() != 0) context.out << "board serve: stopped by signal " << stop.signal_number() << "\n";
    ok = save() && ok;
    return ok ? kExitOk : kExitFailed;
}

}  // namespace torvex::cli
