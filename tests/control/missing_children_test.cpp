/*
 * Builds the controls with memnew instead of from their scenes, so none of their children exist.
 * It checks that each failed lookup is logged as one error. It also checks that the work needing
 * no child still runs: finger tracking, the simple attack after a short hold, and the indicator
 * staying put.
 */
#include "scene_fixture.hpp"

#include <gtest/gtest.h>

#include <godot_cpp/classes/input_event_screen_touch.hpp>

namespace {

using namespace godot;

// The controls made without their scenes: each missing child is reported once, and the steps
// that need it are skipped.
class MissingChildrenTest : public ProjectSceneTest {};

TEST_F(MissingChildrenTest, TouchControlsWithoutChildrenReportThemAndStillTrackFingers) {
    auto *controls = engine.add_to_root(memnew(TouchScreenInterface));
    controls->on_input_event(screen_touch(true));

    EXPECT_TRUE(controls->is_holding_from_window_left());
    // Each missing child is logged exactly once, with its class and its path.
    EXPECT_EQ(engine.count_log_messages("found no PrimaryCombatButton at PrimaryCombatButton", "ERROR"), 1U);
    EXPECT_EQ(engine.count_log_messages("found no TouchEventListener at TouchEventListener", "ERROR"), 1U);
}

TEST_F(MissingChildrenTest, AttackButtonWithoutCirclesStillAttacks) {
    auto *button = engine.add_to_root(memnew(PrimaryCombatButton));
    int simple_attacks = 0;
    button->connect(PrimaryCombatButton::SIGNAL_SIMPLE_ATTACK, counter(button, simple_attacks));
    button->on_input_event(screen_touch(true));
    engine.process_frames(3);
    button->on_input_event(screen_touch(false));

    EXPECT_EQ(simple_attacks, 1);
    EXPECT_EQ(engine.count_log_messages("found no Sprite2D at OuterCircle", "ERROR"), 1U);
}

TEST_F(MissingChildrenTest, DamageIndicatorWithoutLabelStaysPut) {
    auto *indicator = engine.add_to_root(memnew(DamageIndicator));
    indicator->set_global_position(Vector2(5, 5));
    indicator->set_damage(120);
    // Without its label the indicator skips its drift, so three frames of 0.1 s leave it at (5,
    // 5).
    engine.process_frames(3, 0.1);

    EXPECT_EQ(indicator->get_global_position(), Vector2(5, 5));
    EXPECT_EQ(engine.count_log_messages("found no Label at DamageLabel", "ERROR"), 1U);
}

} // namespace
