/*
 * Record appends a report under the mutex, and take swaps the whole list for an empty one under
 * the same mutex.
 */
#include "report_recorder.hpp"

#include <utility>

namespace fake_juice {

void ReportRecorder::record(std::string report) {
    const std::lock_guard lock(mutex);
    reports.push_back(std::move(report));
}

std::vector<std::string> ReportRecorder::take() {
    const std::lock_guard lock(mutex);
    return std::exchange(reports, {});
}

} // namespace fake_juice
