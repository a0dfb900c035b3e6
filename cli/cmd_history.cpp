// torvex-cli history and report: the production database's runs listed (text, --json, --csv), and per
// setup and day the boards, the first-pass yield, the failures by cause and the mean board time.
#include <ostream>
#include <system_error>

#include "cli/json_output.h"
#include "cli/production_commands.h"
#include "cli/production_record.h"
#include "production/history_output.h"

namespace torvex::cli {

namespace {

// The records the options name, read; the database is not made by reading it.
std::expected<std::vector<production::RunRecord>, int> read_records(CliContext& context, const CommandArgs& args,
                                                                    const production::HistoryFilter& filter) {
    // Refusals come back as an exit status in the error slot, so both commands can return it
    // unchanged.
    if (context.options.no_record)
        return std::unexpected(refuse_usage(context, args, "--no-record: no records to read"));
    // The date is tested before the database is looked for, so a mistyped --since is refused even
    // when nothing has been recorded yet.
    if (filter.since && !production::is_record_time(*filter.since))
        return std::unexpected(refuse_usage(context, args, "--since takes a date YYYY-MM-DD, not " + *filter.since));
    const std::filesystem::path path = records_path(context);
    std::error_code ec;
    // The error_code form of exists does not throw; a path that cannot be examined counts as
    // absent. An absent database is an empty history and not a failure: the note goes to the error
    // stream, and the callers still write an empty table or document and return kExitOk.
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        OutputMode(context).errors() << "torvex-cli: no runs recorded yet"
                                     << (path.empty() ? std::string() : " (" + path.string() + " does not exist)")
                                     << "\n";
        return std::vector<production::RunRecord>{};
    }
    auto db = open_records(context);
    if (!db) return std::unexpected(db.error());
    auto runs = (*db)->history(filter);
    if (!runs) {
        // bad_input means the filter itself was at fault, so it ends as a usage error; other
        // database errors end as kExitFailed.
        if (runs.error().kind == production::ErrorKind::bad_input)
            return std::unexpected(refuse_usage(context, args, runs.error().text));
        context.err << "torvex-cli: " << runs.error().text << "\n";
        return std::unexpected(kExitFailed);
    }
    // Dereferencing gives an lvalue, so without the move the whole vector would be copied into the
    // returned expected.
    return std::move(*runs);
}

}  // namespace

int run_history(CliContext& context, const CommandArgs& args) {
    const OutputMode mode(context);
    if (mode.json() && args.has("--csv")) return refuse_usage(context, args, "--json and --csv exclude each other");
    production::HistoryFilter filter{
        .serial = args.number("--serial"), .since = args.value("--since"), .failed = args.has("--failed")};
    // The name goes through record_path, as it does for the gang command's serial lot, so both
    // name a setup in the same form.
    if (const auto setup = args.value("--setup")) filter.setup = record_path(*setup);
    const auto runs = read_records(context, args, filter);
    if (!runs) return runs.error();
    if (mode.json())
        write_json(mode, production::history_document(*runs));
    else if (args.has("--csv"))
        production::write_history_csv(context.out, *runs);
    else
        production::write_history_table(mode.results(), *runs);
    return kExitOk;
}

int run_report(CliContext& context, const CommandArgs& args) {
    const OutputMode mode(context);
    // Only the date narrows the report. The failed filter stays unset because a yield needs the
    // passing runs as well as the failures.
    const auto runs = read_records(context, args, {.since = args.value("--since")});
    if (!runs) return runs.error();
    const auto lines = production::production_report(*runs);
    if (mode.json())
        write_json(mode, production::report_document(lines));
    else
        production::write_report_table(mode.results(), lines);
    return kExitOk;
}

}  // namespace torvex::cli
