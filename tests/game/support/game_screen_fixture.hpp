#pragma once

#include "bounded_wait.hpp"
#include "class_registration.hpp"
#include "gameplay_fixture.hpp"
#include "support/loopback_sync_server.hpp"

#include "assets/characters/roman_soldier.h"
#include "assets/combat/falling_spear.h"
#include "assets/combat/orbiter.h"
#include "assets/consumables/gold.h"
#include "assets/enemies/enemy.h"
#include "autoload/sync_manager.h"
#include "control/damage_indicator.h"
#include "control/primary_combat_button.h"
#include "control/touch_event_listener.h"
#include "control/touch_screen_interface.h"
#include "network_event_monitors/enemy_manager.h"
#include "network_event_monitors/falling_spears_manager.h"
#include "network_event_monitors/gold_manager.h"
#include "network_event_monitors/heartbeat_manager.h"
#include "screens/game_over_screen.h"
#include "screens/game_screen.h"
#include "screens/loading_screen.h"
#include "screens/mic_toggle.h"
#include "voice_chat/voice_chat.h"

#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/input_actions.hpp>
#include <godot_standin/project.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace test_support {

// A game screen in one process, started as a switch starts it: the project's game scene under the
// root window as its current scene, next to the global nodes a game uses (those of GameplayTest,
// the sync manager and the voice node), each marked with its autoload scene so that a switch
// keeps it. An online game needs its server connection up: connect_sync() first.
class GameScreenTest : public GameplayTest {
protected:
    static void SetUpTestSuite() { LoopbackSyncServer::trust(); }

    void SetUp() override {
        GameplayTest::SetUp();
        register_runtime_classes<SyncManager, VoiceChat>();
        register_classes<DamageIndicator, TouchEventListener, TouchScreenInterface, PrimaryCombatButton, RomanSoldier,
                         Gold, FallingSpear, Orbiter, Enemy, EnemyManager, GoldManager, FallingSpearsManager,
                         HeartbeatManager, MicToggle, LoadingScreen, GameOverScreen, GameScreen>();
        // The engine started before the project folder was set: the project's actions now.
        const std::optional<godot::standin::ProjectConfig> config =
            godot::standin::ProjectConfig::load(QUILLMOOR_GAME_PROJECT_DIR);
        ASSERT_TRUE(config.has_value());
        godot::standin::load_input_actions(config->input_actions);

        sync = memnew(SyncManager);
        sync->set_name("SyncManager");
        engine.add_to_root(sync);
        voice = memnew(VoiceChat);
        voice->set_name("GlobalVoiceChat");
        engine.add_to_root(voice);
        const std::pair<godot::Node *, const char *> autoloads[] = {
            {session, "res://autoload/game_session_data.tscn"},
            {carrier, "res://autoload/signal_carrier.tscn"},
            {traversal, "res://autoload/network_traversal_manager.tscn"},
            {coordinator, "res://autoload/game_sync_coordinator.tscn"},
            {sync, "res://autoload/sync_manager.tscn"},
            {voice, "res://autoload/voice_chat.tscn"}};
        for (const auto &[node, scene] : autoloads) {
            node->set_scene_file_path(scene);
        }
    }

    void TearDown() override {
        for (const char *action : {"ui_up", "ui_down", "ui_left", "ui_right", "primary_skill", "secondary_skill"}) {
            godot::Input::get_singleton()->action_release(action);
        }
        GameplayTest::TearDown();
        server.reset();
    }

    // The sync manager connected to a server that keeps the connection open.
    void connect_sync() {
        server = std::make_unique<LoopbackSyncServer>();
        server->connect(sync);
        ASSERT_TRUE(frames_until([this] { return sync->is_connected(); })) << "no server connection";
    }

    // The game scene, its spawn timers set (long by default: tests spawn what they need), then
    // into the tree as the current scene; `before_entry` may change the scene first.
    GameScreen *start_game(double enemy_period = 600.0, double spear_period = 600.0,
                           const std::function<void(GameScreen *)> &before_entry = {}) {
        GameScreen *game = instance<GameScreen>(GameScreen::SCENE_PATH);
        if (game == nullptr) {
            return nullptr;
        }
        level = game;
        timer("EnemyManager/EnemySpawnTimer")->set_wait_time(enemy_period);
        timer("FallingSpearsManager/SpearSpawnTimer")->set_wait_time(spear_period);
        if (before_entry) {
            before_entry(game);
        }
        engine.add_to_root(game);
        engine.tree()->set_current_scene(game);
        game_id = godot::ObjectID(game->get_instance_id());
        return game;
    }

    [[nodiscard]] godot::Timer *timer(const char *path) const { return level->get_node<godot::Timer>(path); }
    [[nodiscard]] godot::Node *container(const char *path) const { return level->get_node<godot::Node>(path); }

    template <typename T> [[nodiscard]] static std::vector<T *> children_of(const godot::Node *parent) {
        std::vector<T *> found;
        for (int index = 0; parent != nullptr && index < parent->get_child_count(); ++index) {
            if (auto *child = godot::Object::cast_to<T>(parent->get_child(index))) {
                found.push_back(child);
            }
        }
        return found;
    }

    [[nodiscard]] std::vector<RomanSoldier *> soldiers_in_root() const {
        std::vector<RomanSoldier *> live;
        for (RomanSoldier *soldier : children_of<RomanSoldier>(engine.root())) {
            if (!soldier->is_queued_for_deletion()) {
                live.push_back(soldier);
            }
        }
        return live;
    }

    // Engine iterations until the condition holds, at most `limit` of them.
    bool iterate_until(const std::function<bool()> &done, int limit) {
        for (int count = 0; count < limit; ++count) {
            if (done()) {
                return true;
            }
            engine.iterations(1);
        }
        return done();
    }

    // Engine iterations (with the network and loader threads' deferred calls) until the condition
    // holds, on a wall-clock deadline.
    bool frames_until(const std::function<bool()> &done) {
        const Clock::time_point deadline = deadline_in(std::chrono::seconds{10});
        while (!done()) {
            if (Clock::now() >= deadline) {
                return done();
            }
            engine.iterations(1);
            std::this_thread::sleep_for(std::chrono::milliseconds{1});
        }
        return true;
    }

    // The game screen, or null once a switch has freed it.
    [[nodiscard]] GameScreen *game_if_alive() const {
        return godot::Object::cast_to<GameScreen>(godot::ObjectDB::get_instance(game_id));
    }

    // The game screen is gone, or going at the end of this frame.
    [[nodiscard]] bool game_left() const {
        const GameScreen *game = game_if_alive();
        return game == nullptr || game->is_queued_for_deletion();
    }

    [[nodiscard]] godot::Node *current_scene() const { return engine.tree()->get_current_scene(); }

    // The game-over screen has become the current scene (the loading screen in between loads it
    // on the engine's loader threads).
    bool reaches_game_over_screen() {
        return frames_until([this] {
            const godot::Node *scene = current_scene();
            return scene != nullptr && scene->get_scene_file_path() == godot::String(GameScreen::GAME_OVER_SCENE_PATH);
        });
    }

    SyncManager *sync = nullptr;
    VoiceChat *voice = nullptr;
    GameScreen *level = nullptr;
    godot::ObjectID game_id;
    std::unique_ptr<LoopbackSyncServer> server;
};

} // namespace test_support
