// The operation log, through a replacement of the file at its place.
#include "shell/commands/operation_log.h"

namespace torvex::shell {

bool OperationLog::open(const std::filesystem::path& path) {
    replacement_.reset();  // a log still open is dropped, as if the run had not finished
    auto replacement = files::FileReplacement::begin(path);
    if (!replacement) return false;
    replacement_.emplace(std::move(*replacement));
    return true;
}

void OperationLog::append(std::string_view text) {
    if (replacement_) replacement_->out() << text;
}

bool OperationLog::close() {
    if (!replacement_) return false;
    const bool ok = replacement_->commit().has_value();
    replacement_.reset();
    return ok;
}

}  // namespace torvex::shell
