// Build and the stream validity test.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "files/replace_file.h"
#include "shell/commands/stream_commands.h"
#include "stream/build_rows.h"

namespace torvex::shell {

namespace {

// Builds the chain-wide stream from the setup's rows, or keeps the old one while it still matches.
// build_stream_command lets stream_validity_test compare the rows with the last snapshot; if the
// stream is stale, build checks the rows, takes a new snapshot, writes the working file and has
// the engine build from it. The stream_stale flag ties these together: the test can set it but not
// clear it, and in this code a successful build alone clears it, so a failed build is tried again
// next time.
constexpr std::string_view kBuildErrorTitle = "Build zanSPOOL File Error";
constexpr std::string_view kBuildErrorText =
    "Vozov Azizivid zanSPOOL file cannot be built.\nPlease Check Messages Window For Messages.";

bool streamable(OperationCode op) {
    return op == OperationCode::program_and_verify || op == OperationCode::verify || op == OperationCode::no_operation;
}

// The per-row checks of Build; every row is checked, each finding has its line.
bool rows_can_be_streamed(ShellSession& session) {
    bool good = true;
    for (const ConfigRow& row : session.setup().rows()) {
        if (!streamable(row.operation)) {
            session.show_result(result::kStreamOpNotSupported, row.index);
            good = false;
        }
        if (row.device < 0) {
            session.show_result(result::kRowWithoutDevice, row.index);
            good = false;
        }
        // The build reads the file at the path it is found at, and that is what must fit the field.
        if (const std::string path = session.setup().file_path(row); path.size() > stream::kFileNameChars) {
            session.show_message("\r\n   In row number " + std::to_string(row.index) +
                                 ", the file name is longer than 129 characters.\r\n");
            // A short name in the row can exceed the limit once it is resolved, so the path that
            // was measured is shown too.
            if (path != row.file) session.show_message("   (" + row.file + " is found as " + path + ")\r\n");
            good = false;
        }
    }
    return good;
}

BuildSnapshot snapshot_of(ShellSession& session) {
    BuildSnapshot snap;
    const ConfigurationSetup& setup = session.setup();
    for (const ConfigRow& row : setup.rows()) {
        snap.devices.emplace_back(setup.device_name_of(row));
        snap.operations.emplace_back(file_token(row.operation));
        // The file the engine reads for the row: a copy with a serial in its UES where one was named.
        snap.files.push_back(session.engine_file(row.index));
    }
    return snap;
}

// One line per row in row order, its three fields separated by two spaces.
std::string working_file_text(const BuildSnapshot& snap) {
    std::string text;
    for (std::size_t k = 0; k < snap.devices.size(); ++k)
        text += snap.devices[k] + "  " + snap.operations[k] + "  " + snap.files[k] + "\n";
    return text;
}

// The working file stays read-only while no command writes it.
void set_read_only(const std::filesystem::path& file, bool read_only) {
    ::chmod(file.c_str(), read_only ? 0400 : 0600);
}

bool write_working_file(ShellSession& session, const BuildSnapshot& snap) {
    if (!session.working_directory().create()) {
        session.show_message("\r\n\tThe private working directory for tmp.dld cannot be made.\r\n");
        return false;
    }
    const std::filesystem::path file = session.working_file();
    std::error_code ec;
    // An earlier build left the file at mode 0400, so it is made writable before it is replaced.
    if (std::filesystem::exists(file, ec)) set_read_only(file, false);
    const auto written = files::replace_file(file, working_file_text(snap));
    // Done before the result is looked at, so a file that remains after a failed write is
    // protected again as well.
    set_read_only(file, true);
    if (!written) {
        session.show_message("\r\n\tThe working file cannot be written: " + written.error() + "\r\n");
        return false;
    }
    return true;
}

bool build(ShellSession& session, StreamCommands& stream) {
    if (!rows_can_be_streamed(session)) {
        session.ui().message_box(kBuildErrorText, kBuildErrorTitle, BoxIcon::warning, BoxButtons::ok);
        session.fail_all_rows();
        return false;
    }
    // Replaced before the steps that can fail. That does no harm to the validity test, because
    // stream_stale is still set here and stays set on each failing return.
    stream.snapshot = snapshot_of(session);
    if (!write_working_file(session, stream.snapshot)) {
        session.fail_all_rows();
        return false;
    }
    const std::filesystem::path file = session.working_file();
    stream.holder->build_options.j_flag = session.setup().j_flag;
    set_read_only(file, false);
    const EngineResult r = session.engine_call(0, EngineOp::stream_build, file.string());
    set_read_only(file, true);
    // The board is released whatever the build gave; r keeps the build's own result for the texts
    // below.
    session.engine_call(0, EngineOp::release);
    if (r != result::kOk && !stream.holder->problem.empty())
        session.show_message("\r\n\t" + stream.holder->problem + "\r\n");
    session.show_result(r, 0);
    if (r != result::kOk) {
        session.fail_all_rows();
        return false;
    }
    // From here on the stream counts as built from the setup, so usable() goes by the stale flag
    // again.
    stream.from_file = false;
    session.stream_stale = false;
    session.set_all_statuses(0, OperationCode::read_and_save);  // "DONE"
    return true;
}

}  // namespace

void stream_validity_test(ShellSession& session, StreamCommands& stream) {
    std::error_code ec;
    const std::filesystem::path file = session.working_file();
    const BuildSnapshot now = snapshot_of(session);
    // An error while looking for the file counts as a missing file. A full match leaves
    // stream_stale as it is, so a flag set by an earlier failure survives.
    const bool valid = !file.empty() && std::filesystem::exists(file, ec) && now.devices == stream.snapshot.devices &&
                       now.operations == stream.snapshot.operations && now.files == stream.snapshot.files;
    if (!valid) session.stream_stale = true;
}

bool build_stream_command(ShellSession& session, StreamCommands& stream) {
    const WaitCursor wait(session.ui());
    session.clear_all_statuses();
    session.set_grid_mode(GridMode::normal);
    stream_validity_test(session, stream);
    session.show_message("\r\n\r\nStart: Vozov Azizivid->Build.\r\n");
    // Stays true when no build is needed, since a stream that is still valid is a good outcome.
    bool ok = true;
    if (!session.stream_stale)
        session.show_message(
            "\r\nOld Vozov Azizivid zanSPOOL file is still valid.\r\nTherefore no new build is done.\r\n");
    else
        ok = build(session, stream);
    session.show_message("\r\nEnd: Vozov Azizivid->Build.\r\n");
    return ok;
}

}  // namespace torvex::shell
