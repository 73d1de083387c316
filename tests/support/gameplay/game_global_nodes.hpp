#pragma once

#include "class_registration.hpp"

#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/global_signal_carrier.h"
#include "autoload/network_traversal_manager.h"
#include "sync/events/game_player.h"

#include <flatbuffers/flatbuffers.h>
#include <godot_cpp/classes/timer.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <schemas/sync_message_generated.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// The global nodes a game's objects look up, under their autoload names.
struct GameGlobalNodes {
    GameSessionData *session = nullptr;
    GlobalSignalCarrier *carrier = nullptr;
    NetworkTraversalManager *traversal = nullptr;
    GameSyncCoordinator *coordinator = nullptr;
};

// Boots the engine with the global nodes a game needs ("/root/GameSessionData",
// "/root/SignalCarrier", "/root/GlobalGameSyncCoordinator" with the traversal manager it needs),
// in the project's autoload order. No peer is linked.
inline GameGlobalNodes boot_game_global_nodes(godot::standin::testing::EngineFixture &engine) {
    register_runtime_classes<NetworkTraversalManager, GameSyncCoordinator, GameSessionData, GlobalSignalCarrier>();
    GameGlobalNodes nodes;
    nodes.session = memnew(GameSessionData);
    nodes.session->set_name("GameSessionData");
    nodes.carrier = memnew(GlobalSignalCarrier);
    nodes.carrier->set_name("SignalCarrier");
    nodes.traversal = memnew(NetworkTraversalManager);
    nodes.traversal->set_name("GlobalNetworkTraversalManager");
    nodes.coordinator = memnew(GameSyncCoordinator);
    nodes.coordinator->set_name("GlobalGameSyncCoordinator");
    auto *sync_timer = memnew(godot::Timer);
    sync_timer->set_name(GameSyncCoordinator::SYNC_TIMER_NAME);
    nodes.coordinator->add_child(sync_timer);
    engine.boot({nodes.session, nodes.carrier, nodes.traversal, nodes.coordinator});
    return nodes;
}

inline GamePlayer game_player(std::int64_t player_id, bool owner, std::int32_t spawn_index = 0) {
    flatbuffers::FlatBufferBuilder builder;
    const auto name = builder.CreateString("player " + std::to_string(player_id));
    builder.Finish(flatsync::CreateGamePlayer(builder, player_id, name, 1, owner, 0, spawn_index));
    return GamePlayer::from(flatbuffers::GetRoot<flatsync::GamePlayer>(builder.GetBufferPointer()));
}

// The session of a game as the lobby hands it over: the players with spawn indexes in list
// order; the owner flag marks the lobby owner.
inline void fill_game_session(GameSessionData *session, std::int64_t local_player,
                              const std::vector<std::int64_t> &players, std::int64_t owner) {
    session->clear()->set_local_player_id(local_player)->set_is_lobby_owner(local_player == owner);
    std::int32_t spawn_index = 0;
    for (const std::int64_t id : players) {
        session->add_player(game_player(id, id == owner, spawn_index++));
    }
}

} // namespace test_support
