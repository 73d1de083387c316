/*
 * Runs a match. On entering the tree it looks up the global services and registers the scene's
 * network monitors with the sync coordinator and a local message bus. It then spawns one soldier
 * per session player at that player's spawn point. At runtime it counts down the game timer,
 * passes mic toggles to voice chat, and reacts to sync-server messages and player departures.
 * Every way of ending the game goes through end_game, which records a reason and switches once to
 * the game-over scene; _exit_tree undoes the registrations made on entry.
 */
#include "screens/game_screen.h"

#include "assets/characters/roman_soldier.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/global_signal_carrier.h"
#include "autoload/network_traversal_manager.h"
#include "autoload/sync_manager.h"
#include "network_event_monitors/enemy_manager.h"
#include "network_event_monitors/falling_spears_manager.h"
#include "network_event_monitors/functional_game_message_bus.h"
#include "network_event_monitors/gold_manager.h"
#include "network_event_monitors/heartbeat_manager.h"
#include "screens/loading_screen.h"
#include "screens/mic_toggle.h"
#include "util/enum_util.h"
#include "util/function_name_resolver.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"
#include "voice_chat/voice_chat.h"

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <spdlog/spdlog.h>

#include <array>
#include <optional>
#include <vector>

using namespace godot;

namespace {

template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<GameScreen, Method>();
}

constexpr const char *TIMEOUT_SIGNAL = "timeout";
// Requested on entry, so that the end of the game finds its screen loaded.
constexpr std::array<const char *, 1> NEXT_SCENES = {GameScreen::GAME_OVER_SCENE_PATH};

} // namespace

// The bus is created with the screen, so register_game_objects_with_message_bus always has a valid
// pointer to return.
GameScreen::GameScreen() : game_message_bus(std::make_unique<FunctionalGameMessageBus>()) {}

GameScreen::~GameScreen() = default;

void GameScreen::_bind_methods() {
    // These four handlers are bound under the sync manager's own signal names, which lets
    // connect_sync_signals build each Callable from the signal name alone; renaming either side
    // breaks that link.
    ClassDB::bind_method(D_METHOD(SyncManager::SIGNAL_CONNECTED), &GameScreen::sync_on_connect);
    ClassDB::bind_method(D_METHOD(SyncManager::SIGNAL_ERROR, "error"), &GameScreen::sync_on_error);
    ClassDB::bind_method(D_METHOD(SyncManager::SIGNAL_MESSAGE_RECEIVED, "message"), &GameScreen::sync_on_message);
    ClassDB::bind_method(D_METHOD(SyncManager::SIGNAL_DISCONNECTED), &GameScreen::sync_on_close);
    ClassDB::bind_method(D_METHOD(bound_name<&GameScreen::on_game_over_timer_tick>()),
                         &GameScreen::on_game_over_timer_tick);
    ClassDB::bind_method(D_METHOD(bound_name<&GameScreen::on_player_disconnected>()),
                         &GameScreen::on_player_disconnected);
    ClassDB::bind_method(D_METHOD(bound_name<&GameScreen::on_mic_toggled>(), "is_enabled"),
                         &GameScreen::on_mic_toggled);
    ClassDB::bind_method(D_METHOD(bound_name<&GameScreen::end_game_on_lost_connection>()),
                         &GameScreen::end_game_on_lost_connection);
}

