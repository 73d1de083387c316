#pragma once

#include <functional>
#include <string>

// One step the loading screen runs on its worker thread before it swaps the next screen in,
// with the text shown while it runs.
class LoadingTask {
public:
    LoadingTask(std::string &&text, std::function<void()> &&step);
    LoadingTask(const std::string &text, const std::function<void()> &step);

    // Not const: the loading screen moves the description out when the step starts.
    [[nodiscard]] std::string &get_description();
    [[nodiscard]] const std::string &get_description() const;
    [[nodiscard]] const std::function<void()> &get_loading_task() const;

private:
    std::string description;
    std::function<void()> loading_task;
};
