// The bash completion offers every command of torvex-cli's command table, and no command it lacks.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "cli/cli_command.h"

namespace {

std::set<std::string> completion_commands() {
    std::ifstream in(std::string(TORVEX_SOURCE_DIR) + "/cli/bash-completion/torvex-cli");
    const std::string marker = "local commands=\"";
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find(marker);
        if (at == std::string::npos) continue;
        const auto end = line.find('"', at + marker.size());
        std::istringstream words(line.substr(at + marker.size(), end - at - marker.size()));
        return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    }
    return {};
}

TEST(BashCompletion, OffersExactlyTheCommandTable) {
    std::set<std::string> table;
    for (const auto& command : torvex::cli::command_table()) table.insert(std::string(command.name));
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(completion_commands(), table);
}

}  // namespace
