#pragma once

#include "multiplayer/events/game_event.h"

#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>

namespace game_events {

// A jewel dropped where an enemy died.
class GoldSpawned : public GameEvent {
public:
    GoldSpawned(std::int64_t gold_id, const godot::Vector3 &position);

    [[nodiscard]] SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::int64_t gold_id;
    godot::Vector3 position;
};

} // namespace game_events
