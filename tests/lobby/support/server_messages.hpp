/*
 * Builds sync-server responses as flatbuffer byte arrays that tests hand to the lobby's message
 * handler. Each builder function makes its own FlatBufferBuilder and writes a body. It then calls
 * `finished`, which wraps the body in a SyncMessage with its type tag, finishes the buffer and
 * copies the bytes out through `bytes_of`. An empty optional in the plain structs below means no
 * string or vector is written, so that field is absent from the message. The overloads that take
 * raw integers cast them to the enumeration unchecked, so values no enumerator names still reach
 * the bytes.
 */
#pragma once

// The sync server's lobby messages as the bytes the server sends, hostile ones included: any
// field may be left out, counts and enumerations may hold what no server should send.

#include <schemas/sync_message_generated.h>

#include <godot_cpp/variant/packed_byte_array.hpp>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace server_messages {

// One lobby player record; `lobby_player` writes it as a LobbyPlayer table.
struct Player {
    std::int64_t id = 0;
    std::optional<std::string> name; // empty: the field left out
    std::int32_t level = 1;
    bool owner = false;
    std::int32_t character = 0;
    bool ready = false;
};

// By default a room keyed "ROOM1" with difficulty 1, no players and the local player neither owner
// nor joined.
struct Snapshot {
    std::optional<std::string> key = std::string("ROOM1");
    std::int32_t difficulty = 1;
    bool owner = false;
    // Empty: the number of players given; a different number is the server's claim.
    std::optional<std::int32_t> count;
    // Empty: the list left out.
    std::optional<std::vector<Player>> players = std::vector<Player>{};
    bool joined = false;
};

// A player record for the move to the game screen; unlike `Player`, its name is always written,
// even when empty.
struct GameEntry {
    std::int64_t id = 0;
    std::string name;
    std::int32_t level = 1;
    bool owner = false;
    std::int32_t character = 0;
    std::int32_t spawn_index = 0;
};

// Copies exactly GetSize bytes from the builder's buffer, so it is called only after Finish, when
// the buffer holds the whole message.
inline godot::PackedByteArray bytes_of(const flatbuffers::FlatBufferBuilder &builder) {
    godot::PackedByteArray bytes;
    bytes.resize(static_cast<std::int64_t>(builder.GetSize()));
    std::memcpy(bytes.ptrw(), builder.GetBufferPointer(), builder.GetSize());
    return bytes;
}

// The body must already be built in the same builder; the SyncMessage is created last so that
// Finish makes it the buffer's root.
inline godot::PackedByteArray finished(flatbuffers::FlatBufferBuilder &builder, flatsync::SYNC_MESSAGE_TYPE type,
                                       flatbuffers::Offset<void> body) {
    builder.Finish(flatsync::CreateSyncMessage(builder, type, body));
    return bytes_of(builder);
}

// The tag set, the body left out.
inline godot::PackedByteArray without_body(flatsync::SYNC_MESSAGE_TYPE type) {
    flatbuffers::FlatBufferBuilder builder;
    // A zero offset converts to a null Offset<void>, so the union's type tag is written but its
    // value is absent.
    return finished(builder, type, 0);
}

inline flatbuffers::Offset<flatsync::LobbyPlayer> lobby_player(flatbuffers::FlatBufferBuilder &builder,
                                                               const Player &player) {
    // The name string is built before CreateLobbyPlayer starts its table, because flatbuffers does
    // not allow building a string while a table is being built.
    const auto name = player.name ? builder.CreateString(*player.name) : flatbuffers::Offset<flatbuffers::String>();
    return flatsync::CreateLobbyPlayer(builder, player.id, name, player.level, player.owner, player.character,
                                       player.ready);
}

inline godot::PackedByteArray authenticated(std::int64_t player_id) {
    flatbuffers::FlatBufferBuilder builder;
    // The authentication response is a struct, stored inline by CreateStruct; `.Union()` turns its
    // offset into the untyped body offset.
    const auto body = builder.CreateStruct(flatsync::AuthenticatePlayerResponse(player_id));
    return finished(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_AUTHENTICATE_PLAYER, body.Union());
}

