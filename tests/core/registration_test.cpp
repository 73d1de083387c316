#include <gtest/gtest.h>

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin/class_db_introspection.hpp>
#include <godot_standin/extension_loader.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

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
#include "register_types.h"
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

// C linkage so the test can pass the exported entry point to ExtensionLibrary and call it
// directly.
extern "C" GDExtensionBool quillmoor_init_extension(GDExtensionInterfaceGetProcAddress, GDExtensionClassLibraryPtr,
                                                    GDExtensionInitialization *);

namespace {

using namespace godot;
using godot::standin::ClassDBIntrospection;
using godot::standin::ExtensionLibrary;

// Succeeds only when the object really is the library's class. The engine-base placeholder made in
// the editor fails the cast even though it reports the library class name.
template <typename T> bool is_library_instance(Object *object) {
    return Object::cast_to<T>(object) != nullptr;
}

// One row per registered class. runtime marks the classes expected to become placeholders in the
// editor.
struct ExpectedClass {
    const char *name;
    const char *base;
    bool runtime;
    // A function pointer lets the constexpr table carry a type-specific cast check for each row.
    bool (*is_library_instance)(Object *);
};

// The classes built so far, in the order the engine must see them.
constexpr ExpectedClass EXPECTED_CLASSES[] = {
    {"RomanSoldier", "CharacterBody3D", false, &is_library_instance<RomanSoldier>},
    {"Gold", "RigidBody3D", false, &is_library_instance<Gold>},
    {"FallingSpear", "RigidBody3D", false, &is_library_instance<FallingSpear>},
    {"Orbiter", "Node3D", false, &is_library_instance<Orbiter>},
    {"Enemy", "CharacterBody3D", false, &is_library_instance<Enemy>},
    {"EnemyManager", "Node3D", false, &is_library_instance<EnemyManager>},
    {"GoldManager", "Node", false, &is_library_instance<GoldManager>},
    {"FallingSpearsManager", "Node", false, &is_library_instance<FallingSpearsManager>},
    {"HeartbeatManager", "Node", false, &is_library_instance<HeartbeatManager>},
    {"GameLifeCycleManager", "Node", true, &is_library_instance<GameLifeCycleManager>},
    {"SyncManager", "Node", true, &is_library_instance<SyncManager>},
    {"NetworkTraversalManager", "Node", true, &is_library_instance<NetworkTraversalManager>},
    {"GameSyncCoordinator", "Node", true, &is_library_instance<GameSyncCoordinator>},
    {"GameSessionData", "Node", true, &is_library_instance<GameSessionData>},
    {"GlobalSignalCarrier", "Node", true, &is_library_instance<GlobalSignalCarrier>},
    {"Settings", "Node", true, &is_library_instance<Settings>},
    {"VoiceChat", "Node", true, &is_library_instance<VoiceChat>},
    {"HomeScreen", "Control", false, &is_library_instance<HomeScreen>},
    {"SettingsScreen", "Control", false, &is_library_instance<SettingsScreen>},
    {"GameScreen", "Control", false, &is_library_instance<GameScreen>},
    {"LobbyScreen", "Control", false, &is_library_instance<LobbyScreen>},
    {"GameOverScreen", "Control", false, &is_library_instance<GameOverScreen>},
    {"LoadingScreen", "Control", false, &is_library_instance<LoadingScreen>},
    {"LobbyPlayer", "Control", false, &is_library_instance<LobbyPlayer>},
    {"LobbyPlayersList", "Control", false, &is_library_instance<LobbyPlayersList>},
    {"LobbyRoomConnector", "Control", false, &is_library_instance<LobbyRoomConnector>},
    {"LobbyChatInterface", "Control", false, &is_library_instance<LobbyChatInterface>},
    {"MicToggle", "Area2D", false, &is_library_instance<MicToggle>},
    {"MicTester", "Control", false, &is_library_instance<MicTester>},
    {"FocusLineEdit", "LineEdit", false, &is_library_instance<FocusLineEdit>},
    {"DamageIndicator", "Control", false, &is_library_instance<DamageIndicator>},
    {"TouchEventListener", "Control", false, &is_library_instance<TouchEventListener>},
    {"TouchScreenInterface", "Control", false, &is_library_instance<TouchScreenInterface>},
    {"PrimaryCombatButton", "Control", false, &is_library_instance<PrimaryCombatButton>},
};

class RegistrationTest : public godot::standin::testing::EngineTest {
protected:
    // Deinitializing unregisters the classes; without it, one test's registrations would leak into
    // the next test's class list.
    void TearDown() override {
        if (library) {
            library->deinitialize_all();
        }
    }

