/*
 * Fixture for weapon tests. SetUp registers Enemy and DamageIndicator and starts an offline
 * session. add_ground places a static floor and add_enemy places troll scenes. Every enemy sends
 * its network messages into the recording gateway deaths. announced_deaths reads those recorded
 * messages back as enemy ids. is_freed runs one frame before checking whether an object still
 * exists.
 */
#pragma once

#include "gameplay_fixture.hpp"
#include "recording_gateway.hpp"

#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/core/object.hpp>

#include <cstdint>
#include <vector>

#include "assets/enemies/enemy.h"
#include "control/damage_indicator.h"
#include "multiplayer/events/game_event.h"

namespace combat_test {

// A game's world for weapons: the lobby owner's session, the ground "Island" with its top at
// height 0, and trolls placed by the test. Each enemy announces its death to `deaths`.
class CombatTest : public test_support::GameplayTest {
protected:
    static constexpr const char *TROLL_SCENE = "res://assets/enemies/troll/troll.tscn";

    void SetUp() override {
        GameplayTest::SetUp();
        test_support::register_classes<DamageIndicator, Enemy>();
        set_offline_session();
    }

    void add_ground() {
        auto *island = memnew(godot::StaticBody3D);
        island->set_name("Island");
        auto *shape = memnew(godot::CollisionShape3D);
        godot::Ref<godot::BoxShape3D> box;
        box.instantiate();
        // A 60 x 1 x 60 box centred at y -0.5 spans x and z from -30 to 30, with its top at height
        // 0.
        box->set_size(godot::Vector3(60.0F, 1.0F, 60.0F));
        shape->set_shape(box);
        island->add_child(shape);
        // Added to the root before its global position is set, the same order add_enemy uses.
        engine.add_to_root(island);
        island->set_global_position(godot::Vector3(0.0F, -0.5F, 0.0F));
        ground = island;
    }

    Enemy *add_enemy(std::int64_t enemy_id, const godot::Vector3 &position) {
        Enemy *enemy = instance<Enemy>(TROLL_SCENE);
        if (enemy == nullptr) {
            return nullptr;
        }
        enemy->set_enemy_id(enemy_id);
        engine.add_to_root(enemy);
        enemy->set_global_position(position);
        // Points the enemy's messages at deaths, so its death announcement is recorded.
        enemy->set_network_message_gateway(&deaths);
        return enemy;
    }

    // Announced deaths, in order.
    std::vector<std::int64_t> announced_deaths() const {
        std::vector<std::int64_t> ids;
        // Each record is a serialized GameMessage. Messages of other types give nullptr from
        // message_as_ENEMY_DIED and are skipped.
        for (const auto &bytes : deaths.messages()) {
            const auto *died = flatbuffers::GetRoot<flatice::GameMessage>(bytes.data())->message_as_ENEMY_DIED();
            if (died != nullptr) {
                ids.push_back(died->enemy_id());
            }
        }
        return ids;
    }

    // Once the frame's deletions have run.
    bool is_freed(godot::ObjectID id) {
        // Queued deletions run at the end of a frame, so one frame is processed first. The lookup
        // by ObjectID avoids dereferencing a pointer to a freed object.
        engine.process_frames(1);
        return godot::ObjectDB::get_instance(id) == nullptr;
    }

    test_support::RecordingGateway deaths;
    godot::StaticBody3D *ground = nullptr;
};

} // namespace combat_test
