/*
 * Gathers each game class's declaration next to the registration helper, so that one inline
 * function can hand the whole list to test_support::register_classes as template arguments.
 */
#pragma once

#include "class_registration.hpp"

#include "assets/characters/roman_soldier.h"
#include "assets/combat/falling_spear.h"
#include "assets/combat/orbiter.h"
#include "assets/consumables/gold.h"
#include "assets/enemies/enemy.h"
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

namespace lobby_test {

// The game's classes, as the library registers them, for cases that go on from the lobby into a
// game.
inline void register_game_classes() {
    // The classes go in as one template pack; a class left out of it is not registered by this
    // call.
    test_support::register_classes<DamageIndicator, TouchEventListener, TouchScreenInterface, PrimaryCombatButton,
                                   RomanSoldier, Gold, FallingSpear, Orbiter, Enemy, EnemyManager, GoldManager,
                                   FallingSpearsManager, HeartbeatManager, GameOverScreen, GameScreen>();
}

} // namespace lobby_test
