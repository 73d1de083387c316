// Test executables that link this file take the memory of oneTBB's containers (a concurrent
// queue's pages, for one) from the C library instead of libtbb's allocator. Debian's oneTBB is
// not built for ThreadSanitizer: when a page freed by the consumer comes back to a producer
// through libtbb, the sanitizer cannot see the hand-over and reports a race that is not there.
// Through posix_memalign and free it sees every page's life. Link scalable_allocator_probe.cpp
// too, for the buffers our own code takes from the scalable allocator.
#include <oneapi/tbb/cache_aligned_allocator.h>

#include <cstdlib>
#include <new>

// These definitions take the place of libtbb's for the code linked into the executable.
namespace tbb::detail::r1 {

void *cache_aligned_allocate(std::size_t size) {
    void *memory = nullptr;
    if (posix_memalign(&memory, cache_line_size(), size) != 0) {
        throw std::bad_alloc();
    }
    return memory;
}

void cache_aligned_deallocate(void *p) {
    std::free(p);
}

} // namespace tbb::detail::r1
