#pragma once

#include "class_registration.hpp"

#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/global_signal_carrier.h"
#include "autoload/network_traversal_manager.h"
#include "sync/events/game_player.h"

#include <flatbuffers/flatbuffers.h>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <gtest/gtest.h>
#include <schemas/sync_message_generated.h>

#include <cstdint>
#include <string>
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
        register_runtime_classes<NetworkTraversalManager, GameSyncCoordinator, GameSessionData, GlobalSignalCarrier>();
        godot::standin::ProjectFolder::set_current(QUILLMOOR_GAME_PROJECT_DIR);
        // The engine reads the project's settings (its input actions among them) when it starts.
        engine.restart();
        session = memnew(GameSessionData);
        session->set_name("GameSessionData");
        carrier = memnew(GlobalSignalCarrier);
        carrier->set_name("SignalCarrier");
        traversal = memnew(NetworkTraversalManager);
        traversal->set_name("GlobalNetworkTraversalManager");
        coordinator = memnew(GameSyncCoordinator);
        coordinator->set_name("GlobalGameSyncCoordinator");
        auto *sync_timer = memnew(godot::Timer);
        sync_timer->set_name(GameSyncCoordinator::SYNC_TIMER_NAME);
        coordinator->add_child(sync_timer);
        engine.boot({session, carrier, traversal, coordinator});
    }

    void TearDown() override {
        engine.shutdown();
        godot::standin::ProjectFolder::clear();
    }

    static GamePlayer player(std::int64_t player_id, bool owner, std::int32_t spawn_index = 0) {
        flatbuffers::FlatBufferBuilder builder;
        const auto name = builder.CreateString("player " + std::to_string(player_id));
        builder.Finish(flatsync::CreateGamePlayer(builder, player_id, name, 1, owner, 0, spawn_index));
        return GamePlayer::from(flatbuffers::GetRoot<flatsync::GamePlayer>(builder.GetBufferPointer()));
    }

    // The session of a game: the local player first; the owner flag marks the lobby owner.
    void set_session(std::int64_t local_player, const std::vector<std::int64_t> &players, std::int64_t owner) {
        session->clear()->set_local_player_id(local_player)->set_is_lobby_owner(local_player == owner);
        std::int32_t spawn_index = 0;
        for (const std::int64_t id : players) {
            session->add_player(player(id, id == owner, spawn_index++));
        }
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
