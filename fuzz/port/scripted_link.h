// A ByteLink whose peer's answers are the fuzzer's bytes, handed out in pieces of the size the first byte
// picks; what the cable sends is taken and dropped. Once the bytes are used up the peer has closed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "port/byte_link.h"
#include "port/cable.h"

namespace torvex::fuzz {

class ScriptedLink final : public ByteLink {
public:
    ScriptedLink(const std::uint8_t* data, std::size_t size)
        : piece_(size > 0 ? 1 + data[0] % 64 : 1),
          bytes_(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0) {}
    std::expected<void, LinkError> send(std::span<const char> bytes) override {
        sent_ += bytes.size();
        return {};
    }
    std::expected<std::size_t, LinkError> receive_some(std::span<char> into, int) override {
        if (into.empty()) return 0;
        if (at_ >= bytes_.size()) return std::unexpected(LinkError{LinkError::Kind::closed, 0, {}});
        const std::size_t n = std::min({into.size(), piece_, bytes_.size() - at_});
        std::copy_n(bytes_.data() + at_, n, into.data());
        at_ += n;
        return n;
    }
    std::string peer() const override { return "fuzz"; }

private:
    std::size_t piece_;
    std::span<const char> bytes_;
    std::size_t at_ = 0;
    std::size_t sent_ = 0;
};

// A clock whose waits pass at once.
class NoClock final : public Clock {
public:
    std::uint32_t now_ms() override { return now_; }
    void wait_ms(std::uint32_t ms) override { now_ += ms; }

private:
    std::uint32_t now_ = 0;
};

// What the engine asks of a JTAG cable, in small: lines, samples before clocks, a wait in Run-Test/Idle,
// flushes. Every flush must answer every sample; once the cable failed, every answer is 0.
inline void drive(Cable& cable) {
    auto check = [&](std::span<const std::uint8_t> answers, std::size_t samples) {
        if (answers.size() != samples) std::abort();
        if (cable.failed())
            for (const std::uint8_t a : answers)
                if (a != 0) std::abort();
    };
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 6; ++i) {  // Test-Logic-Reset, then Run-Test/Idle
            cable.write(0x378, 0x04);
            cable.write(0x378, 0x06);
        }
        cable.write(0x378, 0x00);
        cable.write(0x378, 0x02);
        cable.write(0x378, 0x00);
        cable.clock().wait_ms(1);
        std::size_t samples = 0;
        for (int bit = 0; bit < 300 * (round + 1); ++bit) {
            cable.sample(0x379);
            ++samples;
            cable.write(0x378, static_cast<std::uint8_t>(bit & 1));
            cable.write(0x378, static_cast<std::uint8_t>((bit & 1) | 0x02));
            cable.write(0x378, 0x00);
        }
        check(cable.flush(), samples);
    }
    cable.sample(0x279);  // another port: no cable there
    check(cable.flush(), 1);
    if (!cable.failed() && cable.flush()[0] != 0x7F) std::abort();
}

}  // namespace torvex::fuzz
