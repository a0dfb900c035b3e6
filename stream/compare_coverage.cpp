// Which chips a play compared.
#include "stream/internal/compare_coverage.h"

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "stream/internal/opcodes.h"

namespace torvex::stream {

CompareCoverage::CompareCoverage(int chips)
    : chips_(chips),
      code_(static_cast<std::size_t>(chips), kUnknownDeviceCode),
      has_id_(static_cast<std::size_t>(chips), false),
      selected_(static_cast<std::size_t>(chips), op::kFlowthru),
      claimed_(static_cast<std::size_t>(chips), false),
      read_pending_(static_cast<std::size_t>(chips), false),
      covered_(static_cast<std::size_t>(chips), false) {}

void CompareCoverage::take(std::size_t chip, std::uint8_t opcode) {
    if (op::selects_register(opcode)) selected_[chip] = opcode;
    if (op::is_program(opcode) || op::is_verify(opcode)) claimed_[chip] = true;
    if (op::is_verify(opcode)) read_pending_[chip] = true;
}

// The data register a chip shifts under its last register-select instruction; 0 when it passes SDI
// through, or when its code is none the table knows (nothing of it can be said compared).
int CompareCoverage::register_length(std::size_t chip) const {
    const std::uint8_t selected = selected_[chip];
    if (selected != op::kDataShift && selected != op::kArchitectureShift) return 0;
    const std::optional<int> row = find_device_row(code_[chip]);
    if (!row || *row == 0) return 0;
    const DeviceEntry& device = device_row(*row);
    switch (family_of_code(device.device_code)) {
        case DeviceFamily::kmr: return selected == op::kDataShift ? device.row_bits : 0;
        case DeviceFamily::trv: return selected == op::kArchitectureShift ? 20 : 138;
        case DeviceFamily::wxs: return selected == op::kDataShift ? 24 : 0;
    }
    return 0;
}

void CompareCoverage::compared(int n) {
    int offset = 0;
    for (std::size_t chip = static_cast<std::size_t>(chips_); chip-- > 0;) {
        const int length = register_length(chip);
        if (length > 0 && offset < n && read_pending_[chip]) {
            covered_[chip] = true;
            read_pending_[chip] = false;
        }
        offset += length;
    }
}

std::vector<int> CompareCoverage::uncompared() const {
    std::vector<int> out;
    bool any_claim = false;
    for (int c = 0; c < chips_; ++c) {
        const std::size_t k = static_cast<std::size_t>(c);
        any_claim = any_claim || claimed_[k];
        if (claimed_[k] && !covered_[k]) out.push_back(c);
    }
    if (!any_claim)
        for (int c = 0; c < chips_; ++c) out.push_back(c);
    return out;
}

}  // namespace torvex::stream
