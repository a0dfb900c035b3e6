// Opening the records and filling a run's record from torvex-cli's options and reports.
#include "cli/production_record.h"

#include <ostream>

#include "cli/json_output.h"
#include "production/file_digest.h"
#include "production/station.h"

#ifndef TORVEX_VERSION
#define TORVEX_VERSION "0.0.0"
#endif

namespace torvex::cli {

namespace {

// The port option wins over the environment's value. With neither set the record says "demo
// board", so a run without a named port still has text in that field.
std::string port_name(const CliContext& context) {
    if (context.options.port) return *context.options.port;
    if (context.port_environment) return *context.port_environment;
    return "demo board";
}

}  // namespace

// The no-record option is tested first, so it wins over a database given with it. An empty result
// can therefore mean two things, records switched off or no default place found, and
// open_records() tells them apart by testing the option itself.
std::filesystem::path records_path(const CliContext& context) {
    if (context.options.no_record) return {};
    if (context.options.database) return *context.options.database;
    return production::default_database_path();
}

FilePlan& with_records(FilePlan& plan, const CliContext& context) {
    const std::filesystem::path path = records_path(context);
    if (!path.empty()) plan.updates("the production database", path.string());
    return plan;
}

std::expected<std::unique_ptr<production::ProductionDatabase>, int> open_records(CliContext& context) {
    // Success with a null pointer: callers have to test the pointer as well as the expected before
    // using the database.
    if (context.options.no_record) return nullptr;
    const std::filesystem::path path = records_path(context);
    if (path.empty()) {
        context.err << "torvex-cli: no production database: neither XDG_DATA_HOME nor HOME is set; give --db FILE "
                       "or --no-record\n";
        return std::unexpected(kExitFailed);
    }
    auto db = production::ProductionDatabase::open(path);
    if (!db) {
        context.err << "torvex-cli: the production database " << path.string() << " cannot be used: " << db.error().text
                    << "; nothing was run (--no-record runs without a record)\n";
        return std::unexpected(kExitFailed);
    }
    return std::move(*db);
}

// The path is worked out as text only: from /work/x, "../a/./b.tst" becomes "/work/a/b.tst".
// Symbolic links are not resolved, so one file reached by two links keeps two names. If the
// absolute path cannot be formed, the name is recorded as given.
std::string record_path(const std::string& file) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    return ec ? file : absolute.lexically_normal().string();
}

production::RunStart run_start(const CliContext& context, std::string command, const std::string& file) {
    return {.command = std::move(command),
            .host = production::host_name(),
            .operator_name = context.options.operator_name.value_or(production::login_name()),
            .port = port_name(context),
            .version = TORVEX_VERSION,
            .setup_path = record_path(file),
            .setup_sha256 = production::file_sha256(file).value_or("")};
}

// The chain's code goes first, then the first row code that is not kOk. With no chain result and
// row codes kOk, 12 and 15, the outcome gets code 12; the 15 stays with its own row.
production::RunOutcome setup_outcome(const SetupReport& report, bool pass, std::int64_t board_ms) {
    production::RunOutcome outcome{.pass = pass, .ended = production::utc_now(), .board_ms = board_ms};
    std::optional<std::int64_t> code;
    // An ok chain result leaves the code unset, so a failing row can still supply it.
    if (report.result && *report.result != result::kOk) code = *report.result;
    for (const RowRecord& row : report.rows) {
        if (!code && row.code && *row.code != result::kOk) code = *row.code;
        outcome.rows.push_back({.position = row.position,
                                .device = row.device,
                                .operation = row.operation,
                                .file = row.file,
                                .status = row.status,
                                .checksum = row.operation == "Checksum" && row.status.size() == 4
                                                ? std::optional<std::string>(row.status)
                                                : std::nullopt,
                                .code = row.code ? std::optional<std::int64_t>(*row.code) : std::nullopt});
    }
    if (code) {
        outcome.code = code;
        outcome.text = result_text(static_cast<EngineResult>(*code));
    } else {
        // No failing code was found: a pass is stored as 0 with no text, a failure as no code with
        // a text, so the two stay distinct in the record.
        outcome.code = pass ? std::optional<std::int64_t>(0) : std::nullopt;
        outcome.text = pass ? "" : "the command failed without an engine result (its log says why)";
    }
    return outcome;
}

int record_outcome(CliContext& context, production::RecordedRun& run, const production::RunOutcome& outcome,
                   int status) {
    // A run that has not begun has no outcome to complete, so the status passes through.
    if (!run.begun()) return status;
    if (auto written = run.end(outcome); !written) {
        context.err << "torvex-cli: the outcome could not be recorded: " << written.error().text << "\n";
        return kExitFailed;
    }
    return status;
}

FileRunRecord::FileRunRecord(CliContext& context, std::string command, const std::string& file, RecordIdentity identity)
    : context_(context) {
    // Tested before open_records(), which treats no-record as success with no database; the serial
    // request would then be dropped without a word.
    if (identity.serial && context.options.no_record) {
        context.err << "torvex-cli: --serial needs the production database: --no-record excludes it\n";
        refusal_ = kExitUsage;
        return;
    }
    auto db = open_records(context);
    if (!db) {
        refusal_ = db.error();
        return;
    }
    db_ = std::move(*db);
    // No records wanted: run_ stays empty, and begin_serial() and end() then let the command go
    // on.
    if (!db_) return;
    production::RunStart start = run_start(context, std::move(command), file);
    start.board_id = std::move(identity.board_id);
    run_.emplace(*db_, std::move(start));
    if (identity.serial) return;
    if (auto begun = run_->begin(std::vector<production::RowOutcome>{}); !begun) {
        context.err << "torvex-cli: the production database " << db_->path().string()
                    << " cannot be written: " << begun.error().text << "; nothing was run\n";
        refusal_ = kExitFailed;
    }
}

// Members are destroyed in reverse order of declaration, so run_ goes before the database it was
// built on.
FileRunRecord::~FileRunRecord() = default;

std::optional<int> FileRunRecord::begin_serial(shell::ShellSession& session, const production::SerialOptions& serial) {
    // An empty run_ can also follow a refusal in the constructor, and nullopt reads as leave to go
    // on, so refusal() has to be checked first.
    if (!run_) return std::nullopt;
    if (auto begun = run_->begin(session, serial); !begun) {
        run_.reset();  // a refused start wrote no record (or recorded its own void serial)
        return refuse_production(context_, begun.error());
    }
    say_serial(context_, *run_);
    return std::nullopt;
}

void say_serial(CliContext& context, const production::RecordedRun& run) {
    if (run.serial())
        OutputMode(context).results() << "serial " << *run.serial()
                                      << (run.serial_kept() ? " (the board's own, kept)" : "") << "\n";
}

int FileRunRecord::end(int status, production::RunOutcome outcome) {
    if (!run_) return status;
    // The exit status decides pass, replacing what the caller's outcome held; code and text stay
    // as given.
    outcome.pass = status == kExitOk;
    if (outcome.ended.empty()) outcome.ended = production::utc_now();
    return record_outcome(context_, *run_, outcome, status);
}

int refuse_production(CliContext& context, const production::ProductionError& error) {
    context.err << "torvex-cli: " << error.text << "; nothing was programmed\n";
    return error.kind == production::ErrorKind::bad_input ? kExitUsage : kExitFailed;
}

}  // namespace torvex::cli
