#pragma once

#include <atomic>
#include <cstddef>

// Bounds a queue that many threads fill and one drains, by message count and by bytes, so that
// what peers send cannot make a queue grow without end. A producer takes room before it pushes
// and the consumer gives it back after each pop; neither waits.
class QueueBudget {
public:
    QueueBudget(std::size_t max_messages, std::size_t max_bytes);

    // True when one more message of `bytes` fits; the room is then taken.
    bool try_take(std::size_t bytes);
    // After a message that took room has been popped.
    void give_back(std::size_t bytes);

    [[nodiscard]] std::size_t get_messages() const;
    [[nodiscard]] std::size_t get_bytes() const;
    [[nodiscard]] std::size_t get_max_messages() const;
    [[nodiscard]] std::size_t get_max_bytes() const;

private:
    const std::size_t max_messages;
    const std::size_t max_bytes;
    std::atomic<std::size_t> messages{0};
    std::atomic<std::size_t> bytes_held{0};
};