inline godot::PackedByteArray snapshot(const Snapshot &room) {
    flatbuffers::FlatBufferBuilder builder;
    const auto key = room.key ? builder.CreateString(*room.key) : flatbuffers::Offset<flatbuffers::String>();
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatsync::LobbyPlayer>>> players;
    // Worked cases: no list and no count gives 0; three players and no count gives 3; three
    // players and a count of 5 claims 5 while sending three.
    std::int32_t count = room.count.value_or(0);
    if (room.players) {
        std::vector<flatbuffers::Offset<flatsync::LobbyPlayer>> entries;
        for (const Player &player : *room.players) {
            entries.push_back(lobby_player(builder, player));
        }
        // The vector is made only after every entry table is finished, since its offsets must
        // already exist.
        players = builder.CreateVector(entries);
        count = room.count.value_or(static_cast<std::int32_t>(room.players->size()));
    }
    const auto body = flatsync::CreateGameRoomSnapshotResponse(builder, key, room.difficulty, room.owner, count,
                                                               players, room.joined);
    return finished(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_SNAPSHOT, body.Union());
}

// The state as a raw byte, so that values no enumerator names can be sent; no player: left out.
inline godot::PackedByteArray player_changed(std::int8_t state, const std::optional<Player> &player) {
    flatbuffers::FlatBufferBuilder builder;
    // With no player the record offset stays null and the player field is left out.
    const auto record = player ? lobby_player(builder, *player) : flatbuffers::Offset<flatsync::LobbyPlayer>();
    const auto body = flatsync::CreateGameRoomPlayerStateChangedResponse(
        builder, record, static_cast<flatsync::GameRoomPlayerState>(state));
    return finished(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED, body.Union());
}

inline godot::PackedByteArray player_changed(flatsync::GameRoomPlayerState state, const Player &player) {
    return player_changed(static_cast<std::int8_t>(state), std::optional<Player>(player));
}

inline godot::PackedByteArray chat(std::int64_t player_id, const std::optional<std::string> &text) {
    flatbuffers::FlatBufferBuilder builder;
    // A nullopt text leaves the message field out, while an empty string writes an empty string
    // field; these are two different cases for the reader.
    const auto message = text ? builder.CreateString(*text) : flatbuffers::Offset<flatbuffers::String>();
    const auto body = flatsync::CreateChatMessageResponse(builder, player_id, message);
    return finished(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_CHAT_MESSAGE, body.Union());
}

inline godot::PackedByteArray difficulty_changed(std::int32_t difficulty) {
    flatbuffers::FlatBufferBuilder builder;
    const auto body = builder.CreateStruct(flatsync::DifficultyChangedResponse(difficulty));
    return finished(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_DIFFICULTY_CHANGED, body.Union());
}

// No entries: the list left out.
inline godot::PackedByteArray move_to_game(const std::optional<std::vector<GameEntry>> &entries,
                                           std::int32_t difficulty) {
    flatbuffers::FlatBufferBuilder builder;
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatsync::GamePlayer>>> players;
    if (entries) {
        std::vector<flatbuffers::Offset<flatsync::GamePlayer>> records;
        for (const GameEntry &entry : *entries) {
            // CreateString runs while the call's arguments are evaluated, so before
            // CreateGamePlayer starts its table; the name offset is ready in time.
            records.push_back(flatsync::CreateGamePlayer(builder, entry.id, builder.CreateString(entry.name),
                                                         entry.level, entry.owner, entry.character, entry.spawn_index));
        }
        players = builder.CreateVector(records);
    }
    const auto body = flatsync::CreateMoveToGameScreenResponse(builder, players, difficulty);
    return finished(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_MOVE_TO_GAME_SCREEN, body.Union());
}

// The validator as a raw byte, so that values no enumerator names can be sent.
inline godot::PackedByteArray error(std::int32_t request_type, std::uint8_t validator) {
    flatbuffers::FlatBufferBuilder builder;
    const auto body = flatsync::CreateResponseError(
        builder, request_type, static_cast<flatsync::Validator>(static_cast<std::int8_t>(validator)));
    return finished(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_ERROR, body.Union());
}

} // namespace server_messages
