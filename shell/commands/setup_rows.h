// A configuration setup's rows as the engine's result texts ask for them: the row's fuse file as the
// setup resolves it (so a message names the file tried) and the table code of its device (0 when none).
#pragma once

#include "engine/config_row_lookup.h"
#include "shell/model/configuration_setup.h"

namespace torvex::shell {

class SetupRows final : public ConfigRowLookup {
public:
    explicit SetupRows(const ConfigurationSetup& setup) : setup_(setup) {}
    std::optional<ConfigRowInfo> row(int row_number) const override;

private:
    const ConfigurationSetup& setup_;
};

}  // namespace torvex::shell
