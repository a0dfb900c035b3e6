// Stepping the chain: the ISP idle / shift / execute machine and the IEEE 1149.1 TAP of every device,
// the register an instruction selects, and when its action starts and commits.
#include "sim/internal/chain.h"

#include <algorithm>
#include <cstdio>

#include "catalog/device_facts.h"
#include "sim/internal/device_array.h"
#include "sim/internal/tap_table.h"

namespace torvex::sim {

namespace {

constexpr std::uint8_t kTapCaptureIr = 0b00001;  // what Capture-IR loads (1149.1: the two low bits 01)

// Ring position 0 is bit 0 of the value; positions from 8 on are ignored.
std::uint8_t ring_value(const Ring& ring) {
    std::uint8_t value = 0;
    for (std::uint32_t i = 0; i < ring.size() && i < 8; ++i) value |= static_cast<std::uint8_t>(ring.get(i) << i);
    return value;
}

// The counterpart of `ring_value`: bit i goes to position i, and value bits beyond the ring are
// dropped. The ring may have at most 32 positions, as a wider shift of `value` is undefined; the
// ones loaded here have 5, 8 and 32.
void load_bits(Ring& ring, std::uint32_t value) {
    for (std::uint32_t i = 0; i < ring.size(); ++i) ring.set(i, static_cast<std::uint8_t>((value >> i) & 1u));
}

// The default also covers "no action", but `finish` returns before naming that or a verify.
const char* action_name(ActionKind action) {
    switch (action) {
        case ActionKind::program_even: return "program even";
        case ActionKind::program_odd: return "program odd";
        case ActionKind::program_security: return "program security fuse";
        case ActionKind::program_ues: return "program electronic signature";
        case ActionKind::bulk_erase: return "global bulk erase";
        case ActionKind::erase_all: return "erase all";
        default: return "verify";
    }
}

// A run that keeps pulsing short (a broken program) must not grow without bound.
constexpr std::size_t kMaxRunEvents = 10000;

bool is_erase(ActionKind action) {
    return action == ActionKind::bulk_erase || action == ActionKind::erase_all;
}

}  // namespace

Chain::Chain(const BoardDescription& board, std::vector<BoardEvent>& events, ChainStepping stepping)
    : jtag_(board.operation == ChainOperation::jtag),
      stepping_(stepping),
      dead_level_(board.sdo_float == FloatLevel::low ? 0 : 1),
      events_(events) {
    // Each device gets its own copy of the fuses and settings. What programming changes stays in
    // that copy until `store` writes it back.
    devices_.resize(board.devices.size());
    for (std::size_t i = 0; i < board.devices.size(); ++i) {
        const DeviceDescription& from = board.devices[i];
        Device& d = devices_[i];
        d.position = static_cast<int>(i) + 1;
        d.table_row = from.table_row;
        d.entry = &device_row(from.table_row);
        d.family = family_of_code(d.entry->device_code);
        d.single_half = is_6320x(*d.entry);
        d.user_code_part = is_user_code_part(*d.entry);
        d.non_isp = from.non_isp;
        d.no_answer = from.no_answer;
        if (d.no_answer) ++dead_devices_;
        d.id_value = id_value(*d.entry);
        // Replaces the top four bits alone: 0x12345678 with version 10 becomes 0xA2345678. It has
        // to happen before `reset_registers`, which loads the identification register from
        // `id_value`.
        if (from.version) d.id_value = (d.id_value & 0x0FFFFFFFu) | (static_cast<std::uint32_t>(*from.version) << 28);
        d.fuses = from.fuses;
        // An image shorter than the part is filled up with erased fuses, a longer one is cut.
        d.fuses.resize(fuse_image_size(from.table_row), 1);
        d.security = from.security;
        d.weak_fuses = from.weak_fuses;
        std::sort(d.weak_fuses.begin(), d.weak_fuses.end());
        d.dead_fuses = from.dead_fuses;
        std::sort(d.dead_fuses.begin(), d.dead_fuses.end());
        d.events = from.events;
        // Comes last because it sizes the registers from the entry and the family and, for JTAG,
        // picks the first instruction by `user_code_part`.
        reset_registers(d);
    }
}

// The state after power comes up. Registers are resized and reloaded, while fuses, the security
// fuse and recorded events are left alone. A register the family does not have gets length 0.
void Chain::reset_registers(Device& d) {
    d.id.resize(8, 0);
    load_bits(d.id, d.entry->device_code & 0xFFu);
    d.instruction.resize(5, 0);
    d.address.resize(d.family == DeviceFamily::kmr ? d.entry->address_bits : 0, 0);  // no row selected
    d.data.resize(data_register_length(*d.entry), 1);
    d.architecture.resize(d.family == DeviceFamily::trv ? d.entry->p3 : 0, 1);
    d.bypass.resize(1, 0);
    d.idcode.resize(32, 0);
    load_bits(d.idcode, d.id_value);
    d.architecture_selected_last = false;
    d.triggered = false;
    // Must follow the sizing and loading above, since both branches choose the register SDO shows.
    if (jtag_) {
        tap_reset(d);
    } else {
        d.isp_state = IspState::idle;
        d.opcode = opcode::kNoop;
        d.action = ActionKind::none;
        d.selected = nullptr;
        set_isp_source(d);
    }
}

// Takes every device back to its starting state but, unlike `power_off`, leaves the address and
// data registers as they were. A pulse under way is dropped without `finish`, so it neither
// commits nor records a short pulse.
void Chain::release() {
    plan_.dissolve();
    for (Device& d : devices_) {
        d.triggered = false;
        if (jtag_) {
            tap_reset(d);
        } else {
            // Opcode and action may stay as they are: idle does not look at them, and execute is
            // entered only through `isp_latch`, which sets them anew.
            d.isp_state = IspState::idle;
            load_bits(d.id, d.entry->device_code & 0xFFu);
            set_isp_source(d);
        }
    }
}

void Chain::power_off() {
    plan_.dissolve();
    for (Device& d : devices_) reset_registers(d);
}

// Takes one SCLK edge by one of two ways. While MODE (TMS) keeps its level and no device changes
// state, `plan_` handles the edge for the whole chain; otherwise the devices are stepped one by
// one. The time matters only when stepping, where actions start and finish.
void Chain::rising_edge(std::uint8_t mode, std::uint8_t sdi, std::uint64_t now_us) {
    if (plan_.active()) {
        if (mode == plan_level_) {
            plan_.edge(sdi);
            return;
        }
        // The plan holds for one level of MODE. It is dissolved before the devices are stepped, as
        // `release` and `power_off` also do before they touch a device.
        plan_.dissolve();
    } else if (stepping_ == ChainStepping::joined && steady_edge(mode)) {
        // The edge that starts a plan is also its first, so it must not be stepped as well.
        plan_.build(devices_, dead_level_);
        plan_level_ = mode;
        plan_.edge(sdi);
        return;
    }
    step_devices(mode, sdi, now_us);
}

namespace {

// An action that has started no longer counts as pending, so the further clocks of a pulse are
// steady; only the first one has to be stepped, to note the start time.
bool action_pending(const Device& d) {
    return d.action != ActionKind::none && !d.triggered;
}

// A TAP state that a clock with TMS at `tms` keeps, and in which a device at most shifts its register.
bool steady_tap_state(TapState state, std::uint8_t tms) {
    switch (state) {
        case TapState::test_logic_reset: return tms != 0;
        case TapState::run_test_idle:
        case TapState::shift_dr:
        case TapState::pause_dr:
        case TapState::shift_ir:
        case TapState::pause_ir: return tms == 0;
        default: return false;
    }
}

}  // namespace

// True when the edge changes no device's state: every device at most shifts the register it shows on SDO.
// An action waiting for its first clock, and any MODE-high ISP edge, need the devices stepped one by one.
bool Chain::steady_edge(std::uint8_t mode) const {
    if (!jtag_ && mode) return false;
    const Device* first = nullptr;
    for (const Device& d : devices_) {
        // A device that does not answer ignores the clock and has no state worth comparing.
        if (d.no_answer) continue;
        if (first == nullptr) first = &d;
        if (jtag_) {
            // All TAPs have to agree, and in a state this TMS level keeps. ISP states are not
            // compared, because with MODE low no ISP device leaves its state.
            if (d.tap_state != first->tap_state || !steady_tap_state(d.tap_state, mode)) return false;
            if (d.tap_state == TapState::run_test_idle && action_pending(d)) return false;
        } else if (d.isp_state == IspState::execute && action_pending(d)) {
            return false;
        }
    }
    return true;
}

void Chain::step_devices(std::uint8_t mode, std::uint8_t sdi, std::uint64_t now_us) {
    if (!jtag_ && mode) {
        // The state command: SDI reaches every device as far as the first one that does not answer.
        for (Device& d : devices_) {
            // The break leaves the devices behind it in their old state. When data is shifted
            // below, a dead device is skipped instead and the ones behind it are still clocked.
            if (d.no_answer) break;
            isp_edge(d, mode, sdi, now_us);
        }
        return;
    }
    // Every device samples the output its neighbour showed before the edge.
    std::uint8_t in = sdi;
    for (Device& d : devices_) {
        if (d.no_answer) {
            in = dead_level_;
            // The dead device itself is not clocked; the next one samples the floating level in
            // place of its output.
            continue;
        }
        // Read before this device is clocked, because the edge changes its register. Passing on
        // the new output instead would let a bit run through several devices in one edge.
        const std::uint8_t out = device_output(d, in);
        if (jtag_)
            tap_edge(d, mode, in, now_us);
        else
            isp_edge(d, mode, in, now_us);
        in = out;
    }
}

void Chain::record(BoardEvent event) {
    // At the limit new events are dropped and the earlier ones kept.
    if (events_.size() < kMaxRunEvents) events_.push_back(std::move(event));
}

// --- actions --------------------------------------------------------------------------------------------

void Chain::trigger(Device& d, std::uint64_t now_us) {
    // Runs on the first clock spent in execute or Run-Test/Idle with an action latched. A verify
    // does its work here, by loading the data register to be shifted out later; programming and
    // erasing only note the time and commit in `finish`.
    d.triggered = true;
    d.trigger_us = now_us;
    if (is_verify(d.action)) load_verify(d, d.action);
}

// Ends the action when the device leaves the state it ran in. The time since `trigger` decides
// whether programming or erasing takes effect.
void Chain::finish(Device& d, std::uint64_t now_us) {
    if (!d.triggered) return;
    // Cleared before anything else, so one pulse counts once and the next stay in the state starts
    // afresh.
    d.triggered = false;
    if (d.action == ActionKind::none || is_verify(d.action)) return;
    char text[160];
    const std::uint64_t held_us = now_us - d.trigger_us;
    const std::uint32_t needed_ms = required_pulse_ms(d, d.action);
    // Held time is in microseconds, the requirement in milliseconds. If 40 ms are needed, 39999 us
    // is short and is reported as "39.999 ms of 40 ms", while 40000 us commits.
    if (held_us < static_cast<std::uint64_t>(needed_ms) * 1000) {
        std::snprintf(text, sizeof text, "short %s pulse (%s): %llu.%03llu ms of %u ms, nothing changed",
                      is_erase(d.action) ? "erase" : "program", action_name(d.action),
                      static_cast<unsigned long long>(held_us / 1000), static_cast<unsigned long long>(held_us % 1000),
                      static_cast<unsigned>(needed_ms));
        record({now_us, d.position,
                is_erase(d.action) ? BoardEventKind::short_erase_pulse : BoardEventKind::short_program_pulse, text});
        return;
    }
    // Tested after the pulse length, so a short pulse is reported for such a part too. The notice
    // comes once per device; `reset_registers` does not clear the mark, so a power cycle does not
    // repeat it.
    if (d.non_isp) {
        if (!d.reported_ignored) {
            std::snprintf(text, sizeof text, "%s ignored: the part is not in-system-programmable",
                          action_name(d.action));
            record({now_us, d.position, BoardEventKind::programming_ignored, text});
            d.reported_ignored = true;
        }
        return;
    }
    commit_action(d, d.action);
}

// --- ISP operation --------------------------------------------------------------------------------------

void Chain::set_isp_source(Device& d) {
    // Chooses what SDO shows, and has to run after each change of state or opcode. `out_ring` is
    // set only together with the ring source and otherwise keeps its old value.
    switch (d.isp_state) {
        case IspState::idle:
            d.out_ring = &d.id;
            d.source = OutputSource::ring;
            return;
        case IspState::shift:
            d.out_ring = &d.instruction;
            d.source = OutputSource::ring;
            return;
        case IspState::execute: break;
    }
    // In execute the opcode decides: flow-through passes SDI on, a shift instruction shows its
    // register, and a program, erase or verify action, or an opcode that selects nothing, reads
    // high.
    if (d.opcode == opcode::kFlowThru) {
        d.source = OutputSource::through;
    } else if (d.action == ActionKind::none && d.selected != nullptr) {
        d.out_ring = d.selected;
        d.source = OutputSource::ring;
    } else {
        d.source = OutputSource::high;
    }
}

// Takes over the five instruction bits on entry to execute. An address shift on a part without an
// address register, or an architecture shift on one without that register, selects nothing.
void Chain::isp_latch(Device& d) {
    d.opcode = ring_value(d.instruction) & 0x1Fu;
    d.action = action_of(d, d.opcode);
    d.selected = nullptr;
    switch (d.opcode) {
        case opcode::kAddressShift:
            if (d.family == DeviceFamily::kmr) d.selected = &d.address;
            break;
        case opcode::kDataShift:
            d.selected = &d.data;
            // Remembers which of the two registers was chosen last; opcodes other than these two
            // shifts leave it unchanged.
            d.architecture_selected_last = false;
            break;
        case opcode::kArchitectureShift:
            if (d.family == DeviceFamily::trv) {
                d.selected = &d.architecture;
                d.architecture_selected_last = true;
            }
            break;
        default: break;
    }
}

// With MODE high SDI is a command: 0 goes to idle from any state, 1 steps idle, shift, execute and
// back to shift. With MODE low SDI is data for the register of the current state.
void Chain::isp_edge(Device& d, std::uint8_t mode, std::uint8_t sdi, std::uint64_t now_us) {
    if (mode) {
        if (!sdi) {  // every state goes to idle and loads the ID; an action under way is abandoned
            d.triggered = false;
            d.isp_state = IspState::idle;
            load_bits(d.id, d.entry->device_code & 0xFFu);
        } else {
            switch (d.isp_state) {
                case IspState::idle: d.isp_state = IspState::shift; break;
                case IspState::shift:
                    d.isp_state = IspState::execute;
                    // Execute is reached only here, so the opcode is latched each time. Going back
                    // to shift and on again without a data clock repeats the same instruction.
                    isp_latch(d);
                    break;
                case IspState::execute:
                    // The pulse ends as execute is left, so this is where a program or erase takes
                    // effect. Going to idle skips it.
                    finish(d, now_us);
                    d.isp_state = IspState::shift;
                    break;
            }
        }
        set_isp_source(d);
        return;
    }
    switch (d.isp_state) {
        case IspState::idle: d.id.shift(sdi); return;
        case IspState::shift: d.instruction.shift(sdi); return;
        case IspState::execute:
            if (d.action == ActionKind::none) {
                if (d.selected != nullptr) d.selected->shift(sdi);
                return;
            }
            // Only the first clock counts; later ones change nothing, and the pulse lasts until
            // execute is left.
            if (!d.triggered) trigger(d, now_us);
            return;
    }
}

// --- IEEE 1149.1 operation ------------------------------------------------------------------------------

void Chain::tap_reset(Device& d) {
    d.tap_state = TapState::test_logic_reset;
    d.triggered = false;
    // The instruction in force after reset: parts with an identification register show it at the
    // first data scan, with nothing shifted in first.
    d.opcode = d.user_code_part ? opcode::kVerifyJtagId : opcode::kInitialize;
    d.action = ActionKind::none;
    tap_latch(d);
}

void Chain::tap_latch(Device& d) {
    // Makes `opcode` the current instruction. Opcodes without a register of their own, program and
    // erase among them, select the one-bit bypass. Flow-through selects none, which
    // `set_tap_source` turns into a direct path.
    d.action = action_of(d, d.opcode);
    switch (d.opcode) {
        case opcode::kAddressShift: d.selected = &d.address; break;
        case opcode::kDataShift: d.selected = &d.data; break;
        case opcode::kVerifyBscanId: d.selected = &d.id; break;
        case opcode::kVerifyJtagId: d.selected = d.user_code_part ? &d.idcode : &d.bypass; break;
        case opcode::kFlowThru: d.selected = nullptr; break;
        default: d.selected = &d.bypass; break;
    }
    set_tap_source(d);
}

void Chain::set_tap_source(Device& d) {
    // SDO carries data in the two shift states only and reads high in the others. It depends on
    // both the state and the selected register, so it is set again after either changes.
    if (d.tap_state == TapState::shift_ir) {
        d.out_ring = &d.instruction;
        d.source = OutputSource::ring;
    } else if (d.tap_state == TapState::shift_dr) {
        d.out_ring = d.selected;
        d.source = d.selected == nullptr ? OutputSource::through : OutputSource::ring;
    } else {
        d.source = OutputSource::high;
    }
}

void Chain::tap_capture_dr(Device& d) {
    // Identification values are loaded afresh at each capture, so they read the same however often
    // they are shifted out. The bypass captures 0, as IEEE 1149.1 asks.
    switch (d.opcode) {
        case opcode::kVerifyBscanId: load_bits(d.id, d.entry->device_code & 0xFFu); break;
        case opcode::kVerifyJtagId:
            if (d.user_code_part)
                load_bits(d.idcode, d.id_value);
            else
                d.bypass.set(0, 0);
            break;
        case opcode::kAddressShift:
        case opcode::kDataShift:
        case opcode::kFlowThru: break;  // the data stays as shifted or as a verify loaded it
        default: d.bypass.set(0, 0); break;
    }
}

void Chain::tap_edge(Device& d, std::uint8_t tms, std::uint8_t tdi, std::uint64_t now_us) {
    // The edge acts in the state the device is in and only then moves on. The old state is kept
    // because the test for arriving in reset needs it.
    const TapState state = d.tap_state;
    switch (state) {
        case TapState::run_test_idle:
            // Entering Run-Test/Idle does not start the action; the first clock spent there does.
            // If that clock also has TMS high, the action starts and ends on one edge with a held
            // time of 0. The instruction stays latched, so another stay runs it again.
            if (d.action != ActionKind::none && !d.triggered) trigger(d, now_us);
            if (tms) finish(d, now_us);
            break;
        case TapState::capture_dr: tap_capture_dr(d); break;
        case TapState::shift_dr:
            if (d.selected != nullptr) d.selected->shift(tdi);
            break;
        case TapState::capture_ir: load_bits(d.instruction, kTapCaptureIr); break;
        case TapState::shift_ir: d.instruction.shift(tdi); break;
        default: break;
    }
    const TapRow& row = tap_row(state);
    d.tap_state = tms ? row.on_high : row.on_low;
    if (d.tap_state == TapState::test_logic_reset) {
        // Done on arrival only; further clocks in reset change nothing. `tap_reset` already sets
        // the SDO source, hence the return.
        if (state != TapState::test_logic_reset) tap_reset(d);
        return;
    }
    // Bits shifted into the instruction register have no effect until this state is entered.
    if (d.tap_state == TapState::update_ir) {
        d.opcode = ring_value(d.instruction) & 0x1Fu;
        d.triggered = false;
        tap_latch(d);
    }
    set_tap_source(d);
}

// --- inspection -----------------------------------------------------------------------------------------

std::string_view Chain::state_name(int position) const {
    // Positions count from 1. 0 wraps to a huge index, so like a position past the end it makes
    // `at` throw.
    const Device& d = devices_.at(static_cast<std::size_t>(position - 1));
    if (jtag_) return tap_row(d.tap_state).name;
    switch (d.isp_state) {
        case IspState::idle: return "idle";
        case IspState::shift: return "shift";
        case IspState::execute: return "execute";
    }
    return "idle";
}

// Copies back what programming changes, the fuses and the security fuse, matching devices by
// position. The other fields are left as they are, and if the lengths differ the surplus is
// ignored.
void Chain::store(std::vector<DeviceDescription>& devices) const {
    for (std::size_t i = 0; i < devices.size() && i < devices_.size(); ++i) {
        devices[i].fuses = devices_[i].fuses;
        devices[i].security = devices_[i].security;
    }
}

}  // namespace torvex::sim
