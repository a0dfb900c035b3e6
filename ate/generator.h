// Tester vectors from a chain-wide programming stream: one text line per port state, in zanPATTERN form
// (ate/internal/vector_line.h) or rewritten for one of five in-circuit testers (`Tester` below).
//
//     stream::LoadedStream loaded = stream::load_stream(source_path("board.isp"));
//     VectorOptions options{.tester = Tester::zanpattern, .max_per_file = 5000};
//     VectorCounts counts = generate_vectors(*loaded.stream, options, vector_file_naming("out/BOARD12", options.tester));
//     // counts.result 0: counts.files files BOARD10.tst, BOARD11.tst, ... each whole on disk
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/result.h"
#include "stream/turbo_stream.h"

namespace torvex::ate {

enum class Tester { hp3070, hp3065, genrad, tera1800, teral200, zanpattern };

// "hp3070", "hp3065", "genrad", "tera1800", "teral200", "zanpattern" (also "tst"), any letter case.
std::optional<Tester> tester_from_key(std::string_view key);
std::string_view tester_key(Tester tester);  // "tst" for zanPATTERN
// ".tst", ".pcf", ".gr", ".asc".
std::string_view tester_extension(Tester tester);

struct VectorOptions {
    Tester tester = Tester::zanpattern;
    std::int32_t max_per_file = 0;   // above 0: a new file at the first body group start past it
    std::string header_file{};       // copied verbatim at the start of every file (empty: none)
    bool verify_after_erase = true;  // off: the post-erase blank check writes no vectors
    std::string hp3065_cycle_us{};   // HP3065 cycle time in microseconds, as typed; 0 or empty: 1 us
    std::string genrad_config{};     // GenRad: a file quoted as comments in the first file
    std::string timestamp{};         // "Www Mmm dd hh:mm:ss yyyy"; empty: the local time now
};

// The name of output file `number` (0, 1, ...).
using OutputNaming = std::function<std::string(int number)>;

// Directory, stem and extension of a base name: the directory is everything up to the last "/", the name
// after it is cut at its first "." (a leading "." is part of the name), the stem is its first six
// characters; file n is directory + stem + n + the tester's extension. "C:/ATE/BOARD12.VEC" gives
// "C:/ATE/BOARD10.tst"; "BOARD.X.VEC" gives "BOARD0.tst"; "./x" gives "./x0.tst"; "v1.2/board" gives
// "v1.2/board0.tst".
OutputNaming vector_file_naming(std::string_view base, Tester tester);
// The parts of those names: file n is directory + stem + n + extension; `name` is what the stem was cut
// from (longer than the stem when the base name's was cut).
struct VectorFileSet {
    std::string directory, name, stem, extension;
};
VectorFileSet vector_file_set(std::string_view base, Tester tester);
// The stream file a source name means: its extension (the last "." of the last component) replaced by
// ".isp", or ".isp" added.
std::string source_path(std::string_view source);

struct VectorCounts {
    EngineResult result = result::kOk;
    std::string problem;       // for a nonzero result: which file and why, in words
    int files = 0;             // files written whole and in place
    std::int64_t vectors = 0;  // vector lines generated in the run (all files)
};

// Progress: called now and then with the step reached and the last step.
using VectorProgress = std::function<void(int step, int last_step)>;
// Asked before each step: true ends the run there.
using GenerationStop = std::function<bool()>;

// Writes the vector files of `stream`. Each file is written beside its final name and put in place only
// when all of it is on disk; a failure leaves the files finished before it, and nothing of the file being
// written. 0; -21 header file, -22 GenRad configuration file cannot be read; -23 an output file cannot be
// written (its name and the reason in `problem`); -20 out of memory; -34 `stop` ended the run between two
// steps (`problem` names the file abandoned and the finished files that stand).
VectorCounts generate_vectors(const stream::TurboStream& stream, const VectorOptions& options,
                              const OutputNaming& naming, const VectorProgress& progress = {},
                              const GenerationStop& stop = {});

}  // namespace torvex::ate