    // Each test gets a fresh library wrapper; loading it is left to the individual test.
    std::unique_ptr<ExtensionLibrary> library = ExtensionLibrary::from_entry(quillmoor_init_extension);
};

TEST_F(RegistrationTest, EntryPointAsksForTheSceneLevel) {
    ASSERT_TRUE(library->load());
    // The library asks the engine to initialize it no earlier than the scene level.
    EXPECT_EQ(library->get_minimum_level(), GDEXTENSION_INITIALIZATION_SCENE);
}

// With no proc-address lookup function, the entry point returns false rather than proceeding.
TEST_F(RegistrationTest, EntryPointRefusesAnEngineWithoutLookup) {
    GDExtensionInitialization initialization{};
    EXPECT_FALSE(quillmoor_init_extension(nullptr, nullptr, &initialization));
}

TEST_F(RegistrationTest, LevelsOtherThanSceneRegisterNothing) {
    ASSERT_TRUE(library->load());
    for (const ModuleInitializationLevel level :
         {MODULE_INITIALIZATION_LEVEL_CORE, MODULE_INITIALIZATION_LEVEL_SERVERS, MODULE_INITIALIZATION_LEVEL_EDITOR}) {
        // Calls the module initializer directly for each non-scene level; the class list must
        // still be empty after each call.
        initialize_quillmoor_module(level);
        EXPECT_TRUE(ClassDBIntrospection::get_class_list(true).empty()) << "level " << level;
    }
}

TEST_F(RegistrationTest, SceneLevelRegistersTheClassesInOrderWithTheirBases) {
    ASSERT_TRUE(library->load());
    // Initializing only up to the servers level must register nothing yet.
    library->initialize_up_to(GDEXTENSION_INITIALIZATION_SERVERS);
    EXPECT_TRUE(ClassDBIntrospection::get_class_list(true).empty());

    // Going on past the scene level runs the scene-level registration exactly once, so the full
    // list is present.
    library->initialize_up_to(GDEXTENSION_INITIALIZATION_EDITOR);
    const std::vector<StringName> classes = ClassDBIntrospection::get_class_list(true);
    // ASSERT rather than EXPECT, so the indexed loop below never reads past either list.
    ASSERT_EQ(classes.size(), std::size(EXPECTED_CLASSES));
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const ExpectedClass &expected = EXPECTED_CLASSES[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(classes[i], StringName(expected.name));
        // The parent must be the engine base from the table, for example CharacterBody3D for
        // RomanSoldier.
        EXPECT_EQ(ClassDBIntrospection::get_parent_class(expected.name), StringName(expected.base));
        EXPECT_EQ(ClassDBIntrospection::is_runtime_class(expected.name), expected.runtime);
        // No class is registered as virtual or abstract, so ClassDB::instantiate can build every
        // one of them.
        EXPECT_FALSE(ClassDBIntrospection::is_virtual_class(expected.name));
        EXPECT_FALSE(ClassDBIntrospection::is_abstract_class(expected.name));
    }

    // After deinitialization the list is empty again, which shows that every registered class was
    // also unregistered.
    library->deinitialize_all();
    EXPECT_TRUE(ClassDBIntrospection::get_class_list(true).empty());
}

// Inside the editor the engine makes an instance of the engine base in place of a runtime
// class, so none of the library's code runs; in the game the class itself is made.
TEST_F(RegistrationTest, RuntimeClassesArePlaceholdersOnlyInTheEditor) {
    ASSERT_TRUE(library->load());
    library->initialize_up_to();

    // Runs the editor pass first and then the game pass over the same registered classes.
    for (const bool editor : {true, false}) {
        engine.set_editor_hint(editor);
        for (const ExpectedClass &expected : EXPECTED_CLASSES) {
            SCOPED_TRACE(std::string(expected.name) + (editor ? " in the editor" : " in the game"));
            // Instantiates by registered name, as the engine does for scenes.
            Object *instance = ClassDB::instantiate(expected.name);
            ASSERT_NE(instance, nullptr);
            // Even a placeholder reports the library class name, so only the cast check below
            // tells the two kinds apart.
            EXPECT_EQ(instance->get_class(), String(expected.name));
            // For example, SyncManager in the editor is a placeholder, while RomanSoldier in the
            // editor and SyncManager in the game are real library instances.
            const bool placeholder = editor && expected.runtime;
            EXPECT_EQ(expected.is_library_instance(instance), !placeholder);
            // Each instance is freed before the next one, so nothing outlives the test's engine.
            memdelete(instance);
        }
    }
}

// The engine-facing surface of every class: its own bound methods in binding order, each with
// its argument names and types; its signals with their declared arguments; its properties with
// their hints. Signal targets and deferred calls are bound under the name FunctionNameResolver
// makes of the class and the method (a row's R); property accessors, Orbiter's collision handler
// and the connection signals' methods under plain names (P). A method or signal reads
// "name(argument: TYPE, TYPE)", an argument without a declared name showing only its type; a
// property reads "name: TYPE hint hint_string usage setter/getter".
struct BoundMethod {
    // True for methods whose engine name is the FunctionNameResolver name (rows built with R);
    // false for plain names (rows built with P).
    bool resolved;
    const char *text;
};

// R rows give the method name plus its argument text; expected_methods later swaps the name for
// the resolved one.
constexpr BoundMethod R(const char *text) {
    return {true, text};
}
// P rows are compared exactly as written.
constexpr BoundMethod P(const char *text) {
    return {false, text};
}

// The defaulted constructor arguments let a class that binds nothing be written as just its name.
struct BoundSurface {
    BoundSurface(const char *class_name, std::vector<BoundMethod> class_methods = {},
                 std::vector<std::string> class_signals = {}, std::vector<std::string> class_properties = {})
        : name(class_name), methods(std::move(class_methods)), signals(std::move(class_signals)),
          properties(std::move(class_properties)) {}

