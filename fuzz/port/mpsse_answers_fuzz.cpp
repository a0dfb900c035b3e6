// Fuzz target: what an FT232H answers in MPSSE mode. The bytes (after the first two, which pick the
// piece size and the chain) are the chip's whole answer stream, the open's 0xFA 0xAA included when the
// second byte says so; the cable drives lines, samples (clock reads and pin reads), a barrier and
// flushes through it. It never crashes, answers every sample, and a cable that failed says so.
#include <algorithm>
#include <cstdlib>

#include "fuzz/port/scripted_link.h"
#include "port/ftdi_cable.h"

using namespace torvex;

namespace {

class ScriptedChip final : public MpsseLink {
public:
    ScriptedChip(std::span<const std::uint8_t> bytes, std::size_t piece, Clock& clock)
        : bytes_(bytes), piece_(piece), clock_(clock) {}
    std::expected<void, std::string> write(std::span<const std::uint8_t>) override { return {}; }
    // Once the bytes are used up, nothing more comes: the wait passes.
    std::expected<std::size_t, std::string> read(std::span<std::uint8_t> into, int wait_ms) override {
        if (at_ == bytes_.size()) clock_.wait_ms(static_cast<std::uint32_t>(wait_ms));
        const std::size_t n = std::min({into.size(), piece_, bytes_.size() - at_});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, into.begin());
        at_ += n;
        return n;
    }
    std::string name() const override { return "fuzz"; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t piece_;
    Clock& clock_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::vector<std::uint8_t> answers;
    if (data[1] & 1) answers = {0xFA, 0xAA};
    answers.insert(answers.end(), data + 2, data + size);
    fuzz::NoClock clock;
    FtdiLayout layout;
    layout.receive_fifo_bytes = 16 + (data[1] >> 2) * 8;  // small FIFOs: many cuts
    auto opened = FtdiCable::open(std::make_unique<ScriptedChip>(answers, 1 + data[0] % 64, clock), clock, layout,
                                  {.answer_timeout_ms = 1});
    if (!opened) {
        if (opened.error().empty()) std::abort();
        return 0;
    }
    FtdiCable& cable = **opened;
    cable.chain_is_jtag((data[1] & 2) != 0);
    fuzz::drive(cable);
    if (cable.failed() && cable.problem().empty()) std::abort();
    return 0;
}
