#pragma once

#include "sync/websocket_client/websocket_client.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Long enough for a slow sanitizer build; a test that waits this long has failed.
inline constexpr std::chrono::seconds EVENT_DEADLINE{30};

// Records a client's callbacks, in the order its network thread made them, for the test's
// thread to wait on and read.
class ClientEvents {
public:
    // Options for `host` and `port` whose callbacks record here.
    [[nodiscard]] WebsocketClient::Options options(const std::string &host, const std::string &port);

    // "connected", "message", "error:<step>" and "disconnected", in order.
    [[nodiscard]] std::vector<std::string> timeline() const;
    // The bytes of every received message, in order.
    [[nodiscard]] std::vector<std::string> messages() const;

    // Waits until `done` holds for the timeline, or the deadline passes; answers whether it holds.
    bool wait_for(const std::function<bool(const std::vector<std::string> &)> &done) const;
    bool wait_for_event(const std::string &event) const;

private:
    void record(std::string event, const std::string *message = nullptr);

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::string> events;
    std::vector<std::string> received;
};