// Order matters here. Global nodes come before voice setup and monitor lookup, and monitors come
// before registration, which has_monitors gates. Registration comes before spawning, because
// spawn_players needs game_sync_coordinator, which is set only when registration succeeds.
void GameScreen::_enter_tree() {
    if (GDUtil::is_editor_mode()) {
        return;
    }
    LoadingScreen::preload(NEXT_SCENES);
    look_up_global_nodes();
    set_up_voice();
    if (signal_carrier != nullptr) {
        const Callable departure(this, bound_name<&GameScreen::on_player_disconnected>());
        // Checked first so that entering the tree again does not add a second connection to the
        // same handler.
        if (!signal_carrier->is_connected(GlobalSignalCarrier::SIGNAL_PLAYER_DISCONNECTED, departure)) {
            GDUtil::connect(signal_carrier, GlobalSignalCarrier::SIGNAL_PLAYER_DISCONNECTED, departure, 0);
        }
    }
    look_up_monitors();
    register_networking_services();
    register_game_objects_with_message_bus();
    spawn_players();

    // The connection may have dropped while the loading screen was up: nobody would hear the
    // server's game-over message.
    const bool online = game_session_data != nullptr && game_session_data->is_playing_online();
    if (online && (sync_manager == nullptr || !sync_manager->is_connected())) {
        SPDLOG_WARN("The game started online without a connection to sync services");
        // Deferred so the scene switch runs after this entry has returned, not from inside
        // _enter_tree.
        call_deferred(bound_name<&GameScreen::end_game_on_lost_connection>());
    }
}

void GameScreen::look_up_global_nodes() {
    sync_manager = get_node<SyncManager>(SyncManager::NODE_PATH);
    game_session_data = get_node<GameSessionData>(GameSessionData::NODE_PATH);
    signal_carrier = get_node<GlobalSignalCarrier>(GlobalSignalCarrier::NODE_PATH);
    network_traversal_manager = get_node<NetworkTraversalManager>(NetworkTraversalManager::NODE_PATH);
    // Optional: without a voice node the game runs without voice.
    voice_chat = Object::cast_to<VoiceChat>(get_node_or_null(NodePath(VoiceChat::NODE_PATH)));
}

void GameScreen::set_up_voice() {
    if (voice_chat == nullptr) {
        return;
    }
    // Offline play stops the voice devices instead of switching them to network mode.
    if (game_session_data != nullptr && game_session_data->is_playing_online()) {
        voice_chat->set_audio_process_mode(AudioProcessManager::NETWORK);
    } else {
        voice_chat->stop_all_devices();
    }
}

void GameScreen::look_up_monitors() {
    gold_manager = get_node<GoldManager>(GOLD_MANAGER_NAME);
    enemy_manager = get_node<EnemyManager>(ENEMY_MANAGER_NAME);
    falling_spears_manager = get_node<FallingSpearsManager>(FALLING_SPEARS_MANAGER_NAME);
    heartbeat_manager = get_node<HeartbeatManager>(HEARTBEAT_MANAGER_NAME);
}

// Registration and the message bus both need all four monitors; if one is missing, wiring is
// skipped entirely rather than done in part.
bool GameScreen::has_monitors() const {
    return enemy_manager != nullptr && falling_spears_manager != nullptr && gold_manager != nullptr &&
           heartbeat_manager != nullptr;
}

void GameScreen::register_networking_services() {
    auto *coordinator = get_node<GameSyncCoordinator>(GameSyncCoordinator::NODE_PATH);
    if (coordinator == nullptr || !has_monitors()) {
        SPDLOG_ERROR("Cannot wire the game: the coordinator or a monitor is missing");
        return;
    }
    // roman_soldier_manager is a member object passed by reference, while the monitors are scene
    // nodes passed by pointer. Each monitor registers both as a sync and as an observer, and
    // unregister_networking_services mirrors this chain.
    coordinator->reclaim_ice_callbacks()
        ->register_observer(roman_soldier_manager)
        ->register_sync(enemy_manager)
        ->register_observer(enemy_manager)
        ->register_sync(falling_spears_manager)
        ->register_observer(falling_spears_manager)
        ->register_sync(gold_manager)
        ->register_observer(gold_manager)
        ->register_sync(heartbeat_manager)
        ->register_observer(heartbeat_manager);
    // Stored only after a full registration, so _exit_tree unregisters only when there is
    // something to undo.
    game_sync_coordinator = coordinator;
    connect_sync_signals();
}

void GameScreen::connect_sync_signals() {
    if (sync_manager == nullptr) {
        return;
    }
    for (const char *signal : {SyncManager::SIGNAL_CONNECTED, SyncManager::SIGNAL_MESSAGE_RECEIVED,
                               SyncManager::SIGNAL_ERROR, SyncManager::SIGNAL_DISCONNECTED}) {
        // The handler's method name equals the signal name, as bound in _bind_methods.
        const Callable handler(this, signal);
        if (!sync_manager->is_connected(signal, handler)) {
            GDUtil::connect(sync_manager, signal, handler, 0);
        }
    }
}

