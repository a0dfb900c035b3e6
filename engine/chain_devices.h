// The devices the last chain scan found, by position: what callers above the engine may ask of the
// context without reaching into the chain driver.
#pragma once

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "engine/engine_context.h"

namespace torvex {

// Table row of the device at chain position `position` (row 0 when the last scan has no such position).
int row_at_position(const EngineContext& context, int position);
// The device an operation works on: the one at the current position.
const DeviceEntry& current_device(const EngineContext& context);

// The family tests of the device at the current position, which the family algorithms branch on.
inline bool is_wxs(const EngineContext& context) {
    return is_wxs_code(current_device(context).device_code);
}
inline bool is_trv(const EngineContext& context) {
    return is_trv_code(current_device(context).device_code);
}
inline bool is_kmr(const EngineContext& context) {
    return is_kmr_code(current_device(context).device_code);
}

}  // namespace torvex
