/*
 * Holds one player's movement and skill-use state for the network. Each setter stores one field
 * and returns the event, so the calls chain. serialise then copies all five fields into a
 * flatice::PlayerActioned struct, converting both vectors with serialise_vector3, and tags it with
 * the player-actioned message type.
 */
#include "multiplayer/events/player_actioned_event.h"

namespace game_events {

PlayerActionedEvent &PlayerActionedEvent::set_position(const godot::Vector3 &new_position) {
    position = new_position;
    return *this;
}

PlayerActionedEvent &PlayerActionedEvent::set_velocity(const godot::Vector3 &new_velocity) {
    velocity = new_velocity;
    return *this;
}

PlayerActionedEvent &PlayerActionedEvent::set_y_rotation(float new_y_rotation) {
    y_rotation = new_y_rotation;
    return *this;
}

PlayerActionedEvent &PlayerActionedEvent::set_is_using_primary_skill(bool using_skill) {
    is_using_primary_skill = using_skill;
    return *this;
}

PlayerActionedEvent &PlayerActionedEvent::set_is_using_secondary_skill(bool using_skill) {
    is_using_secondary_skill = using_skill;
    return *this;
}

SerialisedMessage PlayerActionedEvent::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    return serialise_struct(builder, flatice::GAME_MESSAGE_TYPE_PLAYER_ACTIONED,
                            flatice::PlayerActioned(serialise_vector3(position), serialise_vector3(velocity),
                                                    y_rotation, is_using_primary_skill, is_using_secondary_skill));
}

} // namespace game_events
