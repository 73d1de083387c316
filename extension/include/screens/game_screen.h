#pragma once

#include "autoload/game_session_data.h"
#include "network_event_monitors/roman_soldier_manager.h"

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <schemas/sync_message_generated.h>

#include <cstdint>
#include <memory>

namespace godot {
class Label;
class Timer;
} // namespace godot

class EnemyManager;
class FallingSpearsManager;
class FunctionalGameMessageBus;
class GameSyncCoordinator;
class GlobalSignalCarrier;
class GoldManager;
class HeartbeatManager;
class MicToggle;
class NetworkTraversalManager;
class SyncManager;
class VoiceChat;

// The screen of a running game, root of "res://screens/GameScreen.tscn". Its tree entry wires the
// game before any child's ready step (the monitors ask the message bus there): the coordinator
// takes the ICE callbacks, the soldier registry and the four monitors register with it, the bus is
// filled, and one soldier per session player joins the root window at its spawn point. It then
// runs the countdown, shows the frame rate, forwards the microphone toggle and ends the game, once,
// by switching to the game-over screen with the reason in the session data.
class GameScreen : public godot::Control {
    GDCLASS(GameScreen, godot::Control)

public:
    static constexpr const char *SCENE_PATH = "res://screens/GameScreen.tscn";
    static constexpr const char *GAME_OVER_SCENE_PATH = "res://screens/GameOverScreen.tscn";

    static constexpr const char *FPS_LABEL_NAME = "FPSCounterLabel";
    static constexpr const char *TIME_REMAINING_LABEL_NAME = "TimeRemainingLabel";
    static constexpr const char *MIC_TOGGLE_PATH = "MicToggleContainer/MicToggle";
    static constexpr const char *GAME_OVER_TIMER_NAME = "GameOverTimer";
    static constexpr const char *SPAWN_POINTS_NAME = "SpawnPoints";
    static constexpr const char *ENEMY_MANAGER_NAME = "EnemyManager";
    static constexpr const char *GOLD_MANAGER_NAME = "GoldManager";
    static constexpr const char *FALLING_SPEARS_MANAGER_NAME = "FallingSpearsManager";
    static constexpr const char *HEARTBEAT_MANAGER_NAME = "HeartbeatManager";

    GameScreen();
    ~GameScreen() override;

    GameScreen(const GameScreen &) = delete;
    GameScreen &operator=(const GameScreen &) = delete;

    void _enter_tree() override;
    void _ready() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;
    void _exit_tree() override;

    // The sync manager's signals, bound under their names.
    void sync_on_connect();
    void sync_on_error(const godot::String &error);
    void sync_on_message(const godot::PackedByteArray &message);
    void sync_on_close();

    void on_game_over_timer_tick();
    void on_player_disconnected(std::int64_t player_id);
    void on_mic_toggled(bool is_enabled);

    void register_networking_services();
    FunctionalGameMessageBus *register_game_objects_with_message_bus();
    void spawn_players();
    void sync_player_disconnected(const flatsync::GameRoomPlayerStateChangedResponse *response);
    void sync_game_over(const flatsync::GameOverResponse *response);
    [[nodiscard]] bool is_lobby_owner() const;

    // Reached by a deferred call from the tree entry: a switch must not start inside it.
    void end_game_on_lost_connection();

    [[nodiscard]] RomanSoldierManager &get_soldiers() { return roman_soldier_manager; }
    [[nodiscard]] FunctionalGameMessageBus &get_message_bus() { return *game_message_bus; }
    [[nodiscard]] EnemyManager *get_enemy_manager() const { return enemy_manager; }
    [[nodiscard]] GoldManager *get_gold_manager() const { return gold_manager; }
    [[nodiscard]] FallingSpearsManager *get_falling_spears_manager() const { return falling_spears_manager; }
    [[nodiscard]] HeartbeatManager *get_heartbeat_manager() const { return heartbeat_manager; }
    // An end condition has acted; later ones do nothing.
    [[nodiscard]] bool is_game_ending() const { return game_ending; }

protected:
    static void _bind_methods();

private:
    void look_up_global_nodes();
    void set_up_voice();
    void look_up_monitors();
    void connect_sync_signals();
    void unregister_networking_services();
    [[nodiscard]] bool has_monitors() const;
    // The first end condition of a game switches to the game-over screen; later ones are logged.
    void end_game(GameSessionData::REASON_FINISHED reason);

    SyncManager *sync_manager = nullptr;
    NetworkTraversalManager *network_traversal_manager = nullptr;
    GameSyncCoordinator *game_sync_coordinator = nullptr;
    GameSessionData *game_session_data = nullptr;
    HeartbeatManager *heartbeat_manager = nullptr;
    GlobalSignalCarrier *signal_carrier = nullptr;
    VoiceChat *voice_chat = nullptr;
    godot::Label *fps_label = nullptr;
    godot::Label *time_remaining_label = nullptr;
    MicToggle *mic_toggle = nullptr;
    godot::Timer *game_over_timer = nullptr;
    EnemyManager *enemy_manager = nullptr;
    GoldManager *gold_manager = nullptr;
    FallingSpearsManager *falling_spears_manager = nullptr;
    RomanSoldierManager roman_soldier_manager;
    std::unique_ptr<FunctionalGameMessageBus> game_message_bus;
    bool game_ending = false;
};
