/*
 * Drives the multiplayer lobby. It finds and wires its widgets, talks to the sync server through
 * SyncManager, and mirrors the room in the player list, chat, room connector and buttons. _ready
 * puts the screen in its loading state, then either sends authentication at once on an existing
 * connection or starts the connection. sync_on_message parses each message, process_sync_request
 * picks its handler, and the handler's reply is sent or the buffer cleared. Widget handlers check
 * the row and lobby_owner before sending state-change requests. Offline, a single player can start
 * straight into the game through LoadingScreen.
 */
#include "screens/lobby_screen.h"

#include "lobby_server_records.h"

#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/network_traversal_manager.h"
#include "autoload/settings.h"
#include "autoload/sync_manager.h"
#include "debug_config/debug_config.h"
#include "screen_ui/lobby_screen/lobby_chat_interface.h"
#include "screen_ui/lobby_screen/lobby_player.h"
#include "screen_ui/lobby_screen/lobby_players_list.h"
#include "screen_ui/lobby_screen/lobby_room_connector.h"
#include "screens/loading_screen.h"
#include "screens/mic_toggle.h"
#include "sync/events/authentication_request.h"
#include "sync/events/chat_message_request.h"
#include "sync/events/game_difficulty_changed_request.h"
#include "sync/events/game_player.h"
#include "sync/events/join_game_room_request.h"
#include "sync/events/leave_game_room_request.h"
#include "sync/events/play_again_request.h"
#include "sync/events/player_state_change_request.h"
#include "sync/events/start_game_request.h"
#include "util/function_name_resolver.h"
#include "util/gd_colours.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"
#include "util/os_api_factory.h"
#include "util/random_util.h"
#include "voice_chat/voice_chat.h"

#include <fmt/format.h>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <spdlog/spdlog.h>

#include <optional>
#include <string>
#include <string_view>

using namespace godot;
using lobby_records::difficulty_name;

namespace {

// Resolves the bound name of a LobbyScreen method, so binding and connecting use the same string.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<LobbyScreen, Method>();
}

constexpr const char *FONT_COLOR = "font_color";
constexpr const char *UI_CANCEL = "ui_cancel";

// Connects signal on source to Method on screen with no connect flags; Method must be registered
// in _bind_methods.
template <auto Method> void connect_to(Object *source, const char *signal, LobbyScreen *screen) {
    GDUtil::connect(source, signal, Callable(screen, bound_name<Method>()), 0);
}

constexpr const char *START_FAILED_LINE = "Failed to start the game";
constexpr const char *UNKNOWN_ERROR_LINE = "Unknown error - try re-joining the lobby";
constexpr const char *STARTING_GAME_TEXT = "Starting game...";

// Gives the change a readable name for the log lines in request_game_room_player_state_change.
const char *change_name(flatsync::GameRoomPlayerRequestChange change) {
    switch (change) {
        case flatsync::GameRoomPlayerRequestChange_Kick:
            return "GameRoomPlayerRequestChange_Kick";
        case flatsync::GameRoomPlayerRequestChange_Ready:
            return "GameRoomPlayerRequestChange_Ready";
        case flatsync::GameRoomPlayerRequestChange_Owner:
            return "GameRoomPlayerRequestChange_Owner";
        case flatsync::GameRoomPlayerRequestChange_Character:
            return "GameRoomPlayerRequestChange_Character";
        default:
            return "";
    }
}

} // namespace

// os_api is used only by get_username, to read the machine's login name.
LobbyScreen::LobbyScreen() : os_api(OsAPIFactory::get_os_api()) {}

LobbyScreen::~LobbyScreen() {
    pending_ice_joins.clear();
    os_api.reset();
}

