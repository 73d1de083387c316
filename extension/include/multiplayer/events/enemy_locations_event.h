#pragma once

#include "multiplayer/events/enemy_location.h"
#include "multiplayer/events/game_event.h"

#include <vector>

namespace game_events {

// The lobby owner's whole enemy list on one sync tick; an empty list is still sent.
class EnemyLocationsEvent : public GameEvent {
public:
    explicit EnemyLocationsEvent(std::vector<EnemyLocation> &&enemies);

    [[nodiscard]] SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::vector<EnemyLocation> locations;
};

} // namespace game_events
