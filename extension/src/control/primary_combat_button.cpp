/*
 * A hold-to-charge attack button. A press starts holding. While the button is held, _process grows
 * the inner circle's scale each frame. When the scale reaches full charge, the scale resets to
 * zero, a spin attack is emitted, and the following release emits nothing. Releasing before full
 * charge emits a simple attack instead. While the button is not held, the circle shrinks back.
 */
#include "control/primary_combat_button.h"

#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/sprite2d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "util/function_name_resolver.h"
#include "util/gd_util.h"

using namespace godot;

namespace {
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<PrimaryCombatButton, Method>();
}

// The inner circle grows and shrinks by this much per frame, whatever the frame's length.
const Vector2 CHARGE_STEP(0.01F, 0.01F);
// At 0.01 per frame, a full charge takes about 100 frames.
constexpr float FULL_CHARGE = 1.0F;
// One single-precision step below 0.1, so the circle shows from the tenth step on.
constexpr float VISIBLE_FROM = 0.099999994F;
} // namespace

void PrimaryCombatButton::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&PrimaryCombatButton::on_input_event>()),
                         &PrimaryCombatButton::on_input_event);
    ADD_SIGNAL(MethodInfo(SIGNAL_SIMPLE_ATTACK));
    ADD_SIGNAL(MethodInfo(SIGNAL_SPIN_ATTACK));
}

void PrimaryCombatButton::_ready() {
    set_process(true);
    set_physics_process(false);
    set_process_input(false);
    outer_circle = GDUtil::find_node<Sprite2D>(this, OUTER_CIRCLE_NAME);
    if (outer_circle != nullptr) {
        // The inner circle is searched for under the outer one. Without either circle, _process
        // does nothing.
        inner_circle = GDUtil::find_node<Sprite2D>(outer_circle, INNER_CIRCLE_NAME);
    }
    GDUtil::connect(this, "gui_input", Callable(this, bound_name<&PrimaryCombatButton::on_input_event>()), 0);
}

void PrimaryCombatButton::on_input_event(const Ref<InputEvent> &event) {
    const Ref<InputEventScreenTouch> touch = event;
    if (touch.is_null()) {
        return;
    }
    if (touch->is_pressed()) {
        is_holding = true;
        spin_fired = false;
        return;
    }
    // No simple attack is emitted after a spin has fired, or for a release without a press.
    if (spin_fired || !is_holding) {
        return;
    }
    is_holding = false;
    GDUtil::emit_signal(this, SIGNAL_SIMPLE_ATTACK);
}

void PrimaryCombatButton::_process(double) {
    if (inner_circle == nullptr) {
        return;
    }
    const Vector2 charge = inner_circle->get_scale();
    if (is_holding) {
        if (charge.x >= FULL_CHARGE) {
            // Visibility below uses the scale read before this reset, so the circle hides on the
            // next frame.
            inner_circle->set_scale(Vector2(0.0F, 0.0F));
            is_holding = false;
            spin_fired = true;
            GDUtil::emit_signal(this, SIGNAL_SPIN_ATTACK);
        } else {
            inner_circle->set_scale(charge + CHARGE_STEP);
        }
    } else if (charge.x > 0.0F) {
        inner_circle->set_scale(charge - CHARGE_STEP);
    }
    // The scale compared here is this frame's starting scale, not the updated one.
    inner_circle->set_visible(charge.x >= VISIBLE_FROM);
}