// Every handler that is connected by name below, or reached from a player row's signal, must be
// bound here; the argument names match the signals' payloads.
void LobbyScreen::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::sync_on_connect>()), &LobbyScreen::sync_on_connect);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::sync_on_message>(), "message"),
                         &LobbyScreen::sync_on_message);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::sync_on_error>(), "error"), &LobbyScreen::sync_on_error);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::sync_on_close>()), &LobbyScreen::sync_on_close);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::on_request_join_room>()),
                         &LobbyScreen::on_request_join_room);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::on_request_leave_room>()),
                         &LobbyScreen::on_request_leave_room);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::on_request_kick_player>(), "player_id"),
                         &LobbyScreen::on_request_kick_player);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::on_request_ready_player>(), "player_id"),
                         &LobbyScreen::on_request_ready_player);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::on_request_make_owner_player>(), "player_id"),
                         &LobbyScreen::on_request_make_owner_player);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::on_request_change_character>(), "player_id", "character_id"),
                         &LobbyScreen::on_request_change_character);
    ClassDB::bind_method(
        D_METHOD(bound_name<&LobbyScreen::on_player_microphone_volume_changed>(), "player_id", "mic_volume"),
        &LobbyScreen::on_player_microphone_volume_changed);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::on_request_send_message>()),
                         &LobbyScreen::on_request_send_message);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::on_typing>(), "is_typing"), &LobbyScreen::on_typing);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::on_difficulty_changed>()),
                         &LobbyScreen::on_difficulty_changed);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::on_request_start_game>()),
                         &LobbyScreen::on_request_start_game);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::on_request_exit>()), &LobbyScreen::on_request_exit);
    ClassDB::bind_method(
        D_METHOD(bound_name<&LobbyScreen::gd_ice_candidate_gathering_complete>(), "player_id", "success"),
        &LobbyScreen::gd_ice_candidate_gathering_complete);
    ClassDB::bind_method(
        D_METHOD(bound_name<&LobbyScreen::gd_ice_candidate_state_changed>(), "player_id", "connection_state"),
        &LobbyScreen::gd_ice_candidate_state_changed);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::on_mic_toggled>(), "is_enabled"),
                         &LobbyScreen::on_mic_toggled);
}

// Outside the editor, this looks up the autoloads, clears and stops the ICE manager, and stops the
// voice devices with capture off and audio idle until the mic toggle turns capture on; the next
// scenes are then requested.
void LobbyScreen::_enter_tree() {
    if (GDUtil::is_editor_mode()) {
        return;
    }
    sync_manager = get_node<SyncManager>(SyncManager::NODE_PATH);
    network_traversal_manager = get_node<NetworkTraversalManager>(NetworkTraversalManager::NODE_PATH);
    if (network_traversal_manager != nullptr) {
        network_traversal_manager->clear_callbacks()->stop_ice_manager();
    }
    game_session_data = get_node<GameSessionData>(GameSessionData::NODE_PATH);
    game_sync_coordinator = get_node<GameSyncCoordinator>(GameSyncCoordinator::NODE_PATH);
    settings = get_node<Settings>(Settings::NODE_PATH);
    auto *found_voice_chat = get_node<VoiceChat>(VoiceChat::NODE_PATH);
    if (found_voice_chat != nullptr) {
        voice_chat = found_voice_chat->stop_all_devices();
        voice_chat->set_process_capture_data(false);
        voice_chat->set_audio_process_mode(AudioProcessManager::IDLE);
    }
    LoadingScreen::preload(NEXT_SCENES);
}

// Widgets under a missing bar or scroll container are not looked up; _ready relies on
// has_every_widget to catch that before any widget is used.
void LobbyScreen::find_widgets() {
    auto *top_bar = get_node<Control>(TOP_BAR_NAME);
    auto *bottom_bar = get_node<Control>(BOTTOM_BAR_NAME);
    if (top_bar != nullptr) {
        mic_toggle = top_bar->get_node<MicToggle>(MIC_TOGGLE_NAME);
        lobby_room_connector = top_bar->get_node<LobbyRoomConnector>(LOBBY_ROOM_CONNECTOR_NAME);
        player_name_label = top_bar->get_node<Label>(PLAYER_NAME_LABEL_NAME);
        player_level_label = top_bar->get_node<Label>(PLAYER_LEVEL_LABEL_NAME);
    }
    if (bottom_bar != nullptr) {
        connection_status_label = bottom_bar->get_node<Label>(CONNECTION_STATUS_LABEL_NAME);
        exit_button = bottom_bar->get_node<Button>(EXIT_BUTTON_NAME);
        difficulty_selector = bottom_bar->get_node<OptionButton>(DIFFICULTY_SELECTOR_NAME);
        start_button = bottom_bar->get_node<Button>(START_BUTTON_NAME);
    }
    if (Node *scroll_container = get_node_or_null(NodePath(PLAYERS_SCROLL_CONTAINER_NAME))) {
        lobby_players_list = scroll_container->get_node<LobbyPlayersList>(LOBBY_PLAYERS_LIST_NAME);
    }
    lobby_chat_interface = get_node<LobbyChatInterface>(LOBBY_CHAT_INTERFACE_NAME);
}

