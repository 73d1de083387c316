#pragma once

#include "multiplayer/events/game_event.h"

#include <cstdint>

namespace game_events {

// A spear this peer dropped onto an enemy.
class FallingSpearSpawned : public GameEvent {
public:
    FallingSpearSpawned(std::int64_t spear_id, std::int64_t player_id, std::int64_t enemy_id);

    [[nodiscard]] SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::int64_t spear_id;
    std::int64_t player_id;
    std::int64_t enemy_id;
};

} // namespace game_events
