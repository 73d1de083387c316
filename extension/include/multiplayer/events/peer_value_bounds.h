#pragma once

#include <godot_cpp/variant/vector3.hpp>

#include <cmath>

// How large a value a peer sends may be before it is dropped like one that is not finite.
// Every bound lies far beyond the game: the island spans a few dozen units, soldiers run at 5
// units per second and enemies slower, rotations are reported within one turn. A finite but huge
// value would otherwise overflow the physics within a few frames and spread NaN to every body
// that chases it.
namespace peer_value_bounds {

// Any coordinate of a position, in units.
inline constexpr float MAX_COORDINATE = 10000.0F;
// Any component of a velocity, in units per second.
inline constexpr float MAX_SPEED = 1000.0F;
// A rotation about the vertical axis, in radians either way.
inline constexpr float MAX_ROTATION = 100.0F;

inline bool within(float value, float bound) {
    // False for NaN as well.
    return std::abs(value) <= bound;
}

inline bool within(const godot::Vector3 &value, float bound) {
    return within(value.x, bound) && within(value.y, bound) && within(value.z, bound);
}

inline bool is_position(const godot::Vector3 &position) {
    return within(position, MAX_COORDINATE);
}

inline bool is_velocity(const godot::Vector3 &velocity) {
    return within(velocity, MAX_SPEED);
}

inline bool is_rotation(float radians) {
    return within(radians, MAX_ROTATION);
}

} // namespace peer_value_bounds
