/*
 * Creates semaphores, always as the POSIX implementation, with the given count.
 */
#include "util/semaphore_factory.h"

#include "util/posix_semaphore.h"

std::unique_ptr<Semaphore> SemaphoreFactory::create_semaphore(std::int32_t initial_count) {
    return std::make_unique<PosixSemaphore>(initial_count);
}
