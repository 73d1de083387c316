#pragma once

#include <cstddef>

// Test executables that link scalable_allocator_probe.cpp route oneTBB's scalable_malloc and
// scalable_free through malloc and free: AddressSanitizer then guards every buffer our code
// takes from the scalable allocator, ThreadSanitizer sees each buffer's hand-over from one
// thread to another, and tests can count what was taken and given back. Memory that libtbb
// takes for itself (a concurrent queue's pages) still comes from libtbbmalloc.
namespace scalable_allocator_probe {

struct Counts {
    std::size_t allocations = 0;
    std::size_t frees = 0;
    std::size_t last_allocation_size = 0;
};

[[nodiscard]] Counts counts();

} // namespace scalable_allocator_probe
