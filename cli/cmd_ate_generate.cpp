// torvex-cli ate generate: Generate ATE Vectors on a console. The stream FILE.isp becomes the vector
// files BASE0.ext, BASE1.ext, ...; the messages as the messages window shows them, the progress line on
// a terminal, the counts at the end. Exit 0 only when every file was written whole.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "ate/generator.h"
#include "cli/ate_commands.h"
#include "cli/console_ui.h"
#include "cli/file_plan.h"
#include "cli/json_output.h"
#include "shell/commands/ate_generation.h"

namespace torvex::cli {

namespace {

// A whole number of vectors from 0 (no limit) to the largest a file counts, 2147483647.
bool valid_maximum(const std::string& text) {
    std::int32_t n = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, n);
    return error == std::errc() && stop == end && n >= 0;
}

// A cycle time in microseconds; 0 means the 1 us the HP3065 takes when none is given.
bool valid_cycle(const std::string& text) {
    char* stop = nullptr;
    const double us = std::strtod(text.c_str(), &stop);
    return !text.empty() && !std::isspace(static_cast<unsigned char>(text[0])) && stop == text.c_str() + text.size() &&
           std::isfinite(us) && us >= 0;
}

int type_of(ate::Tester tester) {
    return static_cast<int>(tester);  // the dialog's order is the enumeration's
}

}  // namespace

int run_ate_generate(CliContext& context, const CommandArgs& args) {
    const auto usage = [&](const std::string& what) { return refuse_usage(context, args, what); };
    shell::AteOptions fields;
    const std::string tester_name = *args.value("--tester");
    fields.tester_type = type_of(*ate::tester_from_key(tester_name));  // the parser has checked the name
    fields.source_file = *args.value("--source");
    fields.output_base = *args.value("--out");
    fields.disable_blank_check = args.has("--no-blank-check");
    if (const auto max = args.value("--max")) {
        if (!valid_maximum(*max))
            return usage("--max wants a whole number of vectors, 0 (no limit) to 2147483647, not '" + *max + "'");
        fields.max_vectors = *max;
    }
    if (const auto cycle = args.value("--cycle")) {
        if (!valid_cycle(*cycle))
            return usage("--cycle wants the HP3065 cycle time in microseconds (0 for 1 us), not '" + *cycle + "'");
        fields.hp3065_cycle = *cycle;
    }
    fields.header_file = args.value("--header").value_or("");
    fields.genrad_config = args.value("--genrad-config").value_or("");
    const ate::Tester tester = *ate::tester_from_key(tester_name);
    if (tester != ate::Tester::zanpattern && fields.header_file.empty())
        return usage("--tester " + tester_name + " needs --header FILE, the header copied to every file");
    const ate::VectorFileSet outputs = ate::vector_file_set(fields.output_base, tester);
    FilePlan plan;
    plan.reads("the stream file", ate::source_path(fields.source_file));
    if (!fields.header_file.empty()) plan.reads("the header file", fields.header_file);
    if (!fields.genrad_config.empty()) plan.reads("the GenRad configuration file", fields.genrad_config);
    plan.numbered_outputs({"the output file", outputs.directory, outputs.stem, outputs.extension},
                          std::string(shell::kAteDialogTitle));
    if (const auto stop = check_file_plan(context, plan)) return *stop;
    const OutputMode mode(context);
    if (outputs.name.size() > outputs.stem.size()) {
        // Tester file names keep six characters of the base name's: another base that begins the same
        // writes the same files.
        const std::string first = outputs.directory + outputs.stem;
        mode.messages() << "note: --out " << fields.output_base << " keeps the first six characters of " << outputs.name
                        << ": the files are " << first << "0" << outputs.extension << ", " << first << "1"
                        << outputs.extension << ", ..., as for any --out that begins with " << outputs.stem << "\n";
    }
    ConsoleUi ui(mode, nullptr, context.options.answer, progress_options(mode, nullptr));
    shell::AteOptions kept;
    const shell::AteGenerationResult r = shell::run_ate_generation(ui, kept, fields);
    if (!r.close_dialog) return kExitUsage;  // a needed value is missing; the text says so
    const bool ok = r.result == result::kOk;
    if (mode.json()) {
        write_json(mode, {{"ok", ok},
                          {"tester", tester_name},
                          {"source", fields.source_file},
                          {"out", fields.output_base},
                          {"files", r.files},
                          {"vectors", r.vectors},
                          {"code", r.result},
                          {"result", result_text(r.result)}});
    } else {
        mode.results() << "\nate generate: " << r.files << " file(s) written, " << r.vectors
                       << " tester vector line(s): " << (ok ? "successful" : "failed") << "\n";
    }
    return ok ? kExitOk : kExitFailed;
}

}  // namespace torvex::cli