// True only when all ten widgets used by the state setters and handlers were found.
bool LobbyScreen::has_every_widget() const {
    return mic_toggle != nullptr && lobby_room_connector != nullptr && player_name_label != nullptr &&
           player_level_label != nullptr && connection_status_label != nullptr && exit_button != nullptr &&
           difficulty_selector != nullptr && start_button != nullptr && lobby_players_list != nullptr &&
           lobby_chat_interface != nullptr;
}

// on_typing is connected twice, to the room key field and to the chat box. The player-row signals
// are connected on the list node.
void LobbyScreen::connect_widgets() {
    connect_to<&LobbyScreen::on_mic_toggled>(mic_toggle, MicToggle::SIGNAL_MIC_CAPTURE_TOGGLE, this);
    connect_to<&LobbyScreen::on_typing>(lobby_room_connector, LobbyRoomConnector::SIGNAL_IS_FOCUS_TYPING, this);
    connect_to<&LobbyScreen::on_request_join_room>(lobby_room_connector, LobbyRoomConnector::SIGNAL_JOIN_BUTTON_CLICKED,
                                                   this);
    connect_to<&LobbyScreen::on_request_leave_room>(lobby_room_connector,
                                                    LobbyRoomConnector::SIGNAL_LEAVE_BUTTON_CLICKED, this);
    connect_to<&LobbyScreen::on_request_exit>(exit_button, "pressed", this);
    connect_to<&LobbyScreen::on_difficulty_changed>(difficulty_selector, "item_selected", this);
    connect_to<&LobbyScreen::on_request_start_game>(start_button, "pressed", this);
    connect_to<&LobbyScreen::on_request_kick_player>(lobby_players_list, LobbyPlayer::SIGNAL_KICK_BUTTON_PRESSED, this);
    connect_to<&LobbyScreen::on_request_ready_player>(lobby_players_list, LobbyPlayer::SIGNAL_READY_BUTTON_PRESSED,
                                                      this);
    connect_to<&LobbyScreen::on_request_make_owner_player>(lobby_players_list, LobbyPlayer::SIGNAL_OWNER_BUTTON_PRESSED,
                                                           this);
    connect_to<&LobbyScreen::on_request_change_character>(lobby_players_list, LobbyPlayer::SIGNAL_CHARACTER_CHANGED,
                                                          this);
    connect_to<&LobbyScreen::on_player_microphone_volume_changed>(lobby_players_list,
                                                                  LobbyPlayer::SIGNAL_MIC_VOLUME_CHANGED, this);
    connect_to<&LobbyScreen::on_request_send_message>(lobby_chat_interface,
                                                      LobbyChatInterface::SIGNAL_NEW_MESSAGE_RECEIVED, this);
    connect_to<&LobbyScreen::on_typing>(lobby_chat_interface, LobbyChatInterface::SIGNAL_IS_FOCUS_TYPING, this);
}

// Order matters: widgets must be found before set_loading touches them. ICE callbacks are taken
// back from the coordinator before this screen installs its own, and the flag tells _exit_tree
// that they were installed.
void LobbyScreen::_ready() {
    find_widgets();
    if (!has_every_widget()) {
        // The engine's look-up has named what is missing; a lobby without its widgets stays inert.
        SPDLOG_ERROR("The lobby screen's scene lacks some of its nodes");
        set_physics_process(false);
        return;
    }
    connect_widgets();
    const bool editor = GDUtil::is_editor_mode();
    if (!editor && game_sync_coordinator != nullptr) {
        game_sync_coordinator->reclaim_ice_callbacks();
    }
    if (!editor && network_traversal_manager != nullptr) {
        install_ice_callbacks();
        ice_callbacks_installed = true;
    }
    // Zero until the authentication response supplies the real id.
    local_player_id = 0;
    set_loading();
    if (!editor && sync_manager != nullptr) {
        connect_to<&LobbyScreen::sync_on_connect>(sync_manager, SyncManager::SIGNAL_CONNECTED, this);
        connect_to<&LobbyScreen::sync_on_message>(sync_manager, SyncManager::SIGNAL_MESSAGE_RECEIVED, this);
        connect_to<&LobbyScreen::sync_on_error>(sync_manager, SyncManager::SIGNAL_ERROR, this);
        connect_to<&LobbyScreen::sync_on_close>(sync_manager, SyncManager::SIGNAL_DISCONNECTED, this);
        // On a connection that is already open, authentication is sent right away; voice chat then
        // waits for the authentication response instead of the welcome message.
        if (sync_manager->is_connected()) {
            SPDLOG_INFO("Sync service is already connected and the game is up to date. Sending authentication "
                        "request...");
            sync_manager->send(*generate_authentication_request());
            voice_awaits_authentication = true;
        } else {
            sync_manager->start();
        }
        if (game_session_data != nullptr) {
            game_session_data->clear();
        }
    }
    set_physics_process(false);
}

