/*
 * Test fixture for soldier tests. SetUp registers the game classes a soldier scene needs.
 * spawn_soldier loads the soldier scene, sets its player id and local authority, strips its
 * orbiting rings if asked, and adds it to the root so it becomes ready. Static helpers read the
 * current animation of the body and light AnimationPlayers by node path. action builds a
 * PlayerActionedEvent for tests that feed remote actions. A test must set soldiers_carry_rings
 * before spawning, because rings are removed only at spawn time.
 */
#pragma once

#include "gameplay_fixture.hpp"
#include "received_event.hpp"
#include "soldier_rings.hpp"

#include "assets/characters/roman_soldier.h"
#include "assets/combat/orbiter.h"
#include "assets/consumables/gold.h"
#include "assets/enemies/enemy.h"
#include "control/damage_indicator.h"
#include "control/primary_combat_button.h"
#include "control/touch_event_listener.h"
#include "control/touch_screen_interface.h"
#include "multiplayer/events/incoming_message.h"
#include "multiplayer/events/player_actioned_event.h"

#include <godot_cpp/classes/animation_player.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/memory.hpp>

#include <cstdint>
#include <string>

namespace test_support {

// A game's global nodes and the classes a soldier meets: the soldier scene (with its ring of
// orbiting weapons), enemies, jewels, the touch controls.
class SoldierTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        // Runs after GameplayTest::SetUp and before any spawn_soldier call, so instancing the
        // scene can create these classes.
        register_classes<TouchEventListener, PrimaryCombatButton, TouchScreenInterface, DamageIndicator, RomanSoldier,
                         Gold, Orbiter, Enemy>();
    }

    // A soldier from the game's scene, in the tree (ready) at `position`.
    RomanSoldier *spawn_soldier(bool local, std::int64_t player_id = LOCAL_PLAYER,
                                const godot::Vector3 &position = {}) {
        auto *soldier = instance<RomanSoldier>(RomanSoldier::SCENE_PATH);
        // A scene that fails to load yields nullptr, which callers catch with ASSERT_NE.
        if (soldier == nullptr) {
            return nullptr;
        }
        // set_player_id returns the soldier, so the authority setter chains on its result.
        soldier->set_player_id(player_id)->set_is_local_authority(local);
        soldier->set_position(position);
        // The rings are taken off before the soldier enters the tree, while it is not yet ready.
        if (!soldiers_carry_rings) {
            test_support::take_off_rings(soldier);
        }
        engine.add_to_root(soldier);
        return soldier;
    }

    // Cleared by tests of the soldier's own attacks: a ring kills whatever comes near first.
    bool soldiers_carry_rings = true;

    static godot::AnimationPlayer *body_player(RomanSoldier *soldier) {
        return godot::Object::cast_to<godot::AnimationPlayer>(soldier->get_node_or_null("Model/AnimationPlayer"));
    }
    static godot::AnimationPlayer *light_player(RomanSoldier *soldier) {
        return godot::Object::cast_to<godot::AnimationPlayer>(soldier->get_node_or_null("Model/LightAnimationPlayer"));
    }
    static std::string body_animation(RomanSoldier *soldier) {
        // Converted to std::string so that EXPECT_EQ compares text with a string literal, not
        // pointers.
        return body_player(soldier)->get_current_animation().utf8().get_data();
    }
    static std::string light_animation(RomanSoldier *soldier) {
        return light_player(soldier)->get_current_animation().utf8().get_data();
    }

    static game_events::PlayerActionedEvent action(const godot::Vector3 &position, const godot::Vector3 &velocity = {},
                                                   float y_rotation = 0.0F, bool primary = false,
                                                   bool secondary = false) {
        // The defaults describe a player at position with no velocity, rotation 0 and neither
        // skill in use.
        game_events::PlayerActionedEvent event;
        event.set_position(position)
            .set_velocity(velocity)
            .set_y_rotation(y_rotation)
            .set_is_using_primary_skill(primary)
            .set_is_using_secondary_skill(secondary);
        return event;
    }
};

} // namespace test_support
