/*
 * Shared helpers for game events. The vector helpers convert engine vectors to and from the
 * schema's structs. serialise_member wraps a member in the root game message with a type tag,
 * finishes the buffer, and returns its pointer and size.
 */
#include "multiplayer/events/game_event.h"

namespace game_events {

flatice::Vector3 GameEvent::serialise_vector3(const godot::Vector3 &vector) {
    return flatice::Vector3(vector.x, vector.y, vector.z);
}

godot::Vector3 GameEvent::deserialise_vector3(const flatice::Vector3 &vector) {
    return godot::Vector3(vector.x(), vector.y(), vector.z());
}

flatice::Vector2 GameEvent::serialise_vector2(const godot::Vector2 &vector) {
    return flatice::Vector2(vector.x, vector.y);
}

godot::Vector2 GameEvent::deserialise_vector2(const flatice::Vector2 &vector) {
    return godot::Vector2(vector.x(), vector.y());
}

SerialisedMessage GameEvent::to_ice_message(flatbuffers::FlatBufferBuilder &builder,
                                            flatice::GameMessageBuilder &root) {
    builder.Finish(root.Finish());
    // The pointer refers to the builder's own memory, so it stays usable only until the builder is
    // cleared or reused.
    return {builder.GetBufferPointer(), builder.GetSize()};
}

SerialisedMessage GameEvent::serialise_member(flatbuffers::FlatBufferBuilder &builder, flatice::GAME_MESSAGE_TYPE tag,
                                              flatbuffers::Offset<void> member) {
    flatice::GameMessageBuilder root(builder);
    root.add_message_type(tag);
    // A null member yields a message that carries only its type tag.
    if (!member.IsNull()) {
        root.add_message(member);
    }
    return to_ice_message(builder, root);
}

} // namespace game_events