// Outside the editor, update_player_mic_statuses runs every frame.
void LobbyScreen::_process(double /*delta*/) {
    if (!GDUtil::is_editor_mode()) {
        update_player_mic_statuses();
    }
}

// Cancel leaves for home only when the exit button is enabled, so it stays blocked while loading
// or starting. Passing false ignores key-repeat echoes.
void LobbyScreen::_input(const Ref<InputEvent> &event) {
    if (event.is_null() || !event->is_action_pressed(UI_CANCEL, false) || exit_button == nullptr ||
        exit_button->is_disabled()) {
        return;
    }
    LoadingScreen::switch_scene(screen_scenes::HOME, get_tree());
}

// Callbacks go back to the coordinator when there is one; only otherwise does the manager drop
// them.
void LobbyScreen::_exit_tree() {
    if (GDUtil::is_editor_mode()) {
        return;
    }
    if (game_sync_coordinator != nullptr) {
        game_sync_coordinator->reclaim_ice_callbacks();
    } else if (ice_callbacks_installed) {
        // Nobody to hand them to: no ICE event may reach this node once it is freed.
        network_traversal_manager->clear_callbacks();
    }
    ice_callbacks_installed = false;
    LoadingScreen::unload(NEXT_SCENES);
}

void LobbyScreen::sync_on_connect() {
    SPDLOG_INFO("Successfully connected to websocket client");
}

// A message that does not parse, an unknown type or a handler that gives no reply all lead to
// clear_buffer instead of a send.
void LobbyScreen::sync_on_message(const PackedByteArray &message) {
    std::unique_ptr<sync_events::SyncEvent> reply;
    if (const std::optional<const flatsync::SyncMessage *> root = SyncManager::get_sync_message(message)) {
        reply = process_sync_request(*root);
    }
    if (sync_manager == nullptr) {
        return;
    }
    if (reply) {
        sync_manager->send(*reply);
    } else {
        sync_manager->clear_buffer();
    }
}

void LobbyScreen::sync_on_error(const String &error) {
    SPDLOG_ERROR("Websocket client error: {}", GDStringUtil::to_string(error));
    set_offline();
}

// set_offline writes the disconnected status first; a failed version check then overwrites it with
// the outdated text.
void LobbyScreen::sync_on_close() {
    SPDLOG_ERROR("Websocket client closed");
    set_offline();
    if (!game_up_to_date) {
        connection_status_label->set_text(OUTDATED_TEXT);
    }
}

void LobbyScreen::set_status(const char *text, const Color &colour) {
    connection_status_label->set_text(text);
    connection_status_label->add_theme_color_override(FONT_COLOR, colour);
}

// Texts are refreshed only when the labels are shown; hiding leaves them as they were.
void LobbyScreen::show_player_labels(bool shown) {
    if (shown) {
        player_level_label->set_text(String::num_int64(PLAYER_LEVEL));
        player_name_label->set_text(get_username());
    }
    player_level_label->set_visible(shown);
    player_name_label->set_visible(shown);
}

// Picks the middle item by integer division: 3 items select index 1, and 4 items select index 2.
void LobbyScreen::select_middle_difficulty() {
    difficulty_selector->select(difficulty_selector->get_item_count() / 2);
}

// Everything stays disabled and lobby_owner is false until the server's answers bring the screen
// online.
void LobbyScreen::set_loading() {
    show_player_labels(false);
    lobby_room_connector->set_loading();
    lobby_chat_interface->set_loading();
    lobby_players_list->set_loading();
    set_status(CONNECTING_TEXT, GDColours::WHITE);
    exit_button->set_disabled(true);
    select_middle_difficulty();
    difficulty_selector->set_disabled(true);
    start_button->set_disabled(true);
    lobby_owner = false;
}

