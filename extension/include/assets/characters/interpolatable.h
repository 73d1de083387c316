#pragma once

#include <godot_cpp/variant/vector3.hpp>

namespace godot {
class CharacterBody3D;
}

// Moves a body that another peer drives toward the state that peer last reported: a fixed turn
// step per physics frame, one decision per received message (keep the remote velocity, snap,
// steer, or a short glide) and the running glide. Main thread only.
class Interpolatable {
public:
    explicit Interpolatable(godot::CharacterBody3D *moved_body);

    Interpolatable *interpolatable_physics_process(double delta);
    Interpolatable *update_y_rotation_frame();
    Interpolatable *linear_interpolate(double delta);
    // True when a message was waiting for its decision; the flag is then set.
    bool reset_processed_network_message();

    // Stores a peer's reported state and marks it for the next decision. A state with a value
    // that is not finite or out of the peer value bounds is dropped (logged), so it never reaches
    // the body; false then.
    bool apply_remote_state(const godot::Vector3 &position, const godot::Vector3 &velocity, float rotation);

    const godot::Vector3 &get_remote_position() const { return remote_position; }
    const godot::Vector3 &get_remote_velocity() const { return remote_velocity; }
    float get_remote_rotation() const { return remote_rotation; }

    Interpolatable *set_remote_position(const godot::Vector3 &position);
    Interpolatable *set_remote_velocity(const godot::Vector3 &velocity);
    Interpolatable *set_remote_rotation(float rotation);
    Interpolatable *set_processed_latest_network_event(bool processed);
    Interpolatable *set_linear_interpolate_duration(double duration);
    Interpolatable *disable_interpolation();

    // Units per second at which the body is steered toward the remote position.
    virtual float get_movement_speed() const = 0;
    // Turning step, degrees per physics frame.
    virtual float get_rotation_speed() const = 0;

protected:
    // Not virtual: the inheriting node is destroyed through its engine class.
    ~Interpolatable() = default;

private:
    void decide_how_to_reach_remote_position(double delta);

    godot::CharacterBody3D *body;
    godot::Vector3 remote_position;
    godot::Vector3 remote_velocity;
    float remote_rotation = 0.0F;
    double linear_interpolate_duration = 0.0;
    double elapsed = 0.0;
    bool processed_latest_network_event = true;
};
