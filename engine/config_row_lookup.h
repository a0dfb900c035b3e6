// The configuration rows as the result texts need them: a row's fuse file name and device code. The
// configuration setup implements it; the engine only asks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace torvex {

struct ConfigRowInfo {
    std::string file_name;
    std::uint16_t device_code = 0;  // code of the row's device in the device table
};

class ConfigRowLookup {
public:
    virtual ~ConfigRowLookup() = default;
    // Row `row_number` (1-based, the chain position it describes); nullopt when there is no such row.
    virtual std::optional<ConfigRowInfo> row(int row_number) const = 0;
};

}  // namespace torvex
