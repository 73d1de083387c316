#pragma once

#include "util/semaphore.h"

#include <semaphore.h>

#include <cstdint>

// An unnamed POSIX semaphore, private to the process. No thread may be waiting on it when
// it is destroyed.
class PosixSemaphore final : public Semaphore {
public:
    explicit PosixSemaphore(std::int32_t initial_count);
    ~PosixSemaphore() override;

    // A sem_t must stay where it was initialised.
    PosixSemaphore(const PosixSemaphore &) = delete;
    PosixSemaphore &operator=(const PosixSemaphore &) = delete;

    void wait() override;
    void post() override;

private:
    sem_t semaphore_{};
};
