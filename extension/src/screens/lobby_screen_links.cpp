// The lobby's share of setting up the peer links (ICE) of a player joining the room.
#include "screens/lobby_screen.h"

#include "autoload/network_traversal_manager.h"
#include "autoload/sync_manager.h"
#include "debug_config/debug_config.h"
#include "lobby_server_records.h"
#include "multiplayer/juice/ice_options.h"
#include "multiplayer/juice/sdp_log_mask.h"
#include "screen_ui/lobby_screen/lobby_chat_interface.h"
#include "sync/events/ice_connection_status.h"
#include "sync/events/ice_sdp_request.h"
#include "sync/game_room.h"
#include "util/enum_util.h"
#include "util/function_name_resolver.h"
#include "util/gd_colours.h"
#include "voice_chat/voice_chat.h"

#include <fmt/format.h>
#include <godot_cpp/classes/button.hpp>
#include <spdlog/spdlog.h>

#include <optional>
#include <string>

using lobby_records::text_of;

namespace {

// The same port serves the STUN server and the one TURN entry that create_nat_stream builds; only
// the hosts and the TURN password come from the debug config.
constexpr std::uint16_t ICE_SERVER_PORT = 3478;
// A fixed TURN user name that pairs with the password read from GameDebugConfig in
// create_nat_stream.
constexpr const char *TURN_USERNAME = "quillmoor";

// Asks FunctionNameResolver for the name of the LobbyScreen member passed as Method; the two
// deferred calls below hand that name to call_deferred, so the gd_ handlers are named by member
// pointer, not by a written string.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<LobbyScreen, Method>();
}

// The caller must pass a non-null player; every use below checks for null first.
std::string user_name_of(const flatsync::LobbyPlayer *player) {
    return text_of(player->username());
}

} // namespace

// The lambdas hold a raw this, so the manager must not fire these callbacks after this screen is
// gone. The setters chain, each returning the manager for the next call.
void LobbyScreen::install_ice_callbacks() {
    // Agent threads, under the transport's lock: nothing but a deferred call to the main thread.
    network_traversal_manager
        ->set_on_candidate_gathering_complete(
            [this](std::int64_t player_id, std::int64_t ice_request_id, bool success) {
                ice_candidate_gathering_complete(player_id, ice_request_id, success);
            })
        ->set_on_candidate_state_changed(
            [this](std::int64_t player_id, std::int64_t ice_request_id, ICEConnectionState link_state) {
                ice_candidate_state_changed(player_id, ice_request_id, link_state);
            });
}

void LobbyScreen::leave_peer_links() {
    // Without a server no join can end, and the one-player game needs an empty pending set.
    pending_ice_joins.clear();
    // Stops the manager as a whole, not player by player. The null checks let this run before the
    // manager or voice chat has been set.
    if (network_traversal_manager != nullptr) {
        network_traversal_manager->stop_ice_manager();
    }
    if (voice_chat != nullptr) {
        voice_chat->set_audio_process_mode(AudioProcessManager::IDLE);
    }
}

