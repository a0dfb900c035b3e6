// A gang's workers in the desktop program: the range checked for every port, then a thread per board.
#include "production/gang_run.h"

#include <thread>

#include "engine/device/device_operations.h"
#include "production/internal/quiet_ui.h"
#include "production/session_record.h"
#include "shell/commands/chain_commands.h"
#include "shell/commands/file_commands.h"
#include "shell/commands/startup.h"

namespace torvex::production {

namespace {

// Leading line ends are skipped, so "\r\nNo board\r\nRetry" gives "No board". With no later line
// end the length comes out larger than what is left, and substr takes the rest.
std::string first_line(const std::string& text) {
    const std::size_t start = text.find_first_not_of("\r\n");
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

// The range of the line's serials, for every board at once, before any is clocked; empty when it fits.
std::string range_refusal(const GangRequest& request, shell::ShellSession& session) {
    if (!request.line.serial) return {};
    if (request.database.empty()) return "Serial numbers need the production database (--no-record was given).";
    std::error_code ec;
    // This overload of absolute() reports through ec instead of throwing; if it fails, serial_lot
    // gets the path as the request gave it.
    const std::string setup_path = std::filesystem::absolute(request.setup, ec).string();
    auto lot = serial_lot(session.setup(), ec ? request.setup : setup_path, *request.line.serial);
    if (!lot) return lot.error().text;
    auto db = ProductionDatabase::open(request.database);
    if (!db) return "The production database cannot be used: " + db.error().text;
    // The count covers each requested port, even one that did not open, so the check may ask for
    // more serials than the gang will use.
    auto fits = (*db)->check_serial_range(*lot, static_cast<int>(request.ports.size()));
    return fits ? std::string() : fits.error().text;
}

// One board's port, session and result. open() must succeed before session() or run(), which
// dereference the pointers it sets; done() comes last, because it moves the result out. Members
// are destroyed in reverse order, so the session goes before the port whose engine it was built
// on. The request is held by reference and must outlive the worker.
class Worker {
public:
    Worker(const GangRequest& request, std::string port) : request_(request), ui_(request.setup) {
        result_.port = std::move(port);
    }

    // The port and the setup; false (the reason kept) when the board cannot start.
    bool open(const GangPortOpener& open_port) {
        auto opened = open_port(result_.port);
        if (!opened) {
            result_.problem = opened.error();
            return false;
        }
        port_ = std::move(*opened);
        operations_ = install_device_operations(port_->engine());
        session_ = std::make_unique<shell::ShellSession>(*request_.devices, port_->engine(), ui_);
        session_->log_path = request_.log_folder / gang_log_name(result_.port);
        shell::start_session(*session_);
        // The file comes from ui_, which hands out the setup path once; a second request for a
        // file would get none.
        shell::file_open(*session_);
        if (!session_->setup().exists) {
            result_.problem = "the setup " + request_.setup + " could not be opened";
            return false;
        }
        return true;
    }
    shell::ShellSession& session() { return *session_; }

    void run() {
        bool refused = false;
        const RecordOptions records{
            .database = request_.database, .port = result_.port, .board_ms = [this] { return port_->board_ms(); }};
        // A missing record and a refusal are different things: only refused keeps the operation
        // from running. Without a record the board still runs, and its result has no serial.
        auto record = SessionRunRecord::begin(*session_, records, request_.line, refused);
        bool ok = false;
        if (!refused) {
            result_.serial = record ? record->serial() : std::nullopt;
            ok = shell::run_operation(*session_) && !session_->log_failed();
        }
        result_.rows = setup_rows(session_->setup());
        // Recorded once the board is saved: a board recorded PASS holds what it was given.
        for (const std::string& problem : port_->finish()) {
            ui_.show_message("\r\n" + problem + "\r\n");
            ok = false;
        }
        if (record) record->end(*session_, ok);
        result_.ok = ok;
        // A problem already noted is kept. A refusal is told by the first line of the last message
        // box, while the full text stays in the messages.
        if (!ok && result_.problem.empty())
            result_.problem = refused ? "not run: " + first_line(ui_.last_box()) : "Run Operation failed";
    }

    GangBoardResult done() {
        result_.messages = ui_.said();
        return std::move(result_);
    }

private:
    const GangRequest& request_;
    internal::QuietUi ui_;
    std::unique_ptr<GangPort> port_;
    std::shared_ptr<const void> operations_;
    std::unique_ptr<shell::ShellSession> session_;
    GangBoardResult result_;
};

// Starts a thread for each worker selected in which (same indexes as workers) and joins them all
// before returning, so the captured reference and raw pointers stay valid. The threads share one
// work object.
template <typename Work>
void on_every_worker(std::vector<std::unique_ptr<Worker>>& workers, const std::vector<bool>& which, Work work) {
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < workers.size(); ++i)
        if (which[i]) threads.emplace_back([&work, w = workers[i].get()] { work(*w); });
    for (std::thread& t : threads) t.join();
}

}  // namespace

// A gang without boards does not count as passed, and one failed board fails the gang.
bool GangResult::ok() const {
    if (!refused.empty() || boards.empty()) return false;
    for (const GangBoardResult& board : boards)
        if (!board.ok) return false;
    return true;
}

// Ports are opened one after another on the calling thread; only the runs are parallel. The serial
// range is checked once, through the first worker that opened, as the workers share one setup.
// After a refusal no run starts, yet each port still gets its entry in boards, in the order of the
// request.
GangResult run_gang(const GangRequest& request, const GangPortOpener& open_port) {
    GangResult result;
    std::vector<std::unique_ptr<Worker>> workers;
    for (const std::string& port : request.ports) workers.push_back(std::make_unique<Worker>(request, port));
    std::vector<bool> opened(workers.size(), false);
    for (std::size_t i = 0; i < workers.size(); ++i) opened[i] = workers[i]->open(open_port);
    for (std::size_t i = 0; i < workers.size(); ++i)
        if (opened[i]) {
            result.refused = range_refusal(request, workers[i]->session());
            break;
        }
    if (result.refused.empty()) on_every_worker(workers, opened, [](Worker& w) { w.run(); });
    for (auto& w : workers) result.boards.push_back(w->done());
    return result;
}

std::filesystem::path gang_log_name(const std::string& port) {
    std::string name;
    // The cast is needed because isalnum is undefined for negative char values. Slashes and colons
    // become underscores, so a port such as "sim:a/b.board" cannot add a folder to the path.
    for (const char c : port) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') ? c : '_';
    return "downld-" + name + ".log";
}

}  // namespace torvex::production
