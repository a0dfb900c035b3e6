// The preamble of a continuation file: it resets the chain and replays what the file's first step needs
// (the address and data shifted in before it in its group, or the group before) so the file plays alone.
#include "ate/internal/vector_walk.h"

namespace torvex::ate {

namespace {
constexpr int kTailReach = 21;  // the group before is replayed too for a start past the first row group
}

void VectorWalk::preamble_level(char sdi) {
    if (sdi == '1' && !level_) emit("0001X");
    if (sdi == '0' && level_) emit("0000X");
    level_ = sdi == '1';
}

void VectorWalk::preamble_shift(std::uint16_t length) {
    for (int k = 0; k < length; ++k) {
        const char c = bits_.next() ? '1' : '0';
        preamble_level(c);
        if (jtag_ && k == length - 1) {
            if (c == '1') emit("0101X");
            vector('0', '1', 'C', c, 'X');
            vector('0', '0', '0', c, 'X');
        } else {
            vector('0', '0', 'C', c, 'X');
        }
    }
}

// Data bits from the stream, or (re-clocking) the last SDI level n times.
void VectorWalk::preamble_data(int n, bool from_stream) {
    for (int k = 0; k < n; ++k) {
        if (from_stream) sdi_ = bits_.next() ? '1' : '0';
        preamble_level(sdi_);
        if (jtag_ && k == n - 1) {
            vector('0', '1', 'C', sdi_, 'X');
            vector('0', '0', '0', sdi_, 'X');
        } else {
            vector('0', '0', 'C', sdi_, 'X');
        }
    }
}

void VectorWalk::preamble_after_shift(bool wait) {
    if (!ready_) return;
    if (jtag_ && wait) tap_state_ = -1;
    state_move();
    ready_ = false;
    level_ = false;
}

void VectorWalk::preamble_after_data(bool wait) {
    if (ready_) return;
    if (wait) emit_all({"00C0X", "N$ wait 30u"});
    if (jtag_) {
        // A TAP walks back to Run-Test/Idle by its own state move; the ISP return would leave it in
        // Update-DR or Select-DR.
        state_move();
    } else {
        emit_all({"0100X", "0101X"});
        for (int k = 0; k < (devices_ - 1) / 5; ++k) emit("0101X");
        emit_all({"0111X", "0101X", "0100X", "0000X"});
    }
    ready_ = true;
    level_ = false;
}

void VectorWalk::write_continuation(int i) {
    emit("0000X");
    reset_sequence();
    if (jtag_) bscan_enable();
    state_move();
    ready_ = true;
    level_ = false;
    const int start = i < blank_check_end_ ? stream::kHeaderSteps : blank_check_end_;
    const int first = stream::group_start(i);
    const bool even_part = stream::body_type_of(i) < stream::BodyType::odd_data_instruction;
    const int tail = first > kTailReach && even_part ? first - stream::kGroupSteps : first;
    int remembered = 0;
    for (int j = start; j < i; ++j) {
        const std::uint16_t len = stream_.steps[j];
        if (len == 0) continue;
        bits_.seek(offsets_[j]);
        const stream::StepRole role = stream::step_role(stream_.summary, j);
        const bool address_instruction = stream::body_type_of(j) == stream::BodyType::address_instruction;
        // Before the tail, and in the blank check, only the address is rebuilt. Each blank-check group
        // moves the address on by its own shift, so the group just before this one counts as well: without
        // its shift the check would read its rows again and never reach the last ones.
        if (j < tail || j < blank_check_end_) {
            if (address_instruction) preamble_shift(len), preamble_after_shift(false);
            if (role.kind == stream::StepKind::address) preamble_data(len, true), preamble_after_data(false);
            continue;
        }
        switch (role.kind) {
            case stream::StepKind::instruction: preamble_shift(len), preamble_after_shift(false); break;
            case stream::StepKind::address:
            case stream::StepKind::data:
                preamble_data(len, true);
                if (role.kind == stream::StepKind::data) remembered = len;
                preamble_after_data(false);
                break;
            case stream::StepKind::verify:
                preamble_shift(len);
                preamble_after_shift(true);
                preamble_after_data(true);
                break;
            case stream::StepKind::read_back:
                preamble_shift(len);
                preamble_after_shift(false);
                preamble_data(remembered, false);
                preamble_after_data(false);
                break;
            default: break;  // the program steps: no program pulse is replayed
        }
    }
}

}  // namespace torvex::ate
