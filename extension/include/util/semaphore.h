#pragma once

// A counting semaphore shared between threads; wait and post may be called from any thread.
class Semaphore {
public:
    virtual ~Semaphore() = default;

    // Blocks until the count is above zero, then lowers it by one.
    virtual void wait() = 0;
    // Raises the count by one, waking one waiting thread.
    virtual void post() = 0;

protected:
    Semaphore() = default;
    Semaphore(const Semaphore &) = default;
    Semaphore &operator=(const Semaphore &) = default;
};
