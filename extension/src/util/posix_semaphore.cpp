#include "util/posix_semaphore.h"

#include <spdlog/spdlog.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace {

std::string last_error() {
    return std::generic_category().message(errno);
}

} // namespace

PosixSemaphore::PosixSemaphore(std::int32_t initial_count) {
    // A negative count is out of sem_init's range; start such a semaphore closed instead.
    const unsigned int count = initial_count < 0 ? 0U : static_cast<unsigned int>(initial_count);
    if (initial_count < 0) {
        SPDLOG_ERROR("Semaphore created with negative count {}, starting at 0", initial_count);
    }
    if (sem_init(&semaphore_, 0, count) != 0) {
        SPDLOG_CRITICAL("Failed to initialise semaphore: {}", last_error());
    }
}

PosixSemaphore::~PosixSemaphore() {
    sem_destroy(&semaphore_);
}

void PosixSemaphore::wait() {
    // A signal handler interrupting the wait does not count as a post.
    while (sem_wait(&semaphore_) != 0) {
        if (errno != EINTR) {
            SPDLOG_ERROR("Failed to wait on semaphore: {}", last_error());
            return;
        }
    }
}

void PosixSemaphore::post() {
    if (sem_post(&semaphore_) != 0) {
        SPDLOG_ERROR("Failed to post semaphore: {}", last_error());
    }
}
