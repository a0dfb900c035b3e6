// Seeded pseudo-random fuse maps.
#include "jedec/random_map.h"

#include <random>

#include "jedec/fuse_layout.h"

namespace torvex {

FuseBuffer random_fuse_map(const DeviceEntry& device, std::uint64_t seed) {
    FuseBuffer fuses;
    std::mt19937_64 generator(seed);
    const std::uint32_t count = jedec_fuse_count(device);
    const std::uint32_t ues_first = ues_first_fuse(device);
    const std::uint32_t ues_end = ues_first + device.ues_bits;
    std::uint64_t bits = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        if ((n & 63) == 0) bits = generator();
        const bool in_ues = n >= ues_first && n < ues_end;
        fuses.set(n, in_ues || ((bits >> (n & 63)) & 1u) != 0);
    }
    // The zanKMR UES lies past the map; leave it erased as well.
    if (ues_first >= count && ues_end <= kFuseCapacity)
        for (std::uint32_t n = ues_first; n < ues_end; ++n) fuses.set(n, true);
    return fuses;
}

}  // namespace torvex
