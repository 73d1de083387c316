#pragma once

#include "game_global_nodes.hpp"
#include "util/log_rate_limiter.h"

#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace test_support {

// A game in one process: the project's folder, and the global nodes a game's objects look up
// ("/root/GameSessionData", "/root/SignalCarrier", "/root/GlobalGameSyncCoordinator" with the
// traversal manager it needs), under their autoload names. No peer is linked, so whatever the
// coordinator would send goes nowhere; tests that read what a node sends give it a
// RecordingGateway after it registered.
class GameplayTest : public godot::standin::testing::EngineTest {
protected:
    static constexpr std::int64_t LOCAL_PLAYER = 101;
    static constexpr std::int64_t REMOTE_PLAYER = 202;

    void SetUp() override {
        // Each case sees the lines peers' messages cause, as in a process of its own.
        LogRateLimiter::forget_all();
        godot::standin::ProjectFolder::set_current(QUILLMOOR_GAME_PROJECT_DIR);
        // The engine reads the project's settings (its input actions among them) when it starts.
        engine.restart();
        const GameGlobalNodes nodes = boot_game_global_nodes(engine);
        session = nodes.session;
        carrier = nodes.carrier;
        traversal = nodes.traversal;
        coordinator = nodes.coordinator;
    }

    void TearDown() override {
        engine.shutdown();
        godot::standin::ProjectFolder::clear();
    }

    // The session of a game: the local player first; the owner flag marks the lobby owner.
    void set_session(std::int64_t local_player, const std::vector<std::int64_t> &players, std::int64_t owner) {
        fill_game_session(session, local_player, players, owner);
    }

    // One player, who owns the lobby.
    void set_offline_session() { set_session(LOCAL_PLAYER, {LOCAL_PLAYER}, LOCAL_PLAYER); }
    // This peer and one other; `local_owns_lobby` says who owns it.
    void set_online_session(bool local_owns_lobby) {
        set_session(LOCAL_PLAYER, {LOCAL_PLAYER, REMOTE_PLAYER}, local_owns_lobby ? LOCAL_PLAYER : REMOTE_PLAYER);
    }

    // The root of a project scene, not yet in the tree; null (and a failure) when it is not a T.
    template <typename T> T *instance(const char *path) {
        const godot::Ref<godot::PackedScene> scene = godot::ResourceLoader::get_singleton()->load(path);
        if (scene.is_null()) {
            ADD_FAILURE() << "no scene at " << path;
            return nullptr;
        }
        godot::Node *root = scene->instantiate();
        T *node = godot::Object::cast_to<T>(root);
        if (node == nullptr) {
            ADD_FAILURE() << "the root of " << path << " is no "
                          << godot::String(T::get_class_static()).utf8().get_data();
            if (root != nullptr) {
                memdelete(root);
            }
        }
        return node;
    }

    GameSessionData *session = nullptr;
    GlobalSignalCarrier *carrier = nullptr;
    NetworkTraversalManager *traversal = nullptr;
    GameSyncCoordinator *coordinator = nullptr;
};

} // namespace test_support
