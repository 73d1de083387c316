// Test executables that link this probe take the memory of oneTBB's containers from the C library
// instead of libtbb: a concurrent queue's pages (cache_aligned_allocator) and the nodes of the
// concurrent maps (tbb_allocator). Debian's oneTBB is not built for ThreadSanitizer: when memory
// freed on one thread comes back to another through libtbb, the sanitizer cannot see the hand-over
// and reports a race that is not there. Through malloc and free it sees every block's life. Link
// the scalable allocator probe too, for the buffers our own code takes from the scalable allocator.
#include <oneapi/tbb/cache_aligned_allocator.h>
#include <oneapi/tbb/tbb_allocator.h>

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

void *allocate_memory(std::size_t size) {
    void *memory = std::malloc(size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

void deallocate_memory(void *p) {
    std::free(p);
}

// The allocator's own answer to "which allocator": the C library's, as above.
bool is_tbbmalloc_used() {
    return false;
}

} // namespace tbb::detail::r1
