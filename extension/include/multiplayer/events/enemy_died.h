#pragma once

#include "multiplayer/events/game_event.h"

#include <cstdint>

namespace game_events {

// An enemy killed on this peer.
class EnemyDied : public GameEvent {
public:
    explicit EnemyDied(std::int64_t enemy_id);

    [[nodiscard]] SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::int64_t enemy_id;
};

} // namespace game_events
