#include "scene_fixture.hpp"

#include <gtest/gtest.h>

#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/sprite2d.hpp>

namespace {

using namespace godot;

// The inner circle starts at the smallest scale the engine stores for a 2D node, 1e-5 (a component
// below it is stored as 1e-5), so a press charges from there: 100 steps of 0.01 read 1.0000094
// and the spin fires in the 101st frame of holding.
constexpr int SPIN_FRAME = 101;
// Frames read 1e-5, 0.01001, ..., 0.10001: the circle shows from the 11th on.
constexpr int VISIBLE_FRAME = 11;

class PrimaryCombatButtonTest : public ProjectSceneTest {
protected:
    void SetUp() override {
        ProjectSceneTest::SetUp();
        controls = instance<TouchScreenInterface>(TouchScreenInterface::SCENE_PATH);
        ASSERT_NE(controls, nullptr);
        button = Object::cast_to<PrimaryCombatButton>(controls->get_node_or_null(NodePath("PrimaryCombatButton")));
        ASSERT_NE(button, nullptr);
        inner_circle = Object::cast_to<Sprite2D>(button->get_node_or_null(NodePath("OuterCircle/InnerCircle")));
        ASSERT_NE(inner_circle, nullptr);
        button->connect(PrimaryCombatButton::SIGNAL_SIMPLE_ATTACK, counter(button, simple_attacks));
        button->connect(PrimaryCombatButton::SIGNAL_SPIN_ATTACK, counter(button, spin_attacks));
    }

    void touch(bool pressed) { button->on_input_event(screen_touch(pressed, button->get_global_position())); }

    PrimaryCombatButton *button = nullptr;
    Sprite2D *inner_circle = nullptr;
    TouchScreenInterface *controls = nullptr;
    int simple_attacks = 0;
    int spin_attacks = 0;
};

TEST_F(PrimaryCombatButtonTest, HoldingFiresTheSpinInTheFrameThatReadsFullSize) {
    touch(true);
    engine.process_frames(SPIN_FRAME - 1);
    EXPECT_EQ(spin_attacks, 0);
    EXPECT_GE(inner_circle->get_scale().x, 1.0F);

    engine.process_frames(1);
    EXPECT_EQ(spin_attacks, 1);
    EXPECT_EQ(inner_circle->get_scale(), Vector2(1e-5F, 1e-5F)) << "reset to zero, stored as 1e-5";

    touch(false);
    EXPECT_EQ(simple_attacks, 0) << "the release after a spin sends nothing";
}

TEST_F(PrimaryCombatButtonTest, ReleaseBeforeFullSizeSendsASimpleAttackAndShrinks) {
    touch(true);
    engine.process_frames(5);
    touch(false);
    EXPECT_EQ(simple_attacks, 1);
    EXPECT_EQ(spin_attacks, 0);

    engine.process_frames(10);
    // 0.05 shrinks by 0.01 a frame to 1e-5, and once more below zero, where it stays.
    EXPECT_FLOAT_EQ(inner_circle->get_scale().x, -0.00999F);
    engine.process_frames(3);
    EXPECT_FLOAT_EQ(inner_circle->get_scale().x, -0.00999F);
}

TEST_F(PrimaryCombatButtonTest, TapShorterThanAFrameSendsASimpleAttack) {
    touch(true);
    touch(false);

    EXPECT_EQ(simple_attacks, 1);
    engine.process_frames(SPIN_FRAME + 5);
    EXPECT_EQ(spin_attacks, 0);
}

TEST_F(PrimaryCombatButtonTest, InnerCircleShowsFromTheTenthOfItsSize) {
    touch(true);
    engine.process_frames(VISIBLE_FRAME - 1);
    EXPECT_FALSE(inner_circle->is_visible());

    engine.process_frames(1);
    EXPECT_TRUE(inner_circle->is_visible());
}

TEST_F(PrimaryCombatButtonTest, MouseClickDoesNothing) {
    Ref<InputEventMouseButton> click;
    click.instantiate();
    click->set_pressed(true);
    button->on_input_event(click);
    click->set_pressed(false);
    button->on_input_event(click);
    engine.process_frames(SPIN_FRAME + 5);

    EXPECT_EQ(simple_attacks, 0);
    EXPECT_EQ(spin_attacks, 0);
}

} // namespace
