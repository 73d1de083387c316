/*
 * Carries a player id and a millisecond timestamp and writes them as one heartbeat struct message
 * into the supplied builder.
 */
#include "multiplayer/events/heartbeat_event.h"

namespace game_events {

HeartbeatEvent::HeartbeatEvent(std::int64_t stamping_player_id, std::int64_t stamped_at_ms)
    : player_id(stamping_player_id), timestamp_ms(stamped_at_ms) {}

SerialisedMessage HeartbeatEvent::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    return serialise_struct(builder, flatice::GAME_MESSAGE_TYPE_HEARTBEAT, flatice::Heartbeat(player_id, timestamp_ms));
}

} // namespace game_events
