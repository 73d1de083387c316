#include "agent_loop.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace juice_standin {
namespace {

// What an agent needs to run at all: its loop's wake-up (an eventfd, or a pipe's two ends when
// that fails) and the sockets of a host and a relayed candidate.
constexpr std::size_t agent_descriptors = 4;

// What keeps `count` descriptors from being had now (an errno value), 0 when nothing does. They
// are given back at once, so the context made next finds them free unless another thread takes
// them in between.
int descriptors_wanting(std::size_t count) {
    std::vector<int> taken;
    taken.reserve(count);
    int error = 0;
    while (taken.size() < count && error == 0) {
        const int descriptor = eventfd(0, EFD_CLOEXEC);
        if (descriptor < 0) {
            error = errno;
        } else {
            taken.push_back(descriptor);
        }
    }
    for (const int descriptor : taken) {
        close(descriptor);
    }
    return error;
}

// g_main_context_new() aborts the process when its wake-up descriptor cannot be made.
GMainContext *new_context() {
    if (const int error = descriptors_wanting(agent_descriptors); error != 0) {
        throw ResourceShortage{std::string("too few descriptors for an agent: ") + std::strerror(error)};
    }
    return g_main_context_new();
}

} // namespace

AgentLoop::AgentLoop() : context_(new_context()), loop_(g_main_loop_new(context_, FALSE)) {
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &error) {
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
        throw ResourceShortage{std::string("no thread for the agent's loop: ") + error.what()};
    }
}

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
