#pragma once

#include "multiplayer/juice/ice_connection_state.h"
#include "screens/screen_scenes.h"
#include "sync/events/sync_event.h"
#include "util/os_api.h"

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>

namespace godot {
class Button;
class Label;
class OptionButton;
} // namespace godot

namespace sync_events {
class AuthenticationRequest;
} // namespace sync_events

class GameSessionData;
class GameSyncCoordinator;
class LobbyChatInterface;
class LobbyPlayer;
class LobbyPlayersList;
class LobbyRoomConnector;
class MicToggle;
class NetworkTraversalManager;
class Settings;
class SyncManager;
class VoiceChat;

// The lobby: connects to the sync server, authenticates the local player, keeps the player in a
// room and shows its players, chat, difficulty and connection state; without a usable server it
// offers a one-player game. Main thread only.
class LobbyScreen : public godot::Control {
    GDCLASS(LobbyScreen, godot::Control)

public:
    // Requested on entering the tree, released on leaving it.
    static constexpr std::array<const char *, 2> NEXT_SCENES{screen_scenes::HOME, screen_scenes::GAME};

    static constexpr const char *TOP_BAR_NAME = "TopBar";
    // Under TOP_BAR_NAME.
    static constexpr const char *MIC_TOGGLE_NAME = "MicToggle";
    static constexpr const char *LOBBY_ROOM_CONNECTOR_NAME = "LobbyRoomConnector";
    static constexpr const char *PLAYER_NAME_LABEL_NAME = "PlayerNameLabel";
    static constexpr const char *PLAYER_LEVEL_LABEL_NAME = "PlayerLevel";
    static constexpr const char *BOTTOM_BAR_NAME = "BottomBar";
    // Under BOTTOM_BAR_NAME.
    static constexpr const char *CONNECTION_STATUS_LABEL_NAME = "ConnectionStatusLabel";
    static constexpr const char *EXIT_BUTTON_NAME = "ExitButton";
    static constexpr const char *DIFFICULTY_SELECTOR_NAME = "DifficultySelector";
    static constexpr const char *START_BUTTON_NAME = "StartButton";
    static constexpr const char *PLAYERS_SCROLL_CONTAINER_NAME = "LobbyPlayersScrollContainer";
    // Under PLAYERS_SCROLL_CONTAINER_NAME.
    static constexpr const char *LOBBY_PLAYERS_LIST_NAME = "LobbyPlayersList";
    static constexpr const char *LOBBY_CHAT_INTERFACE_NAME = "LobbyChatInterface";

    static constexpr const char *CONNECTING_TEXT = "Connecting...";
    static constexpr const char *CONNECTED_TEXT = "CONNECTED";
    static constexpr const char *DISCONNECTED_TEXT = "DISCONNECTED";
    static constexpr const char *OUTDATED_TEXT = "Please update your game to play online";
    static constexpr const char *OFFLINE_CHAT_LINE = "You are offline";
    static constexpr std::int32_t PLAYER_LEVEL = 1;

    LobbyScreen();
    ~LobbyScreen() override;
    LobbyScreen(const LobbyScreen &) = delete;
    LobbyScreen &operator=(const LobbyScreen &) = delete;

    void _enter_tree() override;
    void _ready() override;
    void _process(double delta) override;
    void _input(const godot::Ref<godot::InputEvent> &event) override;
    void _exit_tree() override;

    // Targets of the sync manager's signals.
    void sync_on_connect();
    void sync_on_message(const godot::PackedByteArray &message);
    void sync_on_error(const godot::String &error);
    void sync_on_close();

    // Targets of the widgets' signals: what the user does in the lobby.
    void on_request_join_room(const godot::String &key);
    void on_request_leave_room();
    void on_request_kick_player(std::int64_t player_id);
    void on_request_ready_player(std::int64_t player_id);
    void on_request_make_owner_player(std::int64_t player_id);
    void on_request_change_character(std::int64_t player_id, std::int32_t character_id);
    void on_player_microphone_volume_changed(std::int64_t player_id, float volume);
    void on_request_send_message(const godot::String &message);
    void on_typing(bool is_typing);
    void on_difficulty_changed(std::int32_t index);
    void on_request_start_game();
    void on_request_exit();
    void on_mic_toggled(bool is_enabled);

