// The finding kinds' names, the session's shared helpers, and the diagnosis as text.
#include <array>
#include <cstdio>

#include "doctor/doctor.h"
#include "doctor/internal/session.h"

namespace torvex::doctor {

namespace {

// Turns diagnosis data into text through one table that pairs each finding kind with its printed
// name. The name lookup and the list of kinds both draw on that table, so they agree with each
// other. The report builds a finding's heading from its own cause and its alternatives. The power
// check differs from the rest: it rewrites the findings of the diagnosis that the stages share.
struct KindName {
    FindingKind kind;
    std::string_view name;
};

// A kind added to the enum needs a row here, in enum order because all_kinds() promises it, and a
// larger size. With the size raised but the row forgotten, the spare entry would be no_cable with
// an empty name.
constexpr std::array<KindName, 18> kKindNames{{
    {FindingKind::no_cable, "no-cable"},
    {FindingKind::cable_inverted, "cable-inverted"},
    {FindingKind::cable_stuck, "cable-stuck"},
    {FindingKind::no_power, "no-power"},
    {FindingKind::power_lost, "power-lost"},
    {FindingKind::sdo_stuck, "sdo-stuck"},
    {FindingKind::sdo_float, "sdo-float"},
    {FindingKind::sdi_open, "sdi-open"},
    {FindingKind::dead_device, "dead-device"},
    {FindingKind::chain_length, "chain-length"},
    {FindingKind::wrong_device, "wrong-device"},
    {FindingKind::version, "version"},
    {FindingKind::non_isp, "non-isp"},
    {FindingKind::secured, "secured"},
    {FindingKind::held_in_reset, "held-in-reset"},
    {FindingKind::weak_fuse, "weak-fuse"},
    {FindingKind::ir_length, "ir-length"},
    {FindingKind::signal_integrity, "signal-integrity"},
}};

constexpr auto kAllKinds = [] {
    std::array<FindingKind, kKindNames.size()> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i) kinds[i] = kKindNames[i].kind;
    return kinds;
}();

std::string cause_text(const Cause& cause) {
    std::string text(kind_name(cause.kind));
    if (cause.position) text += " at position " + std::to_string(*cause.position);
    return text;
}

}  // namespace

std::string_view kind_name(FindingKind kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.name;
    return "unknown";
}

std::span<const FindingKind> all_kinds() {
    return kAllKinds;
}

bool Session::power_kept(std::string_view stage, std::size_t findings_before) {
    if (probe.powered()) return true;
    // Cuts back to the count taken before the stage: with 2 findings before and 3 added, 2 stay
    // and power_lost becomes the third. The stage's steps are kept.
    diagnosis.findings.resize(findings_before);
    add({.kind = FindingKind::power_lost,
         .evidence = "status bit 3 (board power) read 0 after the " + std::string(stage) +
                     " stage; it read 1 when the diagnosis began",
         .check = "the board's supply and its connector under load: the power dropped while the chain was "
                  "clocked; what that stage read cannot be trusted"});
    return false;
}

std::string bits_text(const Bits& bits, std::size_t first, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count && first + i < bits.size(); ++i) {
        // Groups count from `first`, not from the start of `bits`: 10 bits from index 3 print as
        // eight, a blank and two.
        if (i != 0 && i % 8 == 0) text += ' ';
        text += bits[first + i] ? '1' : '0';
    }
    return text;
}

std::string hex8(unsigned value) {
    char text[8];
    // The mask holds the text to four characters, so it fits the buffer: 0x1A5 prints as 0xA5.
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

std::string hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string diagnosis_text(const Diagnosis& diagnosis) {
    if (diagnosis.ok()) {
        return "healthy: " + std::to_string(diagnosis.devices_found) + " device" +
               (diagnosis.devices_found == 1 ? "" : "s") +
               (diagnosis.jtag ? " in an IEEE 1149.1 chain" : " in an ISP chain") + ", every measurement as expected\n";
    }
    std::string text;
    for (const Finding& f : diagnosis.findings) {
        text += cause_text({f.kind, f.position});
        // Alternatives share the heading, as in "dead-device at position 2 or sdi-open at position
        // 3", and count as one finding in the total.
        for (const Cause& other : f.alternatives) text += " or " + cause_text(other);
        text += "\n  seen:  " + f.evidence + "\n  check: " + f.check + "\n";
    }
    text += std::to_string(diagnosis.findings.size()) + " finding" + (diagnosis.findings.size() == 1 ? "" : "s") + "\n";
    return text;
}

}  // namespace torvex::doctor
