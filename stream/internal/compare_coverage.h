// Which chips a play compared: every chip the stream's body gives a program or verify instruction must
// have at least one bit of its data register compared after a verify, or the play is no success. The
// chips' data-register lengths follow from the device codes of the identification steps.
#pragma once

#include <cstdint>
#include <vector>

namespace torvex::stream {

class CompareCoverage {
public:
    explicit CompareCoverage(int chips);

    // The identification step's expected bits (`bit(s)` is bit s): ISP, step 0: eight code bits per chip,
    // the last chip first; JTAG, step 0: 32 identification bits for a part whose first bit is 1, else one
    // bit, and step 3: the eight code bits of each part without an identification register.
    template <class Bit>
    void learn_isp_codes(Bit bit) {
        for (int k = 0; k < chips_; ++k) code_[index(k)] = byte_at(bit, 8 * k);
    }
    template <class Bit>
    void learn_jtag_ids(Bit bit) {
        int s = 0;
        for (int k = 0; k < chips_; ++k) {
            has_id_[index(k)] = bit(s);
            s += has_id_[index(k)] ? 32 : 1;
        }
    }
    template <class Bit>
    void learn_jtag_codes(Bit bit) {
        int s = 0;
        for (int k = 0; k < chips_; ++k) {
            if (has_id_[index(k)]) {
                code_[index(k)] = kIdPartCode;
                ++s;
            } else {
                code_[index(k)] = byte_at(bit, s);
                s += 8;
            }
        }
    }

    // An instruction step of the body: five bits per chip, the last chip's first, each opcode least
    // significant bit first (`bit(s)` is bit s of the step).
    template <class Bit>
    void instruction(int length, Bit bit) {
        if (length != 5 * chips_) return;
        for (int k = 0; k < chips_; ++k) {
            std::uint8_t opcode = 0;
            for (int b = 0; b < 5; ++b) opcode = static_cast<std::uint8_t>(opcode | (bit(5 * k + b) ? 1u << b : 0u));
            take(index(k), opcode);
        }
    }
    // `n` bits of the chain's data registers compared, from the last chip's end.
    void compared(int n);

    // Chips (0 = row 1) given a program or verify instruction and never compared; every chip when the
    // stream gave none such instruction at all.
    std::vector<int> uncompared() const;

private:
    static constexpr std::uint16_t kIdPartCode = 0x1000;
    std::size_t index(int k) const { return static_cast<std::size_t>(chips_ - 1 - k); }  // k-th from SDO
    template <class Bit>
    static std::uint16_t byte_at(Bit bit, int s) {
        std::uint16_t v = 0;
        for (int b = 0; b < 8; ++b) v = static_cast<std::uint16_t>(v | (bit(s + b) ? 1u << b : 0u));
        return v;
    }
    void take(std::size_t chip, std::uint8_t opcode);
    int register_length(std::size_t chip) const;

    int chips_;
    std::vector<std::uint16_t> code_;
    std::vector<bool> has_id_;
    std::vector<std::uint8_t> selected_;  // the last register-select opcode
    std::vector<bool> claimed_;
    std::vector<bool> read_pending_;  // verified since its last compare
    std::vector<bool> covered_;
};

}  // namespace torvex::stream
