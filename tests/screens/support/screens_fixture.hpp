#pragma once

#include "class_registration.hpp"
#include "engine_waits.hpp"

#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/global_signal_carrier.h"
#include "autoload/network_traversal_manager.h"
#include "autoload/settings.h"
#include "autoload/sync_manager.h"
#include "control/focus_line_edit.h"
#include "screen_ui/lobby_screen/lobby_chat_interface.h"
#include "screen_ui/lobby_screen/lobby_player.h"
#include "screen_ui/lobby_screen/lobby_players_list.h"
#include "screen_ui/lobby_screen/lobby_room_connector.h"
#include "screens/loading_screen.h"
#include "screens/lobby_screen.h"
#include "screens/mic_tester.h"
#include "screens/mic_toggle.h"
#include "screens/settings_screen.h"
#include "support/loopback_sync_server.hpp"
#include "util/gd_string_util.h"
#include "voice_chat/voice_chat.h"

#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin/threaded_loading.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace screens_test {

// Screens in a fresh engine on the game project: its folder, and its global service nodes made
// from their scenes under their autoload names, as the engine's runner makes them.
class ScreensTest : public godot::standin::testing::EngineTest {
protected:
    static constexpr std::chrono::seconds DEADLINE{10};

    // Before any thread starts.
    static void SetUpTestSuite() { test_support::LoopbackSyncServer::trust(); }

    // A listener on each of the manager's signals, as a screen that talks to the server has (a
    // signal nobody listens to is an error for the manager).
    static void listen_to_sync_signals(SyncManager *manager) {
        for (const char *signal : {SyncManager::SIGNAL_CONNECTED, SyncManager::SIGNAL_MESSAGE_RECEIVED,
                                   SyncManager::SIGNAL_ERROR, SyncManager::SIGNAL_DISCONNECTED}) {
            manager->connect(signal, godot::standin::make_function_callable(
                                         [](const godot::Variant **, int) { return godot::Variant(); }, manager));
        }
    }

    void SetUp() override {
        godot::standin::ProjectFolder::set_current(QUILLMOOR_GAME_PROJECT_DIR);
        engine.restart();
        test_support::register_runtime_classes<SyncManager, Settings, GameSessionData, GlobalSignalCarrier,
                                               NetworkTraversalManager, GameSyncCoordinator, VoiceChat>();
        test_support::register_classes<LoadingScreen>();
        // The lobby and its widgets, for the switches that lead there.
        test_support::register_classes<FocusLineEdit, LobbyRoomConnector, LobbyChatInterface, LobbyPlayer,
                                       LobbyPlayersList, MicToggle, LobbyScreen>();
        // The settings screen, for the switch that leads there.
        test_support::register_classes<MicTester, SettingsScreen>();
    }

    void TearDown() override {
        engine.shutdown();
        godot::standin::ThreadedLoadControl::reset();
        godot::standin::ProjectFolder::clear();
    }

    // The project's global service nodes, then `main_scene` as the current scene.
    void boot_project(godot::Node *main_scene) {
        const std::optional<godot::standin::ProjectConfig> config =
            godot::standin::ProjectConfig::load(QUILLMOOR_GAME_PROJECT_DIR);
        ASSERT_TRUE(config.has_value());
        std::vector<godot::Node *> autoloads;
        for (const godot::standin::AutoloadEntry &entry : config->autoloads) {
            godot::Node *node = instance(entry.path.c_str());
            ASSERT_NE(node, nullptr) << entry.path;
            node->set_name(GDStringUtil::to_string(entry.name));
            autoloads.push_back(node);
            global_nodes.emplace_back(node->get_instance_id());
        }
        engine.boot(autoloads, main_scene);
    }

    // A new tree from a project scene; null when there is none.
    static godot::Node *instance(const char *path) {
        const godot::Ref<godot::PackedScene> scene = godot::ResourceLoader::get_singleton()->load(path);
        return scene.is_valid() ? scene->instantiate() : nullptr;
    }

    godot::SceneTree *tree() const { return engine.tree(); }
    godot::Node *current_scene() const { return engine.tree()->get_current_scene(); }

    bool iterate_until(const std::function<bool()> &done) {
        return test_support::iterate_until(engine, done, DEADLINE);
    }
    bool iterate_until_current(const char *scene_path) {
        return test_support::iterate_until_current(engine, scene_path, DEADLINE);
    }

    [[nodiscard]] std::vector<std::string> root_child_names() const {
        std::vector<std::string> names;
        const godot::Window *root = engine.root();
        for (int32_t index = 0; index < root->get_child_count(); ++index) {
            names.push_back(GDStringUtil::to_string(root->get_child(index)->get_name()));
        }
        return names;
    }

    [[nodiscard]] size_t count_errors(std::string_view text) const { return engine.count_log_messages(text, "ERROR"); }
    [[nodiscard]] size_t count_all_errors() const { return engine.count_log_messages("", "ERROR"); }

    static bool is_alive(godot::ObjectID id) { return godot::ObjectDB::get_instance(id) != nullptr; }

    static std::string text_of(const godot::Node *parent, const char *label_path) {
        const auto *label = parent->get_node<godot::Label>(label_path);
        return label != nullptr ? GDStringUtil::to_string(label->get_text()) : "<no label>";
    }

    static godot::ResourceLoader::ThreadLoadStatus status_of(const char *path) {
        return godot::ResourceLoader::get_singleton()->load_threaded_get_status(path);
    }

    // The global service nodes, in the project's autoload order.
    std::vector<godot::ObjectID> global_nodes;
};

} // namespace screens_test
