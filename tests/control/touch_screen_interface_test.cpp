/*
 * Tests how the touch interface splits fingers between the window halves. A finger belongs to the
 * half it went down in, and drags on the right count once they move far enough. On the left,
 * displacement points from the finger back to where it went down. The first suite feeds events
 * straight into on_input_event. TouchRoutingTest instead injects them as the platform would and
 * lets the engine route them through the viewport, so the attack button can keep its own touches.
 */
#include "scene_fixture.hpp"

#include <godot_standin_harness/user_input.hpp>

#include <gtest/gtest.h>

#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_screen_drag.hpp>
#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/viewport.hpp>

#include <ostream>
#include <string>

namespace {

using namespace godot;

// The project's window: 1152 x 648, so the middle line is x = 576.
constexpr float MIDDLE = 576.0F;

class TouchScreenInterfaceTest : public ProjectSceneTest {
protected:
    void SetUp() override {
        ProjectSceneTest::SetUp();
        controls = instance<TouchScreenInterface>(TouchScreenInterface::SCENE_PATH);
        ASSERT_NE(controls, nullptr);
    }

    // Takes the index first, unlike screen_touch, and passes the position and index through
    // unchanged.
    void touch(int32_t index, const Vector2 &position, bool pressed) {
        controls->on_input_event(screen_touch(pressed, position, index));
    }

    // A drag carries both the new position and the relative move since the last event.
    void drag(int32_t index, const Vector2 &position, const Vector2 &relative) {
        Ref<InputEventScreenDrag> event;
        event.instantiate();
        event->set_index(index);
        event->set_position(position);
        event->set_relative(relative);
        controls->on_input_event(event);
    }

    TouchScreenInterface *controls = nullptr;
};

struct SideCase {
    const char *name;
    float x;
    bool left;
};

void PrintTo(const SideCase &c, std::ostream *os) {
    *os << c.name;
}

class TouchScreenSideTest : public TouchScreenInterfaceTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(TouchScreenSideTest, FingerBelongsToTheHalfItWentDownIn) {
    touch(0, Vector2(GetParam().x, 300), true);

