// One board's recorded run: serial row and lot, the UES read for a board the database knows, the start
// record, the serialised fuse file handed to the engine, the outcome.
#include "production/recorded_run.h"

#include "catalog/device_table.h"
#include "production/file_digest.h"
#include "production/internal/text.h"
#include "production/serial_numbers.h"
#include "shell/model/device_list.h"

namespace torvex::production {

namespace {

// The UES room the engine writes a chip's text into (60 digits and a NUL fit).
constexpr std::size_t kUesTextRoom = 134;

std::optional<int> ues_digits(const shell::ConfigurationSetup& setup, const shell::ConfigRow& row) {
    const auto code = shell::device_code_of_name(setup.device_name_of(row));
    if (!code) return std::nullopt;
    const auto table_row = find_device_row(*code);
    if (!table_row || device_row(*table_row).ues_bits < 4) return std::nullopt;
    return device_row(*table_row).ues_bits / 4;
}

// Program & Verify and Verify read the row's fuse file.
bool reads_fuse_file(const shell::ConfigRow& row) {
    return !row.file.empty() &&
           (row.operation == shell::OperationCode::program_and_verify || row.operation == shell::OperationCode::verify);
}

ProductionError refused(std::string text) {
    return {ErrorKind::bad_input, std::move(text)};
}

// The number the device at `row` already carries in its UES, when it reads as one. All zeros is no serial:
// it is the erased UES of some parts.
std::optional<std::int64_t> carried_serial(shell::ShellSession& session, int row) {
    Engine& engine = session.engine();
    if (!session.port_selected()) engine.find_cable_port();
    if (!session.port_selected() || engine.get_daisychain_elements() != result::kOk) return std::nullopt;
    if (engine.context().chain_length < row) return std::nullopt;
    const std::int16_t hex = engine.context().ues_hex;
    engine.context().ues_hex = 1;
    std::vector<char> text(kUesTextRoom, '\0');
    const EngineResult r = session.engine_call(row, EngineOp::read_chip_ues, std::nullopt, text);
    engine.context().ues_hex = hex;
    engine.release();
    if (r != result::kOk) return std::nullopt;
    const auto serial = serial_in_ues(text.data());
    if (!serial || *serial == 0) return std::nullopt;
    return serial;
}

}  // namespace

std::expected<SerialRow, ProductionError> serial_row(const shell::ConfigurationSetup& setup, std::optional<int> asked) {
    for (int k = asked.value_or(1); k <= (asked ? *asked : setup.row_count()); ++k) {
        const shell::ConfigRow* row = setup.row_at(k);
        if (!row)
            return std::unexpected(
                refused(internal::text_of("--serial-row ", k, ": the setup has ", setup.row_count(), " rows")));
        const auto digits = ues_digits(setup, *row);
        if (!digits) {
            if (asked)
                return std::unexpected(refused(
                    internal::text_of("--serial-row ", k, ": its device ", setup.device_name_of(*row), " has no UES")));
            continue;
        }
        if (row->operation != shell::OperationCode::program_and_verify || row->file.empty())
            return std::unexpected(refused(internal::text_of(
                "row ", k, " takes the serial, but only Program & Verify with a fuse file programs its UES")));
        return SerialRow{k, *digits, setup.file_path(*row)};
    }
    return std::unexpected(refused("no row of the setup has a device with a UES to take the serial"));
}

std::expected<SerialLot, ProductionError> serial_lot(const shell::ConfigurationSetup& setup,
                                                     const std::string& setup_path, const SerialOptions& serial) {
    const auto row = serial_row(setup, serial.row);
    if (!row) return std::unexpected(row.error());
    if (serial.start < 1 || serial.step < 1)
        return std::unexpected(refused("--serial and --serial-step take whole numbers from 1"));
    std::string digests;
    for (const shell::ConfigRow& r : setup.rows()) {
        if (!reads_fuse_file(r)) continue;
        auto digest = file_sha256(setup.file_path(r));
        if (!digest) return std::unexpected(refused(digest.error()));
        digests += *digest + "\n";
    }
    return SerialLot{
        .setup_path = setup_path,
        .files_sha256 = sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(digests.data()), digests.size())),
        .start = serial.start,
        .step = serial.step,
        .end = serial.end,
        .digits = row->digits};
}

