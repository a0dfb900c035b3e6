// The steps of a stream by name, and what each one does: the header steps by number, the body steps by
// their type within the group of twelve (the numbers the stored files use), and for every kind what a
// walker shifts, compares and waits. The builder lays the steps out by these names; the player, the
// failing-chip search and the vector walk follow the same description.
//
//     const StepRole role = step_role(stream.summary, i);
//     if (role.part == StepPart::row_group && role.kind == StepKind::data) ...  // a half-row's data
#pragma once

#include "stream/turbo_stream.h"

namespace torvex::stream {

// Header steps 0 to 8; steps 5, 6 and 7 are always empty.
enum class HeaderStep : int {
    identification = 0,         // the chips' codes (JTAG: their 32-bit identifications) compared
    signature_instruction = 1,  // ISP: "verify electronic signature" for zanKMR chips
    data_instruction = 2,       // ISP: data register shift; JTAG: the instruction of the second check
    signature = 3,              // ISP: the signatures expected; JTAG: the second identification check
    signature_mask = 4,         // ISP: the mask of the signature compare
    erase = 8,                  // the erase instruction, its pulse after it
};

// Body steps: type (i - 9) mod 12 of step i in its group. Types 0 and 1 open the group; 2 to 6 serve its
// even half (or the only half), 7 to 11 its odd half.
enum class BodyType : int {
    address_instruction = 0,
    address = 1,
    even_data_instruction = 2,
    even_data = kEvenDataType,
    even_program = 4,
    even_verify = 5,
    even_read_back = 6,
    odd_data_instruction = 7,
    odd_data = kOddDataType,
    odd_program = 9,
    odd_verify = 10,
    odd_read_back = 11,
};

// What a step is, whichever half it serves.
enum class StepKind {
    identification,  // header 0 (and 3 in a JTAG chain): expected bits, compared
    signature,       // header 3 and 4 of an ISP chain: the expected signature and its mask
    instruction,     // an instruction for every chip (header 1 and 2, the body's instruction steps)
    empty,           // header 5 to 7
    erase,           // header 8
    address,         // the address register's bits
    data,            // a half-row's data, or in the blank check the bits read and compared with ones
    program,         // the program instruction, its pulse after it
    verify,          // the verify instruction, its pulse after it
    read_back,       // the data-shift instruction of a separate read-back, the compare after it
    security,        // the final step: the security-fuse instruction, a program pulse after it
};

// What the bits of a step are for, what is compared, and what follows it.
enum class Shift {
    none,         // nothing is clocked
    expected,     // stored bits read as the expected value (header 0, 3) or the mask (header 4)
    instruction,  // the stored bits shifted as instructions
    data_in,      // the stored bits shifted into the data or address registers
    read_only,    // blank-check data: nothing shifted in, the registers read against ones
};
enum class Compare {
    none,
    identification,  // SDO against the expected bits (JTAG: SDI held high)
    signature,       // ISP header 4: the signature runs under the mask
    pending_read,    // the read of the data verified last, while this step shifts
    read_back,       // after the instruction: the data verified last, on its own
};
enum class Wait { none, verify_pulse, erase_pulse, program_pulse };

struct StepRole {
    StepPart part;
    StepKind kind;
    bool odd_half = false;  // body steps 7 to 11
    Shift shift = Shift::none;
    Compare compare = Compare::none;
    Wait wait = Wait::none;
};

constexpr BodyType body_type_of(int step) {
    return static_cast<BodyType>(body_type(step));
}
// The first step of the group step `step` belongs to (a body step).
constexpr int group_start(int step) {
    return kHeaderSteps + kGroupSteps * ((step - kHeaderSteps) / kGroupSteps);
}
// Step `type` of the group that starts at `start`.
constexpr int group_step(int start, BodyType type) {
    return start + static_cast<int>(type);
}
// The even-half step of the same kind: types 7 to 11 give 2 to 6.
constexpr BodyType even_of(BodyType type) {
    return static_cast<int>(type) >= 7 ? static_cast<BodyType>(static_cast<int>(type) - 5) : type;
}

constexpr StepKind body_kind(BodyType type) {
    switch (even_of(type)) {
        case BodyType::address_instruction:
        case BodyType::even_data_instruction: return StepKind::instruction;
        case BodyType::address: return StepKind::address;
        case BodyType::even_data: return StepKind::data;
        case BodyType::even_program: return StepKind::program;
        case BodyType::even_verify: return StepKind::verify;
        default: return StepKind::read_back;
    }
}

constexpr bool is_data_type(BodyType type) {
    return body_kind(type) == StepKind::data;
}
constexpr bool is_read_back_type(BodyType type) {
    return body_kind(type) == StepKind::read_back;
}

// The role of a header step in a chain of the summary's kind.
constexpr StepRole header_role(const StreamSummary& s, int step) {
    const bool jtag = s.jtag;
    switch (static_cast<HeaderStep>(step)) {
        case HeaderStep::identification:
            return {StepPart::header, StepKind::identification, false, Shift::expected, Compare::identification};
        case HeaderStep::signature_instruction:
            return {StepPart::header,   StepKind::instruction, false,
                    Shift::instruction, Compare::none,         Wait::verify_pulse};
        case HeaderStep::data_instruction: return {StepPart::header, StepKind::instruction, false, Shift::instruction};
        case HeaderStep::signature:
            if (jtag)
                return {StepPart::header, StepKind::identification, false, Shift::expected, Compare::identification};
            return {StepPart::header, StepKind::signature, false, Shift::expected};
        case HeaderStep::signature_mask:
            if (jtag) return {StepPart::header, StepKind::signature, false, Shift::expected};
            return {StepPart::header, StepKind::signature, false, Shift::expected, Compare::signature};
        case HeaderStep::erase:
            return {StepPart::header, StepKind::erase, false, Shift::instruction, Compare::none, Wait::erase_pulse};
    }
    return {StepPart::header, StepKind::empty};
}

// The role of step `step` of a stream with the summary `s`.
constexpr StepRole step_role(const StreamSummary& s, int step) {
    if (step == s.last_step && step >= kHeaderSteps)
        return {StepPart::final_step, StepKind::security, false,
                Shift::instruction,   Compare::none,      Wait::program_pulse};
    if (step < kHeaderSteps) return header_role(s, step);
    const BodyType type = body_type_of(step);
    const bool blank_check = step < s.blank_check_end;
    StepRole role{blank_check ? StepPart::blank_check : StepPart::row_group, body_kind(type),
                  static_cast<int>(type) >= 7};
    switch (role.kind) {
        case StepKind::instruction: role.shift = Shift::instruction; break;
        case StepKind::address: role.shift = Shift::data_in; break;
        case StepKind::data:
            role.shift = blank_check ? Shift::read_only : Shift::data_in;
            role.compare = Compare::pending_read;
            break;
        case StepKind::program:
            role.shift = Shift::instruction;
            role.wait = Wait::program_pulse;
            break;
        case StepKind::verify:
            role.shift = Shift::instruction;
            role.wait = Wait::verify_pulse;
            break;
        default:  // read_back
            role.shift = Shift::instruction;
            role.compare = Compare::read_back;
            break;
    }
    return role;
}

}  // namespace torvex::stream
