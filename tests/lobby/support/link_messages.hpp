/*
 * Builds the sync server's link set-up messages as finished flatbuffer byte arrays, and reads the
 * lobby's link requests back out of raw message strings. Each builder uses a fresh
 * FlatBufferBuilder and creates every nested string, vector or player record before the response
 * table. It then hands the table's union and its message type to server_messages::finished. A
 * std::nullopt argument leaves that field's offset null, so the message goes out without the field
 * and tests can feed the lobby incomplete messages. The readers skip messages whose union holds
 * another type and flatten the rest into comparable structs.
 */
#pragma once

// The sync server's link set-up messages as it sends them (about to join, failed join, create
// streams, connect players), each part that may be absent optional; and readers of the lobby's
// link requests as the server receives them.
#include "support/server_messages.hpp"

#include <schemas/sync_message_generated.h>

#include <godot_cpp/variant/packed_byte_array.hpp>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace link_messages {

using server_messages::finished;
using server_messages::Player;
using server_messages::without_body;

// One entry of a connect-players message; an absent sdp leaves that entry's string out of the
// buffer.
struct Stream {
    std::int64_t player_id = 0;
    std::optional<std::string> sdp;
};

// Creates the string only when present; a default Offset is zero, which flatbuffers treats as an
// absent field. It has to run before the enclosing table is started, because flatbuffers cannot
// build one object inside another.
inline flatbuffers::Offset<flatbuffers::String> text(flatbuffers::FlatBufferBuilder &builder,
                                                     const std::optional<std::string> &value) {
    return value.has_value() ? builder.CreateString(*value) : flatbuffers::Offset<flatbuffers::String>();
}

// Follows the same rule for a player record built by server_messages::lobby_player: a null offset
// when the player is absent.
inline flatbuffers::Offset<flatsync::LobbyPlayer> player_record(flatbuffers::FlatBufferBuilder &builder,
                                                                const std::optional<Player> &player) {
    return player.has_value() ? server_messages::lobby_player(builder, *player)
                              : flatbuffers::Offset<flatsync::LobbyPlayer>();
}

// Tag 5, to the room's members.
inline godot::PackedByteArray about_to_join(const std::optional<Player> &player, std::int64_t ice_request_id) {
    flatbuffers::FlatBufferBuilder builder;
    // The record is serialized before CreatePlayerIsAboutToJoinResponse starts its table; building
    // it afterwards would nest table construction.
    const auto record = player_record(builder, player);
    const auto body = flatsync::CreatePlayerIsAboutToJoinResponse(builder, record, ice_request_id);
    return finished(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_PLAYER_IS_ABOUT_TO_JOIN, body.Union());
}

// Tag 6, to everyone taking part in the join.
inline godot::PackedByteArray failed_join(const std::optional<Player> &joining, const std::optional<Player> &cause,
                                          const std::optional<std::string> &room_key) {
    flatbuffers::FlatBufferBuilder builder;
    const auto joining_record = player_record(builder, joining);
    const auto cause_record = player_record(builder, cause);
    // All three children are built before the response table; their order among themselves does
    // not matter.
    const auto key = text(builder, room_key);
    const auto body = flatsync::CreateIcePlayerFailedToJoinGameRoomResponse(builder, joining_record, cause_record, key);
    return finished(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_ICE_FAIL_JOIN_GAME_ROOM, body.Union());
}

// Tag 8, to the joining player.
inline godot::PackedByteArray create_streams(const std::optional<std::vector<std::int64_t>> &player_ids,
                                             std::int64_t ice_request_id) {
    flatbuffers::FlatBufferBuilder builder;
    // An absent list differs from an empty one: an empty vector still writes a zero-length vector,
    // while nullopt omits the field.
    const auto ids = player_ids.has_value() ? builder.CreateVector(*player_ids)
                                            : flatbuffers::Offset<flatbuffers::Vector<std::int64_t>>();
    const auto body = flatsync::CreateCreateICEStreamsResponse(builder, ids, ice_request_id);
    return finished(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_CREATE_ICE_STREAMS, body.Union());
}

// Tag 10, to both sides.
inline godot::PackedByteArray connect_players(const std::optional<std::vector<Stream>> &streams,
                                              std::int64_t ice_request_id) {
    flatbuffers::FlatBufferBuilder builder;
    // Stays a null offset when streams is absent, so the response carries no stream list at all.
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatsync::IceStream>>> list;
    if (streams.has_value()) {
        std::vector<flatbuffers::Offset<flatsync::IceStream>> entries;
        // Each stream's sdp string is written before its IceStream table, and all IceStream tables
        // are written before the vector of their offsets.
        for (const Stream &stream : *streams) {
            const auto sdp = text(builder, stream.sdp);
            entries.push_back(flatsync::CreateIceStream(builder, stream.player_id, sdp));
        }
        list = builder.CreateVector(entries);
    }
    const auto body = flatsync::CreateIceConnectPlayersResponse(builder, list, ice_request_id);
    return finished(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_CONNECT_ICE_PLAYERS, body.Union());
}

// What the lobby reported for one stream, as the server reads it.
struct SdpReport {
    bool success = false;
    std::int64_t player_id = 0;
    std::string sdp;
    std::int64_t ice_request_id = 0;

    bool operator==(const SdpReport &) const = default;
};

// The lobby's connection-status request for one player, flattened; the defaulted == lets tests
// compare whole vectors of reports.
struct StatusReport {
    std::int64_t player_id = 0;
    bool connected = false;
    std::int64_t ice_request_id = 0;

    bool operator==(const StatusReport &) const = default;
};

// Reads the root in place without verifying the buffer. The string must hold one whole SyncMessage
// and outlive every pointer taken from it.
inline const flatsync::SyncMessage *root_of(const std::string &message) {
    return flatsync::GetSyncMessage(message.data());
}

inline std::vector<SdpReport> sdp_reports(const std::vector<std::string> &messages) {
    std::vector<SdpReport> reports;
    for (const std::string &message : messages) {
        // message_as_ returns null when the union holds another type, so other requests in the
        // same recording are skipped.
        const flatsync::IceSdpRequest *request = root_of(message)->message_as_REQUEST_ICE_SDP_STRING();
        if (request == nullptr) {
            continue;
        }
        const flatsync::IceStream *stream = request->stream();
        // A missing stream or sdp reads as player id 0 and an empty string, so an absent field and
        // an empty field produce equal SdpReports.
        const flatbuffers::String *sdp = stream != nullptr ? stream->sdp() : nullptr;
        reports.push_back({request->success(), stream != nullptr ? stream->player_id() : 0,
                           sdp != nullptr ? sdp->str() : std::string(), request->ice_request_id()});
    }
    return reports;
}

inline std::vector<StatusReport> status_reports(const std::vector<std::string> &messages) {
    std::vector<StatusReport> reports;
    for (const std::string &message : messages) {
        // The same filter as sdp_reports, applied to connection-status requests; every field is
        // read straight from the request.
        if (const auto *request = root_of(message)->message_as_REQUEST_ICE_CONNECTION_STATUS()) {
            reports.push_back({request->player_id(), request->connected(), request->ice_request_id()});
        }
    }
    return reports;
}

} // namespace link_messages
