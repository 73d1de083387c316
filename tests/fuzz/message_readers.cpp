/*
 * Walks a verified sync or game message through the generated FlatBuffers accessors and folds
 * every scalar, string byte and nested field into a Digest, in a fixed order. Each public read
 * first adds the union tag, stops when the payload is absent, and otherwise switches on the tag to
 * the matching message_as_ accessor. Nested tables go through the null-tolerant helpers in the
 * unnamed namespace, and vectors of tables go through read_all. Inline structs go through the
 * by-reference overloads. The buffer must already have passed its verifier, because the readers do
 * no bounds checks of their own.
 */
#include "message_readers.h"

#include <cstring>

namespace message_readers {
namespace {

// An absent table adds nothing, not even a marker. Fields go in a fixed order and each add
// multiplies the running total by 31, so swapping two lines changes the value: from 0, adding 2
// then 3 gives 2*31+3 = 65, while 3 then 2 gives 95.
void read(const flatsync::LobbyPlayer *player, Digest &digest) {
    if (player == nullptr) {
        return;
    }
    digest.add(player->player_id());
    digest.add(player->username());
    digest.add(player->level());
    digest.add(player->is_lobby_owner());
    digest.add(player->character_id());
    digest.add(player->is_ready());
}

// Same shape as the lobby overload, with spawn_index in place of is_ready; the parameter type
// alone picks between the two, also inside read_all.
void read(const flatsync::GamePlayer *player, Digest &digest) {
    if (player == nullptr) {
        return;
    }
    digest.add(player->player_id());
    digest.add(player->username());
    digest.add(player->level());
    digest.add(player->is_lobby_owner());
    digest.add(player->character_id());
    digest.add(player->spawn_index());
}

// The sdp string goes in one character at a time: if the total is 2 after player_id, an sdp of "a"
// makes it 2*31+97 = 159.
void read(const flatsync::IceStream *stream, Digest &digest) {
    if (stream == nullptr) {
        return;
    }
    digest.add(stream->player_id());
    digest.add(stream->sdp());
}

// Resolves each offset to its table and hands it to the read overload for that table type. The
// call is resolved among the overloads declared above this template, since argument-dependent
// lookup only searches the schema namespace, so a new table type needs its read placed before
// read_all. A null vector and an empty one both add nothing, so they give the same digest.
template <typename Table> void read_all(const flatbuffers::Vector<flatbuffers::Offset<Table>> *tables, Digest &digest) {
    if (tables == nullptr) {
        return;
    }
    for (const Table *table : *tables) {
        read(table, digest);
    }
}

// Inline structs arrive by reference and have no null case; the float components go through
// Digest's float overload, which adds their raw bit patterns.
void read(const flatice::Vector3 &vector, Digest &digest) {
    digest.add(vector.x());
    digest.add(vector.y());
    digest.add(vector.z());
}

// Reads from the aligned copy made in the enemy-locations case; the nested position goes in last,
// after the scalar fields.
void read(const flatice::EnemyLocation &location, Digest &digest) {
    digest.add(location.id());
    digest.add(location.type());
    digest.add(location.is_alive());
    digest.add(location.target_player_id());
    read(location.position(), digest);
}

} // namespace

// The tag is added before the null check, so a message whose payload is absent still contributes
// its type. Past that check each case calls the accessor matching the tag, which returns the
// non-null payload, so the cases dereference it directly. With no default, a tag value outside the
// enumeration matches no case and adds only itself, and compiler warnings about unhandled
// enumerators can flag tags added to the schema.
void read(const flatsync::SyncMessage &message, Digest &digest) {
    using namespace flatsync;
    digest.add(message.message_type());
    if (message.message() == nullptr) {
        return;
    }
    switch (message.message_type()) {
        case SYNC_MESSAGE_TYPE_RESPONSE_WELCOME_MESSAGE:
            digest.add(message.message_as_RESPONSE_WELCOME_MESSAGE()->version());
            break;
        case SYNC_MESSAGE_TYPE_REQUEST_AUTHENTICATE_PLAYER: {
            const auto *request = message.message_as_REQUEST_AUTHENTICATE_PLAYER();
            digest.add(request->username());
            digest.add(request->level());
            break;
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_AUTHENTICATE_PLAYER:
            digest.add(message.message_as_RESPONSE_AUTHENTICATE_PLAYER()->player_id());
            break;
        case SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM: {
            const auto *request = message.message_as_REQUEST_JOIN_ROOM();
            digest.add(request->create_new_room());
            digest.add(request->game_room_key());
            break;
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_PLAYER_IS_ABOUT_TO_JOIN: {
            const auto *response = message.message_as_RESPONSE_PLAYER_IS_ABOUT_TO_JOIN();
            // The nested player may be absent; its overload returns on null, so then only
            // ice_request_id is added.
            read(response->player(), digest);
            digest.add(response->ice_request_id());
            break;
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_ICE_FAIL_JOIN_GAME_ROOM: {
            const auto *response = message.message_as_RESPONSE_ICE_FAIL_JOIN_GAME_ROOM();
            read(response->joining_player(), digest);
            // Both nested tables are optional and each is read only when present.
            read(response->failed_because_of(), digest);
            digest.add(response->game_room_key());
            digest.add(response->flag());
            break;
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_SNAPSHOT: {
            const auto *snapshot = message.message_as_RESPONSE_GAME_ROOM_SNAPSHOT();
            digest.add(snapshot->game_room_key());
            digest.add(snapshot->difficulty());
            digest.add(snapshot->is_lobby_owner());
            digest.add(snapshot->player_count());
            // player_count is added as sent, and the players vector is read for however many
            // elements it actually holds; the two are never compared.
            read_all(snapshot->players(), digest);
            digest.add(snapshot->joined_room());
            break;
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_CREATE_ICE_STREAMS: {
            const auto *response = message.message_as_RESPONSE_CREATE_ICE_STREAMS();
            // The verifier checks the vector's bounds but not its elements' 8-byte alignment:
            // a crafted buffer can place them at 4 mod 8, so each is copied out before use.
            if (const auto *player_ids = response->player_ids(); player_ids != nullptr) {
                // index * sizeof(std::int64_t) is computed in std::size_t because sizeof has that
                // type, so the byte offset does not wrap in the 32-bit index type.
                for (flatbuffers::uoffset_t index = 0; index < player_ids->size(); ++index) {
                    std::int64_t player_id = 0;
                    std::memcpy(&player_id, player_ids->Data() + index * sizeof(std::int64_t), sizeof(std::int64_t));
                    digest.add(player_id);
                }
            }
            digest.add(response->ice_request_id());
            break;
        }
        case SYNC_MESSAGE_TYPE_REQUEST_ICE_SDP_STRING: {
            const auto *request = message.message_as_REQUEST_ICE_SDP_STRING();
            digest.add(request->success());
            read(request->stream(), digest);
            digest.add(request->ice_request_id());
            break;
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_CONNECT_ICE_PLAYERS: {
            const auto *response = message.message_as_RESPONSE_CONNECT_ICE_PLAYERS();
            read_all(response->streams(), digest);
            digest.add(response->ice_request_id());
            break;
        }
        case SYNC_MESSAGE_TYPE_REQUEST_ICE_CONNECTION_STATUS: {
            const auto *request = message.message_as_REQUEST_ICE_CONNECTION_STATUS();
            digest.add(request->player_id());
            digest.add(request->connected());
            digest.add(request->ice_request_id());
            break;
        }
        case SYNC_MESSAGE_TYPE_REQUEST_GAME_ROOM_PLAYER_CHANGE: {
            const auto *request = message.message_as_REQUEST_GAME_ROOM_PLAYER_CHANGE();
            read(request->player(), digest);
            digest.add(request->change());
            break;
        }
        case SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED: {
            const auto *response = message.message_as_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED();
            read(response->player(), digest);
            digest.add(response->state());
            break;
        }
        case SYNC_MESSAGE_TYPE_REQUEST_CHAT_MESSAGE:
            // The chat text is a string pointer; an absent string adds nothing.
            digest.add(message.message_as_REQUEST_CHAT_MESSAGE()->message());
            break;
        case SYNC_MESSAGE_TYPE_RESPONSE_CHAT_MESSAGE: {
            const auto *response = message.message_as_RESPONSE_CHAT_MESSAGE();
            digest.add(response->player_id());
            digest.add(response->message());
            break;
        }
        case SYNC_MESSAGE_TYPE_REQUEST_DIFFICULTY_CHANGED:
            digest.add(message.message_as_REQUEST_DIFFICULTY_CHANGED()->difficulty());
            break;
        case SYNC_MESSAGE_TYPE_RESPONSE_DIFFICULTY_CHANGED:
            digest.add(message.message_as_RESPONSE_DIFFICULTY_CHANGED()->difficulty());
            break;
        case SYNC_MESSAGE_TYPE_RESPONSE_MOVE_TO_GAME_SCREEN: {
            const auto *response = message.message_as_RESPONSE_MOVE_TO_GAME_SCREEN();
            read_all(response->players(), digest);
            digest.add(response->difficulty());
            break;
        }
        case SYNC_MESSAGE_TYPE_REQUEST_GAME_OVER:
            digest.add(message.message_as_REQUEST_GAME_OVER()->score());
            break;
        case SYNC_MESSAGE_TYPE_RESPONSE_GAME_OVER:
            digest.add(message.message_as_RESPONSE_GAME_OVER()->score());
            break;
        case SYNC_MESSAGE_TYPE_RESPONSE_ERROR: {
            const auto *error = message.message_as_RESPONSE_ERROR();
            digest.add(error->request_type());
            digest.add(error->validator());
            break;
        }
        // These tags have no payload fields to read and contribute only the tag added above;
        // listing them keeps the switch complete over the enumeration.
        case SYNC_MESSAGE_TYPE_NONE:
        case SYNC_MESSAGE_TYPE_REQUEST_LEAVE_ROOM:
        case SYNC_MESSAGE_TYPE_REQUEST_START_GAME:
        case SYNC_MESSAGE_TYPE_REQUEST_PLAY_AGAIN:
            break;
    }
}

// Same pattern as the sync reader: the tag goes in first, a null payload stops there, and each
// case dereferences the non-null result of the accessor matching its tag.
void read(const flatice::GameMessage &message, Digest &digest) {
    using namespace flatice;
    digest.add(message.message_type());
    if (message.message() == nullptr) {
        return;
    }
    switch (message.message_type()) {
        case GAME_MESSAGE_TYPE_HEARTBEAT: {
            const auto *heartbeat = message.message_as_HEARTBEAT();
            digest.add(heartbeat->player_id());
            digest.add(heartbeat->timestamp_ms());
            break;
        }
        case GAME_MESSAGE_TYPE_VOICE_MESSAGE: {
            // An absent data vector adds nothing; otherwise each byte is added as its own unsigned
            // scalar, so bytes 1 then 2 from a total of 0 give 1*31+2 = 33.
            const auto *data = message.message_as_VOICE_MESSAGE()->data();
            if (data != nullptr) {
                for (const std::uint8_t byte : *data) {
                    digest.add(byte);
                }
            }
            break;
        }
        case GAME_MESSAGE_TYPE_PLAYER_ACTIONED: {
            const auto *actioned = message.message_as_PLAYER_ACTIONED();
            read(actioned->position(), digest);
            read(actioned->velocity(), digest);
            digest.add(actioned->y_rotation());
            digest.add(actioned->is_using_primary_skill());
            digest.add(actioned->is_using_secondary_skill());
            break;
        }
        case GAME_MESSAGE_TYPE_ENEMY_LOCATIONS: {
            const auto *locations = message.message_as_ENEMY_LOCATIONS()->locations();
            if (locations != nullptr) {
                // The verifier checks the vector's bounds but not its elements' 8-byte alignment:
                // a crafted buffer can place them at 4 mod 8, so each is copied out before use.
                for (const EnemyLocation *location : *locations) {
                    EnemyLocation aligned;
                    // sizeof(EnemyLocation) is the struct's fixed size, so exactly one element is
                    // copied out of the vector's storage per iteration.
                    std::memcpy(&aligned, location, sizeof(EnemyLocation));
                    read(aligned, digest);
                }
            }
            break;
        }
        case GAME_MESSAGE_TYPE_ENEMY_DIED:
            digest.add(message.message_as_ENEMY_DIED()->enemy_id());
            break;
        case GAME_MESSAGE_TYPE_FALLING_SPEAR_SPAWNED: {
            const auto *spear = message.message_as_FALLING_SPEAR_SPAWNED();
            digest.add(spear->spear_id());
            digest.add(spear->player_id());
            digest.add(spear->enemy_id());
            break;
        }
        case GAME_MESSAGE_TYPE_GOLD_SPAWNED: {
            const auto *gold = message.message_as_GOLD_SPAWNED();
            digest.add(gold->gold_id());
            // The gold position is an inline struct, read through the Vector3 overload after the
            // id.
            read(gold->position(), digest);
            break;
        }
        case GAME_MESSAGE_TYPE_GOLD_COLLECTED:
            digest.add(message.message_as_GOLD_COLLECTED()->gold_id());
            break;
        case GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED:
            digest.add(message.message_as_GAME_SCORE_UPDATED()->score());
            break;
        case GAME_MESSAGE_TYPE_HEARTBEAT_PLAYER_DISCONNECTED:
            digest.add(message.message_as_HEARTBEAT_PLAYER_DISCONNECTED()->player_id());
            break;
        // NONE contributes only the tag.
        case GAME_MESSAGE_TYPE_NONE:
            break;
    }
}

} // namespace message_readers