    const char *name;
    std::vector<BoundMethod> methods;
    std::vector<std::string> signals;
    std::vector<std::string> properties;
};

// Makes gtest show only the class name when a failing row is printed.
void PrintTo(const BoundSurface &row, std::ostream *out) {
    *out << row.name;
}

// Uses the engine's own type names, such as int, float, Object and PackedByteArray, so the
// expected text matches them.
std::string type_name(Variant::Type type) {
    return String(Variant::get_type_name(type)).utf8().get_data();
}

std::string text_of(const StringName &name) {
    return String(name).utf8().get_data();
}

// "name(a: TYPE, TYPE)" from names and types of which the names may be fewer.
std::string signature(const std::string &name, const std::vector<std::string> &argument_names,
                      const std::vector<Variant::Type> &argument_types) {
    // Trace: "on_typing" with names {"is_typing"} and types {BOOL} gives "on_typing(is_typing:
    // bool)". "on_enemy_died" with no names and types {INT} gives "on_enemy_died(int)".
    std::string text = name + "(";
    for (std::size_t index = 0; index < argument_types.size(); ++index) {
        if (index > 0) {
            text += ", ";
        }
        // A missing or empty argument name prints only the type, so methods bound without argument
        // names still compare.
        if (index < argument_names.size() && !argument_names[index].empty()) {
            text += argument_names[index] + ": ";
        }
        text += type_name(argument_types[index]);
    }
    return text + ")";
}

// The name FunctionNameResolver gives the class's method.
std::string resolved_name(const std::string &class_name, const std::string &method) {
    // For example, resolved_name("HomeScreen", "on_play_clicked") gives "static const char
    // *FunctionNameResolver::resolve() [T = HomeScreen, Method = &HomeScreen::on_play_clicked]".
    return "static const char *FunctionNameResolver::resolve() [T = " + class_name + ", Method = &" + class_name +
           "::" + method + "]";
}

std::vector<std::string> expected_methods(const BoundSurface &row) {
    std::vector<std::string> methods;
    for (const BoundMethod &method : row.methods) {
        const std::string text = method.text;
        if (!method.resolved) {
            methods.push_back(text);
            continue;
        }
        // Everything before the first '(' is the bare method name; the argument text from '('
        // onward is kept as written.
        const std::size_t open = text.find('(');
        // Trace: LobbyScreen's R("on_typing(is_typing: bool)") becomes
        // resolved_name("LobbyScreen", "on_typing") followed by "(is_typing: bool)".
        methods.push_back(resolved_name(row.name, text.substr(0, open)) + text.substr(open));
    }
    return methods;
}

std::vector<std::string> bound_methods(const char *class_name) {
    std::vector<std::string> methods;
    for (const godot::standin::BoundMethodInfo &method : ClassDBIntrospection::get_method_list(class_name)) {
        std::vector<std::string> names;
        // Bound argument names may be fewer than the argument types; signature() tolerates that.
        for (const StringName &argument : method.argument_names) {
            names.push_back(text_of(argument));
        }
        methods.push_back(signature(text_of(method.name), names, method.argument_types));
    }
    return methods;
}

std::vector<std::string> declared_signals(const char *class_name) {
    std::vector<std::string> signals;
    for (const MethodInfo &signal : ClassDBIntrospection::get_signal_list(class_name)) {
        std::vector<std::string> names;
        std::vector<Variant::Type> types;
        // Signal arguments carry both name and type in one PropertyInfo, so the names and types
        // always match up one to one here.
        for (const PropertyInfo &argument : signal.arguments) {
            names.push_back(text_of(argument.name));
            types.push_back(argument.type);
        }
        signals.push_back(signature(text_of(signal.name), names, types));
    }
    return signals;
}

std::vector<std::string> exported_properties(const char *class_name) {
    std::vector<std::string> properties;
    for (const godot::standin::BoundPropertyInfo &property : ClassDBIntrospection::get_property_list(class_name)) {
        const PropertyInfo &info = property.info;
        // Hint and usage are printed as their raw integers, so each row states them exactly as
        // numbers, for example "gold_value: int 0 \"\" 6 set_gold_value/get_gold_value".
        properties.push_back(text_of(info.name) + ": " + type_name(info.type) + " " + std::to_string(info.hint) +
                             " \"" + String(info.hint_string).utf8().get_data() + "\" " +
                             std::to_string(info.usage) + " " + text_of(property.setter) + "/" +
                             text_of(property.getter));
    }
    return properties;
}

// Inherits RegistrationTest to reuse its per-test library and teardown, and adds the table row as
// the parameter.
class BoundSurfaceTest : public RegistrationTest, public testing::WithParamInterface<BoundSurface> {};

TEST_P(BoundSurfaceTest, BindsItsMethodsSignalsAndProperties) {
    ASSERT_TRUE(library->load());
    library->initialize_up_to();

    const BoundSurface &expected = GetParam();
    // Vector equality is order-sensitive, so the table must list methods, signals and properties
    // in exactly the order the class binds them.
    EXPECT_EQ(bound_methods(expected.name), expected_methods(expected));
    EXPECT_EQ(declared_signals(expected.name), expected.signals);
    EXPECT_EQ(exported_properties(expected.name), expected.properties);
}

// The lobby row's and the list's signals, each carrying the row's player first.
const std::vector<std::string> LOBBY_ROW_SIGNALS = {
    "kick_button_pressed(player_id: int)", "ready_button_pressed(player_id: int)",
    "owner_button_pressed(player_id: int)", "character_changed(player_id: int, character_id: int)",
    "mic_volume_changed(player_id: int, mic_volume: float)"};
// Shared by TouchScreenInterface and PrimaryCombatButton.
const std::vector<std::string> ATTACK_SIGNALS = {"simple_attack()", "spin_attack()"};
// The connection signals, and the methods bound under their names.
const std::vector<std::string> CONNECTION_SIGNALS = {"SYNC_CONNECTED()",
                                                     "SYNC_MESSAGE_RECEIVED(message: PackedByteArray)",
                                                     "SYNC_ERROR(error: String)", "SYNC_DISCONNECTED()"};
// The methods are bound in a different order from the signals (error before message), and the
// ordered comparison depends on that.
const std::vector<BoundMethod> CONNECTION_METHODS = {P("SYNC_CONNECTED()"), P("SYNC_ERROR(error: String)"),
                                                     P("SYNC_MESSAGE_RECEIVED(message: PackedByteArray)"),
                                                     P("SYNC_DISCONNECTED()")};

std::vector<BoundMethod> game_screen_methods() {
    // GameScreen binds the connection methods first and its own handlers after them.
    std::vector<BoundMethod> methods = CONNECTION_METHODS;
    methods.insert(methods.end(), {R("on_game_over_timer_tick()"), R("on_player_disconnected(int)"),
                                   R("on_mic_toggled(is_enabled: bool)"),
                                   // Reached by a deferred call, so a switch never starts inside the tree entry.
                                   R("end_game_on_lost_connection()")});
    return methods;
}

// One row per registered class, in registration order.
const std::vector<BoundSurface> SURFACES = {
        BoundSurface{"RomanSoldier",
                     {R("touch_simple_attack()"), R("touch_spin_attack()"),
                      R("enemy_enter_attack_range(body: Object)"), R("enemy_exit_attack_range(body: Object)")}},
        BoundSurface{"Gold",
                     {P("set_gold_value(gold_value: int)"), P("get_gold_value()")},
                     {},
                     {"gold_value: int 0 \"\" 6 set_gold_value/get_gold_value"}},
        BoundSurface{"FallingSpear", {R("destroy_timer_timeout()"), R("on_collision(body: Object)")}},
        BoundSurface{"Orbiter",
                     {P("set_instance_count(count: int)"), P("get_instance_count()"),
                      P("set_orbit_speed(orbitSpeed: float)"), P("get_orbit_speed()"),
                      P("set_orbit_radius(orbitRadius: float)"), P("get_orbit_radius()"),
                      P("set_orbit_resource(resource: Object)"), P("get_orbit_resource()"),
                      P("set_is_enabled(enabled: bool)"), P("get_is_enabled()"), P("on_collision(body: Object)")},
                     {},
                     {"Instance count: int 0 \"\" 6 set_instance_count/get_instance_count",
                      "Orbit speed: float 0 \"\" 6 set_orbit_speed/get_orbit_speed",
                      "Orbit radius: float 0 \"\" 6 set_orbit_radius/get_orbit_radius",
                      "Orbit resource: Object 0 \"\" 6 set_orbit_resource/get_orbit_resource",
                      "Enabled: bool 0 \"\" 6 set_is_enabled/get_is_enabled"}},
        BoundSurface{"Enemy",
                     {R("on_death_timer_tick()"), P("set_enemy_type(type: int)"), P("get_enemy_type()"),
                      P("set_death_velocity(velocity: Vector3)"), P("get_death_velocity()"),
                      P("set_animation_player_path(path: NodePath)"), P("get_animation_player_path()")},
                     {},
                     {"Type Id: int 2 \"BALLOCTOPUS:0,SHADOW_BAT:1,TROLL:2\" 6 set_enemy_type/get_enemy_type",
                      "Death velocity: Vector3 23 \"The velocity of the enemy after it dies\" 6 "
                      "set_death_velocity/get_death_velocity",
                      "Animation Player Path: NodePath 24 \"Path to the Animation Player\" 6 "
                      "set_animation_player_path/get_animation_player_path"}},
        BoundSurface{"EnemyManager", {R("on_enemy_spawn_timer_tick()"), R("on_enemy_died(int)")}},
        BoundSurface{"GoldManager", {R("on_gold_collected(int)"), R("on_enemy_died(int, Vector3)")}},
        BoundSurface{"FallingSpearsManager", {R("spawn_local_spear()"), R("on_enemy_died(int)")}},
        BoundSurface{"HeartbeatManager",
                     {R("on_heartbeat_timer_timeout()"), R("emit_player_disconnected_signal(int)")}},
        BoundSurface{"GameLifeCycleManager"},
        BoundSurface{"SyncManager", CONNECTION_METHODS, CONNECTION_SIGNALS},
        BoundSurface{"NetworkTraversalManager"},
        BoundSurface{"GameSyncCoordinator",
                     {R("queue_outgoing_game_events_from_syncable_nodes()"),
                      R("emit_player_disconnected_signal(int)"), R("gd_ice_connection_failed(int, int)"),
                      // Connected to "tree_exiting" of the global nodes it uses.
                      R("on_global_node_exiting_tree()")}},
        BoundSurface{"GameSessionData"},
        BoundSurface{"GlobalSignalCarrier",
                     {},
                     {"signal_enemy_died()", "signal_gold_collected()", "signal_player_disconnected(player_id: int)"}},
        BoundSurface{"Settings"},
        BoundSurface{"VoiceChat"},
        BoundSurface{"HomeScreen", {R("on_play_clicked()"), R("on_settings_clicked()"), R("on_quit_clicked()")}},
        BoundSurface{"SettingsScreen",
                     {R("on_exit_clicked()"), R("on_save_clicked()"), R("on_enabled_button_toggled(bool)"),
                      R("on_capture_device_selected(int)"), R("on_playback_device_selected(int)"),
                      R("on_reset_to_default_clicked()"), R("on_mic_boost_slider_changed(float)"),
                      R("on_playback_test_clicked()"), R("on_playback_volume_slider_changed(float)"),
                      R("on_mic_test_started()")}},
        BoundSurface{"GameScreen", game_screen_methods()},
        BoundSurface{"LobbyScreen",
                     {R("sync_on_connect()"),
                      R("sync_on_message(message: PackedByteArray)"),
                      R("sync_on_error(error: String)"),
                      R("sync_on_close()"),
                      R("on_request_join_room(String)"),
                      R("on_request_leave_room()"),
                      R("on_request_kick_player(player_id: int)"),
                      R("on_request_ready_player(player_id: int)"),
                      R("on_request_make_owner_player(player_id: int)"),
                      R("on_request_change_character(player_id: int, character_id: int)"),
                      R("on_player_microphone_volume_changed(player_id: int, mic_volume: float)"),
                      R("on_request_send_message(String)"),
                      R("on_typing(is_typing: bool)"),
                      R("on_difficulty_changed(int)"),
                      R("on_request_start_game()"),
                      R("on_request_exit()"),
                      R("gd_ice_candidate_gathering_complete(player_id: int, success: int, bool)"),
                      R("gd_ice_candidate_state_changed(player_id: int, connection_state: int, int)"),
                      R("on_mic_toggled(is_enabled: bool)")}},
        BoundSurface{"GameOverScreen", {R("on_play_again_button_clicked()"), R("on_quit_button_clicked()")}},
        BoundSurface{"LoadingScreen",
                     {R("on_timer_tick()"), R("switch_to_next_scene()"), R("update_description_label()")}},
        BoundSurface{"LobbyPlayer",
                     {R("kick_button_pressed()"), R("ready_button_pressed()"), R("owner_button_pressed()"),
                      R("character_input_event(Object)"), R("microphone_value_changed(float)")},
                     LOBBY_ROW_SIGNALS},
        BoundSurface{"LobbyPlayersList",
                     {R("kick_button_pressed(int)"), R("ready_button_pressed(int)"), R("owner_button_pressed(int)"),
                      R("on_request_change_character(int, int)"),
                      R("on_player_microphone_volume_changed(int, float)")},
                     LOBBY_ROW_SIGNALS},
        BoundSurface{"LobbyRoomConnector",
                     {R("on_join_lobby_button_clicked()"), R("on_leave_lobby_button_clicked()"),
                      R("on_reset_lobby_button_clicked()"), R("lobby_code_text_input_focus_changed(is_focused: bool)")},
                     {"join_button_clicked(gameRoomKey: String)", "leave_button_clicked()",
                      "signal_is_focus_typing(is_focused: bool)"}},
        BoundSurface{"LobbyChatInterface",
                     {R("on_new_message_received(String)"), R("on_scrollbar_size_changed()"),
                      R("chat_text_input_focus_changed(is_focused: bool)")},
                     {"signal_is_focus_typing(is_focused: bool)", "signal_new_message_received(message: String)"}},
        BoundSurface{"MicToggle", {R("event_input(Object, Object, int)")}, {"signal_mic_capture_toggle(is_enabled: bool)"}},
        BoundSurface{"MicTester", {R("on_mic_test_clicked()"), R("on_mic_record_timer_timeout()")}, {"mic_test_started()"}},
        BoundSurface{"FocusLineEdit",
                     {R("on_focus_entered()"), R("on_focus_exited()")},
                     {"signal_is_focus_typing(is_focused: bool)"}},
        BoundSurface{"DamageIndicator"},
        BoundSurface{"TouchEventListener"},
        BoundSurface{"TouchScreenInterface",
                     {R("emit_simple_attack()"), R("emit_spin_attack()"), R("on_screen_size_changed()"),
                      R("on_input_event(Object)")},
                     ATTACK_SIGNALS},
        BoundSurface{"PrimaryCombatButton", {R("on_input_event(Object)")}, ATTACK_SIGNALS},
};

// The name generator gives each instance the class name as its suffix, so a failure identifies the
// class.
INSTANTIATE_TEST_SUITE_P(AllClasses, BoundSurfaceTest, testing::ValuesIn(SURFACES),
                         [](const testing::TestParamInfo<BoundSurface> &row) { return std::string(row.param.name); });

// Without this check, a class added to EXPECTED_CLASSES but missing from SURFACES would never have
// its bindings tested.
TEST(BoundSurfaceTableTest, HoldsEveryRegisteredClassInOrder) {
    ASSERT_EQ(SURFACES.size(), std::size(EXPECTED_CLASSES));
    for (std::size_t index = 0; index < SURFACES.size(); ++index) {
        // The names are compared as C strings, because both tables store them as const char *.
        EXPECT_STREQ(SURFACES[index].name, EXPECTED_CLASSES[index].name);
    }
}

} // namespace
