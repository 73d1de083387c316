/*
 * Carries the id of a player reported as disconnected by heartbeat and writes it as one struct
 * message into the supplied builder.
 */
#include "multiplayer/events/heartbeat_player_disconnected.h"

namespace game_events {

HeartbeatPlayerDisconnected::HeartbeatPlayerDisconnected(std::int64_t silent_player_id) : player_id(silent_player_id) {}

SerialisedMessage HeartbeatPlayerDisconnected::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    return serialise_struct(builder, flatice::GAME_MESSAGE_TYPE_HEARTBEAT_PLAYER_DISCONNECTED,
                            flatice::HeartbeatPlayerDisconnected(player_id));
}

} // namespace game_events
