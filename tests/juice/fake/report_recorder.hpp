#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace fake_juice {

// Collects what callbacks report, from whichever threads fire them, until the test takes it.
class ReportRecorder {
public:
    void record(std::string report);
    // Everything recorded since the last take, in the order recorded; the recorder starts over.
    [[nodiscard]] std::vector<std::string> take();

private:
    std::mutex mutex;
    std::vector<std::string> reports;
};

} // namespace fake_juice