bool LobbyScreen::create_nat_stream(std::int64_t player_id, std::int64_t ice_request_id) {
    SPDLOG_INFO("Creating NAT stream for player {}", player_id);
    // With no manager there is no stream, and callers treat false as a failed stream and answer
    // the server with a refusal.
    if (network_traversal_manager == nullptr) {
        return false;
    }
    // One stream per player: a player announced again gets a new stream in place of the old one.
    network_traversal_manager->disconnect_player(player_id);
    // The STUN host, the TURN host and the TURN password all come from this singleton; the port
    // and the user name are the constants above.
    const GameDebugConfig &config = GameDebugConfig::get_instance();
    ICEOptions options;
    options.request_id = ice_request_id;
    options.player_id = player_id;
    options.stun_server_host = config.get_stun_host();
    options.stun_server_port = ICE_SERVER_PORT;
    options.turn_servers.push_back(
        {config.get_turn_host(), ICE_SERVER_PORT, TURN_USERNAME, config.get_turn_password()});
    // Each side compares the same two ids from its own view. For example, local 5 and remote 9
    // give true here, while the peer with local 9 and remote 5 gets false, so the two agents never
    // take the same side.
    options.local_id_is_lower = local_player_id < player_id;
    return network_traversal_manager->create_stream(options);
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_player_is_about_to_join(const flatsync::PlayerIsAboutToJoinResponse *about_to_join) {
    // A null response and a response without a player are both dropped with the warning below.
    const flatsync::LobbyPlayer *player = about_to_join != nullptr ? about_to_join->player() : nullptr;
    if (player == nullptr) {
        SPDLOG_WARN("Ignoring a player about to join without the player's record");
        return nullptr;
    }
    const std::int64_t player_id = player->player_id();
    const std::int64_t ice_request_id = about_to_join->ice_request_id();
    const std::string user_name = user_name_of(player);
    lobby_chat_interface->add_message(fmt::format("{} is attempting to join the room...", user_name), false);
    SPDLOG_INFO("Player {} ({}) is about to join the room", player_id, user_name);
    // On success no reply is returned now: the SDP goes to the server later from
    // gd_ice_candidate_gathering_complete. Meanwhile the player sits in pending_ice_joins and the
    // start button stays disabled until a join, a failed join or a leave removes the player.
    if (create_nat_stream(player_id, ice_request_id)) {
        SPDLOG_INFO("Successfully created NAT stream for player {}", player_id);
        pending_ice_joins.insert(player_id);
        start_button->set_disabled(true);
        return nullptr;
    }
    SPDLOG_WARN("Failed to create NAT stream for player {}", player_id);
    // Clears whatever create_nat_stream left for this player before the refusal goes back.
    if (network_traversal_manager != nullptr) {
        network_traversal_manager->disconnect_player(player_id);
    }
    // The caller sends this refusal, which carries the player and request id, so the server can
    // end the join.
    return std::make_unique<sync_events::IceSDPRequest>(false, player_id, ice_request_id);
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_ice_player_failed_to_join_game_room(
    const flatsync::IcePlayerFailedToJoinGameRoomResponse *failed_join) {
    const flatsync::LobbyPlayer *joining = failed_join != nullptr ? failed_join->joining_player() : nullptr;
    const flatsync::LobbyPlayer *cause = failed_join != nullptr ? failed_join->failed_because_of() : nullptr;
    if (joining == nullptr) {
        SPDLOG_WARN("Ignoring a failed join without the joining player's record");
        return nullptr;
    }
    // The join ends all the same: a missing cause reads as an unnamed player 0.
    const std::int64_t cause_id = cause != nullptr ? cause->player_id() : 0;
    const std::string cause_name = cause != nullptr ? user_name_of(cause) : std::string();
    const std::int64_t joining_id = joining->player_id();
    const std::string room_key = text_of(failed_join->game_room_key());
    SPDLOG_WARN("The player {} ({}) failed to join the game room {} because of player {} ({})", joining_id,
                user_name_of(joining), room_key, cause_id, cause_name);
    // Only the local player's own message names the room key; other players see their user name
    // instead.
    const std::string line =
        joining_id == local_player_id
            ? fmt::format("You failed to join the room {}. Caused by: {}", room_key, cause_name)
            : fmt::format("{} failed to join the room. Caused by: {}", user_name_of(joining), cause_name);
    lobby_chat_interface->add_message(line, true);
    // The link, the pending entry and the start button are all undone, whichever side caused the
    // failure.
    if (network_traversal_manager != nullptr) {
        network_traversal_manager->disconnect_player(joining_id);
    }
    pending_ice_joins.erase(joining_id);
    enable_start_button_if_applicable();
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_create_ice_streams(const flatsync::CreateICEStreamsResponse *streams) {
    if (streams == nullptr) {
        SPDLOG_WARN("Ignoring an ICE stream creation response without its body");
        return nullptr;
    }
    const flatbuffers::Vector<std::int64_t> *player_ids = streams->player_ids();
    const std::int64_t ice_request_id = streams->ice_request_id();
    SPDLOG_INFO("Received ICE stream creation response for {} players. ICE request id: {}",
                player_ids != nullptr ? player_ids->size() : 0U, ice_request_id);
    // Every earlier stream is dropped before the new set is made, unlike create_nat_stream, which
    // replaces only one player's stream.
    if (network_traversal_manager != nullptr) {
        network_traversal_manager->stop_ice_manager();
    }
    if (player_ids == nullptr) {
        return nullptr;
    }
    // The id at index MAX_PEER_LINKS is the first one past the bound. If the bound were 3 and five
    // ids arrived, the id at index 3 is the one reported, and no stream at all is created.
    if (player_ids->size() > game_room::MAX_PEER_LINKS) {
        // Refused before any agent is made, as the first stream past the bound would be.
        const std::int64_t refused = player_ids->Get(static_cast<flatbuffers::uoffset_t>(game_room::MAX_PEER_LINKS));
        SPDLOG_WARN("Refusing ICE streams to {} players: a room holds {} other players", player_ids->size(),
                    game_room::MAX_PEER_LINKS);
        SPDLOG_WARN("Failed to create NAT stream for player {}", refused);
        return std::make_unique<sync_events::IceSDPRequest>(false, refused, ice_request_id);
    }
    // Streams are made in order. The first failure stops the whole manager, which drops the
    // streams already made, and reports only that player; the ids after it are never tried.
    for (const std::int64_t player_id : *player_ids) {
        if (!create_nat_stream(player_id, ice_request_id)) {
            SPDLOG_WARN("Failed to create NAT stream for player {}", player_id);
            if (network_traversal_manager != nullptr) {
                network_traversal_manager->stop_ice_manager();
            }
            return std::make_unique<sync_events::IceSDPRequest>(false, player_id, ice_request_id);
        }
        SPDLOG_INFO("Successfully created NAT stream for player {}", player_id);
    }
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_connect_ice_players(const flatsync::IceConnectPlayersResponse *connect_players) {
    if (connect_players == nullptr) {
        SPDLOG_WARN("Ignoring an ICE connection response without its body");
        return nullptr;
    }
    // Each stream carries a remote player's SDP, which is applied to that player's agent.
    const auto *streams = connect_players->streams();
    SPDLOG_INFO("Attempting to establish ICE connection to {} players", streams != nullptr ? streams->size() : 0U);
    if (streams == nullptr) {
        return nullptr;
    }
    // A failure stops the loop at that stream: streams applied before it stay in place, and the
    // ones after it are not applied.
    for (const flatsync::IceStream *stream : *streams) {
        const std::int64_t player_id = stream->player_id();
        const flatbuffers::String *sdp = stream->sdp();
        // A stream without a description is refused like one the agent cannot apply.
        const bool applied = sdp != nullptr && network_traversal_manager != nullptr &&
                             network_traversal_manager->connect_ice_player(player_id, sdp->c_str());
        if (!applied) {
            // The SDP is masked before logging instead of being written in full.
            SPDLOG_WARN("Failed to connect to player {} using SDP '{}'", player_id, SdpLogMask::mask(text_of(sdp)));
            if (network_traversal_manager != nullptr) {
                network_traversal_manager->disconnect_player(player_id);
            }
            // Reports failure under the request id of this response; the returned event is sent by
            // the caller.
            return std::make_unique<sync_events::IceConnectionStatus>(player_id, false,
                                                                      connect_players->ice_request_id());
        }
    }
    return nullptr;
}

// Runs on an agent thread, so it only queues the gd_ handler for the main thread.
void LobbyScreen::ice_candidate_gathering_complete(std::int64_t player_id, std::int64_t ice_request_id, bool success) {
    call_deferred(bound_name<&LobbyScreen::gd_ice_candidate_gathering_complete>(), player_id, ice_request_id, success);
}

void LobbyScreen::ice_candidate_state_changed(std::int64_t player_id, std::int64_t ice_request_id,
                                              ICEConnectionState link_state) {
    // The state is passed as std::int32_t so it can travel through call_deferred's Godot Variant
    // arguments; the handler casts it back.
    call_deferred(bound_name<&LobbyScreen::gd_ice_candidate_state_changed>(), player_id, ice_request_id,
                  static_cast<std::int32_t>(link_state));
}

void LobbyScreen::gd_ice_candidate_gathering_complete(std::int64_t player_id, std::int64_t ice_request_id,
                                                      bool success) {
    if (network_traversal_manager == nullptr) {
        return;
    }
    // Drops callbacks from a replaced stream. If a stream made under request 7 is replaced under
    // request 8, a late callback carrying 7 no longer matches and is ignored.
    const std::int64_t expected = network_traversal_manager->get_ice_request_id(player_id);
    if (ice_request_id != expected) {
        SPDLOG_ERROR("ICE UID mismatch when gathering complete. Expected: {}. Actual: {}", expected, ice_request_id);
        SPDLOG_WARN("Ignoring ICE candidate gathering complete for player {} with success: {}", player_id, success);
        return;
    }
    // Stays empty when gathering fails, so a failed request carries an empty SDP.
    std::string sdp;
    if (success) {
        if (std::optional<std::string> local_sdp = network_traversal_manager->get_ice_sdp_string(player_id)) {
            sdp = std::move(*local_sdp);
            SPDLOG_INFO("ICE candidate gathering complete for player {} on ICE id {}", player_id, ice_request_id);
        } else {
            success = false;
            SPDLOG_ERROR("Failed to get ICE SDP string for player {} as it's empty on ICE id {}", player_id,
                         ice_request_id);
        }
    }
    // Success needs both a local SDP and a stream id. Missing either one turns the reply into a
    // failure, and the stream id then falls back to 0.
    const std::optional<std::int64_t> stream_id = network_traversal_manager->get_stream_id(player_id);
    if (success && stream_id.has_value()) {
        SPDLOG_INFO("Successfully gathered ICE candidates for player {}: {}", player_id, SdpLogMask::mask(sdp));
    } else {
        success = false;
        SPDLOG_WARN("Failed to gather ICE candidates for player {} on ICE id {}", player_id, ice_request_id);
    }
    // Unlike the process_ methods, this handler sends its reply itself, because it is reached
    // through call_deferred and not through a response.
    send(sync_events::IceSDPRequest(success, std::move(sdp), player_id, stream_id.value_or(0)));
}

void LobbyScreen::gd_ice_candidate_state_changed(std::int64_t player_id, std::int64_t ice_request_id,
                                                 std::int32_t link_state) {
    if (network_traversal_manager == nullptr) {
        return;
    }
    // Converted before the request-id check so that the ignore warning can name the state too.
    const std::string state_text = EnumUtil::to_string(static_cast<ICEConnectionState>(link_state));
    const std::int64_t expected = network_traversal_manager->get_ice_request_id(player_id);
    if (ice_request_id != expected) {
        SPDLOG_ERROR("ICE UID mismatch when ICE state changed. Expected: {}. Actual: {}", expected, ice_request_id);
        SPDLOG_WARN("Ignoring ICE candidate state changed for player {} with state: {}", player_id, state_text);
        return;
    }
    // The intermediate state is not reported; the server hears only of a connected or a failed
    // link.
    if (link_state == static_cast<std::int32_t>(ICEConnectionState::CONNECTING)) {
        return;
    }
    const std::optional<std::int64_t> stream_id = network_traversal_manager->get_stream_id(player_id);
    if (link_state == static_cast<std::int32_t>(ICEConnectionState::CONNECTED)) {
        SPDLOG_INFO("ICE connection state changed to {} for player {} on ICE id {}", state_text, player_id,
                    ice_request_id);
        // Reports success only if the manager still holds a stream id for the player; otherwise
        // the report is a failure with stream id 0.
        send(sync_events::IceConnectionStatus(player_id, stream_id.has_value(), stream_id.value_or(0)));
        return;
    }
    // The server's answer (a failed join, or the player leaving) closes the link.
    SPDLOG_WARN("ICE connection state changed to {} for player {} on ICE id {}", state_text, player_id, ice_request_id);
    // Any state other than connecting or connected is reported as a failure, and the link is left
    // open here.
    send(sync_events::IceConnectionStatus(player_id, false, stream_id.value_or(0)));
}
