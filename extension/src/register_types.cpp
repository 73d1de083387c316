/*
 * Registers the extension's engine-facing classes with the engine's class database and exports the
 * C entry point the engine calls when it loads the library. The entry point sets the spdlog output
 * pattern, then hands the initialize and terminate callbacks to the godot-cpp binding.
 * Registration happens only when the scene initialization level is reached.
 */
#include "register_types.h"

#include <gdextension_interface.h>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/godot.hpp>
#include <spdlog/spdlog.h>

#include "assets/characters/roman_soldier.h"
#include "assets/combat/falling_spear.h"
#include "assets/combat/orbiter.h"
#include "assets/consumables/gold.h"
#include "assets/enemies/enemy.h"
#include "autoload/game_lifecycle_manager.h"
#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/global_signal_carrier.h"
#include "autoload/network_traversal_manager.h"
#include "autoload/settings.h"
#include "autoload/sync_manager.h"
#include "control/damage_indicator.h"
#include "control/focus_line_edit.h"
#include "control/primary_combat_button.h"
#include "control/touch_event_listener.h"
#include "control/touch_screen_interface.h"
#include "network_event_monitors/enemy_manager.h"
#include "network_event_monitors/falling_spears_manager.h"
#include "network_event_monitors/gold_manager.h"
#include "network_event_monitors/heartbeat_manager.h"
#include "screen_ui/lobby_screen/lobby_chat_interface.h"
#include "screen_ui/lobby_screen/lobby_player.h"
#include "screen_ui/lobby_screen/lobby_players_list.h"
#include "screen_ui/lobby_screen/lobby_room_connector.h"
#include "screens/game_over_screen.h"
#include "screens/game_screen.h"
#include "screens/home_screen.h"
#include "screens/loading_screen.h"
#include "screens/lobby_screen.h"
#include "screens/mic_tester.h"
#include "screens/mic_toggle.h"
#include "screens/settings_screen.h"
#include "voice_chat/voice_chat.h"

using namespace godot;

namespace {
// spdlog pattern: %^ and %$ wrap the coloured span, followed by local date and time, thread id
// (%t), level name (%l), source file and line (%s:%#) and the message (%v). File and line are
// filled only for calls made through the SPDLOG_ macros, which pass the source location.
constexpr const char *LOG_PATTERN = "%^%Y-%m-%d %H:%M:%S | %t | %l | %s:%# | %v%$";
}

void initialize_quillmoor_module(ModuleInitializationLevel level) {
    // The engine calls this once per initialization level, and the classes below need scene-level
    // types, so every other level returns here.
    if (level != MODULE_INITIALIZATION_LEVEL_SCENE) {
        return;
    }

    // The engine shows the classes in this order; keep it when adding classes.
    GDREGISTER_CLASS(RomanSoldier);
    GDREGISTER_CLASS(Gold);
    GDREGISTER_CLASS(FallingSpear);
    GDREGISTER_CLASS(Orbiter);
    GDREGISTER_CLASS(Enemy);
    GDREGISTER_CLASS(EnemyManager);
    GDREGISTER_CLASS(GoldManager);
    GDREGISTER_CLASS(FallingSpearsManager);
    GDREGISTER_CLASS(HeartbeatManager);
    // These are registered as runtime classes, so the editor does not run their virtual callbacks
    // such as _ready or _process; those run only in the game.
    GDREGISTER_RUNTIME_CLASS(GameLifeCycleManager);
    GDREGISTER_RUNTIME_CLASS(SyncManager);
    GDREGISTER_RUNTIME_CLASS(NetworkTraversalManager);
    GDREGISTER_RUNTIME_CLASS(GameSyncCoordinator);
    GDREGISTER_RUNTIME_CLASS(GameSessionData);
    GDREGISTER_RUNTIME_CLASS(GlobalSignalCarrier);
    GDREGISTER_RUNTIME_CLASS(Settings);
    GDREGISTER_RUNTIME_CLASS(VoiceChat);
    GDREGISTER_CLASS(HomeScreen);
    GDREGISTER_CLASS(SettingsScreen);
    GDREGISTER_CLASS(GameScreen);
    GDREGISTER_CLASS(LobbyScreen);
    GDREGISTER_CLASS(GameOverScreen);
    GDREGISTER_CLASS(LoadingScreen);
    GDREGISTER_CLASS(LobbyPlayer);
    GDREGISTER_CLASS(LobbyPlayersList);
    GDREGISTER_CLASS(LobbyRoomConnector);
    GDREGISTER_CLASS(LobbyChatInterface);
    GDREGISTER_CLASS(MicToggle);
    GDREGISTER_CLASS(MicTester);
    GDREGISTER_CLASS(FocusLineEdit);
    GDREGISTER_CLASS(DamageIndicator);
    GDREGISTER_CLASS(TouchEventListener);
    GDREGISTER_CLASS(TouchScreenInterface);
    GDREGISTER_CLASS(PrimaryCombatButton);
}

// No cleanup is done at any level.
void uninitialize_quillmoor_module(ModuleInitializationLevel) {}

extern "C" {

// The engine finds this function by its unmangled C name, and the value of init() tells it whether
// loading succeeded.
GDExtensionBool GDE_EXPORT quillmoor_init_extension(GDExtensionInterfaceGetProcAddress get_proc_address,
                                                    GDExtensionClassLibraryPtr library,
                                                    GDExtensionInitialization *initialization) {
    GDExtensionBinding::InitObject init_object(get_proc_address, library, initialization);
    init_object.register_initializer(initialize_quillmoor_module);
    init_object.register_terminator(uninitialize_quillmoor_module);
    // Levels below scene are not passed to this library, which matches the early return in the
    // initializer.
    init_object.set_minimum_library_initialization_level(MODULE_INITIALIZATION_LEVEL_SCENE);

    // The pattern is set here, before the engine calls the initializer, so every later log line
    // uses local time and this layout.
    spdlog::set_pattern(LOG_PATTERN, spdlog::pattern_time_type::local);

    return init_object.init();
}
}
