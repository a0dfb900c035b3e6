// One board's recorded run of a setup (run, and each of gang's workers).
#include "cli/board_run.h"

#include <ostream>

#include "cli/production_record.h"
#include "shell/commands/chain_commands.h"

namespace torvex::cli {

// Carries one board through a recorded run: open() gets the records, the shell and the setup
// ready, run() writes the start record, runs the operation and closes through end(). run() uses
// the shell that open() created, so it may follow only an open() that returned true. result_
// gathers status, report and serial along the way and is moved out at the finish, so a result can
// be taken once. Failures after the records are open also pass through end(), so they get the same
// closing steps as a full run.
BoardRun::BoardRun(CliContext& context, BoardRunOptions options) : context_(context), options_(std::move(options)) {
    // A report without a session, so that a run that fails before the setup is read still has one
    // to return and record.
    result_.report = setup_report(options_.command, options_.setup, nullptr, {}, false);
}

BoardRun::~BoardRun() = default;

bool BoardRun::open() {
    if (options_.serial && context_.options.no_record) {
        context_.err << "torvex-cli: --serial needs the production database: --no-record excludes it\n";
        result_.status = kExitUsage;
        return false;
    }
    // A run whose record cannot be written does not start: nothing has touched the board yet.
    auto records = open_records(context_);
    if (!records) {
        result_.status = records.error();
        return false;
    }
    // The pointer may be null even on success; record_unrun() and run() then skip recording and
    // the run goes on.
    records_ = std::move(*records);
    int status = kExitOk;
    shell_ = ConsoleShell::open(context_, status);
    if (!shell_) {
        record_unrun(status);
        result_.status = end(status, "");
        return false;
    }
    shell_->changes_devices();
    if (options_.log_path) shell_->session().log_path = *options_.log_path;
    if (!shell_->open_setup(options_.setup)) {
        record_unrun(kExitFailed);
        result_.status = end(kExitFailed, "");
        return false;
    }
    return true;
}

const shell::ConfigurationSetup& BoardRun::setup() const {
    return shell_->session().setup();
}

// Writes a start record and a failed outcome for a run that never reached its operation. If the
// start cannot be written it only prints a message; the caller's status stands.
void BoardRun::record_unrun(int status) {
    if (!records_) return;
    production::RunStart start = run_start(context_, options_.command, options_.setup);
    start.board_id = options_.board_id;
    recorded_.emplace(*records_, std::move(start));
    if (auto begun = recorded_->begin(std::vector<production::RowOutcome>{}); !begun) {
        context_.err << "torvex-cli: the run could not be recorded: " << begun.error().text << "\n";
        return;
    }
    production::RunOutcome outcome = setup_outcome(result_.report, false, 0);
    // No operation ran, so the record carries no result code, only the text chosen from the
    // status.
    outcome.code = std::nullopt;
    outcome.text = status == kExitUsage ? "the port could not be used" : "the port or the setup could not be opened";
    record_outcome(context_, *recorded_, outcome, status);
}

BoardRunResult BoardRun::run() {
    if (records_) {
        production::RunStart start = run_start(context_, options_.command, options_.setup);
        start.board_id = options_.board_id;
        recorded_.emplace(*records_, std::move(start));
        // The start record, and the serial if one was asked for, must exist before run_operation
        // below; a refusal ends the run with the operation not started.
        if (auto begun = recorded_->begin(shell_->session(), options_.serial); !begun) {
            const int refused = refuse_production(context_, begun.error());
            recorded_.reset();  // a refused start wrote no record (or recorded its own void serial)
            // With recorded_ empty, the callback in end() passes the status through and records no
            // outcome.
            result_.status = end(refused, "");
            return std::move(result_);
        }
        // Taken before the operation, so a failed run still reports which serial it was given.
        result_.serial = recorded_->serial();
        result_.serial_kept = recorded_->serial_kept();
        say_serial(context_, *recorded_);
    }
    // Only the operation itself is timed; saving and releasing the board come later, in end().
    // board_ms_ stays 0 for a run that never gets here.
    const std::uint32_t started_ms = shell_->clock().now_ms();
    bool ok = shell::run_operation(shell_->session());
    board_ms_ = shell_->clock().now_ms() - started_ms;
    if (ok && shell_->session().log_failed()) {
        // The work was done, but the record of it is not there: not a success.
        context_.err << "torvex-cli: the log " << shell_->session().log_path.string() << " could not be written\n";
        ok = false;
    }
    std::string note;
    if (shell_->session().setup().modified)
        note = "note: a row's file name was changed; " + options_.setup + " is left as it was\n";
    result_.status = end(ok ? kExitOk : kExitFailed, note);
    return std::move(result_);
}

// Hands the closing work to end_setup_command along with two callbacks, one for the outcome record
// and one for the JSON document.
int BoardRun::end(int status, const std::string& note) {
    // The outcome is recorded once the board is released and saved: a board recorded PASS holds what it
    // was given.
    const auto finished = [this](int final_status, const SetupReport& report) {
        result_.report = report;
        if (!recorded_ || !recorded_->begun()) return final_status;
        // Pass or fail follows final_status, the value handed to the callback, not the status
        // end() was called with. What record_outcome returns becomes the callback's answer.
        return record_outcome(context_, *recorded_, setup_outcome(report, final_status == kExitOk, board_ms_),
                              final_status);
    };
    const auto extra = [this](nlohmann::json& document) {
        // A run without a serial leaves the key out of the document instead of writing a null.
        if (result_.serial) document["serial"] = *result_.serial;
    };
    return end_setup_command(context_, shell_.get(), status, {options_.command, options_.setup, note},
                             {.finished = finished, .document = extra});
}

}  // namespace torvex::cli