FunctionalGameMessageBus *GameScreen::register_game_objects_with_message_bus() {
    // Returns the bus unchanged rather than null, so callers can chain on it either way.
    if (game_session_data == nullptr || !has_monitors()) {
        return game_message_bus.get();
    }
    return game_message_bus->register_source(game_session_data)
        ->register_source(gold_manager)
        ->register_source(enemy_manager)
        ->register_source(&roman_soldier_manager)
        ->register_source(falling_spears_manager)
        ->register_source(heartbeat_manager);
}

void GameScreen::spawn_players() {
    if (game_session_data == nullptr || game_sync_coordinator == nullptr) {
        return;
    }
    Window *root = get_tree()->get_root();
    const Node *spawn_points = get_node_or_null(NodePath(SPAWN_POINTS_NAME));
    const int spawn_count = spawn_points != nullptr ? spawn_points->get_child_count() : 0;
    // With no spawn-point children, spawn_count is 0 and every soldier keeps a default Vector3,
    // the origin.
    if (spawn_count == 0) {
        SPDLOG_WARN("The game scene has no spawn points: the soldiers start at the origin");
    }
    for (const auto &[player_id, player] : game_session_data->get_players()) {
        const bool local = player_id == game_session_data->get_local_player_id();
        // Out-of-range indices fall back to the first point. With 3 points, index 5 or -1 becomes
        // 0, so players can share a point.
        int index = player.get_spawn_index();
        if (index < 0 || index >= spawn_count) {
            index = 0;
        }
        Vector3 position;
        if (spawn_count > 0) {
            // A child that is not a Node3D leaves the soldier at the origin.
            if (const auto *point = Object::cast_to<Node3D>(spawn_points->get_child(index))) {
                position = point->get_position();
            }
        }
        RomanSoldier *soldier = roman_soldier_manager.create_roman_soldier(player_id, local);
        if (soldier == nullptr) {
            SPDLOG_ERROR("Cannot create the soldier of player {}", player_id);
            continue;
        }
        // The soldier is parented to the window root, not to this screen, then given its camera,
        // name and position; its remote position starts equal to the local one.
        root->add_child(soldier);
        soldier->set_camera_current(local)->set_player_name(player.get_username())->set_position(position);
        soldier->set_remote_position(position);
    }
}

void GameScreen::_ready() {
    if (GDUtil::is_editor_mode()) {
        return;
    }
    fps_label = GDUtil::find_node<Label>(this, FPS_LABEL_NAME);
    heartbeat_manager = GDUtil::find_node<HeartbeatManager>(this, HEARTBEAT_MANAGER_NAME);
    time_remaining_label = GDUtil::find_node<Label>(this, TIME_REMAINING_LABEL_NAME);
    mic_toggle = GDUtil::find_node<MicToggle>(this, MIC_TOGGLE_PATH);
    if (mic_toggle != nullptr) {
        // The toggle starts by showing whether voice chat is already capturing; without voice chat
        // it starts off.
        mic_toggle->set_default_enabled(voice_chat != nullptr && voice_chat->is_process_capture_data());
        GDUtil::connect(mic_toggle, MicToggle::SIGNAL_MIC_CAPTURE_TOGGLE,
                        Callable(this, bound_name<&GameScreen::on_mic_toggled>()), 0);
    }
    game_over_timer = GDUtil::find_node<Timer>(this, GAME_OVER_TIMER_NAME);
    if (game_over_timer != nullptr) {
        GDUtil::connect(game_over_timer, TIMEOUT_SIGNAL,
                        Callable(this, bound_name<&GameScreen::on_game_over_timer_tick>()), 0);
    }
}

