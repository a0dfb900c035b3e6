// The fuse buffer against a plain copy of its bytes: whatever a buffer went through (fuses set, fills of
// either kind, ones from a fuse on, bytes changed by hand, copies, assignments, moves), it holds what the
// copy holds, equality follows the bytes, and the next buffers start all 0 as they must, however the
// blocks they take were left by the buffers before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "jedec/fuse_buffer.h"

namespace torvex {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const FuseBuffer& buffer) {
    const auto bytes = buffer.bytes();
    return Bytes(bytes.begin(), bytes.end());
}

// A buffer and the bytes it must hold.
struct Modelled {
    FuseBuffer buffer;
    Bytes bytes = Bytes(kFuseBufferBytes, 0);
};

// One step of a sequence on `m` (`other` for copies and assignments), as the buffer and as its model.
void step(std::mt19937& random, Modelled& m, Modelled& other) {
    const auto fuse = [&random](std::uint32_t most) { return static_cast<std::uint32_t>(random() % most); };
    // Mostly near the start, where the maps of the small parts are, and now and then anywhere.
    const std::uint32_t reach = random() % 4 == 0 ? kFuseCapacity : 4000;
    switch (random() % 9) {
        case 0:
        case 1: {
            const std::uint32_t n = fuse(reach);
            const bool value = random() % 2 == 0;
            m.buffer.set(n, value);
            const auto mask = static_cast<std::uint8_t>(0x80u >> (n % 8));
            m.bytes[n / 8] = static_cast<std::uint8_t>(value ? m.bytes[n / 8] | mask : m.bytes[n / 8] & ~mask);
            break;
        }
        case 2: {
            static constexpr std::uint8_t kFills[] = {0x00, 0xFF, 0x5A};
            const std::uint8_t byte = kFills[random() % 3];
            m.buffer.fill(byte);
            std::fill(m.bytes.begin(), m.bytes.end(), byte);
            break;
        }
        case 3: {
            const std::uint32_t first = fuse(reach);
            m.buffer.set_ones_from(first);
            m.bytes[first / 8] = static_cast<std::uint8_t>(m.bytes[first / 8] | (0xFFu >> (first % 8)));
            std::fill(m.bytes.begin() + first / 8 + 1, m.bytes.end(), std::uint8_t{0xFF});
            break;
        }
        case 4: {
            const std::size_t at = fuse(reach) / 8;
            const auto byte = static_cast<std::uint8_t>(random());
            m.buffer.bytes()[at] = byte;
            m.bytes[at] = byte;
            break;
        }
        case 5: {
            // A writer that reports how far it wrote, as the reader's fields do.
            const std::size_t at = fuse(reach) / 8;
            const auto byte = static_cast<std::uint8_t>(random());
            m.buffer.bytes_to_report()[at] = byte;
            m.buffer.changed_up_to(at + 1);
            m.bytes[at] = byte;
            break;
        }
        case 6:
            m.buffer = other.buffer;
            m.bytes = other.bytes;
            break;
        case 7: {
            FuseBuffer copy(other.buffer);
            m.buffer = std::move(copy);
            m.bytes = other.bytes;
            break;
        }
        default: {
            FuseBuffer moved(std::move(m.buffer));
            m.buffer = std::move(moved);
            break;
        }
    }
}

class FuseBufferTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(FuseBufferTest, HoldsWhatItWasGivenAndLeavesNewBuffersClear) {
    std::mt19937 random(GetParam());
    for (int life = 0; life < 30; ++life) {
        {
            Modelled a, b;
            ASSERT_EQ(bytes_of(a.buffer), a.bytes) << "a new buffer after " << life << " lives";
            ASSERT_EQ(bytes_of(b.buffer), b.bytes) << "a new buffer after " << life << " lives";
            for (int k = 0; k < 40; ++k) {
                const bool on_a = random() % 2 == 0;
                step(random, on_a ? a : b, on_a ? b : a);
                ASSERT_EQ(bytes_of(a.buffer), a.bytes) << "life " << life << ", step " << k;
                ASSERT_EQ(bytes_of(b.buffer), b.bytes) << "life " << life << ", step " << k;
                ASSERT_EQ(a.buffer == b.buffer, a.bytes == b.bytes) << "life " << life << ", step " << k;
            }
        }
        // Both went: the blocks they leave are taken by the next buffers, which must not show a trace.
        const FuseBuffer fresh;
        ASSERT_EQ(bytes_of(fresh), Bytes(kFuseBufferBytes, 0)) << "after life " << life;
        FuseBuffer ones;
        ones.fill(0xFF);
        ASSERT_EQ(bytes_of(ones), Bytes(kFuseBufferBytes, 0xFF)) << "after life " << life;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, FuseBufferTest, ::testing::Values(1u, 2u, 3u, 4u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

// Equal maps are equal whatever their blocks are: one filled with ones, one with its ones set one by one.
TEST(FuseBuffer, EqualityFollowsTheBytesAcrossBlockKinds) {
    FuseBuffer filled;
    filled.fill(0xFF);
    FuseBuffer set;
    set.set_ones_from(0);
    EXPECT_TRUE(filled == set);
    set.set(kFuseLimit, false);
    EXPECT_FALSE(filled == set);
    FuseBuffer zero;
    EXPECT_FALSE(zero == filled);
    zero.set_ones_from(0);
    EXPECT_TRUE(zero == filled);
}

}  // namespace
}  // namespace torvex
