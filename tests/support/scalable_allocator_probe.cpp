#include "scalable_allocator_probe.h"

#include <oneapi/tbb/scalable_allocator.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> frees{0};
std::atomic<std::size_t> last_allocation_size{0};

} // namespace

// These definitions take the place of libtbbmalloc's for the code linked into the executable.
extern "C" void *scalable_malloc(std::size_t size) {
    allocations.fetch_add(1);
    last_allocation_size.store(size);
    return std::malloc(size);
}

extern "C" void scalable_free(void *ptr) {
    if (ptr != nullptr) {
        frees.fetch_add(1);
    }
    std::free(ptr);
}

namespace scalable_allocator_probe {

Counts counts() {
    return Counts{allocations.load(), frees.load(), last_allocation_size.load()};
}

} // namespace scalable_allocator_probe