void GameScreen::_process(double /*delta*/) {
    if (GDUtil::is_editor_mode() || fps_label == nullptr) {
        return;
    }
    // The engine reports frames per second as a floating value; the cast drops the fraction, so
    // 59.8 shows as 59.
    const auto fps = static_cast<std::int64_t>(Engine::get_singleton()->get_frames_per_second());
    fps_label->set_text("FPS: " + String::num_int64(fps));
}

void GameScreen::_physics_process(double /*delta*/) {}

void GameScreen::on_game_over_timer_tick() {
    if (time_remaining_label == nullptr) {
        return;
    }
    // The countdown lives in the label text, and each timeout lowers it by one, e.g. "3" becomes
    // "2". At "1" or below, or for non-numeric text (to_int gives 0), the timer stops instead.
    const std::int64_t remaining = time_remaining_label->get_text().to_int();
    if (remaining > 1) {
        time_remaining_label->set_text(String::num_int64(remaining - 1));
        return;
    }
    if (game_over_timer != nullptr) {
        game_over_timer->stop();
    }
    // The owner's end of the countdown ends the game for everybody, through the server.
    if (is_lobby_owner()) {
        end_game(GameSessionData::TIME_OVER);
    }
}

void GameScreen::on_player_disconnected(std::int64_t player_id) {
    if (game_session_data == nullptr) {
        return;
    }
    const std::int64_t lobby_owner = game_session_data->get_lobby_owner_id();
    // The peer that reported us lost its link to us; we did not leave.
    if (player_id == game_session_data->get_local_player_id()) {
        SPDLOG_WARN("Ignoring a departure report about the local player {}", player_id);
        return;
    }
    // The network link is dropped before the soldier check, so it is released even for a player
    // with no soldier.
    if (network_traversal_manager != nullptr) {
        network_traversal_manager->disconnect_player(player_id);
    }
    // When remove_player returns false, nothing more happens: the monitors are not told and the
    // owner check is skipped.
    if (!roman_soldier_manager.remove_player(player_id)) {
        return;
    }
    if (enemy_manager != nullptr) {
        enemy_manager->player_disconnected(player_id);
    }
    if (heartbeat_manager != nullptr) {
        heartbeat_manager->player_disconnected(player_id);
    }
    // Every client ends its game when the owner leaves, not only the owner's own client.
    if (player_id == lobby_owner) {
        SPDLOG_WARN("Lobby owner disconnected. Stopping the game");
        end_game(GameSessionData::HOST_DISCONNECTED);
    }
}

void GameScreen::on_mic_toggled(bool is_enabled) {
    if (voice_chat != nullptr) {
        voice_chat->set_process_capture_data(is_enabled);
    }
}

void GameScreen::sync_on_message(const PackedByteArray &message) {
    // An empty optional means the bytes did not yield a sync message, and such payloads are
    // dropped silently.
    const std::optional<const flatsync::SyncMessage *> root = SyncManager::get_sync_message(message);
    if (!root) {
        return;
    }
    const flatsync::SyncMessage *sync_message = *root;
    // This screen handles only game-over and player-state messages; any other type is logged by
    // name and ignored.
    switch (sync_message->message_type()) {
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_OVER:
            sync_game_over(sync_message->message_as_RESPONSE_GAME_OVER());
            return;
        case flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED:
            sync_player_disconnected(sync_message->message_as_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED());
            return;
        default:
            SPDLOG_WARN("Ignoring message: {}", EnumUtil::to_string(sync_message->message_type()));
            return;
    }
}

void GameScreen::sync_game_over(const flatsync::GameOverResponse *response) {
    // Verification lets no game-over message through without its value; kept safe all the same.
    if (response == nullptr) {
        SPDLOG_WARN("Dropping a game over message without its score");
        return;
    }
    SPDLOG_INFO("Game over message received from Sync with score {}", response->score());
    // Once the game is ending, the score is frozen, so a late game-over message cannot change what
    // the game-over screen shows.
    if (game_session_data != nullptr && !game_ending) {
        game_session_data->set_game_score(response->score());
    }
    // end_game itself returns early when session data is missing or the game is already ending.
    end_game(GameSessionData::TIME_OVER);
}

