// Where the engine reports how far a walk over a device's array has come. The engine never shows this
// itself: its owner gives it a sink, as it gives it the message sink. Reports are made once per array row,
// carry no text of their own making and cost no allocation, so that a sink that does nothing costs nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "catalog/device_facts.h"

namespace torvex {

// What the walk does to the rows it passes.
enum class ArrayWork {
    program,            // erase done, rows programmed
    verify,             // rows compared with the fuse map (zanKMR: at the low read level)
    verify_high_level,  // zanKMR only: the second pass, at the high read level
    read_back,          // rows read into a fuse map for Read & Save
    checksum,           // rows read for the fuse checksum
};

// The word a person reads for `work`: "program", "verify", ...
constexpr std::string_view array_work_name(ArrayWork work) {
    switch (work) {
        case ArrayWork::program: return "program";
        case ArrayWork::verify: return "verify";
        case ArrayWork::verify_high_level: return "verify (high level)";
        case ArrayWork::read_back: return "read back";
        case ArrayWork::checksum: return "checksum";
    }
    return "";
}

// How many walks of the same operation follow a walk of `work` on a part of `family`, when nothing fails:
// a program is followed by the verify, and a zanKMR verify at the low read level by the one at the high
// level. So a progress line can give one share for the whole operation, rising from walk to walk.
constexpr int array_walks_after(ArrayWork work, DeviceFamily family) {
    const int verify_walks = family == DeviceFamily::kmr ? 2 : 1;
    switch (work) {
        case ArrayWork::program: return verify_walks;
        case ArrayWork::verify: return verify_walks - 1;
        case ArrayWork::verify_high_level:
        case ArrayWork::read_back:
        case ArrayWork::checksum: return 0;
    }
    return 0;
}

// One report. A walk reports done == 0 before its first row, then once after each row, the last report
// having done == total. The rows counted are those the family's walk selects one by one: every array
// row, and for a zanTRV part also its architecture row and its UES row (a zanWXS part's UES and
// architecture rows are rows of its array already; a zanKMR part's UES register is not a row).
struct ArrayProgress {
    std::string_view device;  // model name of the device walked, from the device table
    ArrayWork work;
    int done;
    int total;
    int walks_after = 0;  // array_walks_after(work, the device's family)
    // The board time the walk is planned to take, from the pulses its rows hold: each row's, and that of
    // the walks still to come after it. A row the fuse map leaves unprogrammed takes less.
    std::uint32_t row_ms = 0;
    std::uint32_t after_ms = 0;
};

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void array_progress(const ArrayProgress& report) = 0;
};

// Drops every report; the engine's default until its owner sets a sink.
class NullProgressSink final : public ProgressSink {
public:
    void array_progress(const ArrayProgress&) override {}
};

}  // namespace torvex
