/*
 * Holds a description and a step for the loading screen's worker to run, built by moving or by
 * copying both; the non-const description getter lets the worker move the text out.
 */
#include "screens/loading_task.h"

#include <utility>

LoadingTask::LoadingTask(std::string &&text, std::function<void()> &&step)
    : description(std::move(text)), loading_task(std::move(step)) {}

LoadingTask::LoadingTask(const std::string &text, const std::function<void()> &step)
    : description(text), loading_task(step) {}

std::string &LoadingTask::get_description() {
    return description;
}

const std::string &LoadingTask::get_description() const {
    return description;
}

const std::function<void()> &LoadingTask::get_loading_task() const {
    return loading_task;
}
