// Counts the rows of one array walk out to a progress sink: a report before the first row, one after each.
// Each report is also where a requested stop ends the walk (engine/stop_request.h): between two rows.
#pragma once

#include "catalog/device_table.h"
#include "engine/progress_sink.h"
#include "engine/stop_request.h"

namespace torvex {

class RowProgress {
public:
    RowProgress(ProgressSink& sink, const DeviceEntry& device, ArrayWork work, int total)
        : sink_(sink),
          report_{device.model_name, work, 0, total, array_walks_after(work, family_of_code(device.device_code))} {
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
