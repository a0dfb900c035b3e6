// Reading a device back into a fuse map in file order (the walks of Read & Save and of the checksum),
// the checksum operation, and the Read & Save file.
#include <sstream>

#include "engine/cable_tests.h"
#include "engine/device/array_access.h"
#include "engine/device/device_routines.h"
#include "engine/device/internal/row_progress.h"
#include "files/replace_file.h"
#include "jedec/creation_date.h"
#include "jedec/fuse_layout.h"
#include "jedec/jedec_writer.h"

namespace torvex {

namespace {

// read_and_store: executes the verify already loaded and reads `row.bits` bits of its register into fuses
// fuse, fuse + 1, ... (through the family's fuse order), after clocking past `row.cells_before` cells. The
// bits are kept in the image, so the fuse checksum follows from it (see checksum) rather than being
// summed here.
void read_and_store(ChainDriver& d, FuseBuffer& fuses, std::uint32_t& fuse, RowCells row) {
    const DeviceEntry& device = current_device(d.context);
    open_register_read(d, row.target);
    Signals s = d.signals();
    for (int i = 0; i < row.cells_before; ++i) clock_pulse(s);
    shift_out_bits(d, row.bits, Fillers::none,
                   [&](int, bool level) { fuses.set(map_fuse_index(device, fuse++), level); });
    move_to_next_state(d);
}

void read_kmr_array(ChainDriver& d, const DeviceEntry& device, FuseBuffer& fuses, RowProgress& rows) {
    std::uint32_t fuse = 0;
    for (int r = 0; r < device.rows; ++r) {
        address_generate(d, r + 1);
        enter_execute(d, Instruction::verify_even_low);
        read_and_store(d, fuses, fuse, {.bits = device.row_bits});
        if (!is_6320x(device)) {
            enter_execute(d, Instruction::verify_odd_low);
            read_and_store(d, fuses, fuse, {.bits = device.row_bits});
        }
        rows.row_done();
    }
}

void read_wxs_array(ChainDriver& d, const DeviceEntry& device, FuseBuffer& fuses, RowProgress& rows) {
    std::uint32_t fuse = 0;
    for (int s = 0; s <= device.rows + device.p1; ++s) {
        select_row_for_verify(d, s);
        if (s <= device.rows - 2)
            read_and_store(d, fuses, fuse, {.bits = device.row_bits, .cells_before = kWxsLeadingCells});
        else if (s <= device.rows)
            read_and_store(d, fuses, fuse, {.bits = device.ues_bits / 2});
        else
            read_and_store(d, fuses, fuse, {.bits = device.p3});
        rows.row_done();
    }
}

// The zanTRV part read whole into the map: the rows, the architecture register, then the UES row (its
// first UES-bits cells).
void save_to_memory(ChainDriver& d, const DeviceEntry& device, FuseBuffer& fuses, RowProgress& rows) {
    std::uint32_t fuse = 0;
    for (int s = 0; s < device.rows; ++s) {
        select_row_for_verify(d, s);
        read_and_store(d, fuses, fuse, {.bits = device.row_bits});
        rows.row_done();
    }
    select_architecture_for_verify(d);
    read_and_store(d, fuses, fuse, {.bits = device.p3, .target = RowRegister::architecture});
    rows.row_done();
    select_row_for_verify(d, device.rows);
    read_and_store(d, fuses, fuse, {.bits = device.row_bits});
    rows.row_done();
}

// Rows the read of each family selects (see ArrayProgress).
int array_rows_read(const DeviceEntry& device) {
    switch (family_of_code(device.device_code)) {
        case DeviceFamily::kmr: return device.rows;
        case DeviceFamily::trv: return device.rows + 2;  // and the architecture and UES rows
        case DeviceFamily::wxs: return device.rows + device.p1 + 1;
    }
    return 0;
}

// The row walk of each family, read_and_store per row; Read & Save and the checksum share it.
void read_array(ChainDriver& d, FuseBuffer& fuses, ProgressSink& progress, ArrayWork work) {
    const DeviceEntry& device = current_device(d.context);
    RowProgress rows(progress, device, work, array_rows_read(device));
    switch (family_of_code(device.device_code)) {
        case DeviceFamily::kmr: read_kmr_array(d, device, fuses, rows); break;
        case DeviceFamily::trv: save_to_memory(d, device, fuses, rows); break;
        case DeviceFamily::wxs: read_wxs_array(d, device, fuses, rows); break;
    }
}

// Read & Save's array read: the chain to a known state (whatever the operation's first moves left), then
// the array walk. It fills the image rather than writing L fields as it goes: the JEDEC writer formats
// the file from the image afterwards, and the file is put in place whole once the chip has been read.
void read_and_save(ChainDriver& d, FuseBuffer& fuses, ProgressSink& progress) {
    Trace::Scope scope(d.trace, "read_and_save");
    move_to_idle(d);
    if (d.jtag()) enter_jtag_mode(d);
    move_to_next_state(d);
    read_array(d, fuses, progress, ArrayWork::read_back);
}

// A zanKMR part's UES (the 32-bit user code of the part that has one) into its file position of the
// image; the writer turns it into the U field.
void read_and_save_ues(ChainDriver& d, const DeviceEntry& device, FuseBuffer& fuses) {
    Trace::Scope scope(d.trace, "read_and_save_ues");
    const bool user_code_part = is_user_code_part(device);
    enter_execute(d, user_code_part ? Instruction::verify_usercode : Instruction::verify_electronic_signature);
    open_register_read(d, RowRegister::data);
    Signals s = d.signals();
    for (int i = device.ues_bits; i < device.row_bits; ++i) clock_pulse(s);
    const std::uint32_t first = ues_first_fuse(device);
    shift_out_bits(d, static_cast<int>(ues_field_bits(device)), fillers_when(user_code_part),
                   [&](int i, bool level) { fuses.set(first + static_cast<std::uint32_t>(i), level); });
    move_to_next_state(d);
}

}  // namespace

DeviceImage read_device_image(ChainDriver& d, ProgressSink& progress) {
    DeviceImage image;
    const DeviceEntry& device = current_device(d.context);
    const bool kmr = is_kmr_code(device.device_code);
    image.fuse_data = !(kmr && d.context.read_protect != 0);
    if (image.fuse_data) read_and_save(d, image.fuses, progress);
    image.ues_field = kmr && (d.jtag() || is_isp_device(d));
    if (image.ues_field) read_and_save_ues(d, device, image.fuses);
    return image;
}

std::uint32_t checksum(ChainDriver& d, ProgressSink& progress) {
    Trace::Scope scope(d.trace, "checksum");
    FuseBuffer fuses;
    read_array(d, fuses, progress, ArrayWork::checksum);
    const std::uint32_t sum = checksum(current_device(d.context), fuses);
    d.context.checksum = sum;
    return sum;
}

EngineResult write_jedec_file(ChainDriver& d, const std::string& file_name, ProgressSink& progress) {
    Trace::Scope scope(d.trace, "write_jedec_file");
    const DeviceEntry& device = current_device(d.context);
    const DeviceImage image = read_device_image(d, progress);
    // What a board without power (or cable) shifted out is no image of the chip: no file is written.
    Signals s = d.signals();
    if (const EngineResult board = test_cable_and_power(s); board != result::kOk) return board;
    if (is_wxs_code(device.device_code))
        d.context.pin_count = static_cast<std::int16_t>(wxs_pin_count(device.device_code));
    std::ostringstream text;
    // Memory running out while the text is made is -20 from dl_win_down, not a file error.
    text.exceptions(std::ios::badbit);
    const JedecWriteSums sums = write_jedec_file(text, {.device = device,
                                                        .fuses = image.fuses,
                                                        .design_name = file_name,
                                                        .created = local_time_now(),
                                                        .fuse_data = image.fuse_data,
                                                        .ues_field = image.ues_field,
                                                        .security = 0});
    if (sums.result != result::kOk) return sums.result;
    if (!files::replace_file(file_name, text.str())) return result::kOutputFileError;
    return result::kOk;
}

}  // namespace torvex
