#pragma once

#include <schemas/game_message_generated.h>

#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <utility>

namespace game_events {

// The finished buffer inside a builder: its address and its size in bytes.
using SerialisedMessage = std::pair<std::uint8_t *, std::uint32_t>;

// One outgoing peer message. The broadcast thread hands it a cleared builder; the event
// writes one finished GameMessage buffer into it.
class GameEvent {
public:
    virtual ~GameEvent() = default;

    // Valid until the builder is next changed or cleared.
    [[nodiscard]] virtual SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const = 0;

    // Field-for-field copies, no rounding.
    static flatice::Vector3 serialise_vector3(const godot::Vector3 &vector);
    static godot::Vector3 deserialise_vector3(const flatice::Vector3 &vector);
    static flatice::Vector2 serialise_vector2(const godot::Vector2 &vector);
    static godot::Vector2 deserialise_vector2(const flatice::Vector2 &vector);

    // Ends the root table and finishes the buffer: no file identifier, no size prefix.
    static SerialisedMessage to_ice_message(flatbuffers::FlatBufferBuilder &builder, flatice::GameMessageBuilder &root);

protected:
    GameEvent() = default;
    GameEvent(const GameEvent &) = default;
    GameEvent &operator=(const GameEvent &) = default;
    GameEvent(GameEvent &&) = default;
    GameEvent &operator=(GameEvent &&) = default;

    // The whole message of a struct member. The peers' readers expect the bytes of this
    // order: the struct, then the root with the tag first and the value second.
    template <typename Struct>
    static SerialisedMessage serialise_struct(flatbuffers::FlatBufferBuilder &builder, flatice::GAME_MESSAGE_TYPE tag,
                                              const Struct &value) {
        const auto member = builder.CreateStruct(value);
        return serialise_member(builder, tag, member.Union());
    }

    // The root over a member that is already written; a null member is left out.
    static SerialisedMessage serialise_member(flatbuffers::FlatBufferBuilder &builder, flatice::GAME_MESSAGE_TYPE tag,
                                              flatbuffers::Offset<void> member);
};

} // namespace game_events
