// Decoding samples into address and data words.
#include "quor/model/decoded_sample.h"

#include <gtest/gtest.h>

namespace torvex::quor {
namespace {

TEST(DecodedSample, ChannelTypesPlaceTheirBits) {
    const struct {
        std::vector<std::pair<std::uint16_t, bool>> channels;  // type and level of channels 1, 2, ...
        std::uint32_t address, data;
        char ascii;
    } cases[] = {
        {{{1, true}, {2, true}}, 0, 3, ' '},                 // D0 and D1: 3, no character
        {{{32, true}}, 0, 0x80000000u, ' '},                 // D31 is the top bit, unsigned
        {{{64, true}, {33, true}}, 0x80000001u, 0, ' '},     // A31 and A0
        {{{7, true}, {7, true}, {1, true}}, 0, 0x41, 'A'},   // two channels typed D6 share one bit
        {{{7, true}, {1, false}, {0, true}}, 0, 0x40, '@'},  // low levels and untyped channels add nothing
        {{{6, true}, {1, true}}, 0, 33, '!'},
        {{{6, true}}, 0, 32, ' '},   // 32 is not above 32
        {{{9, true}}, 0, 256, ' '},  // 256 is not below 256
    };
    for (const auto& c : cases) {
        SampleWindow w;
        w.count = 1;
        ChannelRecords records{};
        for (std::size_t k = 0; k < c.channels.size(); ++k) {
            records[k].type = c.channels[k].first;
            w.levels[k][0] = c.channels[k].second;
        }
        const DecodedSample d = decode_sample(w, 1, records);
        EXPECT_EQ(d.address, c.address);
        EXPECT_EQ(d.data, c.data);
        EXPECT_EQ(ascii_of(d.data), c.ascii);
    }
    EXPECT_EQ(hex8(0x3), "00000003");
    EXPECT_EQ(hex8(0xDEADBEEF), "deadbeef");
}

TEST(SampleWindow, StopsAtTheLastSample) {
    SampleMemory m;
    m.set_level(17, 32767, true);
    const SampleWindow w = read_sample_window(m, 32728);
    EXPECT_EQ(w.count, 40);
    EXPECT_TRUE(w.high(17, 40));
    EXPECT_EQ(read_sample_window(m, 32768).count, 0);
    EXPECT_EQ(read_sample_window(m, -1).count, 0);
    EXPECT_EQ(read_sample_window(m, 0).count, 100);
}

}  // namespace
}  // namespace torvex::quor
