// torvex-cli gang SETUP.dld --port P1 --port P2 ...: the setup run on several boards at once, each port in
// a worker of its own (its own log downld-P.log, its own record); one board's failure never stops the
// others; serials handed out by the database's transactions; a table per board at the end.
#include <functional>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "cli/board_run.h"
#include "cli/json_output.h"
#include "cli/production_commands.h"
#include "cli/production_record.h"
#include "production/gang_run.h"

namespace torvex::cli {

namespace {

struct Worker {
    std::ostringstream out, err;
    CliContext context;
    std::unique_ptr<BoardRun> run;
    BoardRunResult result;
    bool opened = false;

    Worker(const CliContext& gang, const std::string& port)
        : context{gang.options, out, err, false, gang.executable, gang.port_environment} {
        context.options.port = port;
        context.options.json = false;
        context.options.progress = false;
    }
    const std::string& port() const { return *context.options.port; }
};

// `work` on every worker at once, a thread each; returns when all are done.
void for_each_worker(const std::vector<std::unique_ptr<Worker>>& workers, const std::function<void(Worker&)>& work) {
    std::vector<std::thread> threads;
    for (const auto& w : workers) threads.emplace_back([&work, worker = w.get()] { work(*worker); });
    for (std::thread& t : threads) t.join();
}

void print_boards(const OutputMode& mode, const std::vector<std::unique_ptr<Worker>>& workers) {
    int passed = 0;
    for (std::size_t i = 0; i < workers.size(); ++i) {
        const Worker& w = *workers[i];
        const bool ok = w.result.status == kExitOk;
        passed += ok ? 1 : 0;
        mode.results() << "\nboard " << i + 1 << ": " << w.port();
        if (w.result.serial) mode.results() << ", serial " << *w.result.serial;
        mode.results() << ": " << (ok ? "PASS" : "FAIL") << "\n";
        if (!w.result.report.rows.empty()) print_row_table(mode.results(), w.result.report);
    }
    mode.results() << "\ngang: " << passed << " of " << workers.size() << " boards passed\n";
}

nlohmann::json boards_document(const std::vector<std::unique_ptr<Worker>>& workers, bool ok) {
    nlohmann::json boards = nlohmann::json::array();
    for (const auto& w : workers) {
        const bool passed = w->result.status == kExitOk;
        const nlohmann::json board = setup_document(w->result.report, passed);
        boards.push_back({{"port", w->port()},
                          {"ok", passed},
                          {"serial", w->result.serial ? nlohmann::json(*w->result.serial) : nlohmann::json()},
                          {"code", board["code"]},
                          {"result", board["result"]},
                          {"rows", board["rows"]}});
    }
    return {{"ok", ok}, {"boards", std::move(boards)}};
}

// The numbers of every board that opened, checked before any is clocked. 0 when they fit.
int check_gang_range(CliContext& context, const std::vector<std::unique_ptr<Worker>>& workers, const std::string& setup,
                     const production::SerialOptions& serial) {
    int opened = 0;
    Worker* first = nullptr;
    for (const auto& w : workers)
        if (w->opened) {
            ++opened;
            if (!first) first = w.get();
        }
    if (!first || !first->run->records()) return 0;
    auto lot = production::serial_lot(first->run->setup(), record_path(setup), serial);
    if (!lot) return refuse_production(context, lot.error());
    if (auto fits = first->run->records()->check_serial_range(*lot, opened); !fits)
        return refuse_production(context, fits.error());
    return 0;
}

}  // namespace

int run_gang(CliContext& context, const CommandArgs& args) {
    const std::string& setup = args.operand(0);
    const std::vector<std::string>& ports = context.options.ports;
    if (ports.empty()) return refuse_usage(context, args, "give each board's port with --port (one --port per board)");
    if (std::set<std::string>(ports.begin(), ports.end()).size() != ports.size())
        return refuse_usage(context, args, "a port is given twice: each board has its own");
    auto serial = serial_options(context, args);
    if (!serial) return serial.error();
    if (const auto refused = refuse_invalid_operations(context, setup)) return *refused;
    FilePlan plan;
    plan.device_list().setup(setup, SetupUse::run);
    for (const std::string& port : ports) {
        CliContext board_context{context.options, context.out, context.err, false, context.executable, {}};
        board_context.options.port = port;
        plan.board(board_context).writes("the log of " + port, production::gang_log_name(port).string());
    }
    if (const auto stop = check_file_plan(context, with_records(plan, context))) return *stop;
    const OutputMode mode(context);

    std::vector<std::unique_ptr<Worker>> workers;
    for (const std::string& port : ports) {
        auto w = std::make_unique<Worker>(context, port);
        w->run = std::make_unique<BoardRun>(
            w->context,
            BoardRunOptions{
                .setup = setup, .command = "gang", .serial = *serial, .log_path = production::gang_log_name(port)});
        workers.push_back(std::move(w));
    }
    // The records, the port and the setup opened on each worker's thread too (reading a board file is part
    // of a board's time); nothing is clocked before the range has been checked for them all.
    for_each_worker(workers, [](Worker& w) {
        w.opened = w.run->open();
        if (!w.opened) w.result = w.run->result_if_unopened();
    });
    if (*serial)
        if (const int refused = check_gang_range(context, workers, setup, **serial); refused != 0) return refused;

    std::mutex said;
    for_each_worker(workers, [&said, &mode](Worker& w) {
        if (!w.opened) return;
        w.result = w.run->run();
        w.run.reset();  // the board released and saved, its session closed
        const std::lock_guard lock(said);
        mode.messages() << "gang: " << w.port() << ": " << (w.result.status == kExitOk ? "PASS" : "FAIL") << "\n";
    });

    bool ok = true;
    for (const auto& w : workers) {
        ok = ok && w->result.status == kExitOk;
        // What a worker said on its error stream, under its port's name.
        std::istringstream lines(w->err.str());
        for (std::string line; std::getline(lines, line);) mode.errors() << w->port() << ": " << line << "\n";
    }
    if (mode.json())
        write_json(mode, boards_document(workers, ok));
    else
        print_boards(mode, workers);
    return ok ? kExitOk : kExitFailed;
}

}  // namespace torvex::cli
