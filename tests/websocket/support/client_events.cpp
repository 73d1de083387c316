/*
 * Builds WebsocketClient options whose four callbacks each append a label to a mutex-guarded
 * timeline from the client's thread and wake any waiter. Test threads read copies through timeline
 * and messages, or block in wait_for until a predicate over the timeline holds or EVENT_DEADLINE
 * passes.
 */
#include "support/client_events.h"

#include <algorithm>
#include <string_view>

WebsocketClient::Options ClientEvents::options(const std::string &host, const std::string &port) {
    WebsocketClient::Options options;
    options.host = host;
    options.port = port;
    options.target = "/";
    options.connected_callback = [this] { record("connected"); };
    options.message_callback = [this](std::string_view bytes) {
        // Copies the bytes so that received owns them once the callback returns.
        const std::string copy{bytes};
        record("message", &copy);
    };
    options.error_callback = [this](const std::string_view &step) { record("error:" + std::string(step)); };
    options.disconnected_callback = [this] { record("disconnected"); };
    return options;
}

std::vector<std::string> ClientEvents::timeline() const {
    std::lock_guard lock{mutex};
    return events;
}

std::vector<std::string> ClientEvents::messages() const {
    std::lock_guard lock{mutex};
    return received;
}

bool ClientEvents::wait_for(const std::function<bool(const std::vector<std::string> &)> &done) const {
    std::unique_lock lock{mutex};
    // The predicate is rechecked under the lock after each notification and spurious wakeup; at
    // the deadline the call returns the predicate's last value.
    return changed.wait_for(lock, EVENT_DEADLINE, [&] { return done(events); });
}

bool ClientEvents::wait_for_event(const std::string &event) const {
    return wait_for([&](const std::vector<std::string> &timeline) {
        return std::find(timeline.begin(), timeline.end(), event) != timeline.end();
    });
}

// The label and the message are appended under one lock, so a reader never sees a "message" event
// without its bytes.
void ClientEvents::record(std::string event, const std::string *message) {
    {
        std::lock_guard lock{mutex};
        events.push_back(std::move(event));
        if (message != nullptr) {
            received.push_back(*message);
        }
    }
    // Notifies after releasing the lock, so a woken waiter can take it at once.
    changed.notify_all();
}
