// The diagnosis: the stages in order from the cable outward, the power test repeated after each, and
// the deep read of every array when asked. The board is released at the end whatever was found.
#include "doctor/doctor.h"

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "doctor/internal/stages.h"
#include "engine/device/device_operations.h"

namespace torvex::doctor {

bool check_weak_fuses(Session& s) {
    // The engine's array walk needs its own scan of the chain; a chain that answered the doctor whole scans.
    const EngineResult scan = s.engine.get_daisychain_elements();
    if (scan != result::kOk) {
        s.step("deep", "the engine's chain scan gave " + std::to_string(scan) + ": no array was read");
        return true;
    }
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const int p = static_cast<int>(i) + 1;
        if (!is_kmr_code(device_row(s.rows[i]).device_code)) continue;
        const auto levels = compare_read_levels(s.engine, p);
        if (!levels || levels->fuses == 0) continue;
        s.add({.kind = FindingKind::weak_fuse,
               .position = p,
               .evidence = "the array of device " + std::to_string(p) + " read at the low and the high read level: " +
                           "the fuses differ in " + std::to_string(levels->fuses) + " place" +
                           (levels->fuses == 1 ? "" : "s") + ", the first fuse " + std::to_string(levels->first_fuse),
               .check = "a marginal fuse: erase and program the device again and verify; if it stays, replace it"});
    }
    s.step("deep", "every zanKMR array read at both read levels");
    return true;
}

namespace {

using Stage = bool (*)(Session&);

struct NamedStage {
    const char* name;
    Stage run;
};

bool chain_and_setup(Session& s) {
    if (!check_chain(s)) return false;
    compare_with_setup(s);
    s.diagnosis.devices_found = static_cast<int>(s.rows.size());
    s.diagnosis.jtag = s.jtag;
    return true;
}

}  // namespace

Diagnosis diagnose(Engine& engine, const Request& request) {
    Diagnosis diagnosis;
    engine.drive_lines([&](ChainDriver& driver) {
        Session s(engine, driver, request, diagnosis);
        const NamedStage stages[] = {{"cable", check_cable_and_power},
                                     {"sdo", check_sdo_at_rest},
                                     {"chain", chain_and_setup},
                                     {"devices", check_devices}};
        bool go_on = true;
        for (const NamedStage& stage : stages) {
            const std::size_t before = diagnosis.findings.size();
            go_on = stage.run(s);
            if (stage.run != check_cable_and_power && !s.power_kept(stage.name, before)) go_on = false;
            if (!go_on) break;
        }
        if (go_on && request.deep) {
            const std::size_t before = diagnosis.findings.size();
            check_weak_fuses(s);
            s.power_kept("deep", before);
        }
        s.probe.release();
        return result::kOk;
    });
    return diagnosis;
}

}  // namespace torvex::doctor
