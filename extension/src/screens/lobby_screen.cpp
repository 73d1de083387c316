#include "screens/lobby_screen.h"

#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/network_traversal_manager.h"
#include "autoload/settings.h"
#include "autoload/sync_manager.h"
#include "debug_config/debug_config.h"
#include "screen_ui/lobby_screen/lobby_chat_interface.h"
#include "screen_ui/lobby_screen/lobby_players_list.h"
#include "screen_ui/lobby_screen/lobby_room_connector.h"
#include "screens/loading_screen.h"
#include "screens/mic_toggle.h"
#include "sync/events/authentication_request.h"
#include "sync/events/join_game_room_request.h"
#include "sync/events/play_again_request.h"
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

namespace {

template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<LobbyScreen, Method>();
}

constexpr const char *FONT_COLOR = "font_color";
constexpr const char *UI_CANCEL = "ui_cancel";

template <auto Method> void connect_to(Object *source, const char *signal, LobbyScreen *screen) {
    GDUtil::connect(source, signal, Callable(screen, bound_name<Method>()), 0);
}

} // namespace

LobbyScreen::LobbyScreen() : os_api(OsAPIFactory::get_os_api()) {}

LobbyScreen::~LobbyScreen() {
    pending_ice_joins.clear();
    os_api.reset();
}

void LobbyScreen::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::sync_on_connect>()), &LobbyScreen::sync_on_connect);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::sync_on_message>(), "message"),
                         &LobbyScreen::sync_on_message);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::sync_on_error>(), "error"), &LobbyScreen::sync_on_error);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyScreen::sync_on_close>()), &LobbyScreen::sync_on_close);
}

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

bool LobbyScreen::has_every_widget() const {
    return mic_toggle != nullptr && lobby_room_connector != nullptr && player_name_label != nullptr &&
           player_level_label != nullptr && connection_status_label != nullptr && exit_button != nullptr &&
           difficulty_selector != nullptr && start_button != nullptr && lobby_players_list != nullptr &&
           lobby_chat_interface != nullptr;
}

void LobbyScreen::_ready() {
    find_widgets();
    if (!has_every_widget()) {
        // The engine's look-up has named what is missing; a lobby without its widgets stays inert.
        SPDLOG_ERROR("The lobby screen's scene lacks some of its nodes");
        set_physics_process(false);
        return;
    }
    const bool editor = GDUtil::is_editor_mode();
    if (!editor && game_sync_coordinator != nullptr) {
        game_sync_coordinator->reclaim_ice_callbacks();
    }
    local_player_id = 0;
    set_loading();
    if (!editor && sync_manager != nullptr) {
        connect_to<&LobbyScreen::sync_on_connect>(sync_manager, SyncManager::SIGNAL_CONNECTED, this);
        connect_to<&LobbyScreen::sync_on_message>(sync_manager, SyncManager::SIGNAL_MESSAGE_RECEIVED, this);
        connect_to<&LobbyScreen::sync_on_error>(sync_manager, SyncManager::SIGNAL_ERROR, this);
        connect_to<&LobbyScreen::sync_on_close>(sync_manager, SyncManager::SIGNAL_DISCONNECTED, this);
        if (sync_manager->is_connected()) {
            SPDLOG_INFO("Sync service is already connected and the game is up to date. Sending authentication "
                        "request...");
            sync_manager->send(*generate_authentication_request());
        } else {
            sync_manager->start();
        }
        if (game_session_data != nullptr) {
            game_session_data->clear();
        }
    }
    set_physics_process(false);
}

void LobbyScreen::_input(const Ref<InputEvent> &event) {
    if (event.is_null() || !event->is_action_pressed(UI_CANCEL, false) || exit_button == nullptr ||
        exit_button->is_disabled()) {
        return;
    }
    LoadingScreen::switch_scene(screen_scenes::HOME, get_tree());
}

void LobbyScreen::_exit_tree() {
    if (GDUtil::is_editor_mode()) {
        return;
    }
    if (game_sync_coordinator != nullptr) {
        game_sync_coordinator->reclaim_ice_callbacks();
    }
    LoadingScreen::unload(NEXT_SCENES);
}

void LobbyScreen::sync_on_connect() {
    SPDLOG_INFO("Successfully connected to websocket client");
}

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

void LobbyScreen::show_player_labels(bool shown) {
    if (shown) {
        player_level_label->set_text(String::num_int64(PLAYER_LEVEL));
        player_name_label->set_text(get_username());
    }
    player_level_label->set_visible(shown);
    player_name_label->set_visible(shown);
}

void LobbyScreen::select_middle_difficulty() {
    difficulty_selector->select(difficulty_selector->get_item_count() / 2);
}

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
}

void LobbyScreen::set_game_is_outdated() {
    set_offline();
    connection_status_label->set_text(OUTDATED_TEXT);
}

void LobbyScreen::lock_ui(bool locked) {
    exit_button->set_disabled(locked);
    start_button->set_disabled(locked);
    lobby_players_list->lock_ui(locked);
    lobby_room_connector->lock_ui(locked);
    difficulty_selector->set_disabled(locked || !lobby_owner);
}

void LobbyScreen::enable_start_button_if_applicable() {
    const bool startable = lobby_owner && lobby_players_list->is_everyone_ready() && pending_ice_joins.empty();
    start_button->set_disabled(!startable);
}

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

std::unique_ptr<sync_events::AuthenticationRequest> LobbyScreen::generate_authentication_request() const {
    return std::make_unique<sync_events::AuthenticationRequest>(GDStringUtil::to_string(get_username()), PLAYER_LEVEL);
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_sync_request(const flatsync::SyncMessage *message) {
    switch (message->message_type()) {
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_WELCOME_MESSAGE:
            return process_welcome_message(message->message_as_RESPONSE_WELCOME_MESSAGE());
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_AUTHENTICATE_PLAYER:
            return process_authenticate_response(message->message_as_RESPONSE_AUTHENTICATE_PLAYER());
        default:
            return nullptr;
    }
}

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
    return generate_authentication_request();
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_authenticate_response(const flatsync::AuthenticatePlayerResponse *response) {
    local_player_id = response != nullptr ? response->player_id() : 0;
    SPDLOG_INFO("Received authentication response with player id: {}", local_player_id);
    if (game_session_data != nullptr && game_session_data->reset_play_again()) {
        SPDLOG_INFO("Sending a play again request");
        return std::make_unique<sync_events::PlayAgainRequest>();
    }
    SPDLOG_INFO("Sending a request to join a new, fresh room");
    return std::make_unique<sync_events::JoinGameRoomRequest>(true, std::string());
}
