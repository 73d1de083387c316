#include "agent_loop.hpp"

#include <utility>

namespace juice_standin {

AgentLoop::AgentLoop()
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)), thread_([this] { run(); }) {}

AgentLoop::~AgentLoop() {
    if (thread_.joinable()) {
        quit();
        thread_.join();
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void AgentLoop::post(std::function<void()> task) {
    const std::lock_guard lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
    if (wake_pending_) {
        return;
    }
    wake_pending_ = true;
    GSource *wake = g_idle_source_new();
    g_source_set_priority(wake, G_PRIORITY_DEFAULT);
    g_source_set_callback(wake, &AgentLoop::on_wake, this, nullptr);
    g_source_attach(wake, context_);
    g_source_unref(wake);
}

bool AgentLoop::runs_on_this_thread() const {
    return g_main_context_is_owner(context_) != FALSE;
}

// Posted rather than called: g_main_loop_quit() before the thread has entered g_main_loop_run()
// would be lost.
void AgentLoop::quit() {
    post([this] { g_main_loop_quit(loop_); });
}

void AgentLoop::join() {
    thread_.join();
}

void AgentLoop::detach_then(std::function<void()> last) {
    {
        const std::lock_guard lock(tasks_mutex_);
        last_action_ = std::move(last);
    }
    thread_.detach();
}

gboolean AgentLoop::on_wake(gpointer self) {
    static_cast<AgentLoop *>(self)->run_posted_tasks();
    return G_SOURCE_REMOVE;
}

void AgentLoop::run_posted_tasks() {
    std::deque<std::function<void()>> due;
    {
        const std::lock_guard lock(tasks_mutex_);
        due.swap(tasks_);
        wake_pending_ = false;
    }
    for (auto &task : due) {
        task();
    }
}

void AgentLoop::run() {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    // Whatever the agent's teardown left behind (queued signals, socket sources) still runs here.
    while (g_main_context_iteration(context_, FALSE) != FALSE) {
    }
    g_main_context_pop_thread_default(context_);

    std::function<void()> last;
    {
        const std::lock_guard lock(tasks_mutex_);
        last = std::move(last_action_);
    }
    if (last) {
        last(); // may delete this object: nothing below touches it
    }
}

} // namespace juice_standin
