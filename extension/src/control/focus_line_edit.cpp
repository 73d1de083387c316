/*
 * Emits a boolean signal that says whether this field is being typed into. Gaining focus reports
 * true and losing focus reports false. A screen press is also checked against the control's global
 * rectangle: a press inside reports true, and a press outside while focused reports false and
 * releases focus. Releasing focus raises focus_exited, so listeners can receive false more than
 * once.
 */
#include "control/focus_line_edit.h"

#include "util/function_name_resolver.h"
#include "util/gd_util.h"

#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/core/class_db.hpp>

using namespace godot;

namespace {
// Produces the name a member is bound under, so that binding and connecting use the same string.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<FocusLineEdit, Method>();
}

// The engine's Rect2::has_point: origin included, far edges excluded.
bool lies_inside(const Rect2 &rect, const Vector2 &point) {
    return point.x >= rect.position.x && point.y >= rect.position.y && point.x < rect.position.x + rect.size.x &&
           point.y < rect.position.y + rect.size.y;
}
} // namespace

void FocusLineEdit::_bind_methods() {
    ADD_SIGNAL(MethodInfo(SIGNAL_IS_FOCUS_TYPING, PropertyInfo(Variant::BOOL, "is_focused")));
    ClassDB::bind_method(D_METHOD(bound_name<&FocusLineEdit::on_focus_entered>()), &FocusLineEdit::on_focus_entered);
    ClassDB::bind_method(D_METHOD(bound_name<&FocusLineEdit::on_focus_exited>()), &FocusLineEdit::on_focus_exited);
}

void FocusLineEdit::_ready() {
    set_process(false);
    set_physics_process(false);
    set_process_input(true);
    GDUtil::connect(this, "focus_entered", Callable(this, bound_name<&FocusLineEdit::on_focus_entered>()), 0);
    GDUtil::connect(this, "focus_exited", Callable(this, bound_name<&FocusLineEdit::on_focus_exited>()), 0);
}

void FocusLineEdit::on_focus_entered() {
    GDUtil::emit_signal(this, SIGNAL_IS_FOCUS_TYPING, true);
}

void FocusLineEdit::on_focus_exited() {
    GDUtil::emit_signal(this, SIGNAL_IS_FOCUS_TYPING, false);
}

void FocusLineEdit::_input(const Ref<InputEvent> &event) {
    // Only screen touches matter here; other input events and touch releases are ignored.
    const Ref<InputEventScreenTouch> touch = event;
    if (touch.is_null() || !touch->is_pressed()) {
        return;
    }
    // A press inside reports true but does not grab focus itself.
    if (lies_inside(get_global_rect(), touch->get_position())) {
        GDUtil::emit_signal(this, SIGNAL_IS_FOCUS_TYPING, true);
    } else if (has_focus()) {
        GDUtil::emit_signal(this, SIGNAL_IS_FOCUS_TYPING, false);
        release_focus();
    }
}
