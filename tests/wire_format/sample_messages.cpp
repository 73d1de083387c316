/*
 * Builds one sample FlatBuffers message per union tag for both schemas. create_sync_member and
 * create_game_member switch on the tag and write that tag's table or struct with the fixed sample
 * values, children first; the finish functions then write the root table holding tag and value and
 * copy out the finished bytes. Each build function uses a fresh builder, so a buffer holds exactly
 * one message. Any tag without a case, NONE included, throws std::invalid_argument rather than
 * yielding a buffer.
 */
#include "sample_messages.h"

#include <stdexcept>
#include <string>

namespace wire_samples {
namespace {

// Passes pointer and length, so the string_view need not be null-terminated; the builder writes
// its own terminator.
flatbuffers::Offset<flatbuffers::String> create_string(flatbuffers::FlatBufferBuilder &builder, std::string_view text) {
    return builder.CreateString(text.data(), text.size());
}

flatbuffers::Offset<flatsync::LobbyPlayer> create_lobby_player(flatbuffers::FlatBufferBuilder &builder,
                                                               std::int64_t player_id, std::string_view username) {
    // The name string is written before the player table, because a FlatBuffers builder cannot
    // create a string while a table is open and the table needs the string's offset.
    const auto name = create_string(builder, username);
    // Both flags true and non-zero numbers, so no field equals the defaults that the kick test
    // shows being omitted (a false flag, character id 0) and every field is stored.
    return flatsync::CreateLobbyPlayer(builder, player_id, name, LEVEL, true, CHARACTER_ID, true);
}

flatbuffers::Offset<flatsync::GamePlayer> create_game_player(flatbuffers::FlatBufferBuilder &builder,
                                                             std::int64_t player_id, std::string_view username) {
    const auto name = create_string(builder, username);
    // Same values as the lobby player plus SPAWN_INDEX; this table has no ready flag.
    return flatsync::CreateGamePlayer(builder, player_id, name, LEVEL, true, CHARACTER_ID, SPAWN_INDEX);
}

flatbuffers::Offset<flatsync::IceStream> create_ice_stream(flatbuffers::FlatBufferBuilder &builder,
                                                           std::int64_t player_id) {
    const auto sdp = create_string(builder, SDP);
    // Every stream carries the same SDP text; only the player id tells them apart.
    return flatsync::CreateIceStream(builder, player_id, sdp);
}

flatbuffers::Offset<void> create_empty_table(flatbuffers::FlatBufferBuilder &builder) {
    // A table with no fields, only its vtable; EndTable returns a raw offset, wrapped here as the
    // untyped offset a union value takes.
    return flatbuffers::Offset<void>(builder.EndTable(builder.StartTable()));
}

flatbuffers::Offset<void> create_sync_member(flatbuffers::FlatBufferBuilder &builder, flatsync::SYNC_MESSAGE_TYPE tag) {
    using namespace flatsync;
    // In each case the children (strings, nested players, vectors) are created before the table
    // that refers to them.
    switch (tag) {
        case SYNC_MESSAGE_TYPE_RESPONSE_WELCOME_MESSAGE: {
            const auto version = create_string(builder, GAME_VERSION);
            return CreateWelcomeResponse(builder, version).Union();
        }
        case SYNC_MESSAGE_TYPE_REQUEST_AUTHENTICATE_PLAYER: {
            const auto username = create_string(builder, USERNAME);
            return CreateAuthenticatePlayerRequest(builder, username, LEVEL).Union();
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_AUTHENTICATE_PLAYER:
            // Struct members go through CreateStruct, which writes the struct as a standalone
            // value the union can point to.
            return builder.CreateStruct(AuthenticatePlayerResponse(PLAYER_ID)).Union();
        case SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM: {
            const auto key = create_string(builder, ROOM_KEY);
            return CreateJoinGameRoomRequest(builder, true, key).Union();
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_PLAYER_IS_ABOUT_TO_JOIN: {
            const auto player = create_lobby_player(builder, PLAYER_ID, USERNAME);
            return CreatePlayerIsAboutToJoinResponse(builder, player, ICE_REQUEST_ID).Union();
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_ICE_FAIL_JOIN_GAME_ROOM: {
            const auto joining = create_lobby_player(builder, PLAYER_ID, USERNAME);
            const auto failed = create_lobby_player(builder, OTHER_PLAYER_ID, OTHER_USERNAME);
            const auto key = create_string(builder, ROOM_KEY);
            // The trailing true sets the response's flag so that it is stored and read back as
            // true.
            return CreateIcePlayerFailedToJoinGameRoomResponse(builder, joining, failed, key, true).Union();
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_SNAPSHOT: {
            const auto key = create_string(builder, ROOM_KEY);
            // Both players are finished before the vector, and the vector before the snapshot;
            // list order is kept, so Get(0) is PLAYER_ID and Get(1) OTHER_PLAYER_ID.
            const std::vector<flatbuffers::Offset<LobbyPlayer>> members = {
                create_lobby_player(builder, PLAYER_ID, USERNAME),
                create_lobby_player(builder, OTHER_PLAYER_ID, OTHER_USERNAME)};
            const auto players = builder.CreateVector(members);
            // player_count comes from the vector size, giving 2.
            return CreateGameRoomSnapshotResponse(builder, key, DIFFICULTY, true,
                                                  static_cast<std::int32_t>(members.size()), players, true)
                .Union();
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_CREATE_ICE_STREAMS: {
            // The ids are written inline in the vector in this order.
            const std::vector<std::int64_t> ids = {PLAYER_ID, OTHER_PLAYER_ID};
            const auto player_ids = builder.CreateVector(ids);
            return CreateCreateICEStreamsResponse(builder, player_ids, ICE_REQUEST_ID).Union();
        }
        case SYNC_MESSAGE_TYPE_REQUEST_ICE_SDP_STRING: {
            const auto stream = create_ice_stream(builder, OTHER_PLAYER_ID);
            return CreateIceSdpRequest(builder, true, stream, ICE_REQUEST_ID).Union();
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_CONNECT_ICE_PLAYERS: {
            // Two streams, one per player, in the order the round-trip test reads them.
            const std::vector<flatbuffers::Offset<IceStream>> descriptions = {
                create_ice_stream(builder, PLAYER_ID), create_ice_stream(builder, OTHER_PLAYER_ID)};
            const auto streams = builder.CreateVector(descriptions);
            return CreateIceConnectPlayersResponse(builder, streams, ICE_REQUEST_ID).Union();
        }
        case SYNC_MESSAGE_TYPE_REQUEST_ICE_CONNECTION_STATUS:
            return builder.CreateStruct(IceConnectionStatusRequest(OTHER_PLAYER_ID, true, ICE_REQUEST_ID)).Union();
        case SYNC_MESSAGE_TYPE_REQUEST_LEAVE_ROOM:
        case SYNC_MESSAGE_TYPE_REQUEST_START_GAME:
        case SYNC_MESSAGE_TYPE_REQUEST_PLAY_AGAIN:
            // Leave, start game and play again all carry an empty table as their member.
            return create_empty_table(builder);
        case SYNC_MESSAGE_TYPE_REQUEST_GAME_ROOM_PLAYER_CHANGE: {
            const auto player = create_lobby_player(builder, OTHER_PLAYER_ID, OTHER_USERNAME);
            return CreateGameRoomPlayerStateChangeRequest(builder, player, GameRoomPlayerRequestChange_Character)
                .Union();
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED: {
            const auto player = create_lobby_player(builder, OTHER_PLAYER_ID, OTHER_USERNAME);
            return CreateGameRoomPlayerStateChangedResponse(builder, player, GameRoomPlayerState_CharacterChanged)
                .Union();
        }
        case SYNC_MESSAGE_TYPE_REQUEST_CHAT_MESSAGE: {
            const auto line = create_string(builder, CHAT_LINE);
            return CreateChatMessageRequest(builder, line).Union();
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_CHAT_MESSAGE: {
            const auto line = create_string(builder, CHAT_LINE);
            return CreateChatMessageResponse(builder, PLAYER_ID, line).Union();
        }
        case SYNC_MESSAGE_TYPE_REQUEST_DIFFICULTY_CHANGED:
            return builder.CreateStruct(DifficultyChangedRequest(DIFFICULTY)).Union();
        case SYNC_MESSAGE_TYPE_RESPONSE_DIFFICULTY_CHANGED:
            return builder.CreateStruct(DifficultyChangedResponse(DIFFICULTY)).Union();
        case SYNC_MESSAGE_TYPE_RESPONSE_MOVE_TO_GAME_SCREEN: {
            const std::vector<flatbuffers::Offset<GamePlayer>> starting = {
                create_game_player(builder, PLAYER_ID, USERNAME),
                create_game_player(builder, OTHER_PLAYER_ID, OTHER_USERNAME)};
            const auto players = builder.CreateVector(starting);
            return CreateMoveToGameScreenResponse(builder, players, DIFFICULTY).Union();
        }
        case SYNC_MESSAGE_TYPE_REQUEST_GAME_OVER:
            return builder.CreateStruct(GameOverRequest(SCORE)).Union();
        case SYNC_MESSAGE_TYPE_RESPONSE_GAME_OVER:
            return builder.CreateStruct(GameOverResponse(SCORE)).Union();
        case SYNC_MESSAGE_TYPE_RESPONSE_ERROR:
            // The error names the start-game request tag and a validator value, both read back by
            // the round-trip test.
            return CreateResponseError(builder, SYNC_MESSAGE_TYPE_REQUEST_START_GAME,
                                       Validator_GAME_ROOM_EVERYONE_READY)
                .Union();
        case SYNC_MESSAGE_TYPE_NONE:
            // NONE breaks out to the throw, as does any tag value no case covers.
            break;
    }
    // std::to_string prints the tag's numeric value, for example 25 for a tag past the last case.
    throw std::invalid_argument("no sample for sync message tag " + std::to_string(tag));
}

flatice::EnemyLocation enemy_location(std::int64_t id, bool is_alive, std::int64_t target) {
    // Aggregate initialisation in the struct's field order; every enemy shares ENEMY_TYPE and
    // POSITION.
    return {id, ENEMY_TYPE, is_alive, target, POSITION};
}

flatbuffers::Offset<void> create_game_member(flatbuffers::FlatBufferBuilder &builder, flatice::GAME_MESSAGE_TYPE tag) {
    using namespace flatice;
    switch (tag) {
        case GAME_MESSAGE_TYPE_HEARTBEAT:
            return builder.CreateStruct(Heartbeat(PLAYER_ID, TIMESTAMP_MS)).Union();
        case GAME_MESSAGE_TYPE_VOICE_MESSAGE: {
            // Copies the five voice bytes into a byte vector in the buffer.
            const auto data = builder.CreateVector(VOICE_FRAME.data(), VOICE_FRAME.size());
            return CreateVoiceMessage(builder, data).Union();
        }
        case GAME_MESSAGE_TYPE_PLAYER_ACTIONED:
            return builder.CreateStruct(PlayerActioned(POSITION, VELOCITY, Y_ROTATION, true, false)).Union();
        case GAME_MESSAGE_TYPE_ENEMY_LOCATIONS: {
            // The second enemy is dead with target 0, so the vector holds one alive and one dead
            // entry.
            const std::vector<EnemyLocation> enemies = {enemy_location(ENEMY_ID, true, PLAYER_ID),
                                                        enemy_location(OTHER_ENEMY_ID, false, 0)};
            // A vector of structs stores the structs themselves inline, without per-element
            // offsets.
            const auto locations = builder.CreateVectorOfStructs(enemies);
            return CreateEnemyLocations(builder, locations).Union();
        }
        case GAME_MESSAGE_TYPE_ENEMY_DIED:
            return builder.CreateStruct(EnemyDied(ENEMY_ID)).Union();
        case GAME_MESSAGE_TYPE_FALLING_SPEAR_SPAWNED:
            return builder.CreateStruct(FallingSpearSpawned(SPEAR_ID, PLAYER_ID, ENEMY_ID)).Union();
        case GAME_MESSAGE_TYPE_GOLD_SPAWNED:
            return builder.CreateStruct(GoldSpawned(GOLD_ID, POSITION)).Union();
        case GAME_MESSAGE_TYPE_GOLD_COLLECTED:
            return builder.CreateStruct(GoldCollected(GOLD_ID)).Union();
        case GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED:
            return builder.CreateStruct(GameScoreUpdated(SCORE)).Union();
        case GAME_MESSAGE_TYPE_HEARTBEAT_PLAYER_DISCONNECTED:
            return builder.CreateStruct(HeartbeatPlayerDisconnected(OTHER_PLAYER_ID)).Union();
        case GAME_MESSAGE_TYPE_NONE:
            break;
    }
    // Same rule as the sync switch: NONE and unlisted tags throw.
    throw std::invalid_argument("no sample for game message tag " + std::to_string(tag));
}

} // namespace

Bytes finished_bytes(const flatbuffers::FlatBufferBuilder &builder) {
    // The pointer is valid only while the builder is unchanged, so the bytes are copied into an
    // owned vector.
    const std::uint8_t *data = builder.GetBufferPointer();
    return Bytes(data, data + builder.GetSize());
}

Bytes finish_sync_message(flatbuffers::FlatBufferBuilder &builder, flatsync::SYNC_MESSAGE_TYPE tag,
                          flatbuffers::Offset<void> value) {
    // Starts the root table, so the value must already have been created before this line.
    flatsync::SyncMessageBuilder root(builder);
    root.add_message_type(tag);
    // A null offset (0) adds no value field, which is how tests build a tag with its member
    // missing.
    if (!value.IsNull()) {
        root.add_message(value);
    }
    builder.Finish(root.Finish());
    return finished_bytes(builder);
}

// Takes the tag as a plain byte so callers can write values outside the enum; it is cast only for
// the setter.
Bytes finish_game_message(flatbuffers::FlatBufferBuilder &builder, std::uint8_t tag, flatbuffers::Offset<void> value) {
    flatice::GameMessageBuilder root(builder);
    root.add_message_type(static_cast<flatice::GAME_MESSAGE_TYPE>(tag));
    if (!value.IsNull()) {
        root.add_message(value);
    }
    builder.Finish(root.Finish());
    return finished_bytes(builder);
}

Bytes build_sync_message(flatsync::SYNC_MESSAGE_TYPE tag) {
    flatbuffers::FlatBufferBuilder builder;
    // The member is written first, then finish_sync_message wraps it in the root, all in one
    // builder.
    const auto value = create_sync_member(builder, tag);
    return finish_sync_message(builder, tag, value);
}

Bytes build_game_message(flatice::GAME_MESSAGE_TYPE tag) {
    flatbuffers::FlatBufferBuilder builder;
    const auto value = create_game_member(builder, tag);
    return finish_game_message(builder, tag, value);
}

} // namespace wire_samples