    // Sends one change of a player to the server; false when it could not be sent.
    bool request_game_room_player_state_change(const LobbyPlayer *row, flatsync::GameRoomPlayerRequestChange change);

    void set_loading();
    void set_online();
    void set_offline();
    void set_game_is_outdated();
    void lock_ui(bool locked);
    void enable_start_button_if_applicable();
    void enable_leave_button_if_applicable();

    [[nodiscard]] godot::String get_username() const;
    [[nodiscard]] static std::int32_t get_level() { return PLAYER_LEVEL; }
    [[nodiscard]] std::unique_ptr<sync_events::AuthenticationRequest> generate_authentication_request() const;
    [[nodiscard]] bool is_authenticated() const { return local_player_id > 0; }
    [[nodiscard]] bool is_lobby_owner() const { return lobby_owner; }
    [[nodiscard]] bool game_is_up_to_date() const { return game_up_to_date; }
    [[nodiscard]] std::int32_t get_difficulty() const { return difficulty; }
    [[nodiscard]] const std::unordered_set<std::int64_t> &get_pending_ice_joins() const { return pending_ice_joins; }

    // The server's messages; each may yield one request to send back, empty for none.
    std::unique_ptr<sync_events::SyncEvent> process_sync_request(const flatsync::SyncMessage *message);
    std::unique_ptr<sync_events::SyncEvent> process_welcome_message(const flatsync::WelcomeResponse *welcome);
    std::unique_ptr<sync_events::SyncEvent>
    process_authenticate_response(const flatsync::AuthenticatePlayerResponse *response);
    std::unique_ptr<sync_events::SyncEvent>
    process_game_room_snapshot(const flatsync::GameRoomSnapshotResponse *snapshot);
    std::unique_ptr<sync_events::SyncEvent> process_chat_message_received(const flatsync::ChatMessageResponse *chat);
    std::unique_ptr<sync_events::SyncEvent>
    process_difficulty_changed(const flatsync::DifficultyChangedResponse *difficulty_changed);
    std::unique_ptr<sync_events::SyncEvent> process_move_to_game_screen(const flatsync::MoveToGameScreenResponse *move);
    std::unique_ptr<sync_events::SyncEvent> process_error_request(const flatsync::ResponseError *error);
    // Fills a row from the server's record of a player; returns the row.
    LobbyPlayer *populate_lobby_player(const flatsync::LobbyPlayer *player, LobbyPlayer *row) const;
    // The user's text for a check the server refused.
    [[nodiscard]] static std::string get_error_message(flatsync::Validator validator);

    // A room member's state changed; none of these replies.
    std::unique_ptr<sync_events::SyncEvent>
    process_game_room_player_changed(const flatsync::GameRoomPlayerStateChangedResponse *change);
    std::unique_ptr<sync_events::SyncEvent> process_player_joined(const flatsync::LobbyPlayer *player);
    std::unique_ptr<sync_events::SyncEvent> process_player_leave(const flatsync::LobbyPlayer *player);
    std::unique_ptr<sync_events::SyncEvent> process_make_owner_success(const flatsync::LobbyPlayer *player);
    std::unique_ptr<sync_events::SyncEvent> process_make_owner_failed(const flatsync::LobbyPlayer *player);
    std::unique_ptr<sync_events::SyncEvent> process_character_changed_success(const flatsync::LobbyPlayer *player);
    std::unique_ptr<sync_events::SyncEvent> process_character_changed_failed(const flatsync::LobbyPlayer *player);
    std::unique_ptr<sync_events::SyncEvent> process_ready_success(const flatsync::LobbyPlayer *player);
    std::unique_ptr<sync_events::SyncEvent> process_ready_failed(const flatsync::LobbyPlayer *player);
    std::unique_ptr<sync_events::SyncEvent> process_kick_success(const flatsync::LobbyPlayer *player);
    std::unique_ptr<sync_events::SyncEvent> process_kick_failed(const flatsync::LobbyPlayer *player);