    EXPECT_EQ(controls->is_holding_from_window_left(), GetParam().left);
    EXPECT_EQ(controls->is_holding_from_window_right(), !GetParam().left);
}

// The middle line at x = 576 still counts as left; one pixel to its right counts as right.
INSTANTIATE_TEST_SUITE_P(Cases, TouchScreenSideTest,
                         ::testing::Values(SideCase{"LeftEdge", 0.0F, true}, SideCase{"OnTheMiddleLine", MIDDLE, true},
                                           SideCase{"OnePixelRightOfTheMiddle", MIDDLE + 1.0F, false},
                                           SideCase{"RightEdge", 1151.0F, false}),
                         [](const auto &row) { return std::string(row.param.name); });

struct DragCase {
    const char *name;
    Vector2 relative;
    bool dragging;
};

void PrintTo(const DragCase &c, std::ostream *os) {
    *os << c.name;
}

class TouchScreenDragTest : public TouchScreenInterfaceTest, public ::testing::WithParamInterface<DragCase> {};

// The rows pass only when a component exceeds 1 in size. (1, 1) is no drag even though its length
// is above 1, while 1.5 on one axis is.
TEST_P(TouchScreenDragTest, DragCountsWhenItMovesMoreThanOneUnit) {
    touch(0, Vector2(900, 300), true);
    drag(0, Vector2(910, 300), GetParam().relative);

    EXPECT_EQ(controls->is_dragging_from_window_right(), GetParam().dragging);
    // The relative move is stored whether or not it counts as a drag.
    EXPECT_EQ(controls->get_relative_right_direction(), GetParam().relative);
    EXPECT_FALSE(controls->is_dragging_from_window_left());
}

INSTANTIATE_TEST_SUITE_P(Cases, TouchScreenDragTest,
                         ::testing::Values(DragCase{"OneByOne", {1, 1}, false},
                                           DragCase{"MinusOneByOne", {-1, 1}, false},
                                           DragCase{"OneAndAHalfAcross", {1.5F, 0}, true},
                                           DragCase{"OneAndAHalfUp", {0, -1.5F}, true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(TouchScreenInterfaceTest, RightFingerThatStopsKeepsDraggingUntilItLifts) {
    touch(0, Vector2(900, 300), true);
    drag(0, Vector2(920, 300), Vector2(20, 0));
    EXPECT_TRUE(controls->is_dragging_from_window_right());

    // Lifting the only right finger ends the drag but keeps its last relative move.
    touch(0, Vector2(920, 300), false);

    EXPECT_FALSE(controls->is_dragging_from_window_right());
    EXPECT_EQ(controls->get_relative_right_direction(), Vector2(20, 0)) << "the last drag stays";
}

TEST_F(TouchScreenInterfaceTest, AnyOtherRightFingerKeepsTheLastDragAlive) {
    touch(0, Vector2(900, 300), true);
    drag(0, Vector2(920, 300), Vector2(20, 0));
    // A second right finger is down when the first lifts, so the drag stays on.
    touch(1, Vector2(1000, 500), true);
    touch(0, Vector2(920, 300), false);

    EXPECT_TRUE(controls->is_dragging_from_window_right());
}

TEST_F(TouchScreenInterfaceTest, DisplacementPointsFromTheFingerBackToWhereItWentDown) {
    touch(3, Vector2(100, 300), true);
    drag(3, Vector2(100, 340), Vector2(0, 40));

    // The finger is at (100, 340) and went down at (100, 300), so (0, -40) normalised gives (0,
    // -1).
    EXPECT_EQ(controls->get_displacement_left_direction(), Vector2(0, -1));
    EXPECT_EQ(controls->get_relative_left_direction(), Vector2(0, 40));

    drag(3, Vector2(100, 300), Vector2(0, -40));
    // With the finger back at its touch point, the displacement is zero.
    EXPECT_EQ(controls->get_displacement_left_direction(), Vector2(0, 0)) << "back where it went down";
}

TEST_F(TouchScreenInterfaceTest, FingerDraggedAcrossTheMiddleKeepsDrivingItsHalf) {
    touch(0, Vector2(500, 300), true);
    drag(0, Vector2(700, 300), Vector2(200, 0));

    // Although the finger ended at x = 700, right of the middle, its move still drives the left
    // half.
    EXPECT_EQ(controls->get_relative_left_direction(), Vector2(200, 0));
    EXPECT_EQ(controls->get_relative_right_direction(), Vector2(0, 0));
    EXPECT_TRUE(controls->is_dragging_from_window_left());
}

TEST_F(TouchScreenInterfaceTest, NewLeftTouchSteersInThePreviousDirectionUntilItDrags) {
    touch(0, Vector2(100, 300), true);
    drag(0, Vector2(140, 300), Vector2(40, 0));
    touch(0, Vector2(140, 300), false);

    // The new finger has not dragged yet, but it already counts as dragging. Its displacement is
    // the last drag of (40, 0), reversed and normalised.
    touch(1, Vector2(200, 200), true);

    EXPECT_TRUE(controls->is_dragging_from_window_left());
    EXPECT_EQ(controls->get_displacement_left_direction(), Vector2(-1, 0));
}

TEST_F(TouchScreenInterfaceTest, DragOfAnUnknownFingerAndOtherEventsAreIgnored) {
    // Index 7 was never pressed, so its drag changes nothing, and the key event is ignored as
    // well.
    drag(7, Vector2(900, 300), Vector2(30, 0));
    Ref<InputEventKey> key;
    key.instantiate();
    key->set_pressed(true);
    controls->on_input_event(key);

    EXPECT_EQ(controls->get_relative_right_direction(), Vector2(0, 0));
    EXPECT_FALSE(controls->is_holding_from_window_right());
}

TEST_F(TouchScreenInterfaceTest, ButtonSignalsArePassedOn) {
    int simple = 0;
    int spin = 0;
    controls->connect(TouchScreenInterface::SIGNAL_SIMPLE_ATTACK, counter(controls, simple));
    controls->connect(TouchScreenInterface::SIGNAL_SPIN_ATTACK, counter(controls, spin));
    // The interface's signals are relayed from this child, so emitting on the button must reach
    // the interface's handlers.
    auto *button = Object::cast_to<PrimaryCombatButton>(controls->get_node_or_null(NodePath("PrimaryCombatButton")));
    ASSERT_NE(button, nullptr);

    button->emit_signal(PrimaryCombatButton::SIGNAL_SIMPLE_ATTACK);
    button->emit_signal(PrimaryCombatButton::SIGNAL_SPIN_ATTACK);

    EXPECT_EQ(simple, 1);
    EXPECT_EQ(spin, 1);
}

} // namespace

namespace {

using namespace godot;

// Fingers as the platform reports them, through the viewport to the controls under them.
class TouchRoutingTest : public ProjectSceneTest {
protected:
    void SetUp() override {
        ProjectSceneTest::SetUp();
        controls = instance<TouchScreenInterface>(TouchScreenInterface::SCENE_PATH);
        ASSERT_NE(controls, nullptr);
        controls->connect(TouchScreenInterface::SIGNAL_SIMPLE_ATTACK, counter(controls, simple_attacks));
    }

    // Events sent through this object reach the viewport, not the controls directly, and the tests
    // run engine iterations before checking.
    standin::testing::UserInput user;
    TouchScreenInterface *controls = nullptr;
    int simple_attacks = 0;
};

TEST_F(TouchRoutingTest, FingersOnEitherHalfSteerAndTurn) {
    user.touch_press(0, Vector2(100, 300));
    user.touch_press(1, Vector2(700, 200));
    user.touch_drag(1, Vector2(30, 0));
    engine.iterations(1);

    EXPECT_TRUE(controls->is_holding_from_window_left());
    EXPECT_TRUE(controls->is_dragging_from_window_right());
    EXPECT_EQ(controls->get_relative_right_direction(), Vector2(30, 0));
}

// The attack button lies over the listener in the bottom right corner and keeps its touches.
TEST_F(TouchRoutingTest, TapOnTheAttackButtonAttacksWithoutTurning) {
    // This point lies inside the attack button in the bottom right corner. The button takes the
    // press, so the right half never holds.
    user.touch_press(0, Vector2(960, 456));
    engine.iterations(1);
    user.touch_release(0);
    engine.iterations(1);

    EXPECT_EQ(simple_attacks, 1);
    EXPECT_FALSE(controls->is_holding_from_window_right());
}

} // namespace
