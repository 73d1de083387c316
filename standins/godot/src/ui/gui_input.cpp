/*
 * Routes a viewport's input events to its GUI controls. An open OptionButton popup gets first
 * claim on pointer and key events. Otherwise touches and drags go to the control each finger index
 * pressed on, mouse buttons and motion go to the control captured by the first held button, and
 * keys go to the focus owner. Pointer targets come from find_control_at, which checks top-level
 * controls from last to first and each subtree depth-first. call_gui_input then walks the event up
 * the parent chain, and a stop marks the viewport input handled. The captured state lives in
 * ViewportAccess (touch_focus, mouse_focus, mouse_focus_buttons, popup_owner) and persists between
 * events.
 */
#include "gui_input.hpp"

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/input_event_screen_drag.hpp>
#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/class_access.hpp>

#include <vector>

namespace godot::standin {

namespace {

// True only while ObjectDB still maps the saved id to this pointer. Callers save the id before
// calling out to handlers that may free the object, and check it afterward before touching the
// pointer again.
bool is_alive(ObjectID p_id, const Object *p_object) {
	return ObjectDB::get_instance(p_id) == p_object;
}

// Resolves a stored id to a live Control. It gives null when the object is gone or is not a
// Control, so stored focus ids can outlive the controls they name.
Control *control_of(ObjectID p_id) {
	return Object::cast_to<Control>(ObjectDB::get_instance(p_id));
}

// Controls whose parent is no control start the search, in tree order (nested viewports apart).
void collect_root_controls(Node *p_node, std::vector<Control *> &r_roots) {
	// Internal children count too. The recursion goes below every node, so a Control under a
	// Node2D under a Control is still a root.
	for (int32_t i = 0; i < p_node->get_child_count(true); ++i) {
		Node *child = p_node->get_child(i, true);
		// Skipping a nested viewport skips its whole subtree, since the recursion below is not
		// reached.
		if (Object::cast_to<Viewport>(child) != nullptr) {
			continue;
		}
		Control *control = Object::cast_to<Control>(child);
		if (control != nullptr && Object::cast_to<Control>(p_node) == nullptr) {
			r_roots.push_back(control);
		}
		collect_root_controls(child, r_roots);
	}
}

// Children first, last child first; a hidden item hides its subtree.
Control *find_at(CanvasItem *p_item, const Vector2 &p_point, const Transform2D &p_parent_transform) {
	if (!p_item->is_visible()) {
		return nullptr;
	}
	// p_parent_transform is the parent's global transform, so this is the item's global transform.
	const Transform2D transform = p_parent_transform * p_item->get_transform();
	// A zero-determinant transform cannot be inverted for the point test at the end, so the whole
	// subtree is treated as not hit.
	if (transform.determinant() == 0) {
		return nullptr;
	}
	for (int32_t i = p_item->get_child_count(true) - 1; i >= 0; --i) {
		// Non-Control canvas items are still searched, so controls under a Node2D can be found.
		CanvasItem *child = Object::cast_to<CanvasItem>(p_item->get_child(i, true));
		if (child == nullptr) {
			continue;
		}
		if (Control *found = find_at(child, p_point, transform)) {
			return found;
		}
	}
	Control *control = Object::cast_to<Control>(p_item);
	// An IGNORE control is not itself a target, but its children were already searched above.
	if (control == nullptr || control->get_mouse_filter() == Control::MOUSE_FILTER_IGNORE) {
		return nullptr;
	}
	// The point is mapped into the control's local frame for has_point. Example: a control whose
	// global origin is (100,50) with no scale maps the point (110,60) to (10,10).
	return control->has_point(transform.affine_inverse().xform(p_point)) ? control : nullptr;
}

bool is_pointer(const Ref<InputEvent> &p_event) {
	// Mouse buttons and motion both derive from InputEventMouse; touch and drag are separate
	// types.
	return Object::cast_to<InputEventMouse>(p_event.ptr()) != nullptr ||
			Object::cast_to<InputEventScreenTouch>(p_event.ptr()) != nullptr ||
			Object::cast_to<InputEventScreenDrag>(p_event.ptr()) != nullptr;
}

// Wheel events pass STOP controls (the engine's mouse_force_pass_scroll_events, on by default).
bool is_scroll(const Ref<InputEvent> &p_event) {
	const auto *button = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	if (button == nullptr) {
		return false;
	}
	const MouseButton index = button->get_button_index();
	return index == MOUSE_BUTTON_WHEEL_UP || index == MOUSE_BUTTON_WHEEL_DOWN || index == MOUSE_BUTTON_WHEEL_LEFT ||
			index == MOUSE_BUTTON_WHEEL_RIGHT;
}

// The event in p_control's frame, then up the chain of parent controls while they PASS; a STOP
// control ends a pointer event there. True when the event stopped.
bool call_gui_input(Viewport *p_viewport, Control *p_control, Ref<InputEvent> p_event) {
	// Ids are taken now because handlers may free the viewport or the control.
	const ObjectID viewport_id(p_viewport->get_instance_id());
	// Only non-wheel pointer events can be stopped by a STOP control. Wheel events and keys go on
	// up until a handler marks them handled or the chain ends.
	const bool stoppable = is_pointer(p_event) && !is_scroll(p_event);
	CanvasItem *item = p_control;
	while (item != nullptr) {
		const ObjectID item_id(item->get_instance_id());
		if (Control *control = Object::cast_to<Control>(item)) {
			// An IGNORE control is not called, but the walk still continues to its parents.
			if (control->get_mouse_filter() != Control::MOUSE_FILTER_IGNORE) {
				ControlAccess::call_gui_input(control, p_event);
			}
			// If a handler freed or removed anything, the walk ends and reports not stopped.
			if (!is_alive(viewport_id, p_viewport) || !is_alive(item_id, item) || !control->is_inside_tree()) {
				return false;
			}
			if (p_viewport->is_input_handled()) {
				return true;
			}
			if (control->get_mouse_filter() == Control::MOUSE_FILTER_STOP && stoppable) {
				return true;
			}
		}
		// get_transform maps the item's frame into its parent's frame. The event is therefore
		// re-expressed for the next item up, including non-Control canvas items in between.
		p_event = p_event->xformed_by(item->get_transform());
		item = item->get_parent_item();
	}
	return false;
}

Ref<InputEvent> localized(const Ref<InputEvent> &p_event, const Control *p_control) {
	// The inverse of the canvas-level global transform maps viewport coordinates into the
	// control's own frame. Example: a control at (100,50) receives a touch at (130,70) as (30,20).
	return p_event->xformed_by(p_control->get_global_transform_with_canvas().affine_inverse());
}

bool route_touch(Viewport *p_viewport, const Ref<InputEventScreenTouch> &p_touch) {
	// A press records which control this finger index belongs to. The release reads and erases
	// that entry, so the map holds only fingers that are currently down.
	const int32_t index = p_touch->get_index();
	if (p_touch->is_pressed()) {
		Control *over = find_control_at(p_viewport, p_touch->get_position());
		if (over == nullptr) {
			return false;
		}
		standin::ViewportAccess::touch_focus(p_viewport)[index] = ObjectID(over->get_instance_id());
		return call_gui_input(p_viewport, over, localized(p_touch, over));
	}
	const auto found = standin::ViewportAccess::touch_focus(p_viewport).find(index);
	Control *pressed_on = found != standin::ViewportAccess::touch_focus(p_viewport).end() ? control_of(found->second) : nullptr;
	// The entry is erased before delivery, so the capture ends even when the control is gone and
	// the release is dropped.
	standin::ViewportAccess::touch_focus(p_viewport).erase(index);
	if (pressed_on == nullptr || !pressed_on->is_inside_tree()) {
		return false;
	}
	return call_gui_input(p_viewport, pressed_on, localized(p_touch, pressed_on));
}

bool route_drag(Viewport *p_viewport, const Ref<InputEventScreenDrag> &p_drag) {
	const auto found = standin::ViewportAccess::touch_focus(p_viewport).find(p_drag->get_index());
	Control *over = found != standin::ViewportAccess::touch_focus(p_viewport).end() ? control_of(found->second) : nullptr;
	// If the pressed control is gone or out of the tree, or no press was recorded, the drag falls
	// back to whatever control is under the finger.
	if (over == nullptr || !over->is_inside_tree()) {
		over = find_control_at(p_viewport, p_drag->get_position());
	}
	if (over == nullptr) {
		return false;
	}
	return call_gui_input(p_viewport, over, localized(p_drag, over));
}

uint64_t button_mask(MouseButton p_button) {
	// Godot numbers buttons from 1, so button n takes bit n-1: LEFT (1) gives 1, RIGHT (2) gives
	// 2, MIDDLE (3) gives 4, and NONE gives no bit.
	return p_button == MOUSE_BUTTON_NONE ? 0 : uint64_t(1) << (static_cast<uint64_t>(p_button) - 1);
}

// A left press gives the focus to the first control up the chain that takes it.
void focus_on_click(Control *p_clicked) {
	for (CanvasItem *item = p_clicked; item != nullptr; item = item->get_parent_item()) {
		Control *control = Object::cast_to<Control>(item);
		if (control == nullptr) {
			continue;
		}
		if (control->get_focus_mode() != Control::FOCUS_NONE) {
			if (!control->has_focus()) {
				control->grab_focus();
			}
			return;
		}
		// A STOP control that takes no focus blocks the search, so no ancestor above it gets the
		// focus.
		if (control->get_mouse_filter() == Control::MOUSE_FILTER_STOP) {
			return;
		}
	}
}

bool route_mouse_button(Viewport *p_viewport, const Ref<InputEventMouseButton> &p_button) {
	// Example: pressing left over A sets focus to A with buttons 1. Pressing right over B makes
	// buttons 3 but still goes to A. Releasing left leaves 2, and releasing right leaves 0, clears
	// the capture and is still delivered to A.
	const uint64_t mask = button_mask(p_button->get_button_index());
	if (p_button->is_pressed()) {
		// If the captured control was freed, the press starts a fresh capture by hit-testing.
		if (standin::ViewportAccess::mouse_focus_buttons(p_viewport) != 0 && control_of(standin::ViewportAccess::mouse_focus(p_viewport)) != nullptr) {
			// Another button is held: the control that has the mouse keeps it.
			standin::ViewportAccess::mouse_focus_buttons(p_viewport) |= mask;
		} else {
			Control *over = find_control_at(p_viewport, p_button->get_position());
			standin::ViewportAccess::mouse_focus(p_viewport) = over != nullptr ? ObjectID(over->get_instance_id()) : ObjectID();
			standin::ViewportAccess::mouse_focus_buttons(p_viewport) = over != nullptr ? mask : 0;
			if (over == nullptr) {
				return false;
			}
			if (p_button->get_button_index() == MOUSE_BUTTON_LEFT) {
				const ObjectID over_id(over->get_instance_id());
				// Changing focus runs handlers that may free the control, hence the liveness check
				// right after.
				focus_on_click(over);
				if (!is_alive(over_id, over) || !over->is_inside_tree()) {
					return false;
				}
			}
		}
		// The target is re-read through its id, which covers both branches above.
		Control *target = control_of(standin::ViewportAccess::mouse_focus(p_viewport));
		return target != nullptr && call_gui_input(p_viewport, target, localized(p_button, target));
	}
	standin::ViewportAccess::mouse_focus_buttons(p_viewport) &= ~mask;
	Control *target = control_of(standin::ViewportAccess::mouse_focus(p_viewport));
	if (target == nullptr) {
		return false; // a release only goes where a press went
	}
	// The last released button ends the capture, but that release is still delivered below.
	if (standin::ViewportAccess::mouse_focus_buttons(p_viewport) == 0) {
		standin::ViewportAccess::mouse_focus(p_viewport) = ObjectID();
	}
	return target->is_inside_tree() && call_gui_input(p_viewport, target, localized(p_button, target));
}

bool route_mouse_motion(Viewport *p_viewport, const Ref<InputEventMouseMotion> &p_motion) {
	// With no button held mouse_focus is empty, so motion goes to the control under the pointer.
	Control *target = control_of(standin::ViewportAccess::mouse_focus(p_viewport));
	if (target == nullptr) {
		target = find_control_at(p_viewport, p_motion->get_position());
	}
	return target != nullptr && call_gui_input(p_viewport, target, localized(p_motion, target));
}

// Keys reach the focus owner only, without going up to its parents.
void route_key(Viewport *p_viewport, const Ref<InputEvent> &p_key) {
	Control *focused = p_viewport->gui_get_focus_owner();
	// A focus owner hidden by any ancestor loses focus, and that key is dropped.
	if (focused != nullptr && !focused->is_visible_in_tree()) {
		focused->release_focus();
		return;
	}
	if (focused != nullptr) {
		// Unlike pointer events, keys are not marked handled here; only the handler itself can do
		// that.
		ControlAccess::call_gui_input(focused, p_key);
	}
}

// An open popup list takes every pointer event and key, wherever they are, as the engine's popup
// window does; the controls' hold on the mouse ends with it.
bool route_to_popup(Viewport *p_viewport, const Ref<InputEvent> &p_event) {
	auto *owner = Object::cast_to<OptionButton>(ObjectDB::get_instance(ViewportAccess::popup_owner(p_viewport)));
	if (owner == nullptr || !owner->is_popup_shown() || !owner->is_inside_tree()) {
		return false;
	}
	// Events that are neither pointer nor key events fall through to the normal routing.
	if (!is_pointer(p_event) && Object::cast_to<InputEventKey>(p_event.ptr()) == nullptr) {
		return false;
	}
	if (Object::cast_to<InputEventMouseButton>(p_event.ptr()) != nullptr) {
		// Dropping the capture means a release that arrives after the popup closes finds no target
		// and is not delivered.
		ViewportAccess::mouse_focus(p_viewport) = ObjectID();
		ViewportAccess::mouse_focus_buttons(p_viewport) = 0;
	}
	OptionButtonAccess::popup_input(owner, p_event);
	return true;
}

} // namespace

Control *find_control_at(Viewport *p_viewport, const Vector2 &p_point) {
	// Roots are checked from last to first in tree order, so later roots, which are drawn on top,
	// win.
	std::vector<Control *> roots;
	collect_root_controls(p_viewport, roots);
	for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
		Control *control = *root;
		// is_visible_in_tree checks ancestors, which find_at does not look at.
		if (!control->is_visible_in_tree()) {
			continue;
		}
		const CanvasItem *parent_item = control->get_parent_item();
		// find_at combines the root's own transform on top of this. A root with no parent item
		// starts from identity.
		const Transform2D parent_transform = parent_item != nullptr ? parent_item->get_global_transform() : Transform2D();
		if (Control *found = find_at(control, p_point, parent_transform)) {
			return found;
		}
	}
	return nullptr;
}

void route_gui_input(Viewport *p_viewport, const Ref<InputEvent> &p_event) {
	// A popup that takes the event always marks it handled.
	if (route_to_popup(p_viewport, p_event)) {
		p_viewport->set_input_as_handled();
		return;
	}
	bool stopped = false;
	// Each Ref assignment is valid only when the event is of that class, so exactly one branch
	// runs.
	if (const Ref<InputEventScreenTouch> touch = p_event; touch.is_valid()) {
		stopped = route_touch(p_viewport, touch);
	} else if (const Ref<InputEventScreenDrag> drag = p_event; drag.is_valid()) {
		stopped = route_drag(p_viewport, drag);
	} else if (const Ref<InputEventMouseButton> button = p_event; button.is_valid()) {
		stopped = route_mouse_button(p_viewport, button);
	} else if (const Ref<InputEventMouseMotion> motion = p_event; motion.is_valid()) {
		stopped = route_mouse_motion(p_viewport, motion);
	} else if (Object::cast_to<InputEventKey>(p_event.ptr()) != nullptr) {
		route_key(p_viewport, p_event);
	}
	if (stopped) {
		p_viewport->set_input_as_handled();
	}
}

} // namespace godot::standin
