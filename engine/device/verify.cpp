// Verification against a fuse map, one algorithm per family, and the security-fuse test it starts with.
#include <algorithm>

#include "catalog/device_facts.h"
#include "engine/device/array_access.h"
#include "engine/device/device_routines.h"
#include "engine/device/internal/row_progress.h"

namespace torvex {

namespace {

constexpr std::int32_t kNoRowAddress = 0;  // the one-hot address pattern with no row's bit set

struct LevelInstructions {
    Instruction even;
    Instruction odd;
    ArrayWork work;
};
constexpr LevelInstructions kLowLevel{Instruction::verify_even_low, Instruction::verify_odd_low, ArrayWork::verify};
constexpr LevelInstructions kHighLevel{Instruction::verify_even_high, Instruction::verify_odd_high,
                                       ArrayWork::verify_high_level};

void verify_kmr(ChainDriver& d, const DeviceEntry& device, const VerifyScope& scope, VerifyCounts& counts,
                ProgressSink& progress) {
    const FuseBuffer& fuses = scope.fuses;
    const int first_row = scope.first_row;
    const int last_row = scope.last_row;
    const int rb = device.row_bits;
    const bool single_half = is_6320x(device);
    std::uint32_t cursor = 0;
    for (const LevelInstructions* level : {&kLowLevel, &kHighLevel}) {
        std::uint32_t& counter = level == &kLowLevel ? counts.low : counts.high;
        cursor = 2u * static_cast<std::uint32_t>(rb) * static_cast<std::uint32_t>(first_row - 1);
        counter = 0;
        RowProgress rows(progress, device, level->work, std::max(0, last_row - first_row + 1));
        for (int r = first_row; r <= last_row; ++r) {
            address_generate(d, r);
            enter_execute(d, level->even);
            read_and_comp(d, fuses, cursor, counter, {.bits = rb});
            if (!single_half) {
                enter_execute(d, level->odd);
                read_and_comp(d, fuses, cursor, counter, {.bits = rb});
            }
            rows.row_done();
        }
    }
    if (!scope.ues_present || counts.high != 0 || !scope.check_ues) return;
    if (is_user_code_part(device)) {
        enter_execute(d, Instruction::verify_usercode);
        d.context.user_code_mode = 0;
        read_and_comp(d, fuses, cursor, counts.high, {.bits = kUserCodeBits});
        d.context.user_code_mode = 1;
    } else {
        enter_execute(d, Instruction::verify_electronic_signature);
        read_and_comp(d, fuses, cursor, counts.high, {.bits = device.ues_bits, .cells_before = rb - device.ues_bits});
    }
}

void verify_trv(ChainDriver& d, const DeviceEntry& device, const VerifyScope& scope, VerifyCounts& counts,
                ProgressSink& progress) {
    const FuseBuffer& fuses = scope.fuses;
    const int first_row = scope.first_row;
    const int last_row = scope.last_row;
    const int rb = device.row_bits;
    std::uint32_t cursor = static_cast<std::uint32_t>(rb) * static_cast<std::uint32_t>(first_row - 1);
    // Rows s = first_row - 1 .. last_row - 1, the UES row's address among them skipped; then the
    // architecture row; then the UES row when the walk ended on it and the UES is checked.
    const int first_s = first_row - 1;
    const int last_s = std::max(first_s, last_row);  // where s stands after the loop
    const bool skips_ues_address = device.rows >= first_s && device.rows <= last_row - 1;
    const bool ues_row = last_s == device.rows && scope.check_ues;
    const int array_rows = std::max(0, last_row - first_s) - (skips_ues_address ? 1 : 0);
    RowProgress rows(progress, device, ArrayWork::verify, array_rows + 1 + (ues_row ? 1 : 0));
    int s = first_s;
    for (; s <= last_row - 1; ++s) {
        if (s == device.rows) continue;
        select_row_for_verify(d, s);
        read_and_comp(d, fuses, cursor, counts.low, {.bits = rb});
        rows.row_done();
    }
    select_architecture_for_verify(d);
    read_and_comp(d, fuses, cursor, counts.low, {.bits = device.p3, .target = RowRegister::architecture});
    rows.row_done();
    if (ues_row) {
        select_row_for_verify(d, device.rows);
        read_and_comp(d, fuses, cursor, counts.low, {.bits = device.ues_bits});
        rows.row_done();
    }
}

void verify_wxs(ChainDriver& d, const DeviceEntry& device, const VerifyScope& scope, VerifyCounts& counts,
                ProgressSink& progress) {
    const FuseBuffer& fuses = scope.fuses;
    std::uint32_t cursor = 0;
    const int half_ues = device.ues_bits / 2;
    RowProgress rows(progress, device, ArrayWork::verify, device.rows + device.p1 + 1);
    for (int s = 0; s <= device.rows + device.p1; ++s) {
        select_row_for_verify(d, s);
        if (s <= device.rows - 2) {
            read_and_comp(d, fuses, cursor, counts.low, {.bits = device.row_bits, .cells_before = kWxsLeadingCells});
        } else if (s <= device.rows) {
            if (scope.check_ues) {
                read_and_comp(d, fuses, cursor, counts.low, {.bits = half_ues});
            } else {
                // The UES half-rows are passed, their fuses too, so that later rows line up.
                cursor += static_cast<std::uint32_t>(half_ues);
                move_to_next_state(d);
            }
        } else {
            read_and_comp(d, fuses, cursor, counts.low, {.bits = device.p3});
        }
        rows.row_done();
    }
}

}  // namespace

EngineResult status_security_fuse(ChainDriver& d) {
    Trace::Scope scope(d.trace, "status_security_fuse");
    const DeviceEntry& device = current_device(d.context);
    if (!is_kmr_code(device.device_code)) {
        d.context.read_protect = 0;
        return result::kOk;
    }
    // With no row addressed an open part reads all ones and a secured one zeros. The row at P1 + P2 + 2
    // would not tell them apart: a map that programs its even half reads zeros there too, and such a part
    // could never be verified or read.
    address_generate(d, kNoRowAddress);
    execute_cycle(d, Instruction::verify_even_low, PulseKind::verify, ReturnStep::normal);
    load_instruction(d, Instruction::data_register_shift);
    move_to_next_state(d);
    bool all_zero = true;
    if (d.jtag()) {
        // Every bit is read before its clock: after the TMS-high clock the TAP has left Shift-DR and TDO
        // no longer shows the register, so a bit read there would make a secured part look open.
        shift_out_bits(d, device.row_bits, Fillers::none, [&](int, bool level) { all_zero = all_zero && !level; });
    } else {
        // The last bit is read with no clock after it: an ISP cable answers a sample as it is taken.
        Signals s = d.signals();
        const std::size_t first = s.sample();
        for (int i = 1; i < device.row_bits; ++i) {
            clock_pulse(s);
            s.sample();
        }
        const auto answers = s.flush();
        for (int i = 0; i < device.row_bits; ++i)
            all_zero = all_zero && !Signals::level(answers, first + static_cast<std::size_t>(i));
    }
    d.context.read_protect = all_zero ? 1 : 0;
    move_to_next_state(d);
    return result::kOk;
}

EngineResult verify(ChainDriver& d, const VerifyScope& scope, VerifyCounts& counts, ProgressSink& progress) {
    d.context.first_mismatch_fuse = -1;
    Trace::Scope traced(d.trace, "verify");
    status_security_fuse(d);
    if (d.context.read_protect != 0) return result::kReadProtected;
    const DeviceEntry& device = current_device(d.context);
    switch (family_of_code(device.device_code)) {
        case DeviceFamily::kmr: verify_kmr(d, device, scope, counts, progress); break;
        case DeviceFamily::trv: verify_trv(d, device, scope, counts, progress); break;
        case DeviceFamily::wxs: verify_wxs(d, device, scope, counts, progress); break;
    }
    return result::kOk;
}

}  // namespace torvex
