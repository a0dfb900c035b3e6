// The handlers dl_win_down runs for the device operations and the UES operations.
#include "engine/device/device_operations.h"

#include <algorithm>
#include <cstring>

#include "engine/cable_tests.h"
#include "engine/device/device_routines.h"
#include "jedec/creation_date.h"
#include "jedec/jedec_files.h"

namespace torvex {

namespace {

UesForm ues_form(const EngineContext& c) {
    return c.ues_hex != 0 ? UesForm::hex : UesForm::ascii;
}

std::string file_of(const OperationCall& call) {
    return call.file_name ? std::string(*call.file_name) : std::string();
}

bool position_in_chain(const EngineContext& c) {
    return c.current_position >= 1 && c.current_position <= c.chain_length;
}

// Copies `text` into the caller's buffer, cut to fit, always terminated.
void copy_text(std::span<char> buffer, const std::string& text) {
    if (buffer.empty()) return;
    const std::size_t n = std::min(text.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), text.data(), n);
    buffer[n] = '\0';
}

std::string text_of(std::span<const char> buffer) {
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    return std::string(buffer.begin(), end);
}

// The cable and power tests after an array walk: a board that lost either half-way has done nothing that
// can be trusted, whatever the walk read, so that result wins over the walk's own.
EngineResult board_after_walk(ChainDriver& d, EngineResult walk_result) {
    if (walk_result == result::kNoCable || walk_result == result::kNoPower) return walk_result;
    Signals s = d.signals();
    const EngineResult board = test_cable_and_power(s);
    return board != result::kOk ? board : walk_result;
}

// Operation 0 programs the device before it verifies it (the UES included); operation 1 only verifies.
enum class DeviceWork { program_then_verify, verify_only };

EngineResult program_and_verify(ChainDriver& d, const OperationCall& call, DeviceWork work) {
    JedecImage image;
    EngineResult r = get_file_and_check(d, file_of(call), image);
    if (r != result::kOk) return r;
    // Every row of the device: for a zanTRV part rows 1..rows, so that its loop ends at the UES row
    // and the UES is checked when asked.
    const int rows = current_device(d.context).rows;
    VerifyCounts counts;
    ProgressSink& progress = call.engine.progress();
    VerifyScope scope{.fuses = image.fuses, .first_row = 1, .last_row = rows, .ues_present = image.ues_present};
    if (work == DeviceWork::program_then_verify) {
        program(d, image.fuses, image.ues_present, progress);
        if (r = board_after_walk(d, r); r != result::kOk) return r;
        scope.check_ues = true;
        r = verify(d, scope, counts, progress);
        if (counts.low != 0 || counts.high != 0) r = result::kVerifyFailed;
        r = board_after_walk(d, r);
        if (r == result::kOk && d.context.file_security != 0) set_security_fuse(d);
        return r;
    }
    r = verify(d, scope, counts, progress);
    if (r == result::kOk && (counts.low != 0 || counts.high != 0)) r = result::kVerifyFailed;
    return board_after_walk(d, r);
}

EngineResult program_and_verify_operation(ChainDriver& d, const OperationCall& call) {
    return program_and_verify(d, call, DeviceWork::program_then_verify);
}

EngineResult verify_operation(ChainDriver& d, const OperationCall& call) {
    return program_and_verify(d, call, DeviceWork::verify_only);
}

EngineResult checksum_operation(ChainDriver& d, const OperationCall& call) {
    checksum(d, call.engine.progress());
    return result::kOk;
}

EngineResult read_and_save_operation(ChainDriver& d, const OperationCall& call) {
    const EngineResult r = status_security_fuse(d);
    if (r != result::kOk) return r;
    return write_jedec_file(d, file_of(call), call.engine.progress());
}

// A part that is not in-system-programmable ignores the erase: it is refused as program and verify
// refuse it, rather than reported erased.
EngineResult erase_operation(ChainDriver& d, const OperationCall&) {
    if (!is_isp_device(d)) return result::kNotIspDevice;
    g_bulk_erase(d);
    return result::kOk;
}

EngineResult check_file_operation(ChainDriver& d, const OperationCall& call) {
    JedecImage image;
    return get_file_and_check(d, file_of(call), image);
}

// An operation on the device at the current position, which the last scan must have found: anything
// else is "no device" (-7), so that no chain map entry beyond the chain is ever used.
OperationHandler on_scanned_device(EngineResult (*operation)(ChainDriver&, const OperationCall&)) {
    return [operation](OperationCall& call) {
        ChainDriver& d = call.chain;
        if (!position_in_chain(d.context)) return result::kChainEmpty;
        return board_after_walk(d, operation(d, call));
    };
}

EngineResult read_file_ues_operation(OperationCall& call) {
    const UesFileRead read = read_file_ues_path(file_of(call), ues_form(call.engine.context()));
    // The UES editor names the device the file was found to belong to.
    call.engine.context().file_device_row = static_cast<std::int16_t>(read.device_row);
    copy_text(call.ues_text, read.text);
    return read.result;
}

EngineResult write_file_ues_operation(OperationCall& call) {
    return write_file_ues_path(file_of(call), text_of(call.ues_text), ues_form(call.engine.context()),
                               local_time_now());
}

}  // namespace

std::shared_ptr<const DeviceOperationOutputs> install_device_operations(Engine& engine) {
    auto outputs = std::make_shared<DeviceOperationOutputs>();
    engine.install_operation(EngineOp::program_and_verify, on_scanned_device(program_and_verify_operation));
    engine.install_operation(EngineOp::verify, on_scanned_device(verify_operation));
    engine.install_operation(EngineOp::checksum, on_scanned_device(checksum_operation));
    engine.install_operation(EngineOp::read_and_save, on_scanned_device(read_and_save_operation));
    engine.install_operation(EngineOp::erase, on_scanned_device(erase_operation));
    engine.install_operation(EngineOp::check_file, on_scanned_device(check_file_operation));
    engine.install_operation(EngineOp::read_file_ues, read_file_ues_operation);
    engine.install_operation(EngineOp::write_file_ues, write_file_ues_operation);
    engine.install_operation(EngineOp::read_chip_ues, [outputs](OperationCall& call) {
        ChainDriver& d = call.chain;
        std::string text;
        const EngineResult r =
            read_chip_ues(d, d.context.current_position, text, outputs->chip_model, ues_form(d.context));
        copy_text(call.ues_text, text);
        // No device at that position: nothing was read, nothing to doubt.
        return r == result::kNotKmrPart ? r : board_after_walk(d, r);
    });
    return outputs;
}

}  // namespace torvex
