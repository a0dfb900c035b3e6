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
    const int first = i - stream::body_type(i);
    const int tail = first > kTailReach && stream::body_type(i) < 7 ? first - stream::kGroupSteps : first;
    int remembered = 0;
    for (int j = start; j < i; ++j) {
        const std::uint16_t len = stream_.steps[j];
        if (len == 0) continue;
        bits_.seek(offsets_[j]);
        const int type = stream::body_type(j);
        // Before the tail, and in the blank check, only the address is rebuilt. Each blank-check group
        // moves the address on by its own shift, so the group just before this one counts as well: without
        // its shift the check would read its rows again and never reach the last ones.
        if (j < tail || j < blank_check_end_) {
            if (type == 0) preamble_shift(len), preamble_after_shift(false);
            if (type == 1) preamble_data(len, true), preamble_after_data(false);
            continue;
        }
        switch (type) {
            case 0:
            case 2:
            case 7: preamble_shift(len), preamble_after_shift(false); break;
            case 1:
            case 3:
            case 8:
                preamble_data(len, true);
                if (type != 1) remembered = len;
                preamble_after_data(false);
                break;
            case 5:
            case 10:
                preamble_shift(len);
                preamble_after_shift(true);
                preamble_after_data(true);
                break;
            case 6:
            case 11:
                preamble_shift(len);
                preamble_after_shift(false);
                preamble_data(remembered, false);
                preamble_after_data(false);
                break;
            default: break;  // 4, 9: no program pulse is replayed
        }
    }
}

}  // namespace torvex::ate
