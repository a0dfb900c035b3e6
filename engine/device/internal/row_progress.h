// Counts the rows of one array walk out to a progress sink: a report before the first row, one after each.
#pragma once

#include "catalog/device_table.h"
#include "engine/progress_sink.h"

namespace torvex {

class RowProgress {
public:
    RowProgress(ProgressSink& sink, const DeviceEntry& device, ArrayWork work, int total)
        : sink_(sink), report_{device.model_name, work, 0, total} {
        sink_.array_progress(report_);
    }
    RowProgress(const RowProgress&) = delete;
    RowProgress& operator=(const RowProgress&) = delete;

    void row_done() {
        ++report_.done;
        sink_.array_progress(report_);
    }

private:
    ProgressSink& sink_;
    ArrayProgress report_;
};

}  // namespace torvex