// Start stays disabled here; enable_start_button_if_applicable decides it later.
void LobbyScreen::set_online() {
    show_player_labels(true);
    lobby_room_connector->set_online();
    lobby_chat_interface->set_online();
    lobby_players_list->set_online();
    set_status(CONNECTED_TEXT, GDColours::GREEN);
    exit_button->set_disabled(false);
    select_middle_difficulty();
    difficulty_selector->set_disabled(false);
    start_button->set_disabled(true);
    lobby_owner = false;
}

// Turns the screen into a local one-player lobby: the local player owns it, has id 0, and is the
// only row, shown with the machine's name and level.
void LobbyScreen::set_offline() {
    show_player_labels(true);
    lobby_room_connector->set_offline();
    lobby_chat_interface->set_offline();
    lobby_players_list->set_offline(get_username(), PLAYER_LEVEL);
    set_status(DISCONNECTED_TEXT, GDColours::RED);
    exit_button->set_disabled(false);
    select_middle_difficulty();
    difficulty_selector->set_disabled(false);
    start_button->set_disabled(true);
    lobby_owner = true;
    local_player_id = 0;
    lobby_chat_interface->add_message(OFFLINE_CHAT_LINE, true);
    leave_peer_links();
}

// The order matters, because set_offline writes the disconnected status that this call then
// replaces.
void LobbyScreen::set_game_is_outdated() {
    set_offline();
    connection_status_label->set_text(OUTDATED_TEXT);
}

// Even when unlocked, the difficulty selector stays disabled for anyone who is not the owner.
void LobbyScreen::lock_ui(bool locked) {
    exit_button->set_disabled(locked);
    start_button->set_disabled(locked);
    lobby_players_list->lock_ui(locked);
    lobby_room_connector->lock_ui(locked);
    difficulty_selector->set_disabled(locked || !lobby_owner);
}

// For example, an owner with every row ready but one ICE join still pending keeps Start disabled.
void LobbyScreen::enable_start_button_if_applicable() {
    const bool startable = lobby_owner && lobby_players_list->is_everyone_ready() && pending_ice_joins.empty();
    start_button->set_disabled(!startable);
}

// Leaving is offered only with another player in the room; alone, the count of 1 keeps the button
// disabled.
void LobbyScreen::enable_leave_button_if_applicable() {
    lobby_room_connector->enable_leave_button(static_cast<std::uint32_t>(lobby_players_list->get_player_count()) > 1U);
}

String LobbyScreen::get_username() const {
    if (std::optional<std::string> login = os_api->get_user_name()) {
        return GDStringUtil::to_string(*login);
    }
    // Drawn once, so a machine without a login name keeps one name for the whole run.
    static const std::uint32_t randomNumber = RandomUtil::get_instance().randui_range(100, 999);
    const std::string random_name = fmt::format("Player_{}", randomNumber);
    SPDLOG_WARN("Failed to get the username of the machine. Using random username: {}", random_name);
    return GDStringUtil::to_string(random_name);
}

// Built from the same name the labels show, with the fixed PLAYER_LEVEL.
std::unique_ptr<sync_events::AuthenticationRequest> LobbyScreen::generate_authentication_request() const {
    return std::make_unique<sync_events::AuthenticationRequest>(GDStringUtil::to_string(get_username()), PLAYER_LEVEL);
}

// Each known response type goes to its handler with its typed payload; any other type gives no
// reply.
std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_sync_request(const flatsync::SyncMessage *message) {
    switch (message->message_type()) {
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_WELCOME_MESSAGE:
            return process_welcome_message(message->message_as_RESPONSE_WELCOME_MESSAGE());
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_AUTHENTICATE_PLAYER:
            return process_authenticate_response(message->message_as_RESPONSE_AUTHENTICATE_PLAYER());
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_PLAYER_IS_ABOUT_TO_JOIN:
            return process_player_is_about_to_join(message->message_as_RESPONSE_PLAYER_IS_ABOUT_TO_JOIN());
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_ICE_FAIL_JOIN_GAME_ROOM:
            return process_ice_player_failed_to_join_game_room(message->message_as_RESPONSE_ICE_FAIL_JOIN_GAME_ROOM());
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_SNAPSHOT:
            return process_game_room_snapshot(message->message_as_RESPONSE_GAME_ROOM_SNAPSHOT());
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_CREATE_ICE_STREAMS:
            return process_create_ice_streams(message->message_as_RESPONSE_CREATE_ICE_STREAMS());
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_CONNECT_ICE_PLAYERS:
            return process_connect_ice_players(message->message_as_RESPONSE_CONNECT_ICE_PLAYERS());
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED:
            return process_game_room_player_changed(message->message_as_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED());
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_CHAT_MESSAGE:
            return process_chat_message_received(message->message_as_RESPONSE_CHAT_MESSAGE());
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_DIFFICULTY_CHANGED:
            return process_difficulty_changed(message->message_as_RESPONSE_DIFFICULTY_CHANGED());
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_MOVE_TO_GAME_SCREEN:
            return process_move_to_game_screen(message->message_as_RESPONSE_MOVE_TO_GAME_SCREEN());
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_ERROR:
            return process_error_request(message->message_as_RESPONSE_ERROR());
        default:
            return nullptr;
    }
}

