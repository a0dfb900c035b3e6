// A generation run: the first file, the header copy and the one-time blocks, the walk with its splits,
// the epilogue and the last file put in place.
#include <array>
#include <ctime>
#include <new>
#include <string>

#include "ate/internal/tester_format.h"
#include "ate/internal/vector_output.h"
#include "ate/internal/vector_walk.h"
#include "files/read_file.h"

namespace torvex::ate {

namespace {

// The header and the configuration text are copied into every vector file: a page of a tester's text,
// nowhere near these.
constexpr files::ReadLimit kHeaderFileLimit{.bytes = std::size_t{1} << 20, .kind = "a header file"};
constexpr files::ReadLimit kConfigFileLimit{.bytes = std::size_t{1} << 20, .kind = "a tester configuration file"};

std::string local_timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%a %b %d %H:%M:%S %Y", &local);
    return text.data();
}

// The header file's lines, verbatim and whole whatever their length (none is cut into 79-character lines,
// which would start a new line, perhaps a vector, mid-way), then the tester's opener; a continuation
// file then starts at 0000X. A last line without its newline gets one so the opener starts a line.
EngineResult copy_header(VectorOutput& out, const std::string& header, bool continuation, std::string& problem) {
    if (!header.empty()) {
        auto bytes = files::read_file_bytes(header, kHeaderFileLimit);
        if (!bytes) {
            problem = bytes.error();
            return result::kHeaderFileMissing;
        }
        std::string text(bytes->begin(), bytes->end());
        if (!text.empty() && text.back() != '\n') text += '\n';
        out.write_raw(text);
    }
    out.format().write_opener(out.file_number(), out.buffer());
    if (continuation) out.emit_line("0000X");
    return result::kOk;
}

EngineResult write_genrad_config(VectorOutput& out, const std::string& config, std::string& problem) {
    if (config.empty()) return result::kOk;
    auto bytes = files::read_file_bytes(config, kConfigFileLimit);
    if (!bytes) {
        problem = bytes.error();
        return result::kConfigFileMissing;
    }
    std::string text = "! Contents of configuration file " + config + "\n";
    std::string line;
    for (const std::uint8_t byte : *bytes) {
        line += static_cast<char>(byte);
        if (byte == '\n') text += "! " + line, line.clear();
    }
    if (!line.empty()) text += "! " + line + "\n";
    out.write_raw(text + "+begin program\n");
    return result::kOk;
}

// After a stop: the file being written is abandoned with the output (no part of it takes its name); the
// files finished before stand, each whole, but not as a whole set.
std::string stopped_text(const VectorOutput& out, const OutputNaming& naming) {
    std::string text = "Stopped before the run's end: " + naming(out.file_number()) + " is not written";
    const int done = out.files_done();
    if (done == 1) text += "; " + naming(0) + " was finished before the stop and stands";
    if (done > 1) text += "; " + naming(0) + " to " + naming(done - 1) + " were finished before the stop and stand";
    return text + (done > 0 ? ", not a whole set." : ".");
}

VectorCounts counted(const VectorOutput& out, EngineResult r, std::string problem = {}) {
    return {r, problem.empty() ? out.problem() : problem, out.files_done(), out.total_vectors()};
}

}  // namespace

VectorCounts generate_vectors(const stream::TurboStream& stream, const VectorOptions& options,
                              const OutputNaming& naming, const VectorProgress& progress, const GenerationStop& stop) {
    std::unique_ptr<TesterFormat> format = make_tester_format(options);
    VectorOutput out(options, naming, *format);
    const std::string timestamp = options.timestamp.empty() ? local_timestamp() : options.timestamp;
    std::string problem;
    if (EngineResult r = out.open_next(); r != result::kOk) return counted(out, r);
    const bool no_header = options.header_file.empty() && options.tester == Tester::zanpattern;
    if (!no_header)
        if (EngineResult r = copy_header(out, options.header_file, false, problem); r != result::kOk)
            return counted(out, r, problem);
    if (options.tester == Tester::genrad)
        if (EngineResult r = write_genrad_config(out, options.genrad_config, problem); r != result::kOk)
            return counted(out, r, problem);
    format->write_one_time_block(out.buffer());
    try {
        VectorWalk walk(stream, options, out);
        walk.prologue(timestamp);
        const SplitHook split = [&]() -> EngineResult {
            if (EngineResult r = out.close_current(false); r != result::kOk) return r;
            if (EngineResult r = out.open_next(); r != result::kOk) return r;
            return no_header ? result::kOk : copy_header(out, options.header_file, true, problem);
        };
        const EngineResult r = walk.walk_steps(split, progress, stop, options.max_per_file);
        if (r == result::kInterrupted) return counted(out, r, stopped_text(out, naming));
        if (r != result::kOk) return counted(out, r, problem);
        walk.epilogue(timestamp);
    } catch (const std::bad_alloc&) {
        return counted(out, result::kOutOfMemory, "not enough memory for the vector buffers");
    }
    return counted(out, out.close_current(true));
}

}  // namespace torvex::ate
