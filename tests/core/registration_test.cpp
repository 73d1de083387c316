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

extern "C" GDExtensionBool quillmoor_init_extension(GDExtensionInterfaceGetProcAddress, GDExtensionClassLibraryPtr,
                                                    GDExtensionInitialization *);

namespace {

using namespace godot;
using godot::standin::ClassDBIntrospection;
using godot::standin::ExtensionLibrary;

template <typename T> bool is_library_instance(Object *object) {
    return Object::cast_to<T>(object) != nullptr;
}

struct ExpectedClass {
    const char *name;
    const char *base;
    bool runtime;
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
    void TearDown() override {
        if (library) {
            library->deinitialize_all();
        }
    }

    std::unique_ptr<ExtensionLibrary> library = ExtensionLibrary::from_entry(quillmoor_init_extension);
};

TEST_F(RegistrationTest, EntryPointAsksForTheSceneLevel) {
    ASSERT_TRUE(library->load());
    EXPECT_EQ(library->get_minimum_level(), GDEXTENSION_INITIALIZATION_SCENE);
}

TEST_F(RegistrationTest, EntryPointRefusesAnEngineWithoutLookup) {
    GDExtensionInitialization initialization{};
    EXPECT_FALSE(quillmoor_init_extension(nullptr, nullptr, &initialization));
}

TEST_F(RegistrationTest, LevelsOtherThanSceneRegisterNothing) {
    ASSERT_TRUE(library->load());
    for (const ModuleInitializationLevel level :
         {MODULE_INITIALIZATION_LEVEL_CORE, MODULE_INITIALIZATION_LEVEL_SERVERS, MODULE_INITIALIZATION_LEVEL_EDITOR}) {
        initialize_quillmoor_module(level);
        EXPECT_TRUE(ClassDBIntrospection::get_class_list(true).empty()) << "level " << level;
    }
}

TEST_F(RegistrationTest, SceneLevelRegistersTheClassesInOrderWithTheirBases) {
    ASSERT_TRUE(library->load());
    library->initialize_up_to(GDEXTENSION_INITIALIZATION_SERVERS);
    EXPECT_TRUE(ClassDBIntrospection::get_class_list(true).empty());

    library->initialize_up_to(GDEXTENSION_INITIALIZATION_EDITOR);
    const std::vector<StringName> classes = ClassDBIntrospection::get_class_list(true);
    ASSERT_EQ(classes.size(), std::size(EXPECTED_CLASSES));
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const ExpectedClass &expected = EXPECTED_CLASSES[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(classes[i], StringName(expected.name));
        EXPECT_EQ(ClassDBIntrospection::get_parent_class(expected.name), StringName(expected.base));
        EXPECT_EQ(ClassDBIntrospection::is_runtime_class(expected.name), expected.runtime);
        EXPECT_FALSE(ClassDBIntrospection::is_virtual_class(expected.name));
        EXPECT_FALSE(ClassDBIntrospection::is_abstract_class(expected.name));
    }

    library->deinitialize_all();
    EXPECT_TRUE(ClassDBIntrospection::get_class_list(true).empty());
}

// Inside the editor the engine makes an instance of the engine base in place of a runtime
// class, so none of the library's code runs; in the game the class itself is made.
TEST_F(RegistrationTest, RuntimeClassesArePlaceholdersOnlyInTheEditor) {
    ASSERT_TRUE(library->load());
    library->initialize_up_to();

    for (const bool editor : {true, false}) {
        engine.set_editor_hint(editor);
        for (const ExpectedClass &expected : EXPECTED_CLASSES) {
            SCOPED_TRACE(std::string(expected.name) + (editor ? " in the editor" : " in the game"));
            Object *instance = ClassDB::instantiate(expected.name);
            ASSERT_NE(instance, nullptr);
            EXPECT_EQ(instance->get_class(), String(expected.name));
            const bool placeholder = editor && expected.runtime;
            EXPECT_EQ(expected.is_library_instance(instance), !placeholder);
            memdelete(instance);
        }
    }
}

// Screens connect their widgets, and post their deferred calls, through the resolved names, so
// the engine's method list of a screen holds exactly those names, in binding order, with the
// argument names its callers see.
struct BoundScreenMethods {
    const char *screen;
    std::vector<std::pair<std::string, std::vector<std::string>>> methods;
};

void PrintTo(const BoundScreenMethods &row, std::ostream *out) {
    *out << row.screen;
}

class ScreenMethodsTest : public RegistrationTest, public testing::WithParamInterface<BoundScreenMethods> {};

TEST_P(ScreenMethodsTest, BindsItsHandlersUnderTheirResolvedNames) {
    ASSERT_TRUE(library->load());
    library->initialize_up_to();

    const BoundScreenMethods &expected = GetParam();
    const std::string prefix = std::string("static const char *FunctionNameResolver::resolve() [T = ") +
                               expected.screen + ", Method = &" + expected.screen + "::";
    std::vector<std::pair<std::string, std::vector<std::string>>> bound;
    for (const godot::standin::BoundMethodInfo &method : ClassDBIntrospection::get_method_list(expected.screen)) {
        std::vector<std::string> arguments;
        for (const StringName &argument : method.argument_names) {
            arguments.emplace_back(String(argument).utf8().get_data());
        }
        bound.emplace_back(String(method.name).utf8().get_data(), arguments);
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> resolved;
    for (const auto &[method, arguments] : expected.methods) {
        resolved.emplace_back(prefix + method + "]", arguments);
    }
    EXPECT_EQ(bound, resolved);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenMethodsTest,
    testing::Values(BoundScreenMethods{"HomeScreen",
                                       {{"on_play_clicked", {}}, {"on_settings_clicked", {}}, {"on_quit_clicked", {}}}},
                    BoundScreenMethods{"LobbyScreen",
                                       {{"sync_on_connect", {}},
                                        {"sync_on_message", {"message"}},
                                        {"sync_on_error", {"error"}},
                                        {"sync_on_close", {}},
                                        {"on_request_join_room", {}},
                                        {"on_request_leave_room", {}},
                                        {"on_request_kick_player", {"player_id"}},
                                        {"on_request_ready_player", {"player_id"}},
                                        {"on_request_make_owner_player", {"player_id"}},
                                        {"on_request_change_character", {"player_id", "character_id"}},
                                        {"on_player_microphone_volume_changed", {"player_id", "mic_volume"}},
                                        {"on_request_send_message", {}},
                                        {"on_typing", {"is_typing"}},
                                        {"on_difficulty_changed", {}},
                                        {"on_request_start_game", {}},
                                        {"on_request_exit", {}},
                                        {"gd_ice_candidate_gathering_complete", {"player_id", "success"}},
                                        {"gd_ice_candidate_state_changed", {"player_id", "connection_state"}},
                                        {"on_mic_toggled", {"is_enabled"}}}}),
    [](const testing::TestParamInfo<BoundScreenMethods> &row) { return std::string(row.param.screen); });

} // namespace
