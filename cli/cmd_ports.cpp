// torvex-cli ports: the FTDI adapters of the cable files on USB (with whether this user may open them),
// then LPT1..3 as the engine sees them (cable, power) and the port the engine selects.
#include <cstdio>
#include <ostream>
#include <vector>

#include "cli/commands.h"
#include "cli/engine_session.h"
#include "cli/file_plan.h"
#include "cli/json_output.h"
#include "connect/cable_files.h"
#include "connect/ftdi_adapters.h"
#include "engine/cable_tests.h"
#include "text/quoted_text.h"

namespace torvex::cli {

namespace {

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    // The separator depends on the text so far and not on the position: "A" and "B" give "A, B",
    // one word stands alone, and an empty list gives an empty string.
    for (const std::string& word : words) out += (out.empty() ? "" : ", ") + word;
    return out;
}

// Listed before the board is opened: a port that cannot be opened (an adapter without the rights) is
// what this list is asked about.
nlohmann::json list_ftdi_adapters(const CliContext& context, const OutputMode& mode) {
    const auto folders = connect::cable_folder_candidates(context.executable);
    connect::ShippedCables cables = connect::read_shipped_cables(folders);
    // The cable file named by the user is added to the shipped ones before the USB search, so its
    // adapters are looked for too. A file that cannot be found or read becomes a line among the
    // problems and does not stop the listing.
    if (context.options.cable) {
        auto file = connect::find_cable_file(*context.options.cable, folders);
        // The error of a failed search is carried into layout, so the one test below covers both
        // finding and reading.
        auto layout = file ? connect::read_cable_file(*file) : std::unexpected(file.error());
        if (layout)
            cables.cables.push_back(std::move(*layout));
        else
            cables.problems.push_back(layout.error());
    }
    connect::AdapterListing listing = connect::list_ftdi_adapters(cables.cables);
    // Problems from the cable files come first, then those from the USB search.
    std::vector<std::string> problems = cables.problems;
    problems.insert(problems.end(), listing.problems.begin(), listing.problems.end());

    nlohmann::json adapters = nlohmann::json::array();
    std::ostream& out = mode.results();
    // No USB IDs means there was nothing to search for, which is a different answer from a search
    // that found no adapter. Neither heading is written in JSON mode, where plain text would spoil
    // the document.
    if (!mode.json() && listing.usb_ids.empty())
        out << "FTDI adapters: no cable files found (share/torvex/cables)\n";
    else if (!mode.json())
        out << "FTDI adapters with the cable files' USB IDs " << joined(listing.usb_ids)
            << (cables.folder.empty() ? "" : " (cable files in " + cables.folder.string() + ")") << ":\n";
    for (const connect::FtdiAdapter& a : listing.adapters) {
        const FtdiUsbDevice& d = a.device;
        char where[48];
        // The numbers are padded to three digits: bus 1, address 4 gives "bus 001 device 004".
        std::snprintf(where, sizeof where, "bus %03d device %03d", d.bus, d.address);
        // In JSON mode the adapters are only collected; the text line below is skipped.
        if (mode.json()) {
            adapters.push_back({{"usb_id", usb_id_text(d.vid, d.pid)},
                                {"bus", d.bus},
                                {"address", d.address},
                                {"manufacturer", d.manufacturer},
                                {"description", d.description},
                                {"serial", d.serial},
                                {"strings_problem", d.strings_problem},
                                {"cables", a.cables},
                                {"node", a.node.string()},
                                {"may_open", a.access.may_open},
                                {"hint", a.access.hint}});
            continue;
        }
        out << "  " << usb_id_text(d.vid, d.pid) << " " << where << ": ";
        // An empty strings_problem means the adapter's description and serial were read; otherwise
        // the reason takes their place, and the adapter is still listed.
        if (d.strings_problem.empty())
            out << quoted_text(d.description) << " serial " << quoted_text(d.serial);
        else
            out << "(its strings unread: " << d.strings_problem << ")";
        out << " (cable " << joined(a.cables) << "): " << a.access.hint << "\n";
    }
    if (!mode.json()) {
        // Said only when there were IDs to look for, since the heading has already covered the
        // other case.
        if (listing.adapters.empty() && !listing.usb_ids.empty()) out << "  none found\n";
        for (const std::string& problem : problems) out << "  " << problem << "\n";
    }
    // The document is built in both modes, but in text mode its adapter array stays empty and
    // run_ports does not use it.
    return {{"cable_folder", cables.folder.empty() ? nlohmann::json() : nlohmann::json(cables.folder.string())},
            {"usb_ids", listing.usb_ids},
            {"adapters", adapters},
            {"problems", problems}};
}

}  // namespace

int run_ports(CliContext& context, const CommandArgs& /*args*/) {
    if (const auto stop = check_file_plan(context, FilePlan().board(context))) return *stop;
    const OutputMode mode(context);
    const nlohmann::json ftdi = list_ftdi_adapters(context, mode);
    auto session = EngineSession::open(context);
    // The adapters found so far still go into the document, with no ports and a null selection,
    // and the exit status is the one the failed opening gave.
    if (!session) {
        // The board is not there to be asked (the reason went to standard error).
        if (mode.json())
            write_json(
                mode,
                {{"ok", false}, {"ports", nlohmann::json::array()}, {"selected", nlohmann::json()}, {"ftdi", ftdi}});
        return session.error();
    }
    Engine& engine = (*session)->engine();

    nlohmann::json ports = nlohmann::json::array();
    for (int n = 1; n <= kLptPortCount; ++n) {
        // The questions below go to the port selected in the engine, so the selection must come
        // first; the port addresses are read from the context after it as well.
        engine.select_lpt_port(n);
        const bool cable = engine.cable_present_quick();
        // Power is asked about only when a cable answers, so a port without a cable is always
        // reported with power false.
        const bool power = cable && engine.check_power();
        const EngineContext& c = engine.context();
        if (mode.json()) {
            ports.push_back({{"port", "LPT" + std::to_string(n)},
                             {"data_port", c.data_port},
                             {"status_port", c.status_port},
                             {"cable", cable},
                             {"power", power}});
            continue;
        }
        char line[96];
        std::snprintf(line, sizeof line, "LPT%d (data 0x%03X, status 0x%03X): %s\n", n, c.data_port, c.status_port,
                      !cable  ? "no cable"
                      : power ? "cable detected, power on"
                              : "cable detected, power off");
        mode.results() << line;
    }
    // The engine's own search, with its lines for a cable without power.
    engine.find_cable_port();
    // Zero means that no port qualified: the document then has ok false and a null selection,
    // while 2 gives "LPT2".
    const int selected = engine.context().lpt_number;
    if (mode.json()) {
        write_json(mode,
                   {{"ok", selected != 0},
                    {"ports", ports},
                    {"selected", selected == 0 ? nlohmann::json() : nlohmann::json("LPT" + std::to_string(selected))},
                    {"ftdi", ftdi}});
        // Once the session is open, each way out passes its status through finish and returns what
        // finish gives back, after the results have been written.
        return (*session)->finish(selected == 0 ? kExitFailed : kExitOk);
    }
    if (selected == 0) {
        mode.results() << "selected port: none (no cable with board power found)\n";
        return (*session)->finish(kExitFailed);
    }
    mode.results() << "selected port: LPT" << selected << "\n";
    return (*session)->finish(kExitOk);
}

}  // namespace torvex::cli