std::vector<RowOutcome> setup_rows(const shell::ConfigurationSetup& setup) {
    std::vector<RowOutcome> rows;
    for (const shell::ConfigRow& row : setup.rows())
        rows.push_back({.position = row.index,
                        .device = std::string(setup.device_name_of(row)),
                        .operation = std::string(shell::grid_text(row.operation)),
                        .file = row.file.empty() ? std::string() : setup.file_path(row),
                        .status = row.status});
    return rows;
}

std::expected<void, ProductionError> RecordedRun::begin(shell::ShellSession& session,
                                                        const std::optional<SerialOptions>& serial) {
    const shell::ConfigurationSetup& setup = session.setup();
    std::vector<RowOutcome> rows = setup_rows(setup);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The fuse files the run reads; a Read & Save row's file is the run's output, digested once written.
        // One that cannot be read is the run's to report (its row fails); its digest stays empty.
        if (reads_fuse_file(setup.rows()[i])) rows[i].file_sha256 = file_sha256(rows[i].file).value_or("");
    }
    std::optional<SerialRequest> request;
    std::optional<SerialRow> target;
    if (serial) {
        auto lot = serial_lot(setup, start_.setup_path, *serial);
        if (!lot) return std::unexpected(lot.error());
        // Refused before any clock when even the next number would not fit.
        if (auto fits = db_.check_serial_range(*lot, 1); !fits) return std::unexpected(fits.error());
        target = *serial_row(setup, serial->row);
        request = SerialRequest{
            .lot = *lot, .carried = carried_serial(session, target->row), .new_serial = serial->new_serial};
    }
    start_.started = utc_now();
    auto started = db_.start_run(start_, request);
    if (!started) return std::unexpected(started.error());
    started_ = *started;
    rows_ = std::move(rows);
    if (!target) return {};
    const std::optional<std::string> text = serial_ues_text(*started_.serial, target->digits);
    auto made = text ? SerialisedFuseFile::make(target->file, *text)
                     : std::unexpected(internal::text_of("the serial ", *started_.serial, " does not fit the UES"));
    if (!made) {
        // Reserved but never near a device: void, with the reason in its record.
        const std::string reason = made.error();
        (void)end({.pass = false, .ended = utc_now(), .code = std::nullopt, .text = reason, .rows = setup_rows(setup)});
        return std::unexpected(refused(reason));
    }
    serialised_ = std::move(*made);
    session.read_row_from(target->row, serialised_->path());
    // A stream built before holds no number, or another board's: the next stream command builds again.
    session.stream_stale = true;
    return {};
}

std::expected<void, ProductionError> RecordedRun::begin(std::vector<RowOutcome> rows) {
    start_.started = utc_now();
    auto started = db_.start_run(start_);
    if (!started) return std::unexpected(started.error());
    started_ = *started;
    rows_ = std::move(rows);
    return {};
}

std::expected<void, ProductionError> RecordedRun::end(RunOutcome outcome) {
    for (RowOutcome& row : outcome.rows) {
        if (!row.file_sha256.empty()) continue;
        for (const RowOutcome& known : rows_)
            if (known.position == row.position) row.file_sha256 = known.file_sha256;
        // A file the run wrote (Read & Save) is digested as it stands now.
        if (row.file_sha256.empty() && row.operation == shell::grid_text(shell::OperationCode::read_and_save) &&
            row.status == shell::kStatusDone)
            row.file_sha256 = file_sha256(row.file).value_or("");
    }
    return db_.end_run(started_, outcome);
}

}  // namespace torvex::production
