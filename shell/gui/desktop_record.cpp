// The desktop program's production record of Run Operation.
#include "shell/gui/desktop_record.h"

#include "production/file_digest.h"
#include "production/station.h"

#ifndef TORVEX_VERSION
#define TORVEX_VERSION "0.0.0"
#endif

namespace torvex::shell::gui {

namespace {

constexpr std::string_view kTitle = "Run Operation";

void say(ShellSession& session, const std::string& text) {
    session.show_message("\r\n" + text + "\r\n");
    session.ui().message_box(text, kTitle, BoxIcon::warning, BoxButtons::ok);
}

}  // namespace

DesktopRunRecord::DesktopRunRecord(std::unique_ptr<production::ProductionDatabase> db, production::RunStart start,
                                   std::function<std::uint32_t()> clock)
    : db_(std::move(db)), run_(*db_, std::move(start)), clock_(std::move(clock)) {}

DesktopRunRecord::~DesktopRunRecord() = default;

std::unique_ptr<DesktopRunRecord> DesktopRunRecord::begin(ShellSession& session, const RecordOptions& options,
                                                          bool& refused) {
    refused = false;
    if (options.database.empty()) return nullptr;
    auto db = production::ProductionDatabase::open(options.database);
    if (!db) {
        refused = true;
        say(session, "The production database " + options.database.string() + " cannot be used:\r\n" + db.error().text +
                         "\r\nNothing was run.");
        return nullptr;
    }
    const std::string setup = session.setup().has_file_name ? session.setup().file_name : std::string();
    std::error_code ec;
    const std::string absolute = setup.empty() ? std::string() : std::filesystem::absolute(setup, ec).string();
    production::RunStart start{.command = "run",
                               .host = production::host_name(),
                               .operator_name = production::login_name(),
                               .port = options.port,
                               .version = TORVEX_VERSION,
                               .setup_path = absolute.empty() ? setup : absolute,
                               .setup_sha256 = setup.empty() ? "" : production::file_sha256(setup).value_or("")};
    std::unique_ptr<DesktopRunRecord> record(new DesktopRunRecord(std::move(*db), std::move(start), options.board_ms));
    if (auto begun = record->run_.begin(session, std::nullopt); !begun) {
        refused = true;
        say(session, "The production database " + options.database.string() + " cannot be written:\r\n" +
                         begun.error().text + "\r\nNothing was run.");
        return nullptr;
    }
    if (record->clock_) record->started_ms_ = record->clock_();
    return record;
}

void DesktopRunRecord::end(ShellSession& session, bool ok) {
    production::RunOutcome outcome{.pass = ok,
                                   .ended = production::utc_now(),
                                   .code = ok ? std::optional<std::int64_t>(0) : std::nullopt,
                                   .text = ok ? "Run Operation: successful" : "Run Operation: unsuccessful",
                                   .board_ms = clock_ ? clock_() - started_ms_ : 0,
                                   .rows = production::setup_rows(session.setup())};
    if (auto written = run_.end(outcome); !written)
        say(session, "The outcome of the run could not be recorded:\r\n" + written.error().text);
}

}  // namespace torvex::shell::gui
