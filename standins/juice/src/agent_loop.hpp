#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace juice_standin {

// An agent could not get what its loop needs (descriptors, a thread): it is not created, and
// juice_create answers NULL as the ICE library does. A plain record, so that reading it needs
// nothing the process may have run out of.
struct ResourceShortage {
    std::string reason;
};

// One GMainContext and the thread that runs it, pushed as that thread's default context (libnice
// completes nice_agent_close_async() only in the thread-default context). Tasks posted from any
// thread run on the loop thread in the order posted. The queue's own mutex, rather than GLib's
// internal locking, hands each task over, so that ThreadSanitizer sees the hand-over.
class AgentLoop {
public:
    // Throws ResourceShortage, leaving nothing behind, when the loop's descriptors or its thread
    // cannot be had: GLib would end the process on the first.
    AgentLoop();
    ~AgentLoop();

    AgentLoop(const AgentLoop &) = delete;
    AgentLoop &operator=(const AgentLoop &) = delete;
    AgentLoop(AgentLoop &&) = delete;
    AgentLoop &operator=(AgentLoop &&) = delete;

    GMainContext *context() const { return context_; }

    void post(std::function<void()> task);

    // True while the calling thread is the loop thread running a task or a source.
    bool runs_on_this_thread() const;

    // Ends the loop after the tasks posted so far; the thread then runs what is left in the
    // context and exits.
    void quit();
    void join();
    // For an end requested on the loop thread itself, which cannot join itself: `last` runs as
    // the thread's final action and may destroy this object.
    void detach_then(std::function<void()> last);

private:
    void run();
    void run_posted_tasks();
    static gboolean on_wake(gpointer self);

    GMainContext *context_;
    GMainLoop *loop_;

    std::mutex tasks_mutex_;
    std::deque<std::function<void()>> tasks_;
    bool wake_pending_ = false;
    std::function<void()> last_action_;

    std::thread thread_;
};

} // namespace juice_standin
