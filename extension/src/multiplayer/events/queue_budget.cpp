#include "multiplayer/events/queue_budget.h"

QueueBudget::QueueBudget(std::size_t message_limit, std::size_t byte_limit)
    : max_messages(message_limit), max_bytes(byte_limit) {}

bool QueueBudget::try_take(std::size_t bytes) {
    // Take first and give back on overflow: a racing producer may be refused for room that is
    // being given back at that moment, never let past a bound.
    if (messages.fetch_add(1, std::memory_order_relaxed) >= max_messages) {
        messages.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    if (bytes_held.fetch_add(bytes, std::memory_order_relaxed) + bytes > max_bytes) {
        bytes_held.fetch_sub(bytes, std::memory_order_relaxed);
        messages.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

void QueueBudget::give_back(std::size_t bytes) {
    bytes_held.fetch_sub(bytes, std::memory_order_relaxed);
    messages.fetch_sub(1, std::memory_order_relaxed);
}

std::size_t QueueBudget::get_messages() const {
    return messages.load(std::memory_order_relaxed);
}

std::size_t QueueBudget::get_bytes() const {
    return bytes_held.load(std::memory_order_relaxed);
}

std::size_t QueueBudget::get_max_messages() const {
    return max_messages;
}

std::size_t QueueBudget::get_max_bytes() const {
    return max_bytes;
}