// On a version mismatch the connection is closed, game_up_to_date stays false so sync_on_close
// shows the outdated text, and nothing is sent.
std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_welcome_message(const flatsync::WelcomeResponse *welcome) {
    const std::string game_version = GameDebugConfig::get_instance().get_game_version();
    const flatbuffers::String *sync_version = welcome != nullptr ? welcome->version() : nullptr;
    const std::string_view server_version =
        sync_version != nullptr ? std::string_view(sync_version->data(), sync_version->size()) : std::string_view();
    if (server_version != game_version) {
        game_up_to_date = false;
        SPDLOG_ERROR("Game version is outdated. Current version: {}. Sync version: {}", game_version, server_version);
        if (sync_manager != nullptr) {
            sync_manager->close();
        }
        set_game_is_outdated();
        return nullptr;
    }
    game_up_to_date = true;
    SPDLOG_INFO("Connected to Sync services version {}", server_version);
    // Voice chat starts here, so the flag is cleared to keep the authentication response from
    // starting it again.
    voice_awaits_authentication = false;
    initialise_voice_chat();
    return generate_authentication_request();
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_authenticate_response(const flatsync::AuthenticatePlayerResponse *response) {
    // A missing response leaves the id at 0.
    local_player_id = response != nullptr ? response->player_id() : 0;
    SPDLOG_INFO("Received authentication response with player id: {}", local_player_id);
    if (voice_awaits_authentication && is_authenticated()) {
        voice_awaits_authentication = false;
        initialise_voice_chat();
    }
    // When reset_play_again reports true, a play-again request goes out; otherwise the reply asks
    // to join a new room with an empty key.
    if (game_session_data != nullptr && game_session_data->reset_play_again()) {
        SPDLOG_INFO("Sending a play again request");
        return std::make_unique<sync_events::PlayAgainRequest>();
    }
    SPDLOG_INFO("Sending a request to join a new, fresh room");
    return std::make_unique<sync_events::JoinGameRoomRequest>(true, std::string());
}

// False both when there is no manager and when its send fails.
bool LobbyScreen::send(const sync_events::SyncEvent &event) {
    return sync_manager != nullptr && sync_manager->send(event);
}

// row must not be null, since the log lines dereference it.
bool LobbyScreen::request_game_room_player_state_change(const LobbyPlayer *row,
                                                        flatsync::GameRoomPlayerRequestChange change) {
    const std::string &room_key = lobby_room_connector->get_game_room_key();
    const char *change_text = change_name(change);
    const bool sent = send(sync_events::PlayerStateChangeRequest(row, change));
    if (sent) {
        SPDLOG_INFO("Initiated {} request for player {} in room {}", change_text, *row, room_key);
    } else {
        SPDLOG_ERROR("Failed to send change request {} for lobby player {} request message to the game room {}",
                     change_text, *row, room_key);
    }
    return sent;
}

void LobbyScreen::on_request_join_room(const String &key) {
    const std::string room_key = GDStringUtil::to_string(key);
    SPDLOG_INFO("Requesting to join room {}...", room_key);
    // The screen is locked into its loading state even if the send fails.
    set_loading();
    // The next room snapshot brings the online state back, whatever became of this request.
    send(sync_events::JoinGameRoomRequest(false, room_key));
}

// Nothing changes if the request cannot be sent; otherwise leave is disabled, the chat is cleared
// and ICE links are stopped.
void LobbyScreen::on_request_leave_room() {
    const std::string &room_key = lobby_room_connector->get_game_room_key();
    SPDLOG_INFO("Attempting to leave the current game room: {}", room_key);
    if (!send(sync_events::LeaveGameRoomRequest())) {
        SPDLOG_ERROR("Failed to send the message to leave the current game room {}", room_key);
        return;
    }
    lobby_room_connector->enable_leave_button(false);
    lobby_chat_interface->clear();
    if (network_traversal_manager != nullptr) {
        network_traversal_manager->stop_ice_manager();
    }
}

// Checks run in order: the row must exist, the local player must own the lobby, and the target
// must not be an owner. The kick button stays disabled while the request is out and comes back if
// the send fails.
void LobbyScreen::on_request_kick_player(std::int64_t player_id) {
    const std::optional<LobbyPlayer *> row = lobby_players_list->get_lobby_player(player_id);
    if (!row.has_value()) {
        SPDLOG_WARN("Attempting to kick an unknown player with id {}", player_id);
        return;
    }
    if (!lobby_owner) {
        SPDLOG_WARN("Can't kick the player {} as you are not the lobby owner", **row);
        return;
    }
    if ((*row)->is_lobby_owner()) {
        SPDLOG_WARN("Can't kick the player {} as they are the lobby owner", **row);
        return;
    }
    (*row)->enable_kick_button(false);
    if (!request_game_room_player_state_change(*row, flatsync::GameRoomPlayerRequestChange_Kick)) {
        (*row)->enable_kick_button(true);
    }
}

// Only the local row is toggled. For any other row, or when offline, nothing is sent and the
// button is enabled again; offline that still lets a lone player ready up and start.
void LobbyScreen::on_request_ready_player(std::int64_t player_id) {
    const std::optional<LobbyPlayer *> row = lobby_players_list->get_lobby_player(player_id);
    if (!row.has_value()) {
        SPDLOG_WARN("No lobby player found with id {}", player_id);
        return;
    }
    LobbyPlayer *player = *row;
    bool awaiting_answer = false;
    if (player->get_player_id() == local_player_id) {
        // Shown at once; the request reads the toggled row and the server's answer re-enables.
        player->enable_ready_button(false)->toggle_ready()->update_ready_button_text();
        if (sync_manager != nullptr && sync_manager->is_connected()) {
            awaiting_answer =
                request_game_room_player_state_change(player, flatsync::GameRoomPlayerRequestChange_Ready);
        }
    }
    player->enable_ready_button(!awaiting_answer);
    enable_start_button_if_applicable();
}

// The button is disabled only when the request actually went out.
void LobbyScreen::on_request_make_owner_player(std::int64_t player_id) {
    const std::optional<LobbyPlayer *> row = lobby_players_list->get_lobby_player(player_id);
    if (!row.has_value()) {
        SPDLOG_WARN("No lobby player found with id {}", player_id);
        return;
    }
    LobbyPlayer *player = *row;
    if (player->is_lobby_owner()) {
        SPDLOG_WARN("The player {} is already a lobby owner", *player);
        return;
    }
    if (player->get_player_id() == local_player_id) {
        SPDLOG_WARN("You can't make yourself an owner");
        return;
    }
    if (!lobby_owner) {
        SPDLOG_WARN("Only lobby owners can promote the player {} to a lobby owner", *player);
        return;
    }
    const bool sent = request_game_room_player_state_change(player, flatsync::GameRoomPlayerRequestChange_Owner);
    player->enable_make_owner_button(!sent);
}

// Rows of other players are ignored, so a player changes only their own character.
void LobbyScreen::on_request_change_character(std::int64_t player_id, std::int32_t character_id) {
    const std::optional<LobbyPlayer *> row = lobby_players_list->get_lobby_player(player_id);
    if (!row.has_value()) {
        SPDLOG_WARN("Failed to switch to character {} as there is no such player with id {} found", character_id,
                    player_id);
        return;
    }
    if ((*row)->get_player_id() != local_player_id) {
        return;
    }
    // The new character stays shown even unsent; a refusal from the server corrects it.
    (*row)->set_character_id(character_id);
    request_game_room_player_state_change(*row, flatsync::GameRoomPlayerRequestChange_Character);
}

// The local player's slider also sets the mic boost; every player's slider, the local one
// included, sets that id's playback volume.
void LobbyScreen::on_player_microphone_volume_changed(std::int64_t player_id, float volume) {
    if (voice_chat == nullptr) {
        return;
    }
    AudioProcessManager &audio = *voice_chat;
    if (player_id == local_player_id) {
        audio.set_mic_boost(static_cast<double>(volume));
    }
    audio.set_volume_boost(player_id, volume);
}

// The input is cleared even when the send fails.
void LobbyScreen::on_request_send_message(const String &message) {
    const std::string text = GDStringUtil::to_string(message);
    const std::string &room_key = lobby_room_connector->get_game_room_key();
    SPDLOG_INFO("Broadcasting the message '{}' to everyone in the game room {}", text, room_key);
    lobby_chat_interface->reset_text_input();
    // No line here: the server's echo shows it.
    if (!send(sync_events::ChatMessageRequest(text))) {
        SPDLOG_ERROR("Failed to send a chat message message: '{}' of length {} to the game room {}", text,
                     message.length(), room_key);
    }
}

// When typing starts, a held voice key is released, so typing cannot leave the mic held open; the
// shortcut flag then follows is_typing and the toggle refreshes.
void LobbyScreen::on_typing(bool is_typing) {
    if (is_typing) {
        mic_toggle->set_holding_down_voice_chat_key(false);
    }
    mic_toggle->set_process_mic_keybinding_shortcut(is_typing);
    mic_toggle->toggle_changed();
}

// The index is stored before sending, so the offline start uses it too.
void LobbyScreen::on_difficulty_changed(std::int32_t index) {
    difficulty = index;
    const char *difficulty_text = difficulty_name(difficulty);
    SPDLOG_INFO("Changing difficulty of game to {}", difficulty_text);
    if (send(sync_events::GameDifficultyChangedRequest(difficulty))) {
        // The server's answer enables it again for the owner.
        difficulty_selector->set_disabled(true);
        SPDLOG_INFO("Successfully broadcasted the new difficulty: {}", difficulty_text);
    } else {
        // Offline the value is kept for the one-player start.
        SPDLOG_WARN("Failed to broadcast the difficulty game setting: {}", difficulty_text);
    }
}

// All controls lock first. With no live connection the offline path runs; otherwise a failed send
// unlocks the controls again and adds a failure line to the chat.
void LobbyScreen::on_request_start_game() {
    SPDLOG_INFO("Starting game...");
    exit_button->set_disabled(true);
    start_button->set_disabled(true);
    lobby_players_list->lock_ui(true);
    lobby_room_connector->lock_ui(true);
    difficulty_selector->set_disabled(true);
    if (sync_manager == nullptr || !sync_manager->is_connected()) {
        start_offline_game();
        return;
    }
    if (send(sync_events::StartGameRequest())) {
        // Locked until the server moves the room to the game or refuses.
        set_status(STARTING_GAME_TEXT, GDColours::WHITE);
        return;
    }
    unlock_after_refused_start();
    start_button->set_disabled(false);
    lobby_chat_interface->add_message(START_FAILED_LINE, true);
}

// Unlike lock_ui(false), this leaves the Start button alone, so the caller decides it.
void LobbyScreen::unlock_after_refused_start() {
    exit_button->set_disabled(false);
    lobby_players_list->lock_ui(false);
    lobby_room_connector->lock_ui(false);
    difficulty_selector->set_disabled(!lobby_owner);
}

// Requires exactly one row; otherwise it logs two chat lines and unlocks. The session data is
// cleared and filled with the difficulty and that one player before the game scene loads.
void LobbyScreen::start_offline_game() {
    if (lobby_players_list->get_current_players().size() != 1U) {
        lobby_chat_interface->add_message(START_FAILED_LINE, true);
        lobby_chat_interface->add_message(UNKNOWN_ERROR_LINE, true);
        lock_ui(false);
        return;
    }
    const GamePlayer player = GamePlayer::from(lobby_players_list->get_first_lobby_player());
    if (game_session_data != nullptr) {
        game_session_data->clear();
        game_session_data->set_difficulty(difficulty);
        game_session_data->set_local_player_id(player.get_player_id());
        game_session_data->set_is_lobby_owner(player.is_lobby_owner());
        game_session_data->add_player(player);
    }
    LoadingScreen::switch_scene(screen_scenes::GAME, get_tree());
}

void LobbyScreen::on_request_exit() {
    // The home screen closes the connection and stops the links and devices.
    LoadingScreen::switch_scene(screen_scenes::HOME, get_tree());
}

// Capture follows the toggle; without voice chat the toggle does nothing.
void LobbyScreen::on_mic_toggled(bool is_enabled) {
    if (voice_chat != nullptr) {
        voice_chat->set_process_capture_data(is_enabled);
    }
}