    // Peer links, set up with the server's help for each player joining the room.
    bool create_nat_stream(std::int64_t player_id, std::int64_t ice_request_id);
    std::unique_ptr<sync_events::SyncEvent>
    process_player_is_about_to_join(const flatsync::PlayerIsAboutToJoinResponse *about_to_join);
    std::unique_ptr<sync_events::SyncEvent>
    process_ice_player_failed_to_join_game_room(const flatsync::IcePlayerFailedToJoinGameRoomResponse *failed_join);
    std::unique_ptr<sync_events::SyncEvent>
    process_create_ice_streams(const flatsync::CreateICEStreamsResponse *streams);
    std::unique_ptr<sync_events::SyncEvent>
    process_connect_ice_players(const flatsync::IceConnectPlayersResponse *connect_players);
    // Called on ICE agent threads: they only post the main-thread halves below.
    void ice_candidate_gathering_complete(std::int64_t player_id, std::int64_t ice_request_id, bool success);
    void ice_candidate_state_changed(std::int64_t player_id, std::int64_t ice_request_id, ICEConnectionState state);
    void gd_ice_candidate_gathering_complete(std::int64_t player_id, std::int64_t ice_request_id, bool success);
    void gd_ice_candidate_state_changed(std::int64_t player_id, std::int64_t ice_request_id, std::int32_t state);

    // Voice devices, started once the server accepted the game's version, and the rows' speaking state.
    void initialise_voice_chat();
    void start_mic_capture();
    void start_playback_device();
    void update_player_mic_statuses();

protected:
    static void _bind_methods();

private:
    void find_widgets();
    void connect_widgets();
    bool send(const sync_events::SyncEvent &event);
    void start_offline_game();
    // A start the server refused, or answered without a game to move to: the screen usable again.
    void unlock_after_refused_start();
    // Lets the traversal manager's agents report gathering and link states to this screen.
    void install_ice_callbacks();
    // Going offline: no pending join, no link, audio idle.
    void leave_peer_links();
    [[nodiscard]] bool has_every_widget() const;
    void set_status(const char *text, const godot::Color &colour);
    void show_player_labels(bool shown);
    void select_middle_difficulty();

    SyncManager *sync_manager = nullptr;
    NetworkTraversalManager *network_traversal_manager = nullptr;
    GameSyncCoordinator *game_sync_coordinator = nullptr;
    LobbyRoomConnector *lobby_room_connector = nullptr;
    godot::Label *player_name_label = nullptr;
    godot::Label *player_level_label = nullptr;
    MicToggle *mic_toggle = nullptr;
    godot::Label *connection_status_label = nullptr;
    godot::Button *exit_button = nullptr;
    godot::OptionButton *difficulty_selector = nullptr;
    godot::Button *start_button = nullptr;
    LobbyPlayersList *lobby_players_list = nullptr;
    LobbyChatInterface *lobby_chat_interface = nullptr;
    std::unique_ptr<OsAPI> os_api;
    bool game_up_to_date = true;
    std::int64_t local_player_id = 0;
    bool lobby_owner = true;
    std::int32_t difficulty = 1;
    // The room's difficulty as the server last confirmed it; a refused change returns to it.
    std::int32_t confirmed_difficulty = 1;
    GameSessionData *game_session_data = nullptr;
    // Joining players whose peer link is still being set up; the game cannot start meanwhile.
    std::unordered_set<std::int64_t> pending_ice_joins;
    Settings *settings = nullptr;
    VoiceChat *voice_chat = nullptr;
    // Entered on an open connection (play again): no welcome comes, so the authentication
    // response starts the voice devices that entering the lobby stopped.
    bool voice_awaits_authentication = false;
    // Whether the traversal manager's callbacks name this node, which must not outlive it.
    bool ice_callbacks_installed = false;
};
