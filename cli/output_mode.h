// Where a command's output goes, decided once from the global options: the running texts of the engine
// and the shell, the questions, the results (as text, or as the one JSON document of --json) and the
// progress line. Every command takes its streams from here.
#pragma once

#include <iosfwd>

#include "cli/cli_command.h"

namespace torvex::cli {

enum class ProgressStyle {
    none,     // no progress shown
    redrawn,  // one line rewritten in place (a terminal)
    logged,   // whole lines now and then (--progress where there is no terminal: CI logs)
};

class OutputMode {
public:
    explicit OutputMode(const CliContext& context);

    bool json() const { return options_.json; }
    bool quiet() const { return options_.verbosity == Verbosity::quiet; }

    // The engine's and the shell's running texts: standard output; standard error with --json (standard
    // output holds the document alone); nowhere with --quiet.
    std::ostream& messages() const;
    // Questions and message boxes: standard output, or standard error with --json. --quiet keeps them: a
    // question is never asked unseen.
    std::ostream& questions() const;
    // The text form of a result (tables, counts, the closing line): standard output, or standard error
    // beside a JSON document.
    std::ostream& results() const;
    // Errors of torvex-cli itself.
    std::ostream& errors() const { return err_; }
    // The JSON document (only with --json).
    std::ostream& document() const { return out_; }

    ProgressStyle progress_style() const;
    // Where the progress line goes: beside the text on standard output, or standard error with --json.
    std::ostream& progress() const;

private:
    GlobalOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    bool out_is_terminal_;
};

}  // namespace torvex::cli
