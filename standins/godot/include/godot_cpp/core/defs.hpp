#pragma once

#include <cstddef>
#include <cstdint>

// The binding's debug template builds define DEBUG_ENABLED; here every build without NDEBUG does.
#if !defined(NDEBUG) && !defined(DEBUG_ENABLED)
#define DEBUG_ENABLED
#endif

#define GDE_EXPORT __attribute__((visibility("default")))

namespace godot {

// The binding's default build: single-precision reals.
using real_t = float;

} // namespace godot
