// SVF statement text for players that read a line at a time: every statement on one line of its own,
// however long its hexadecimal values, and every comment on a line of its own (a player that takes the
// rest of a line after '!' as comment would otherwise take the next statement with it).
#include "svf/internal/svf_writer.h"

#include <cstdio>
#include <string>

#include "svf/internal/svf_bits.h"

namespace torvex::svf {

namespace {

Bits padding(int devices) {
    Bits bits;
    const std::uint8_t opcode = instruction_info(Instruction::flowthru).opcode;
    // Bits are stored lowest first, so each device adds its opcode starting from bit 0.
    for (int d = 0; d < devices; ++d)
        for (int b = 0; b < kInstructionBits; ++b) bits.push_back((opcode >> b) & 1);
    return bits;
}

}  // namespace

void SvfWriter::comment(std::string_view text) {
    out_ << "! ";
    for (const char c : text) out_ << (c == '\n' || c == '\r' ? ' ' : c);
    out_ << "\n";
}

void SvfWriter::line(std::string_view statement) {
    out_ << statement << "\n";
}

void SvfWriter::value(std::string_view key, const Bits& bits) {
    out_ << " " << key << " (" << hex_of_bits(bits) << ")";
}

void SvfWriter::scan(std::string_view command, const Bits& tdi, const Bits& expected, const Bits& mask) {
    out_ << command << " " << tdi.size();
    if (!tdi.empty()) value("TDI", tdi);
    if (!expected.empty()) {
        value("TDO", expected);
        value("MASK", mask);
    }
    out_ << ";\n";
}

void SvfWriter::select(int position) {
    if (position == selected_) return;
    selected_ = position;
    // Header bits are shifted first and end up in the devices nearest TDO. In a chain of 3,
    // position 1 gets a header for two devices and an empty trailer. Position 0 writes both with
    // length 0, which cancels earlier padding.
    const Bits header = position > 0 ? padding(chain_length_ - position) : Bits{};
    const Bits trailer = position > 0 ? padding(position - 1) : Bits{};
    scan("HIR", header, {}, {});
    scan("TIR", trailer, {}, {});
}

void SvfWriter::instruction(Instruction instruction) {
    const InstructionInfo& info = instruction_info(instruction);
    Bits bits;
    for (int b = 0; b < kInstructionBits; ++b) bits.push_back((info.opcode >> b) & 1);
    comment(info.name);
    out_ << "SIR 5 TDI (" << hex_of_bits(bits) << ");\n";
}

void SvfWriter::data(const Bits& tdi, const Bits& expected, const Bits& mask) {
    scan("SDR", tdi, expected, mask);
}

void SvfWriter::pulse(std::uint32_t ms) {
    if (ms == 0) {
        line("RUNTEST IDLE 1 TCK ENDSTATE IDLE;");
        return;
    }
    char text[96];
    // 20 ms becomes 20 * 500 = 10000 TCK and 2.000E-02 SEC. The count is widened before
    // multiplying because 32 bits would overflow above 8589934 ms.
    std::snprintf(text, sizeof text, "RUNTEST IDLE %llu TCK %.3E SEC ENDSTATE IDLE;",
                  static_cast<unsigned long long>(ms) * (kExportTckHz / 1000), ms / 1000.0);
    line(text);
}

void SvfWriter::chain_scan(bool instruction, const Bits& tdi, const Bits& expected, const Bits& mask) {
    select(0);
    scan(instruction ? "SIR" : "SDR", tdi, expected, mask);
}

}  // namespace torvex::svf
