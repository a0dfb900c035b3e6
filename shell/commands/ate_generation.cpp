// Generate ATE Vectors: the dialog's check and OK, on the generator of ate/.
#include "shell/commands/ate_generation.h"

#include <charconv>

#include "ate/generator.h"
#include "engine/result_text.h"
#include "engine/stop_request.h"
#include "stream/stream_file.h"

namespace torvex::shell {

namespace {

// Turns the dialog's values into tester vector files: the fields are checked and kept, the stream
// file is loaded, and the generator runs with callbacks for progress and stopping. A failed load
// and a failed generation both end in the same report, while success gives the number of files.
// This table turns the dialog's tester index into the generator's tester, so its order has to
// follow kTesterTypes: index 2 is GenRad in both.
constexpr ate::Tester kTesterOfType[] = {ate::Tester::hp3070,   ate::Tester::hp3065,   ate::Tester::genrad,
                                         ate::Tester::tera1800, ate::Tester::teral200, ate::Tester::zanpattern};

void report(UserInterface& ui, EngineResult code, const std::string& problem) {
    ui.show_message(kBuildFailText);
    if (const auto text = engine_result_text(code, 0, nullptr, 1)) ui.show_message(*text);
    if (!problem.empty()) ui.show_message("\r\n" + problem + "\r\n");
}

}  // namespace

bool ate_fields_complete(const AteOptions& fields) {
    // Index 5 passes whatever the text fields hold. For the others the range test also refuses the
    // -1 of no selection, which keeps the table lookup in run_ate_generation within bounds.
    if (fields.tester_type == kZanPatternType) return true;
    return fields.tester_type >= 0 && fields.tester_type < kZanPatternType && !fields.header_file.empty() &&
           !fields.source_file.empty() && !fields.output_base.empty();
}

std::int32_t max_vectors_value(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Blanks and a plus sign are not skipped, so " 5" and "+5" give 0, as do an empty text and
    // 3000000000, which overflows. A minus sign is accepted: "-5" gives -5.
    return error == std::errc{} && end != text.data() ? value : 0;
}

AteGenerationResult run_ate_generation(UserInterface& ui, AteOptions& kept, const AteOptions& fields,
                                       const std::function<bool()>& stop_asked) {
    AteGenerationResult outcome;
    if (!ate_fields_complete(fields)) {
        ui.show_message(kValuesMissingText);
        return outcome;
    }
    // The values are kept and the dialog is set to close before the stream is opened, so a run
    // that fails later still leaves them for the next opening.
    kept = fields;
    outcome.close_dialog = true;
    WaitCursor wait(ui);
    const ate::Tester tester = kTesterOfType[fields.tester_type];
    stream::LoadedStream loaded = stream::load_stream(ate::source_path(fields.source_file));
    if (loaded.result != result::kOk) {
        // A file that cannot be read is the missing stream file of the vector commands.
        outcome.result = loaded.result == result::kFileNotFound ? result::kStreamFileMissing : loaded.result;
        report(ui, outcome.result, loaded.problem);
        return outcome;
    }
    const ate::VectorOptions options{.tester = tester,
                                     .max_per_file = max_vectors_value(fields.max_vectors),
                                     .header_file = fields.header_file,
                                     .verify_after_erase = !fields.disable_blank_check,
                                     .hp3065_cycle_us = fields.hp3065_cycle,
                                     .genrad_config = fields.genrad_config,
                                     .timestamp = {}};
    // Stopping has two sources, the process-wide request and the caller's function. The latter is
    // empty by default and is therefore tested before it is called.
    const ate::VectorCounts counts = ate::generate_vectors(
        *loaded.stream, options, ate::vector_file_naming(fields.output_base, tester),
        [&ui](int step, int last) { ui.progress("step", step, last); },
        [&stop_asked] { return torvex::stop_requested() || (stop_asked && stop_asked()); });
    ui.progress("step", 0, 0);  // ends the report
    // The counts are copied before the result is judged, so a failed or stopped run also returns
    // the numbers the generator gave.
    outcome.result = counts.result;
    outcome.files = counts.files;
    outcome.vectors = counts.vectors;
    if (counts.result != result::kOk) {
        report(ui, counts.result, counts.problem);
        return outcome;
    }
    ui.show_message(kBuildSuccessText);
    ui.show_message("\r\n" + std::to_string(counts.files) + " file(s) built.\r\n");
    return outcome;
}

}  // namespace torvex::shell
