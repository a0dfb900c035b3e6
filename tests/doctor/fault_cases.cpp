// Building the fault matrix's boards and setups.
#include "tests/doctor/fault_cases.h"

#include <array>

#include "catalog/device_facts.h"
#include "catalog/device_table.h"

namespace torvex::doctor::testing {

namespace {

using sim::BoardDescription;
using sim::CableSense;
using sim::ChainOperation;
using sim::FloatLevel;

int row(std::string_view model) {
    return find_row_by_model(model).value_or(1);
}

// A device of that row with no fuse image: the board starts it erased. A matrix of a thousand boards of
// 60 devices holds no fuse maps it does not need.
sim::DeviceDescription unfused_device(int table_row) {
    sim::DeviceDescription d;
    d.table_row = table_row;
    return d;
}

const char* float_name(FloatLevel f) {
    return f == FloatLevel::low ? "low" : f == FloatLevel::high ? "high" : "noise";
}

constexpr std::array kFloats{FloatLevel::low, FloatLevel::high, FloatLevel::noise};

struct Builder {
    std::vector<int> rows;
    ChainOperation operation;
    std::string prefix;
    std::vector<FaultCase> cases;

    FaultCase& add(std::string name, std::vector<Cause> injected) {
        FaultCase& c = cases.emplace_back();
        c.name = prefix + name;
        c.board = healthy_board(rows, operation);
        c.setup = rows;
        c.injected = std::move(injected);
        return c;
    }
    // A device fault needs a zanKMR part (security, non-ISP, weak fuse) or a 32-bit ID (version); the
    // matrix fits one at the position in board and setup alike.
    void fit(FaultCase& c, int position, int with) {
        c.board.devices[static_cast<std::size_t>(position - 1)] = unfused_device(with);
        c.setup[static_cast<std::size_t>(position - 1)] = with;
    }
    sim::DeviceDescription& device(FaultCase& c, int position) {
        return c.board.devices[static_cast<std::size_t>(position - 1)];
    }
};

void board_faults(Builder& b) {
    b.add("healthy", {});
    const std::pair<CableSense, FindingKind> cables[] = {{CableSense::absent, FindingKind::no_cable},
                                                         {CableSense::inverted, FindingKind::cable_inverted},
                                                         {CableSense::stuck_low, FindingKind::cable_stuck},
                                                         {CableSense::stuck_high, FindingKind::cable_stuck}};
    for (const auto& [cable, kind] : cables)
        b.add("cable_" + std::string(kind_name(kind)) + std::to_string(static_cast<int>(cable)), {{kind, {}}})
            .board.cable = cable;
    b.add("cable_on_lpt2", {{FindingKind::no_cable, {}}}).board.lpt = 2;
    b.add("power_off", {{FindingKind::no_power, {}}}).board.power = false;
    for (std::uint64_t clocks : {40u, 700u, 1200u})
        b.add("power_lost_after_" + std::to_string(clocks), {{FindingKind::power_lost, {}}})
            .board.power_lost_after_clock = clocks;
    for (int level : {0, 1}) {
        FaultCase& stuck = b.add("sdo_stuck_" + std::to_string(level), {{FindingKind::sdo_stuck, {}}});
        stuck.board.sdo_stuck = level;
        stuck.told_apart = level == 0;  // all ones is also a chain held in reset, an open SDO, a dead last device
    }
    for (FloatLevel f : kFloats) {
        FaultCase& open = b.add("sdo_open_" + std::string(float_name(f)), {{FindingKind::sdo_float, {}}});
        open.board.sdo_open = true;
        open.board.sdo_float = f;
        open.told_apart = f == FloatLevel::noise;  // a steady float reads as a stuck line
        FaultCase& sdi = b.add("sdi_open_" + std::string(float_name(f)), {{FindingKind::sdi_open, {}}});
        sdi.board.sdi_open = true;
        sdi.board.sdo_float = f;
    }
    b.add("ispen_stuck", {{FindingKind::held_in_reset, {}}}).board.ispen_stuck = true;
    b.add("sdo_settle", {{FindingKind::signal_integrity, {}}}).board.sdo_settle_us = 5;
}

// A weak fuse (programmed, reading erased at the high level) in the zanKMR part fitted at each position.
// `small`: on a chain of the smallest arrays (zanKMR5110, and in an ISP chain parts of one read level
// between them), since a deep read walks every zanKMR array of the chain.
void weak_fuses(Builder& b, std::string name, const std::vector<int>& positions, bool small = false) {
    const int kmr = small ? row("zanKMR5110") : row("zanKMR4210");
    std::vector<Cause> injected;
    for (int p : positions) injected.push_back({FindingKind::weak_fuse, p});
    FaultCase& weak = b.add(std::move(name), injected);
    if (small) {
        const bool jtag = b.operation == ChainOperation::jtag;
        for (std::size_t i = 0; i < weak.setup.size(); ++i)
            weak.setup[i] = jtag || i % 2 == 0 ? kmr : row(i % 4 == 1 ? "zanWXS07" : "zanTRV26M08");
        weak.board = healthy_board(weak.setup, b.operation);
    }
    for (int p : positions) {
        b.fit(weak, p, kmr);
        b.device(weak, p).fuses = sim::erased_device(kmr).fuses;
        b.device(weak, p).fuses[1000] = 0;
        b.device(weak, p).weak_fuses = {1000};
    }
    weak.deep = true;
}

void device_faults(Builder& b, bool deep_every_position) {
    const int n = static_cast<int>(b.rows.size());
    const int kmr = row("zanKMR4210"), other_kmr = row("zanKMR4220x"), idcode = row("zanKMR5110QN");
    for (int p = 1; p <= n; ++p) {
        const std::string at = "_at_" + std::to_string(p);
        for (FloatLevel f : kFloats) {
            FaultCase& c = b.add("dead_" + std::string(float_name(f)) + at, {{FindingKind::dead_device, p}});
            b.device(c, p).no_answer = true;
            c.board.sdo_float = f;
            c.told_apart = p != n;  // the last device's SDO is the cable's: an open or stuck SDO reads the same
        }
        FaultCase& secured = b.add("secured" + at, {{FindingKind::secured, p}});
        if (!is_kmr_code(device_row(secured.setup[static_cast<std::size_t>(p - 1)]).device_code))
            b.fit(secured, p, kmr);
        b.device(secured, p).security = true;
        FaultCase& non_isp = b.add("non_isp" + at, {{FindingKind::non_isp, p}});
        b.fit(non_isp, p, kmr);
        b.device(non_isp, p).non_isp = true;
        FaultCase& wrong = b.add("wrong_device" + at, {{FindingKind::wrong_device, p}});
        wrong.setup[static_cast<std::size_t>(p - 1)] =
            wrong.setup[static_cast<std::size_t>(p - 1)] == other_kmr ? kmr : other_kmr;
        if (b.operation == ChainOperation::jtag) {
            FaultCase& version = b.add("version" + at, {{FindingKind::version, p}});
            b.fit(version, p, idcode);
            b.device(version, p).version = 3;
        }
        if (deep_every_position) weak_fuses(b, "weak_fuse" + at, {p});
    }
    // A deep read of 60 arrays takes long (the more so under a sanitizer): one board of small parts, weak
    // at both ends.
    if (!deep_every_position) weak_fuses(b, "weak_fuse_at_1_and_" + std::to_string(n), {1, n}, true);
}

// Two faults the measurements keep apart: a cable fault with a chain fault behind it, two device faults
// at different positions, a slow SDO with a device fault.
void pairs(Builder& b) {
    const int n = static_cast<int>(b.rows.size());
    const int kmr = row("zanKMR4210");
    for (int p : {1, n / 2, n}) {
        if (p < 1) continue;
        const int q = p == n ? 1 : n;
        const std::string at = "_at_" + std::to_string(p) + "_" + std::to_string(q);
        FaultCase& inverted =
            b.add("inverted_dead" + at, {{FindingKind::cable_inverted, {}}, {FindingKind::dead_device, p}});
        inverted.board.cable = CableSense::inverted;
        inverted.board.sdo_float = FloatLevel::low;
        b.device(inverted, p).no_answer = true;
        inverted.told_apart = p != n;
        FaultCase& two = b.add("secured_non_isp" + at, {{FindingKind::secured, p}, {FindingKind::non_isp, q}});
        b.fit(two, p, kmr);
        b.fit(two, q, kmr);
        b.device(two, p).security = true;
        b.device(two, q).non_isp = true;
        FaultCase& wrong = b.add("wrong_secured" + at, {{FindingKind::wrong_device, q}, {FindingKind::secured, p}});
        b.fit(wrong, p, kmr);
        b.device(wrong, p).security = true;
        wrong.setup[static_cast<std::size_t>(q - 1)] = row("zanKMR4220x");
        if (wrong.board.devices[static_cast<std::size_t>(q - 1)].table_row == row("zanKMR4220x"))
            wrong.setup[static_cast<std::size_t>(q - 1)] = row("zanKMR4210");
        FaultCase& slow =
            b.add("settle_secured" + at, {{FindingKind::signal_integrity, {}}, {FindingKind::secured, p}});
        slow.board.sdo_settle_us = 5;
        b.fit(slow, p, kmr);
        b.device(slow, p).security = true;
        FaultCase& stuck = b.add("stuck_non_isp" + at, {{FindingKind::cable_stuck, {}}, {FindingKind::non_isp, p}});
        stuck.board.cable = CableSense::stuck_low;
        b.fit(stuck, p, kmr);
        b.device(stuck, p).non_isp = true;
    }
}

}  // namespace

std::vector<int> matrix_chain(int length, ChainOperation operation) {
    const std::vector<int> isp{row("zanKMR4210"), row("zanKMR4220x"), row("zanTRV26M08"), row("zanKMR5120"),
                               row("zanWXS07"),   row("zanKMR6320X"), row("zanKMR7410"),  row("zanWXS11")};
    const std::vector<int> jtag{row("zanKMR4210"), row("zanKMR5110QN"), row("zanKMR4220x"),
                                row("zanKMR5120"), row("zanKMR6320X"),  row("zanKMR4240k")};
    const std::vector<int>& models = operation == ChainOperation::jtag ? jtag : isp;
    std::vector<int> rows;
    for (int i = 0; i < length; ++i) rows.push_back(models[static_cast<std::size_t>(i) % models.size()]);
    return rows;
}

BoardDescription healthy_board(const std::vector<int>& rows, ChainOperation operation) {
    BoardDescription board;
    board.operation = operation;
    for (int r : rows) board.devices.push_back(unfused_device(r));
    return board;
}

std::vector<FaultCase> fault_cases(int length, ChainOperation operation, bool deep_every_position) {
    Builder b{matrix_chain(length, operation),
              operation,
              std::string(operation == ChainOperation::jtag ? "jtag" : "isp") + std::to_string(length) + "_",
              {}};
    board_faults(b);
    device_faults(b, deep_every_position);
    pairs(b);
    return std::move(b.cases);
}

}  // namespace torvex::doctor::testing
