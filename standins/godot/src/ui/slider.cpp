/*
 * Turns mouse input into Range values along a horizontal or vertical axis. A left press jumps to
 * the clicked ratio and starts a drag, motion moves the value by the pointer's travel since the
 * press, and release ends the drag. The wheel steps the value when scrollable, and no input has
 * any effect while the slider is not editable.
 */
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/slider.hpp>
#include <godot_cpp/core/object.hpp>

namespace godot {

Slider::Slider() {
	focus_mode = FOCUS_ALL;
}

Slider::Slider(bool p_vertical) :
		vertical(p_vertical) {
	focus_mode = FOCUS_ALL;
}

double Slider::ratio_at(const Vector2 &p_point) const {
	const double length = vertical ? get_size().y : get_size().x;
	if (length <= 0) {
		return 0;
	}
	// Example: on a slider 200 tall, along() of 50 gives 0.25, which a vertical slider turns into
	// 0.75.
	const double ratio = along(p_point) / length;
	// A vertical slider has its minimum at the bottom.
	return vertical ? 1.0 - ratio : ratio;
}

void Slider::_standin_gui_input(const Ref<InputEvent> &p_event) {
	if (!editable) {
		return;
	}
	if (const auto *button = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
		const MouseButton index = button->get_button_index();
		if (index == MOUSE_BUTTON_LEFT) {
			if (button->is_pressed()) {
				set_as_ratio(ratio_at(button->get_position()));
				dragging = true;
				// The start ratio is read after the jump, so it includes step snapping, and
				// drag_ended reports a change only if the drag itself moved the value.
				drag_start_ratio = get_as_ratio();
				drag_start_position = along(button->get_position());
				emit_signal("drag_started");
			} else if (dragging) {
				dragging = false;
				emit_signal("drag_ended", get_as_ratio() != drag_start_ratio);
			}
		} else if (scrollable && button->is_pressed() && index == MOUSE_BUTTON_WHEEL_UP) {
			// With a step of 0 the wheel leaves the value unchanged, because store_value sees no
			// change.
			set_value(get_value() + get_step());
		} else if (scrollable && button->is_pressed() && index == MOUSE_BUTTON_WHEEL_DOWN) {
			set_value(get_value() - get_step());
		}
		return;
	}
	if (const auto *motion = Object::cast_to<InputEventMouseMotion>(p_event.ptr())) {
		const double length = vertical ? get_size().y : get_size().x;
		if (!dragging || length <= 0) {
			return;
		}
		const double moved = (along(motion->get_position()) - drag_start_position) / length;
		// Travel is measured from the press rather than the last event, so the value follows the
		// pointer; vertical travel is negated to match the flipped ratio from ratio_at.
		set_as_ratio(drag_start_ratio + (vertical ? -moved : moved));
	}
}

void Slider::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_editable", "editable"), &Slider::set_editable);
	ClassDB::bind_method(D_METHOD("is_editable"), &Slider::is_editable);
	ClassDB::bind_method(D_METHOD("set_scrollable", "scrollable"), &Slider::set_scrollable);
	ClassDB::bind_method(D_METHOD("is_scrollable"), &Slider::is_scrollable);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "editable"), "set_editable", "is_editable");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "scrollable"), "set_scrollable", "is_scrollable");
	ADD_SIGNAL(MethodInfo("drag_started"));
	ADD_SIGNAL(MethodInfo("drag_ended", PropertyInfo(Variant::BOOL, "value_changed")));
}

} // namespace godot
