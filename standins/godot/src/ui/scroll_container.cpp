#include <godot_cpp/classes/h_scroll_bar.hpp>
#include <godot_cpp/classes/scroll_container.hpp>
#include <godot_cpp/classes/v_scroll_bar.hpp>
#include <godot_standin/callable_function.hpp>

#include <algorithm>

namespace godot {

namespace {

bool scrolls(ScrollContainer::ScrollMode p_mode) {
	return p_mode != ScrollContainer::SCROLL_MODE_DISABLED;
}

bool bar_shown(ScrollContainer::ScrollMode p_mode, real_t p_content, real_t p_visible) {
	switch (p_mode) {
		case ScrollContainer::SCROLL_MODE_AUTO:
			return p_content > p_visible;
		case ScrollContainer::SCROLL_MODE_SHOW_ALWAYS:
		case ScrollContainer::SCROLL_MODE_RESERVE:
			return true;
		default:
			return false;
	}
}

} // namespace

ScrollContainer::ScrollContainer() {
	h_scroll = memnew(HScrollBar);
	h_scroll->set_name("_h_scroll");
	add_child(h_scroll, false, INTERNAL_MODE_BACK);
	v_scroll = memnew(VScrollBar);
	v_scroll->set_name("_v_scroll");
	add_child(v_scroll, false, INTERNAL_MODE_BACK);
	// A scroll moves the children at the next sort.
	for (ScrollBar *bar : { static_cast<ScrollBar *>(h_scroll), static_cast<ScrollBar *>(v_scroll) }) {
		bar->connect("value_changed", standin::make_function_callable([this](const Variant **, int) {
			queue_sort();
			return Variant();
		},
											  this, "_scroll_moved"));
	}
}

void ScrollContainer::set_v_scroll(int32_t p_value) {
	v_scroll->set_value(p_value);
}

int32_t ScrollContainer::get_v_scroll() const {
	return static_cast<int32_t>(v_scroll->get_value());
}

void ScrollContainer::set_h_scroll(int32_t p_value) {
	h_scroll->set_value(p_value);
}

int32_t ScrollContainer::get_h_scroll() const {
	return static_cast<int32_t>(h_scroll->get_value());
}

void ScrollContainer::set_vertical_scroll_mode(ScrollMode p_mode) {
	if (vertical_mode == p_mode) {
		return;
	}
	vertical_mode = p_mode;
	update_minimum_size();
	queue_sort();
}

void ScrollContainer::set_horizontal_scroll_mode(ScrollMode p_mode) {
	if (horizontal_mode == p_mode) {
		return;
	}
	horizontal_mode = p_mode;
	update_minimum_size();
	queue_sort();
}

Vector2 ScrollContainer::largest_child_minimum_size() const {
	Vector2 largest;
	for (int32_t i = 0; i < get_child_count(); ++i) {
		const Control *child = Object::cast_to<Control>(get_child(i));
		if (child == nullptr || !child->is_visible()) {
			continue;
		}
		const Vector2 minimum = child->get_combined_minimum_size();
		largest = Vector2(std::max(largest.x, minimum.x), std::max(largest.y, minimum.y));
	}
	return largest;
}

Vector2 ScrollContainer::get_minimum_size() const {
	const Vector2 largest = largest_child_minimum_size();
	return Vector2(scrolls(horizontal_mode) ? 0 : largest.x, scrolls(vertical_mode) ? 0 : largest.y);
}

void ScrollContainer::reposition_children() {
	const Vector2 size = get_size();
	const Vector2 largest = largest_child_minimum_size();
	h_scroll->set_visible(bar_shown(horizontal_mode, largest.x, size.x));
	v_scroll->set_visible(bar_shown(vertical_mode, largest.y, size.y));
	h_scroll->set_max(largest.x);
	h_scroll->set_page(size.x);
	v_scroll->set_max(largest.y);
	v_scroll->set_page(size.y);
	const Vector2 offset(scrolls(horizontal_mode) ? real_t(h_scroll->get_value()) : 0,
			scrolls(vertical_mode) ? real_t(v_scroll->get_value()) : 0);
	for (int32_t i = 0; i < get_child_count(); ++i) {
		Control *child = Object::cast_to<Control>(get_child(i));
		if (child == nullptr || !child->is_visible()) {
			continue;
		}
		const Vector2 minimum = child->get_combined_minimum_size();
		const Vector2 child_size(scrolls(horizontal_mode) ? std::max(size.x, minimum.x) : size.x,
				scrolls(vertical_mode) ? std::max(size.y, minimum.y) : size.y);
		fit_child_in_rect(child, Rect2(-offset, child_size));
	}
}

void ScrollContainer::_standin_notification(int p_what) {
	Container::_standin_notification(p_what);
	if (p_what == NOTIFICATION_SORT_CHILDREN) {
		reposition_children();
	}
}

void ScrollContainer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_h_scroll_bar"), &ScrollContainer::get_h_scroll_bar);
	ClassDB::bind_method(D_METHOD("get_v_scroll_bar"), &ScrollContainer::get_v_scroll_bar);
	ClassDB::bind_method(D_METHOD("set_v_scroll", "value"), &ScrollContainer::set_v_scroll);
	ClassDB::bind_method(D_METHOD("get_v_scroll"), &ScrollContainer::get_v_scroll);
	ClassDB::bind_method(D_METHOD("set_h_scroll", "value"), &ScrollContainer::set_h_scroll);
	ClassDB::bind_method(D_METHOD("get_h_scroll"), &ScrollContainer::get_h_scroll);
	ClassDB::bind_method(D_METHOD("set_vertical_scroll_mode", "enable"), &ScrollContainer::set_vertical_scroll_mode_value);
	ClassDB::bind_method(D_METHOD("get_vertical_scroll_mode"), &ScrollContainer::get_vertical_scroll_mode_value);
	ClassDB::bind_method(D_METHOD("set_horizontal_scroll_mode", "enable"), &ScrollContainer::set_horizontal_scroll_mode_value);
	ClassDB::bind_method(D_METHOD("get_horizontal_scroll_mode"), &ScrollContainer::get_horizontal_scroll_mode_value);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "scroll_horizontal"), "set_h_scroll", "get_h_scroll");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "scroll_vertical"), "set_v_scroll", "get_v_scroll");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "horizontal_scroll_mode"), "set_horizontal_scroll_mode",
			"get_horizontal_scroll_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "vertical_scroll_mode"), "set_vertical_scroll_mode",
			"get_vertical_scroll_mode");
	ADD_SIGNAL(MethodInfo("scroll_started"));
	ADD_SIGNAL(MethodInfo("scroll_ended"));
}

} // namespace godot
