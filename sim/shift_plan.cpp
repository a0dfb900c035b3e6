// Building and dissolving the runs of registers in series. A run of registers R1 (nearest SDI) .. Rk is
// one shift register whose cell 0 is Rk's cell 0: Rk's cells come first, then R(k-1)'s, .., R1's last, so
// a shift of the joined ring moves Rk's cell 0 out to SDO and R1's input into its far end, as k shifts do.
#include "sim/internal/shift_plan.h"

namespace torvex::sim {

void ShiftPlan::build(std::vector<Device>& devices, std::uint8_t dead_level) {
    dissolve();
    runs_.clear();
    bool from_sdi = true;
    std::uint8_t constant = 1;
    bool run_open = false;
    sdo_ = SdoSource::sdi;
    for (Device& d : devices) {
        if (d.no_answer || d.source == OutputSource::high) {
            from_sdi = false;
            constant = d.no_answer ? dead_level : std::uint8_t{1};
            run_open = false;
            sdo_ = d.no_answer ? SdoSource::floating : SdoSource::high;
            continue;
        }
        if (d.source == OutputSource::through) continue;
        if (!run_open) {
            Run& run = runs_.emplace_back();
            run.from_sdi = from_sdi;
            run.constant = constant;
            run_open = true;
        }
        runs_.back().members.push_back({d.out_ring, 0});
        sdo_ = SdoSource::last_run;
    }
    for (Run& run : runs_) join(run);
    active_ = true;
}

void ShiftPlan::join(Run& run) {
    if (run.members.size() == 1) {
        run.ring = run.members.front().ring;
        return;
    }
    std::uint32_t length = 0;
    for (auto m = run.members.rbegin(); m != run.members.rend(); ++m) {
        m->offset = length;
        length += m->ring->size();
    }
    cells_.resize(length);
    for (const Member& m : run.members) m.ring->copy_to(cells_.data() + m.offset);
    run.joined.resize(length, 0);
    run.joined.copy_from(cells_.data());
    run.ring = &run.joined;
}

void ShiftPlan::dissolve() {
    if (!active_) return;
    active_ = false;
    for (Run& run : runs_) {
        if (run.members.size() < 2) continue;
        cells_.resize(run.joined.size());
        run.joined.copy_to(cells_.data());
        for (const Member& m : run.members) m.ring->copy_from(cells_.data() + m.offset);
    }
}

}  // namespace torvex::sim
