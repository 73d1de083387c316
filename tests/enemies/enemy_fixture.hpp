#pragma once

#include "class_registration.hpp"
#include "fake_game_message_bus.hpp"
#include "gameplay_fixture.hpp"
#include "recording_gateway.hpp"

#include "assets/enemies/enemy.h"
#include "control/damage_indicator.h"
#include "multiplayer/events/incoming_message.h"
#include "network_event_monitors/enemy_manager.h"

#include <flatbuffers/flatbuffers.h>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/callable_function.hpp>
#include <gtest/gtest.h>
#include <schemas/game_message_generated.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace enemies_test {

constexpr double FRAME = 1.0 / 60.0;
constexpr const char *BALLOCTOPUS_SCENE = EnemyManager::BALLOCTOPUS_SCENE_PATH;
constexpr const char *SHADOWBAT_SCENE = EnemyManager::SHADOWBAT_SCENE_PATH;
constexpr const char *TROLL_SCENE = EnemyManager::TROLL_SCENE_PATH;

using Bytes = std::vector<std::uint8_t>;

// One record of a snapshot, as a peer writes it.
inline flatice::EnemyLocation record(std::int64_t id, const godot::Vector3 &position, bool alive = true,
                                     std::uint32_t type = Enemy::TROLL, std::int64_t target_player_id = 0) {
    return {id, type, alive, target_player_id, flatice::Vector3(position.x, position.y, position.z)};
}

inline Bytes finish(flatbuffers::FlatBufferBuilder &builder, flatice::GAME_MESSAGE_TYPE type,
                    flatbuffers::Offset<void> value) {
    builder.Finish(flatice::CreateGameMessage(builder, type, value));
    return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

inline Bytes snapshot_bytes(const std::vector<flatice::EnemyLocation> &records) {
    flatbuffers::FlatBufferBuilder builder;
    const auto list = builder.CreateVectorOfStructs(records.data(), records.size());
    const auto value = flatice::CreateEnemyLocations(builder, list);
    return finish(builder, flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS, value.Union());
}

// A snapshot whose table has no list at all.
inline Bytes snapshot_without_list_bytes() {
    flatbuffers::FlatBufferBuilder builder;
    const auto value = flatice::CreateEnemyLocations(builder);
    return finish(builder, flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS, value.Union());
}

inline Bytes death_bytes(std::int64_t enemy_id) {
    flatbuffers::FlatBufferBuilder builder;
    const auto value = builder.CreateStruct(flatice::EnemyDied(enemy_id));
    return finish(builder, flatice::GAME_MESSAGE_TYPE_ENEMY_DIED, value.Union());
}

inline Bytes heartbeat_bytes(std::int64_t player_id) {
    flatbuffers::FlatBufferBuilder builder;
    const auto value = builder.CreateStruct(flatice::Heartbeat(player_id, 1));
    return finish(builder, flatice::GAME_MESSAGE_TYPE_HEARTBEAT, value.Union());
}

// A root carrying a tag and no value (tag 0: no message at all; past the last kind: a kind from
// a newer peer, which the verifier lets through).
inline Bytes tag_only_bytes(std::uint8_t tag) {
    flatbuffers::FlatBufferBuilder builder;
    return finish(builder, static_cast<flatice::GAME_MESSAGE_TYPE>(tag), 0);
}

// The bytes received from `sender` and verified, as the coordinator hands them on.
inline IncomingMessage received(std::int64_t sender, const Bytes &bytes) {
    IncomingMessage message(sender, 1, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    EXPECT_TRUE(message.deserialise());
    return message;
}

// A game's enemies in one process: the global nodes, the enemy classes, a bus answered by the
// test, soldiers as plain 3D nodes carrying their "player_id".
class EnemiesTest : public test_support::GameplayTest {
protected:
    void SetUp() override {
        test_support::register_classes<DamageIndicator, Enemy, EnemyManager>();
        GameplayTest::SetUp();
    }

    godot::Node3D *soldier(std::int64_t player_id, const godot::Vector3 &position) {
        auto *node = memnew(godot::Node3D);
        node->set_name("Soldier" + godot::String::num_int64(player_id));
        node->set_meta("player_id", player_id);
        engine.add_to_root(node);
        node->set_global_position(position);
        bus.players[player_id] = node;
        return node;
    }

    // An enemy of the project's scene, in the tree at `position`.
    Enemy *enemy_at(const godot::Vector3 &position, const char *scene = TROLL_SCENE) {
        Enemy *enemy = instance<Enemy>(scene);
        if (enemy == nullptr) {
            return nullptr;
        }
        engine.add_to_root(enemy);
        enemy->set_global_position(position);
        return enemy;
    }

    // Records every "signal_enemy_died" emission: the arguments and what the enemy looked like.
    struct DeathRecord {
        std::int64_t id;
        godot::Vector3 position;
        bool visible;
        bool in_tree;
    };

    void watch_deaths(const Enemy *watched) {
        const godot::Callable record_death = godot::standin::make_function_callable(
            [this, watched](const godot::Variant **args, int count) {
                EXPECT_EQ(count, 2);
                deaths.push_back({static_cast<std::int64_t>(*args[0]), static_cast<godot::Vector3>(*args[1]),
                                  watched->is_visible(), watched->is_inside_tree()});
                return godot::Variant();
            },
            carrier);
        carrier->connect(GlobalSignalCarrier::SIGNAL_ENEMY_DIED, record_death);
    }

    static bool is_freed(std::uint64_t instance_id) { return godot::ObjectDB::get_instance(instance_id) == nullptr; }

    test_support::FakeGameMessageBus bus;
    test_support::RecordingGateway gateway;
    std::vector<DeathRecord> deaths;
};

// The enemy monitor as the game screen holds it: its two children and its bus set before it
// enters the tree.
class EnemyManagerTest : public EnemiesTest {
protected:
    EnemyManager *add_manager(double spawn_period = 1.0) {
        manager = memnew(EnemyManager);
        manager->set_name("EnemyManager");
        spawn_timer = memnew(godot::Timer);
        spawn_timer->set_name(EnemyManager::ENEMY_SPAWN_TIMER_NAME);
        spawn_timer->set_wait_time(spawn_period);
        manager->add_child(spawn_timer);
        container = memnew(godot::Node);
        container->set_name(EnemyManager::ENEMY_CONTAINER_NAME);
        manager->add_child(container);
        manager->set_game_message_bus(&bus);
        engine.add_to_root(manager);
        return manager;
    }

    // This peer does not own the lobby; the remote player does and sends the snapshots.
    EnemyManager *add_non_owner_manager() {
        set_online_session(false);
        bus.lobby_owner = false;
        bus.playing_online = true;
        bus.lobby_owner_id = REMOTE_PLAYER;
        return add_manager();
    }

    // Through the incoming thread's entry, then one frame drains the inbox.
    void deliver(std::int64_t sender, const Bytes &bytes) {
        manager->unsafe_process_network_event(received(sender, bytes));
        engine.process_frames(1, FRAME);
    }

    void deliver_snapshot(const std::vector<flatice::EnemyLocation> &records) {
        deliver(REMOTE_PLAYER, snapshot_bytes(records));
    }

    [[nodiscard]] Enemy *child(std::int32_t index) const {
        return godot::Object::cast_to<Enemy>(container->get_child(index));
    }

    [[nodiscard]] std::int32_t enemy_count() const { return container->get_child_count(); }

    EnemyManager *manager = nullptr;
    godot::Timer *spawn_timer = nullptr;
    godot::Node *container = nullptr;
};

} // namespace enemies_test
