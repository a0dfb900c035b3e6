// The two read levels of a zanKMR array compared: the array read once, then verified against what was
// read, so that every fuse that reads one way at the low level and the other at the high level counts.
#include "engine/cable_tests.h"
#include "engine/device/device_operations.h"
#include "engine/device/device_routines.h"
#include "engine/instruction_layer.h"

namespace torvex {

std::optional<ReadLevelDifference> compare_read_levels(Engine& engine, int position) {
    std::optional<ReadLevelDifference> found;
    engine.drive_lines([&](ChainDriver& d) {
        EngineContext& c = d.context;
        if (position < 1 || position > c.chain_length) return result::kChainEmpty;
        c.current_position = static_cast<std::int16_t>(position);
        const DeviceEntry& device = current_device(c);
        if (!is_kmr_code(device.device_code)) return result::kOk;  // one read level only
        NullProgressSink quiet;
        move_to_idle(d);
        if (d.jtag()) enter_jtag_mode(d);
        move_to_next_state(d);
        status_security_fuse(d);
        if (c.read_protect != 0) return result::kReadProtected;
        const DeviceImage image = read_device_image(d, quiet);
        VerifyCounts counts;
        const VerifyScope scope{.fuses = image.fuses, .first_row = 1, .last_row = device.rows};
        const EngineResult r = verify(d, scope, counts, quiet);
        move_to_idle(d);
        Signals s = d.signals();
        if (r != result::kOk || test_cable_and_power(s) != result::kOk) return r;
        found = ReadLevelDifference{.fuses = counts.low + counts.high, .first_fuse = c.first_mismatch_fuse};
        return result::kOk;
    });
    return found;
}

}  // namespace torvex
