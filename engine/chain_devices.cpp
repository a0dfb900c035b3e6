// The devices of the last scan by position.
#include "engine/chain_devices.h"

namespace torvex {

int row_at_position(const EngineContext& context, int position) {
    if (position < 1 || position > context.chain_length || context.chain_length > kMaxChainLength) return 0;
    // Entries run opposite to positions: with 3 devices, position 1 reads entry 2 and position 3
    // reads entry 0.
    const int row = context.chain_map[static_cast<std::size_t>(context.chain_length - position)];
    // A stored row outside the table also becomes 0, keeping current_device's lookup in range.
    return row >= 0 && row < kDeviceTableRows ? row : 0;
}

const DeviceEntry& current_device(const EngineContext& context) {
    return device_row(row_at_position(context, context.current_position));
}

}  // namespace torvex
