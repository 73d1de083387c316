#pragma once

#include "util/semaphore.h"

#include <cstdint>
#include <memory>

class SemaphoreFactory {
public:
    // A new semaphore whose count starts at `initial_count`, owned by the caller.
    [[nodiscard]] static std::unique_ptr<Semaphore> create_semaphore(std::int32_t initial_count);
};
