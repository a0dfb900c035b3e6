// The desktop program's production record of Run Operation.
#include "production/session_record.h"

#include "production/file_digest.h"
#include "production/station.h"

#ifndef TORVEX_VERSION
// Ties one Run Operation to its entry in the production database. begin opens the database,
// gathers what is known before the run and has run_ write the start; the object it returns is kept
// until end hands over the outcome and turns the session back to the setup's rows. When begin
// returns null, refused tells an unrecorded run that may go on from one that must not start.
#define TORVEX_VERSION "0.0.0"
#endif

namespace torvex::production {

namespace {

constexpr std::string_view kTitle = "Run Operation";

// Says the text twice, in the session's messages and in a warning box.
void say(shell::ShellSession& session, const std::string& text) {
    session.show_message("\r\n" + text + "\r\n");
    session.ui().message_box(text, kTitle, shell::BoxIcon::warning, shell::BoxButtons::ok);
}

}  // namespace

// run_ is built from *db_, so db_ has to stay declared before it in the class; destruction in
// reverse order then ends run_ while the database still exists.
SessionRunRecord::SessionRunRecord(std::unique_ptr<ProductionDatabase> db, RunStart start,
                                   std::function<std::uint32_t()> clock)
    : db_(std::move(db)), run_(*db_, std::move(start)), clock_(std::move(clock)) {}

SessionRunRecord::~SessionRunRecord() = default;

std::unique_ptr<SessionRunRecord> SessionRunRecord::begin(shell::ShellSession& session, const RecordOptions& options,
                                                          const LineSettings& line, bool& refused) {
    refused = false;
    if (options.database.empty()) {
        // Without a database a run goes on unrecorded, but not one that asks for a serial.
        if (!line.serial) return nullptr;
        refused = true;
        say(session,
            "Serial numbers need the production database, and the program was started with --no-record."
            "\r\nNothing was run.");
        return nullptr;
    }
    auto db = ProductionDatabase::open(options.database);
    if (!db) {
        refused = true;
        say(session, "The production database " + options.database.string() + " cannot be used:\r\n" + db.error().text +
                         "\r\nNothing was run.");
        return nullptr;
    }
    const std::string setup = session.setup().has_file_name ? session.setup().file_name : std::string();
    std::error_code ec;
    // The error code keeps a failure from throwing; the path is then empty and the record takes
    // the name as given.
    const std::string absolute = setup.empty() ? std::string() : std::filesystem::absolute(setup, ec).string();
    // A digest that cannot be had is recorded as empty and does not stop the run.
    RunStart start{.command = "run",
                   .host = host_name(),
                   .operator_name = line.operator_name.value_or(login_name()),
                   .port = options.port,
                   .version = TORVEX_VERSION,
                   .setup_path = absolute.empty() ? setup : absolute,
                   .setup_sha256 = setup.empty() ? "" : file_sha256(setup).value_or(""),
                   .board_id = line.board_id};
    // The constructor is private, out of std::make_unique's reach.
    std::unique_ptr<SessionRunRecord> record(new SessionRunRecord(std::move(*db), std::move(start), options.board_ms));
    if (auto begun = record->run_.begin(session, line.serial); !begun) {
        refused = true;
        // A refused start also puts the session back on the setup's rows, as end does.
        session.read_rows_from_setup();
        const bool written = begun.error().kind == ErrorKind::database;
        say(session, (written ? "The production database " + options.database.string() + " cannot be written:\r\n"
                              : std::string("The serial number cannot be given:\r\n")) +
                         begun.error().text + "\r\nNothing was run.");
        return nullptr;
    }
    if (const auto& serial = record->run_.serial())
        session.show_message("\r\nSerial " + std::to_string(*serial) +
                             (record->run_.serial_kept() ? " (the board's own, kept)" : "") + "\r\n");
    // Read last, so the database work above does not count as board time.
    if (record->clock_) record->started_ms_ = record->clock_();
    return record;
}

void SessionRunRecord::end(shell::ShellSession& session, bool ok) {
    // Filled before the rows are read again below, so it takes the setup as the run left it. The
    // clock difference is unsigned and survives one wrap: from 4294967290 to 10 gives 16 ms.
    RunOutcome outcome{.pass = ok,
                       .ended = utc_now(),
                       .code = ok ? std::optional<std::int64_t>(0) : std::nullopt,
                       .text = ok ? "Run Operation: successful" : "Run Operation: unsuccessful",
                       .board_ms = clock_ ? clock_() - started_ms_ : 0,
                       .rows = setup_rows(session.setup())};
    // The serialised copy goes with this run: the next reads the setup's files (and builds its stream again).
    session.read_rows_from_setup();
    session.stream_stale = true;
    // A failure here is only said, since the run is already over.
    if (auto written = run_.end(outcome); !written)
        say(session, "The outcome of the run could not be recorded:\r\n" + written.error().text);
}

}  // namespace torvex::production
