/*
 * Carries one snapshot of the local soldier for a sync tick: position, velocity, rotation about
 * the vertical axis and whether each of two skills is in use. A caller fills a default-constructed
 * event through the setters, then serialise writes it into the builder it is given.
 */
#pragma once

#include "multiplayer/events/game_event.h"

#include <godot_cpp/variant/vector3.hpp>

namespace game_events {

// The local soldier's state on one sync tick. Starts all zero; the setters chain.
class PlayerActionedEvent : public GameEvent {
public:
    PlayerActionedEvent() = default;

    PlayerActionedEvent &set_position(const godot::Vector3 &new_position);
    PlayerActionedEvent &set_velocity(const godot::Vector3 &new_velocity);
    // Radians.
    PlayerActionedEvent &set_y_rotation(float new_y_rotation);
    PlayerActionedEvent &set_is_using_primary_skill(bool using_skill);
    PlayerActionedEvent &set_is_using_secondary_skill(bool using_skill);

    // A const method, so serialising leaves the stored state unchanged and the same event can be
    // serialised again.
    [[nodiscard]] SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    godot::Vector3 position;
    godot::Vector3 velocity;
    float y_rotation = 0.0F;
    bool is_using_primary_skill = false;
    bool is_using_secondary_skill = false;
};

} // namespace game_events
