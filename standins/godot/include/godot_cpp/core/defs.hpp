#pragma once

#include <cstddef>
#include <cstdint>

#define GDE_EXPORT __attribute__((visibility("default")))

namespace godot {

// The binding's default build: single-precision reals.
using real_t = float;

} // namespace godot