void GameScreen::sync_player_disconnected(const flatsync::GameRoomPlayerStateChangedResponse *response) {
    if (response == nullptr) {
        SPDLOG_WARN("Dropping a player state change message without its value");
        return;
    }
    // FlatBuffers returns the default value for an absent scalar, so without this check a message
    // with no state would read as the enum's default.
    const bool has_state =
        flatbuffers::IsFieldPresent(response, flatsync::GameRoomPlayerStateChangedResponse::VT_STATE);
    if (!has_state || response->state() != flatsync::GameRoomPlayerState_PlayerLeave) {
        SPDLOG_WARN("Ignoring player state change message: {}", EnumUtil::to_string(response->state()));
        return;
    }
    const flatsync::LobbyPlayer *player = response->player();
    if (player == nullptr) {
        SPDLOG_WARN("Dropping a player leave message without its player");
        return;
    }
    const std::int64_t player_id = player->player_id();
    SPDLOG_INFO("Player disconnected (from Sync): {}", player_id);
    on_player_disconnected(player_id);
}

// The screen never starts a connection, so a connect event is only logged.
void GameScreen::sync_on_connect() {
    SPDLOG_CRITICAL("Sync connected but no connection attempt should have been made. Ignoring...");
}

void GameScreen::sync_on_error(const String &error) {
    SPDLOG_ERROR("Synced received error: {}", GDStringUtil::to_string(error));
}

void GameScreen::sync_on_close() {
    SPDLOG_ERROR("Connection to sync services closed");
    // In offline play a closed connection is expected and does not end the game.
    if (game_session_data != nullptr && game_session_data->is_playing_online()) {
        SPDLOG_WARN("Stopping the game due to sync connection failure");
        end_game(GameSessionData::CONNECTION_LOST);
    }
}

// Unlike sync_on_close, this does not check for online play; its caller in _enter_tree has already
// done so.
void GameScreen::end_game_on_lost_connection() {
    SPDLOG_WARN("Stopping the game due to sync connection failure");
    end_game(GameSessionData::CONNECTION_LOST);
}

bool GameScreen::is_lobby_owner() const {
    return game_session_data != nullptr && game_session_data->is_lobby_owner();
}

void GameScreen::end_game(GameSessionData::REASON_FINISHED reason) {
    // A second call keeps the first reason. For example, a host departure after the timer already
    // ended the game leaves TIME_OVER in place.
    if (game_ending) {
        SPDLOG_INFO("The game is already ending; not ending it again with reason {}", EnumUtil::to_string(reason));
        return;
    }
    if (game_session_data == nullptr || !is_inside_tree()) {
        return;
    }
    // The flag is set and the reason stored before the switch, so the game-over screen reads the
    // reason on load and later calls are refused.
    game_ending = true;
    game_session_data->set_reason_for_game_finishing(reason);
    LoadingScreen::switch_scene(GAME_OVER_SCENE_PATH, get_tree(), {});
}

void GameScreen::_exit_tree() {
    if (GDUtil::is_editor_mode()) {
        return;
    }
    // Unloads the preloaded game-over scene and clears the traversal callbacks before the monitors
    // are unregistered.
    LoadingScreen::unload(NEXT_SCENES);
    if (network_traversal_manager != nullptr) {
        network_traversal_manager->clear_callbacks();
    }
    unregister_networking_services();
}

void GameScreen::unregister_networking_services() {
    if (game_sync_coordinator == nullptr) {
        return;
    }
    game_sync_coordinator->unregister_observer(roman_soldier_manager)
        ->unregister_sync(enemy_manager)
        ->unregister_observer(enemy_manager)
        ->unregister_sync(falling_spears_manager)
        ->unregister_observer(falling_spears_manager)
        ->unregister_sync(gold_manager)
        ->unregister_observer(gold_manager)
        ->unregister_sync(heartbeat_manager)
        ->unregister_observer(heartbeat_manager);
    // Cleared so that a repeated call returns at the null check instead of unregistering twice.
    game_sync_coordinator = nullptr;
}
