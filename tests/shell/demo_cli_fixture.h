// torvex-cli run in a private directory on a copy of the demo board and the example fuse files: the exit
// status and what the command printed.
#pragma once

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_app.h"
#include "tests/shell/chain_rig.h"

namespace torvex::shell::test {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs torvex-cli in `dir` (the log lands there) beside copies of the example fuse files and setups.
class DemoCliFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::copy_file(std::string(TORVEX_SOURCE_DIR) + "/examples/boards/demo.board",
                                   dir.file("demo.board"));
        std::filesystem::create_directories(dir.path() / "examples");
        for (const char* folder : {"jedec", "setups"})
            std::filesystem::copy(std::string(TORVEX_SOURCE_DIR) + "/examples/" + folder,
                                  dir.path() / "examples" / folder);
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    // `global`: more global options, after --port and the answer.
    CliRun cli(std::vector<std::string> args, std::optional<bool> answer = std::nullopt, bool terminal = false,
               const std::vector<std::string>& global = {}) {
        std::vector<std::string> line{"--port", "sim:" + dir.file("demo.board")};
        if (answer) line.emplace_back(*answer ? "--yes" : "--no");
        line.insert(line.end(), global.begin(), global.end());
        line.insert(line.end(), args.begin(), args.end());
        std::ostringstream out, err;
        cli::CliContext context{{}, out, err, terminal, std::filesystem::canonical("/proc/self/exe"), {}};
        CliRun r;
        r.status = cli::run_cli(line, context);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    // The copy of an example setup; its rows name the copied fuse files (../jedec/).
    static std::string example_setup(const std::string& name) { return "examples/setups/" + name; }

    TempDir dir;
    std::filesystem::path previous_;
};

}  // namespace torvex::shell::test
