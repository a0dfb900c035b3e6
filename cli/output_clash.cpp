// Outputs and inputs of one command line, compared as files.
#include "cli/output_clash.h"

#include <vector>

#include "connect/port_choice.h"
#include "files/output_target.h"

namespace torvex::cli {

namespace {

struct NamedFile {
    std::string role;  // "the trace file", "the output", "the board file", "the input"
    std::string path;
    std::optional<std::size_t> word = std::nullopt;  // its place among the command's arguments
};

// The board file the command would open, when its port is a simulated board.
std::optional<std::string> board_file(const CommandLine& line, const CliContext& context) {
    const auto choice = connect::resolve_port_choice(line.options.port, context.port_environment,
                                                     connect::demo_board_candidates(context.executable));
    if (!choice || choice->kind != connect::PortKind::sim) return std::nullopt;
    return choice->argument;
}

// What the command writes besides the trace file: the word after -o (unless it is "-", standard output),
// and the file of op readback.
std::vector<NamedFile> command_outputs(const CommandLine& line) {
    std::vector<NamedFile> outputs;
    for (std::size_t i = 0; i + 1 < line.args.size(); ++i)
        if (line.args[i] == "-o" && line.args[i + 1] != "-") outputs.push_back({"the output", line.args[i + 1], i + 1});
    if (line.command == "op" && !line.args.empty() && line.args[0] == "readback")
        outputs.push_back({"the readback file", line.args.back(), line.args.size() - 1});
    return outputs;
}

}  // namespace

std::optional<std::string> output_clash(const CommandLine& line, const CliContext& context) {
    std::vector<NamedFile> outputs = command_outputs(line);
    if (line.options.trace_file && *line.options.trace_file != "-")
        outputs.push_back({"the trace file", *line.options.trace_file});
    if (outputs.empty()) return std::nullopt;
    std::vector<NamedFile> inputs;
    if (const auto board = board_file(line, context)) inputs.push_back({"the board file", *board});
    for (std::size_t i = 0; i < line.args.size(); ++i) inputs.push_back({"the input", line.args[i], i});
    for (const NamedFile& output : outputs) {
        for (const NamedFile& input : inputs) {
            if (input.word && input.word == output.word) continue;  // the output's own word
            if (!files::same_file(output.path, input.path)) continue;
            return output.role + " " + output.path + " is " + input.role + " " + input.path + "; nothing was run";
        }
    }
    return std::nullopt;
}

}  // namespace torvex::cli
