// Erase, program and the security fuse, one algorithm per family.
#include "catalog/device_facts.h"
#include "engine/device/array_access.h"
#include "engine/device/device_routines.h"
#include "engine/device/internal/row_progress.h"

namespace torvex {

namespace {

constexpr std::uint16_t kInitializeFirstCode = 34;  // zanKMR6320: "initialize" before the global erase
// Row address that selects the zanTRV security fuse; set_security_fuse sends it with no data in
// front.
constexpr std::int32_t kTrvSecurityAddress = 61;

// A row half with nothing to program is passed by one clock in an ISP chain.
void skip_program(ChainDriver& d) {
    // No program pulse is given in either kind of chain; a JTAG chain does not even get the clock.
    if (d.jtag()) return;
    Signals s = d.signals();
    clock_pulse(s);
}

// The cursor runs through even and odd halves in turn. With 60-bit halves, row 3 takes fuses 360
// to 419 for its even half and 420 to 479 for its odd one; a single-half part uses 60 per row. The
// UES follows directly after the last row.
void program_kmr(ChainDriver& d, const DeviceEntry& device, const FuseBuffer& fuses, bool ues_present,
                 ProgressSink& progress) {
    const int rb = device.row_bits;
    const bool single_half = is_6320x(device);
    std::uint32_t cursor = 0;
    RowProgress rows(progress, device, ArrayWork::program, device.rows);
    for (int r = 0; r < device.rows; ++r) {
        // The address register counts rows from 1, so row 0 is sent as 1. One selection serves
        // both halves of the row.
        address_generate(d, r + 1);
        // The even halves of rows 0, P1 and P1 + P2 are always programmed.
        const bool forced = r == 0 || r == device.p1 || r == device.p1 + device.p2;
        // The write must stay on the left of the `||`: with `forced` first, a forced row would
        // skip the shift, leaving old data in the register and the cursor one half behind.
        if (write_data_to_sdi(d, fuses, cursor, {.bits = rb}) || forced)
            execute_cycle(d, Instruction::program_even, PulseKind::program, ReturnStep::slow);
        else
            skip_program(d);
        if (!single_half) {
            if (write_data_to_sdi(d, fuses, cursor, {.bits = rb}))
                execute_cycle(d, Instruction::program_odd, PulseKind::program, ReturnStep::slow);
            else
                skip_program(d);
        }
        // A requested stop throws from here, after both halves. The device is then erased and only
        // partly programmed.
        rows.row_done();
    }
    if (!ues_present) return;
    const bool user_code = is_user_code_part(device);
    bool out;
    if (user_code) {
        // Zero switches write_data_to_sdi to the 40-cell layout with fillers. It has to go back to
        // 1 straight after, or later row shifts on this part would get fillers too.
        d.context.user_code_mode = 0;
        out = write_data_to_sdi(d, fuses, cursor, {.bits = kUserCodeBits});
        d.context.user_code_mode = 1;
    } else {
        // Ones fill the cells ahead of the signature so that the whole row width is shifted: an
        // 80-bit row with a 64-bit signature gets 16 of them.
        out = write_data_to_sdi(d, fuses, cursor, {.bits = device.ues_bits, .cells_before = rb - device.ues_bits});
    }
    if (out)
        execute_cycle(d, user_code ? Instruction::program_usercode : Instruction::program_electronic_signature,
                      PulseKind::program, ReturnStep::normal);
    else
        skip_program(d);
}

// "program even" of a row whose data and address the open shift holds.
void program_trv_row(ChainDriver& d) {
    // The data shift must already be closed, by the address bits or by a plain move. The device is
    // left in execute, and the caller's next move takes it out.
    load_instruction(d, Instruction::program_even);
    move_to_next_state(d);
    Signals s = d.signals();
    pulse_program(s, current_device(d.context));
}

void program_trv(ChainDriver& d, const DeviceEntry& device, const FuseBuffer& fuses, ProgressSink& progress) {
    const int rb = device.row_bits;
    std::uint32_t cursor = 0;
    // The array rows, the architecture row, the UES row.
    RowProgress rows(progress, device, ArrayWork::program, device.rows + 2);
    for (int r = 0; r < device.rows; ++r) {
        // Data goes first because the address bits are appended to the same open shift. A row
        // without a 0 needs neither address nor pulse, as the erase has left its fuses at 1. Rows
        // count from 0 here, unlike zanKMR.
        if (write_data_to_sdi(d, fuses, cursor, {.bits = rb})) {
            address_generate(d, r);
            program_trv_row(d);
        }
        // Serves both paths: it leaves execute after a programmed row, and closes the still open
        // data shift after a skipped one.
        move_to_next_state(d);
        rows.row_done();
    }
    if (write_data_to_sdi(d, fuses, cursor, {.bits = device.p3, .target = RowRegister::architecture})) {
        // The architecture register takes no row address, so a plain move closes the shift before
        // the pulse.
        move_to_next_state(d);
        program_trv_row(d);
    }
    move_to_next_state(d);
    rows.row_done();
    // The UES row is always written, a file without a UES giving zeros; ones fill the rest of the row.
    bool out = write_data_to_sdi(d, fuses, cursor, {.bits = device.ues_bits});
    Signals s = d.signals();
    // These ones bring the shift to full row width, so the address bits that follow land where
    // they do for an array row. They do not count towards `out`.
    for (int i = device.ues_bits; i < rb; ++i) clock_1(s);
    if (out) {
        address_generate(d, device.rows);
        program_trv_row(d);
    }
    move_to_next_state(d);
    rows.row_done();
}

void program_wxs(ChainDriver& d, const DeviceEntry& device, const FuseBuffer& fuses, ProgressSink& progress) {
    std::uint32_t cursor = 0;
    RowProgress rows(progress, device, ArrayWork::program, device.rows + device.p1 + 1);
    // Three kinds of row share the loop. With rows = 10 and p1 = 2, rows 0 to 8 hold the array, 9
    // and 10 one half of the UES each, and 11 and 12 p3 bits each: 13 steps, the total given to
    // the progress count.
    for (int r = 0; r <= device.rows + device.p1; ++r) {
        bool out;
        if (r <= device.rows - 2)
            out = write_data_to_sdi(d, fuses, cursor, {.bits = device.row_bits, .cells_before = kWxsLeadingCells});
        else if (r <= device.rows)
            out = write_data_to_sdi(d, fuses, cursor, {.bits = device.ues_bits / 2});
        else
            out = write_data_to_sdi(d, fuses, cursor, {.bits = device.p3});
        // Sent even when nothing is to be programmed, because it also closes the data shift that
        // the write left open.
        address_generate(d, r);
        if (out) execute_cycle(d, Instruction::program_even, PulseKind::program, ReturnStep::normal);
        rows.row_done();
    }
}

}  // namespace

void g_bulk_erase(ChainDriver& d) {
    Trace::Scope scope(d.trace, "g_bulk_erase");
    if (current_device(d.context).device_code == kInitializeFirstCode) {
        enter_execute(d, Instruction::initialize);
        Signals s = d.signals();
        // "initialize" is given a single clock in execute instead of an erase pulse, and execute
        // is left before the erase instruction is loaded.
        clock_pulse(s);
        move_to_next_state(d);
    }
    execute_cycle(d, Instruction::global_bulk_erase, PulseKind::erase, ReturnStep::slow);
}

void bulk_erase(ChainDriver& d) {
    Trace::Scope scope(d.trace, "bulk_erase");
    execute_cycle(d, Instruction::erase_all, PulseKind::erase, ReturnStep::slow);
}

// Erasing comes first because programming only turns ones into zeros. `ues_present` matters for
// zanKMR alone; the other two families write their UES rows whatever it says.
void program(ChainDriver& d, const FuseBuffer& fuses, bool ues_present, ProgressSink& progress) {
    Trace::Scope scope(d.trace, "program");
    const DeviceEntry& device = current_device(d.context);
    switch (family_of_code(device.device_code)) {
        case DeviceFamily::kmr:
            // A UES about to be rewritten has to be cleared as well; without one in the file, the
            // global erase is used instead of the one that clears the UES.
            if (ues_present)
                bulk_erase(d);
            else
                g_bulk_erase(d);
            program_kmr(d, device, fuses, ues_present, progress);
            break;
        case DeviceFamily::trv: {
            g_bulk_erase(d);
            Signals s = d.signals();
            clock_mode_pulse(s);
            move_to_next_state(d);
            program_trv(d, device, fuses, progress);
            break;
        }
        case DeviceFamily::wxs:
            g_bulk_erase(d);
            program_wxs(d, device, fuses, progress);
            break;
    }
}

int set_security_fuse(ChainDriver& d) {
    Trace::Scope scope(d.trace, "set_security_fuse");
    switch (family_of_code(current_device(d.context).device_code)) {
        case DeviceFamily::wxs: return 0;
        case DeviceFamily::trv:
            // No data bits are clocked: the shift is opened only to carry the address, which
            // closes it again before the pulse.
            load_instruction(d, Instruction::data_register_shift);
            move_to_next_state(d);
            address_generate(d, kTrvSecurityAddress);
            execute_cycle(d, Instruction::program_even, PulseKind::program, ReturnStep::normal);
            return 1;
        case DeviceFamily::kmr:
            execute_cycle(d, Instruction::program_security_fuse, PulseKind::program, ReturnStep::normal);
            return 1;
    }
    return 0;
}

}  // namespace torvex
