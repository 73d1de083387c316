/*
 * Turns touch input into per-half-screen hold and drag state, and relays the combat button's
 * attack signals under this node's own signals. _ready finds the child button and listener and
 * wires them up. It also tracks the viewport size. on_input_event keeps one record per finger
 * index: a press or release stores the state, position and side, and a drag for a known finger
 * stores the latest relative motion and direction for that finger's half. The query methods
 * combine these stores: a side counts as dragging only while a finger on that side is held and its
 * last motion passed the threshold.
 */
#include "control/touch_screen_interface.h"

#include <godot_cpp/classes/input_event_screen_drag.hpp>
#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

#include "control/primary_combat_button.h"
#include "control/touch_event_listener.h"
#include "util/function_name_resolver.h"
#include "util/gd_util.h"

using namespace godot;

namespace {
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<TouchScreenInterface, Method>();
}

// A drag must move more than this, on either axis, to count.
constexpr float DRAG_THRESHOLD = 1.0F;

// The comparison is strict: a motion of (1, 1) is not a drag, but (0.5, 1.5) is.
bool is_drag(const Vector2 &relative) {
    return std::abs(relative.x) > DRAG_THRESHOLD || std::abs(relative.y) > DRAG_THRESHOLD;
}
} // namespace

void TouchScreenInterface::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&TouchScreenInterface::emit_simple_attack>()),
                         &TouchScreenInterface::emit_simple_attack);
    ClassDB::bind_method(D_METHOD(bound_name<&TouchScreenInterface::emit_spin_attack>()),
                         &TouchScreenInterface::emit_spin_attack);
    ClassDB::bind_method(D_METHOD(bound_name<&TouchScreenInterface::on_screen_size_changed>()),
                         &TouchScreenInterface::on_screen_size_changed);
    ClassDB::bind_method(D_METHOD(bound_name<&TouchScreenInterface::on_input_event>()),
                         &TouchScreenInterface::on_input_event);
    ADD_SIGNAL(MethodInfo(SIGNAL_SIMPLE_ATTACK));
    ADD_SIGNAL(MethodInfo(SIGNAL_SPIN_ATTACK));
}

// Nothing runs per frame; input arrives only through the connected signals.
void TouchScreenInterface::_enter_tree() {
    set_process(false);
    set_physics_process(false);
    set_process_input(false);
}

void TouchScreenInterface::_ready() {
    primary_combat_button = GDUtil::find_node<PrimaryCombatButton>(this, PRIMARY_COMBAT_BUTTON_NAME);
    if (primary_combat_button != nullptr) {
        GDUtil::connect(primary_combat_button, PrimaryCombatButton::SIGNAL_SIMPLE_ATTACK,
                        Callable(this, bound_name<&TouchScreenInterface::emit_simple_attack>()), 0);
        GDUtil::connect(primary_combat_button, PrimaryCombatButton::SIGNAL_SPIN_ATTACK,
                        Callable(this, bound_name<&TouchScreenInterface::emit_spin_attack>()), 0);
    }

    touch_event_listener = GDUtil::find_node<TouchEventListener>(this, TOUCH_EVENT_LISTENER_NAME);
    if (touch_event_listener != nullptr) {
        // The listener's GUI input is routed into on_input_event.
        touch_event_listener->bind_input_event_handler(
            Callable(this, bound_name<&TouchScreenInterface::on_input_event>()));
    }

    GDUtil::connect(get_viewport(), "size_changed",
                    Callable(this, bound_name<&TouchScreenInterface::on_screen_size_changed>()), 0);
    // Called once directly, so the screen size is known before the first touch.
    on_screen_size_changed();
}

void TouchScreenInterface::emit_simple_attack() {
    GDUtil::emit_signal(this, SIGNAL_SIMPLE_ATTACK);
}

void TouchScreenInterface::emit_spin_attack() {
    GDUtil::emit_signal(this, SIGNAL_SPIN_ATTACK);
}

void TouchScreenInterface::on_screen_size_changed() {
    screen_size = get_viewport()->get_visible_rect().size;
}

void TouchScreenInterface::on_input_event(const Ref<InputEvent> &event) {
    if (const Ref<InputEventScreenTouch> touch = event; touch.is_valid()) {
        // A new finger index creates a record. Records are never erased, and a released finger
        // stays with its held flag false.
        MouseButtonProperties &finger = touches[touch->get_index()];
        finger.update_from(touch.ptr());
        // In double precision, so a finger exactly on the middle line belongs to the left half.
        finger.set_left_side(static_cast<double>(screen_size.x) * 0.5 >= static_cast<double>(touch->get_position().x));
        return;
    }
    if (const Ref<InputEventScreenDrag> drag = event; drag.is_valid()) {
        // Drags from fingers that were never seen pressing are ignored.
        const auto finger = touches.find(drag->get_index());
        if (finger == touches.end()) {
            return;
        }
        // The direction points from the current drag position back to the original press point.
        // For example, a press at (100, 100) dragged to (100, 50) gives (0, 1).
        const Vector2 displacement = (finger->second.get_original_click_position() - drag->get_position()).normalized();
        if (finger->second.is_left_side()) {
            // These values persist after the finger lifts, which is why the dragging queries also
            // require a held finger.
            relative_left_direction = drag->get_relative();
            displacement_left_direction = displacement;
        } else {
            relative_right_direction = drag->get_relative();
            displacement_right_direction = displacement;
        }
    }
}

bool TouchScreenInterface::is_holding_on_side(bool left) const {
    // True if any tracked finger on that side is currently held.
    for (const auto &[index, finger] : touches) {
        if (finger.is_left_side() == left && finger.is_holding_button()) {
            return true;
        }
    }
    return false;
}

bool TouchScreenInterface::is_holding_from_window_left() const {
    return is_holding_on_side(true);
}

bool TouchScreenInterface::is_holding_from_window_right() const {
    return is_holding_on_side(false);
}

bool TouchScreenInterface::is_dragging_from_window_left() const {
    return is_drag(relative_left_direction) && is_holding_from_window_left();
}

bool TouchScreenInterface::is_dragging_from_window_right() const {
    return is_drag(relative_right_direction) && is_holding_from_window_right();
}
