/*
 * Moves a remotely controlled character body toward the last state a peer sent. apply_remote_state
 * checks the values, stores them and marks them unprocessed. On the next physics frame,
 * interpolatable_physics_process picks one way to reach the new position: snap, steer or a short
 * glide. Later frames only advance a glide that is still running. The heading turns toward the
 * remote one by at most the rotation speed each frame, and both speeds come from the body's class
 * through get_movement_speed and get_rotation_speed.
 */
#include "assets/characters/interpolatable.h"

#include "multiplayer/events/peer_value_bounds.h"
#include "util/log_rate_limiter.h"

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/core/math.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

using namespace godot;

namespace {
// Single-precision constants, widened where the arithmetic is double.
constexpr float PI_F = 3.1415927F;
constexpr float DEGREES_TO_RADIANS = 0.017453294F;
constexpr float SNAP_SQUARED_DISTANCE = 0.9F;
constexpr float GLIDE_SQUARED_DISTANCE = 0.009F;
constexpr double GLIDE_DURATION = static_cast<double>(0.05F);
} // namespace

Interpolatable::Interpolatable(CharacterBody3D *moved_body) : body(moved_body) {}

// A new state is acted on exactly once: the first frame after apply_remote_state clears the flag
// decides the approach, and later frames only advance any glide.
Interpolatable *Interpolatable::interpolatable_physics_process(double delta) {
    update_y_rotation_frame();
    if (processed_latest_network_event) {
        return linear_interpolate(delta);
    }
    processed_latest_network_event = true;
    decide_how_to_reach_remote_position(delta);
    return this;
}

// Wraps the difference once into ±π so the turn takes the short way: remote 3.0 against current
// -3.0 gives 6.0, then 6.0 - 2π ≈ -0.28, a small negative turn. Within one step it snaps, which
// also zeroes the x and z rotation.
Interpolatable *Interpolatable::update_y_rotation_frame() {
    float diff = remote_rotation - body->get_global_rotation().y;
    if (diff > PI_F) {
        diff -= 2.0F * PI_F;
    } else if (diff < -PI_F) {
        diff += 2.0F * PI_F;
    }
    const float step = get_rotation_speed() * DEGREES_TO_RADIANS;
    if (std::abs(diff) >= step) {
        body->rotate_y(diff > 0.0F ? step : -step);
    } else {
        body->set_global_rotation(Vector3(0.0F, remote_rotation, 0.0F));
    }
    return this;
}

// Cases by squared distance: zero or NaN only copies the velocity; 0.9 or more (about 0.95 units)
// teleports; a stopped peer is walked toward until within 0.009, then glides there for 0.05 s; a
// moving peer is steered toward at movement speed.
void Interpolatable::decide_how_to_reach_remote_position(double delta) {
    static const Vector3 zeroVector(0.0F, 0.0F, 0.0F);

    const Vector3 difference = remote_position - body->get_position();
    const float squared_distance = difference.length_squared();

    if (squared_distance == 0.0F || std::isnan(squared_distance)) {
        body->set_velocity(remote_velocity);
        disable_interpolation();
    } else if (squared_distance >= SNAP_SQUARED_DISTANCE) {
        body->set_position(remote_position);
        body->set_velocity(remote_velocity);
        disable_interpolation();
    } else if (remote_velocity == zeroVector) {
        if (squared_distance > GLIDE_SQUARED_DISTANCE) {
            body->set_velocity(difference.normalized() * get_movement_speed());
        } else {
            set_linear_interpolate_duration(GLIDE_DURATION);
            body->set_velocity(zeroVector);
        }
        linear_interpolate(delta);
    } else {
        body->set_velocity(difference.normalized() * get_movement_speed());
        disable_interpolation();
    }
}

// With a duration of 0.05 and frames of 1/60 s, t runs about 0.33, 0.67, then 1.0, which ends the
// glide. A duration of zero means no glide is running.
Interpolatable *Interpolatable::linear_interpolate(double delta) {
    if (linear_interpolate_duration <= 0.0) {
        return this;
    }
    elapsed = std::min(elapsed + delta, linear_interpolate_duration);
    const double t = elapsed / linear_interpolate_duration;

    const Vector3 position = body->get_position();
    const Vector3 next = position.slerp(remote_position, static_cast<float>(t));
    if (next != position) {
        body->set_position(next);
    }
    if (t >= 1.0) {
        disable_interpolation();
    }
    return this;
}

// True only when a pending state was discarded unused by marking it processed.
bool Interpolatable::reset_processed_network_message() {
    if (processed_latest_network_event) {
        return false;
    }
    processed_latest_network_event = true;
    return true;
}

// A state outside the peer bounds leaves the stored one untouched and logs a rate-limited warning.
bool Interpolatable::apply_remote_state(const Vector3 &position, const Vector3 &velocity, float rotation) {
    if (!peer_value_bounds::is_position(position) || !peer_value_bounds::is_velocity(velocity) ||
        !peer_value_bounds::is_rotation(rotation)) {
        SPDLOG_PEER_WARN("Dropped a remote state that is not finite or out of bounds");
        return false;
    }
    set_remote_position(position)->set_remote_velocity(velocity)->set_remote_rotation(rotation);
    set_processed_latest_network_event(false);
    return true;
}

Interpolatable *Interpolatable::set_remote_position(const Vector3 &position) {
    remote_position = position;
    return this;
}

Interpolatable *Interpolatable::set_remote_velocity(const Vector3 &velocity) {
    remote_velocity = velocity;
    return this;
}

Interpolatable *Interpolatable::set_remote_rotation(float rotation) {
    remote_rotation = rotation;
    return this;
}

Interpolatable *Interpolatable::set_processed_latest_network_event(bool processed) {
    processed_latest_network_event = processed;
    return this;
}

Interpolatable *Interpolatable::set_linear_interpolate_duration(double duration) {
    linear_interpolate_duration = duration;
    elapsed = 0.0;
    return this;
}

Interpolatable *Interpolatable::disable_interpolation() {
    linear_interpolate_duration = 0.0;
    elapsed = 0.0;
    return this;
}
