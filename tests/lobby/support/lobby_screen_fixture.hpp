#pragma once

#include "bounded_wait.hpp"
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
#include "screens/home_screen.h"
#include "screens/loading_screen.h"
#include "screens/lobby_screen.h"
#include "screens/mic_toggle.h"
#include "screens/screen_scenes.h"
#include "support/loopback_sync_server.hpp"
#include "support/server_messages.hpp"
#include "util/gd_string_util.h"
#include "voice_chat/voice_chat.h"

#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin/threaded_loading.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lobby_test {

// The lobby from the project's scene as the main scene, over the project's global service nodes
// made from their scenes under their autoload names. The test prepares the sync manager before
// the lobby enters the tree (a server to reach, or a connection already open).
class LobbyScreenTest : public godot::standin::testing::EngineTest {
protected:
    static constexpr std::chrono::seconds DEADLINE{10};

    // Before any thread starts.
    static void SetUpTestSuite() { test_support::LoopbackSyncServer::trust(); }

    void SetUp() override {
        godot::standin::ProjectFolder::set_current(QUILLMOOR_GAME_PROJECT_DIR);
        engine.restart();
        test_support::register_runtime_classes<SyncManager, Settings, GameSessionData, GlobalSignalCarrier,
                                               NetworkTraversalManager, GameSyncCoordinator, VoiceChat>();
        test_support::register_classes<LoadingScreen, HomeScreen, FocusLineEdit, LobbyRoomConnector, LobbyChatInterface,
                                       LobbyPlayer, LobbyPlayersList, MicToggle, LobbyScreen>();
    }

    void TearDown() override {
        engine.shutdown();
        godot::standin::ThreadedLoadControl::reset();
        godot::standin::ProjectFolder::clear();
    }

    // The global nodes but those named in `left_out`, `prepare` on the sync manager, then the
    // lobby as the main scene.
    LobbyScreen *boot_lobby(const std::function<void(SyncManager *)> &prepare,
                            const std::vector<std::string> &left_out = {}) {
        const std::optional<godot::standin::ProjectConfig> config =
            godot::standin::ProjectConfig::load(QUILLMOOR_GAME_PROJECT_DIR);
        if (!config.has_value()) {
            ADD_FAILURE() << "no project configuration";
            return nullptr;
        }
        std::vector<godot::Node *> autoloads;
        SyncManager *manager = nullptr;
        for (const godot::standin::AutoloadEntry &entry : config->autoloads) {
            if (std::find(left_out.begin(), left_out.end(), entry.name) != left_out.end()) {
                continue;
            }
            godot::Node *node = instance(entry.path.c_str());
            if (node == nullptr) {
                ADD_FAILURE() << "no global node from " << entry.path;
                return nullptr;
            }
            node->set_name(GDStringUtil::to_string(entry.name));
            if (auto *found = godot::Object::cast_to<SyncManager>(node)) {
                manager = found;
            }
            autoloads.push_back(node);
        }
        if (manager == nullptr) {
            ADD_FAILURE() << "the project has no sync manager";
            return nullptr;
        }
        prepare(manager);
        auto *lobby = godot::Object::cast_to<LobbyScreen>(instance(screen_scenes::LOBBY));
        if (lobby == nullptr) {
            ADD_FAILURE() << "no lobby screen in " << screen_scenes::LOBBY;
            return nullptr;
        }
        sync_manager = manager;
        engine.boot(autoloads, lobby);
        return lobby;
    }

    // A new tree from a project scene; null when there is none.
    static godot::Node *instance(const char *path) {
        const godot::Ref<godot::PackedScene> scene = godot::ResourceLoader::get_singleton()->load(path);
        return scene.is_valid() ? scene->instantiate() : nullptr;
    }

    godot::Node *current_scene() const { return engine.tree()->get_current_scene(); }

    bool iterate_until(const std::function<bool()> &done) {
        return test_support::iterate_until(engine, done, DEADLINE);
    }

    [[nodiscard]] size_t count_log(std::string_view text, std::string_view level = {}) const {
        return engine.count_log_messages(text, level);
    }

    // Frames until the lobby has handled the end of a connection that failed. The failure and the
    // end each put the lobby in its offline state afresh, and they may reach it frames apart on
    // a loaded machine: rows a test adds after the first would go with the second.
    bool wait_for_offline_lobby(LobbyScreen *lobby) {
        return iterate_until([&] { return lobby->is_lobby_owner() && count_log("Websocket client closed") > 0; });
    }

    SyncManager *sync_manager = nullptr;
};

// The lobby connected to a recording loopback server and authenticated; the tests read what it
// sends after that.
class OnlineLobbyTest : public LobbyScreenTest {
protected:
    // Connected, authenticated as `local_id` and shown online (as a room snapshot would leave it,
    // the local player not owning the room); the requests so far are left out of what the tests
    // read.
    LobbyScreen *boot_online(std::int64_t local_id = 10, const std::vector<std::string> &left_out = {}) {
        LobbyScreen *lobby = boot_lobby(
            [this](SyncManager *manager) {
                server.connect(manager);
                test_support::wait_until([manager] { return manager->is_connected(); }, DEADLINE);
            },
            left_out);
        if (lobby == nullptr) {
            return nullptr;
        }
        engine.iterations(1);
        lobby->sync_on_message(server_messages::authenticated(local_id));
        if (!iterate_until([&] { return server.received_types().size() >= 2U; })) {
            ADD_FAILURE() << "no room request after the authentication";
        }
        answered = server.received_types().size();
        lobby->set_online();
        return lobby;
    }

    // The requests since the authentication road once `expected` of them arrived (or the
    // deadline passed), and a few round trips more.
    std::vector<std::string> requests(std::size_t expected = 0) {
        iterate_until([&] { return server.received().size() >= answered + expected; });
        engine.iterations(5);
        const std::vector<std::string> all = server.received();
        return {all.begin() + static_cast<std::ptrdiff_t>(answered), all.end()};
    }

    // From now on only later requests count.
    void forget_requests() { answered = requests().size() + answered; }

    test_support::LoopbackSyncServer server;
    std::size_t answered = 0;
};

} // namespace lobby_test
