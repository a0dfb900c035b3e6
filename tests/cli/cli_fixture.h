// The in-process torvex-cli runner the CLI tests share: copies of the example boards in a private
// directory, run_cli with captured streams.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "tests/support/temp_dir.h"

namespace torvex::cli {

namespace fs = std::filesystem;

// Runs the command line inside the test process: each test gets a temporary directory of its own
// with copies of three example boards, so a command that saves a board changes the copy and not
// the checkout. run() hands the arguments to run_cli with string streams in place of the real
// output, and returns the status together with both texts.
class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* board : {"demo.board", "jtag.board", "no-power.board"})
            fs::copy_file(fs::path(TORVEX_SOURCE_DIR) / "examples/boards" / board, dir_ / board);
    }

    struct Run {
        int status;
        std::string out, err;
    };
    Run run(std::vector<std::string> args, std::optional<std::string> environment = std::nullopt,
            fs::path executable = fs::path(TORVEX_SOURCE_DIR) / "build/test/cli/torvex-cli") {
        std::ostringstream out, err;
        CliContext context{{}, out, err, false, std::move(executable), std::move(environment)};
        const int status = run_cli(args, context);
        return {status, out.str(), err.str()};
    }
    std::string board(const char* name) const { return "sim:" + (dir_ / name).string(); }
    std::string file(const std::string& name, const std::string& text) const { return temp_.write(name, text); }

    test::TempDir temp_{"torvex-cli"};
    // Refers into temp_, so temp_ must stay declared before it: members are initialized in order
    // of declaration.
    const fs::path& dir_ = temp_.path();
};

}  // namespace torvex::cli
