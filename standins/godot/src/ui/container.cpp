/*
 * Lays out children through a deferred sort that collapses repeated requests. queue_sort posts a
 * single sort_children call while one is pending, and sort_children sends the pre-sort and sort
 * notifications and signals that subclasses and listeners use to place children. fit_child_in_rect
 * is the helper those handlers call: it fits a child into a rect according to its size flags.
 * Entering the tree or being resized queues a sort, and Control's size-flag, minimum-size and
 * visibility changes queue their parent's.
 */
#include <godot_cpp/classes/container.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin/deferred_calls.hpp>

#include <cmath>

namespace godot {

namespace {

// Along one axis of its rectangle, a child without SIZE_FILL keeps its minimum size, at the
// begin, the centre (rounded down) or the end.
void shrink_to_minimum(BitField<Control::SizeFlags> p_flags, real_t p_minimum, real_t &r_position, real_t &r_size) {
	if (p_flags.has_flag(Control::SIZE_FILL)) {
		return;
	}
	// room keeps the offered size before r_size is overwritten; with neither shrink flag the child
	// stays at the begin.
	const real_t room = r_size;
	r_size = p_minimum;
	if (p_flags.has_flag(Control::SIZE_SHRINK_END)) {
		r_position += room - p_minimum;
	} else if (p_flags.has_flag(Control::SIZE_SHRINK_CENTER)) {
		// For room 100 and minimum 33 the position moves by floor(67 / 2) = 33 and the size
		// becomes 33.
		r_position += std::floor((room - p_minimum) / 2);
	}
}

} // namespace

Container::Container() {
	mouse_filter = MOUSE_FILTER_PASS;
}

void Container::queue_sort() {
	// Out of the tree nothing is queued, and entering the tree queues a sort anyway; sort_pending
	// turns repeated requests into one deferred call.
	if (!is_inside_tree() || sort_pending) {
		return;
	}
	sort_pending = true;
	standin::DeferredCalls::post_callable(standin::make_function_callable([this](const Variant **, int) {
		sort_children();
		return Variant();
	},
												  this),
			{});
}

void Container::sort_children() {
	// Cleared first so a handler that changes sizes during the sort can queue the next one.
	sort_pending = false;
	// A container removed from the tree before the deferred call ran drops the sort.
	if (!is_inside_tree()) {
		return;
	}
	// Each notification and signal may free the container, so the ID is checked after each one
	// before going on.
	const ObjectID self(get_instance_id());
	notification(NOTIFICATION_PRE_SORT_CHILDREN);
	if (ObjectDB::get_instance(self) != this) {
		return;
	}
	emit_signal("pre_sort_children");
	if (ObjectDB::get_instance(self) != this) {
		return;
	}
	notification(NOTIFICATION_SORT_CHILDREN);
	if (ObjectDB::get_instance(self) != this) {
		return;
	}
	emit_signal("sort_children");
}

void Container::fit_child_in_rect(Control *p_child, const Rect2 &p_rect) {
	ERR_FAIL_NULL(p_child);
	// Only direct children can be fitted; anything else fails with an error and is left as it was.
	ERR_FAIL_COND(p_child->get_parent() != this);
	const Vector2 minimum = p_child->get_combined_minimum_size();
	Rect2 rect = p_rect;
	shrink_to_minimum(p_child->get_h_size_flags(), minimum.x, rect.position.x, rect.size.x);
	shrink_to_minimum(p_child->get_v_size_flags(), minimum.y, rect.position.y, rect.size.y);
	// set_size also raises the rect to the child's minimum; rotation and scale are reset so the
	// child's drawn rect matches the fitted one.
	p_child->set_position(rect.position);
	p_child->set_size(rect.size);
	p_child->set_rotation(0);
	p_child->set_scale(Vector2(1, 1));
}

void Container::_standin_notification(int p_what) {
	Control::_standin_notification(p_what);
	if (p_what == NOTIFICATION_ENTER_TREE || p_what == NOTIFICATION_RESIZED) {
		queue_sort();
	}
}

void Container::_bind_methods() {
	ClassDB::bind_method(D_METHOD("queue_sort"), &Container::queue_sort);
	ClassDB::bind_method(D_METHOD("fit_child_in_rect", "child", "rect"), &Container::fit_child_in_rect);
	ADD_SIGNAL(MethodInfo("pre_sort_children"));
	ADD_SIGNAL(MethodInfo("sort_children"));
}

} // namespace godot
