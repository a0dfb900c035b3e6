// Counts the rows of one array walk out to a progress sink: a report before the first row, one after each.
// Each report is also where a requested stop ends the walk (engine/stop_request.h): between two rows.
#pragma once

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "engine/progress_sink.h"
#include "engine/stop_request.h"

namespace torvex {

// The board time a row of `work` is planned to take on `device`: a pulse for each half of the row (a
// zanKMR row has two, but for the 6320x) and a millisecond of the slower steps around it.
inline std::uint32_t planned_row_ms(const DeviceEntry& device, ArrayWork work) {
    const std::uint32_t halves = is_kmr_code(device.device_code) && !is_6320x(device) ? 2 : 1;
    const std::uint32_t pulse = work == ArrayWork::program ? device.program_pulse_ms : device.verify_pulse_ms;
    return halves * (pulse + 1);
}

// The same for the walks that follow a walk of `work` in its operation (array_walks_after), each of
// `rows` rows: a program's verify, a zanKMR verify's second read level.
inline std::uint32_t planned_after_ms(const DeviceEntry& device, ArrayWork work, int rows) {
    const int after = array_walks_after(work, family_of_code(device.device_code));
    const std::uint32_t verify_row = planned_row_ms(device, ArrayWork::verify);
    return static_cast<std::uint32_t>(after) * static_cast<std::uint32_t>(rows) * verify_row;
}

class RowProgress {
public:
    RowProgress(ProgressSink& sink, const DeviceEntry& device, ArrayWork work, int total)
        : sink_(sink),
          report_{device.model_name,
                  work,
                  0,
                  total,
                  array_walks_after(work, family_of_code(device.device_code)),
                  planned_row_ms(device, work),
                  planned_after_ms(device, work, total)} {
        sink_.array_progress(report_);
        stop_here();
    }
    RowProgress(const RowProgress&) = delete;
    RowProgress& operator=(const RowProgress&) = delete;

    void row_done() {
        ++report_.done;
        sink_.array_progress(report_);
        stop_here();
    }

private:
    void stop_here() const {
        if (stop_requested()) throw OperationInterrupted{report_};
    }

    ProgressSink& sink_;
    ArrayProgress report_;
};

}  // namespace torvex
