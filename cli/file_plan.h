// What one command line reads and writes, declared by its command once the arguments are understood and
// before anything runs. check_file_plan() then holds the plan to the two rules over files: nothing written
// may be a file the command reads or writes under another name (files/file_uses.h; said, exit status 2,
// nothing run), and an output the person named replaces an existing file only when asked and answered
// Yes (--yes; without a terminal and without --yes it is kept, exit status 1).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "files/file_uses.h"

namespace torvex::cli {

// What a command does with the rows of a setup: which of the files they name it reads or writes.
enum class SetupUse {
    check,        // every Program & Verify and Verify row's fuse file read; the log written
    run,          // as check, and every Read & Save row's file written
    stream,       // every Program & Verify and Verify row's fuse file read (stream build, run, verify)
    export_rows,  // as stream: the fuse files of the rows an SVF file is made of
};

class FilePlan {
public:
    FilePlan& reads(std::string role, const std::string& path);
    FilePlan& writes(std::string role, const std::string& path);
    // Read, then written back in place of itself (the setup of setup set, the fuse file of ues write).
    FilePlan& updates(std::string role, const std::string& path);
    // An output the person named: written, and an existing file replaced only as the question allows.
    // `title` heads the question, as the save dialog's would. "-" (standard output) is neither.
    FilePlan& output(std::string role, const std::string& path, std::string title);
    // Numbered outputs the person named the base of (tester vector files).
    FilePlan& numbered_outputs(files::NumberedOutputs outputs, std::string title);
    // The board of the port the options choose: a board file is read and saved back (the demo board only
    // read); and the --trace file written. For every command that opens the port.
    FilePlan& board(const CliContext& context);
    // The device list read from beside the program, for the commands that open a setup or scan one.
    FilePlan& device_list();
    // The setup file, and what its rows name as `use` takes it. The setup is read here already (once:
    // files::InputsReadOnce holds a FIFO's or a pipe's text for the command); a setup that cannot be read
    // adds only its own name, and the command says why it cannot be read.
    FilePlan& setup(const std::string& path, SetupUse use);

    const files::FileUses& uses() const { return uses_; }

private:
    struct Output {
        std::string path, title;
    };
    struct Numbered {
        files::NumberedOutputs outputs;
        std::string title;
    };
    friend std::optional<int> check_file_plan(CliContext& context, const FilePlan& plan);

    files::FileUses uses_;
    std::vector<Output> outputs_;
    std::vector<Numbered> numbered_;
};

// nullopt: the command may run. Otherwise what stops it has been said and its exit status is given.
std::optional<int> check_file_plan(CliContext& context, const FilePlan& plan);

}  // namespace torvex::cli
