/*
 * Scrolls its visible Control children inside two internal scroll bars, a horizontal one along the
 * bottom and a vertical one along the right edge. A change to either bar's value queues a sort. On
 * each sort, update_scroll_bars decides which bars show and sets their range, page and placement,
 * then reposition_children places each visible child at its minimum size, shifted back by the
 * scroll values. Each axis has a ScrollMode: shown always, shown on overflow, shown on overflow
 * with its room reserved, or, for any other mode, never shown. Only an axis with scrolling
 * disabled adds to the container's minimum size.
 */
#include <godot_cpp/classes/h_scroll_bar.hpp>
#include <godot_cpp/classes/scroll_container.hpp>
#include <godot_cpp/classes/v_scroll_bar.hpp>
#include <godot_standin/callable_function.hpp>

#include <algorithm>

namespace godot {

namespace {

// Whether a bar shows at a sort: always, or when the content overflows the container.
bool bar_shown(ScrollContainer::ScrollMode p_mode, real_t p_content, real_t p_visible) {
	switch (p_mode) {
		case ScrollContainer::SCROLL_MODE_SHOW_ALWAYS:
			return true;
		case ScrollContainer::SCROLL_MODE_AUTO:
		case ScrollContainer::SCROLL_MODE_RESERVE:
			// AUTO and RESERVE differ only in bar_counted and in the room kept by
			// reposition_children; content 500 tall in a 300 tall view shows the bar, content 200
			// tall does not.
			return p_content > p_visible;
		default:
			return false;
	}
}

// Whether the container's minimum size counts a bar: a reserved one even while hidden.
bool bar_counted(ScrollContainer::ScrollMode p_mode, real_t p_content, real_t p_visible) {
	return p_mode == ScrollContainer::SCROLL_MODE_RESERVE || bar_shown(p_mode, p_content, p_visible);
}

void anchor_edges(Control *p_bar, real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) {
	// The third argument keeps the current offsets, so the offsets set at each sort alone decide
	// the bar's thickness.
	p_bar->set_anchor(SIDE_LEFT, p_left, true);
	p_bar->set_anchor(SIDE_TOP, p_top, true);
	p_bar->set_anchor(SIDE_RIGHT, p_right, true);
	p_bar->set_anchor(SIDE_BOTTOM, p_bottom, true);
}

void offset_edges(Control *p_bar, real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) {
	p_bar->set_offset(SIDE_LEFT, p_left);
	p_bar->set_offset(SIDE_TOP, p_top);
	p_bar->set_offset(SIDE_RIGHT, p_right);
	p_bar->set_offset(SIDE_BOTTOM, p_bottom);
}

} // namespace

ScrollContainer::ScrollContainer() {
	h_scroll = memnew(HScrollBar);
	h_scroll->set_name("_h_scroll");
	add_child(h_scroll, false, INTERNAL_MODE_BACK);
	v_scroll = memnew(VScrollBar);
	v_scroll->set_name("_v_scroll");
	add_child(v_scroll, false, INTERNAL_MODE_BACK);
	// Along the bottom and the right edge; each sort sets their thickness.
	anchor_edges(h_scroll, ANCHOR_BEGIN, ANCHOR_END, ANCHOR_END, ANCHOR_END);
	anchor_edges(v_scroll, ANCHOR_END, ANCHOR_BEGIN, ANCHOR_END, ANCHOR_END);
	// A scroll moves the children at the next sort.
	for (ScrollBar *bar : { static_cast<ScrollBar *>(h_scroll), static_cast<ScrollBar *>(v_scroll) }) {
		// Any value change on either bar, including one from set_h_scroll or set_v_scroll, queues
		// a sort instead of moving children at once.
		bar->connect("value_changed", standin::make_function_callable([this](const Variant **, int) {
			queue_sort();
			return Variant();
		},
											  this, "_scroll_moved"));
	}
}

void ScrollContainer::set_v_scroll(int32_t p_value) {
	// The value goes through Range, so the limits set at the last sort apply.
	v_scroll->set_value(p_value);
}

int32_t ScrollContainer::get_v_scroll() const {
	// Truncated toward zero to whole pixels.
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
	// A mode change can alter both the minimum size and which bars show, so both are refreshed.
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
		// Hidden or non-Control children take no space.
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
	const Vector2 size = get_size();
	Vector2 minimum;
	// On a scrolling axis the minimum stays 0, so the container can shrink below its content. A
	// disabled axis needs the largest child plus the other bar when that bar is counted:
	// horizontal disabled, children 200 by 500 in a 300 tall container with vertical AUTO gives
	// 200 plus the vertical bar's width.
	if (horizontal_mode == SCROLL_MODE_DISABLED) {
		minimum.x = largest.x;
		if (bar_counted(vertical_mode, largest.y, size.y)) {
			minimum.x += v_scroll->get_minimum_size().x;
		}
	}
	if (vertical_mode == SCROLL_MODE_DISABLED) {
		minimum.y = largest.y;
		if (bar_counted(horizontal_mode, largest.x, size.x)) {
			minimum.y += h_scroll->get_minimum_size().y;
		}
	}
	return minimum;
}

// A shown bar shortens the other bar's page and its length.
void ScrollContainer::update_scroll_bars() {
	const Vector2 size = get_size();
	const Vector2 largest = largest_child_minimum_size();
	// Visibility is judged against the full size, before the other bar takes its thickness.
	h_scroll->set_visible(bar_shown(horizontal_mode, largest.x, size.x));
	v_scroll->set_visible(bar_shown(vertical_mode, largest.y, size.y));
	const real_t h_thickness = h_scroll->is_visible() ? h_scroll->get_combined_minimum_size().y : 0;
	const real_t v_thickness = v_scroll->is_visible() ? v_scroll->get_combined_minimum_size().x : 0;
	// Each bar spans the content and pages by the visible length minus the other bar: content 500
	// tall, a 300 tall view and a horizontal bar of thickness t give a page of 300 - t, so
	// scrolling reaches 200 + t.
	h_scroll->set_max(largest.x);
	h_scroll->set_page(size.x - v_thickness);
	v_scroll->set_max(largest.y);
	v_scroll->set_page(size.y - h_thickness);
	// Offsets from the bottom and right anchors give each bar its thickness and stop it short of
	// the other bar at the corner.
	offset_edges(h_scroll, 0, -h_thickness, -v_thickness, 0);
	offset_edges(v_scroll, -v_thickness, 0, 0, -h_thickness);
}

// Each child at its minimum size, moved by the scroll values; on an axis with SIZE_EXPAND at
// least the room the bars leave (a reserved bar's too).
void ScrollContainer::reposition_children() {
	update_scroll_bars();
	Vector2 room = get_size();
	// A reserved bar keeps its room even while hidden, so expanding children keep the same size
	// when it appears.
	if (h_scroll->is_visible() || horizontal_mode == SCROLL_MODE_RESERVE) {
		room.y -= h_scroll->get_minimum_size().y;
	}
	if (v_scroll->is_visible() || vertical_mode == SCROLL_MODE_RESERVE) {
		room.x -= v_scroll->get_minimum_size().x;
	}
	const Vector2 offset(static_cast<real_t>(get_h_scroll()), static_cast<real_t>(get_v_scroll()));
	for (int32_t i = 0; i < get_child_count(); ++i) {
		Control *child = Object::cast_to<Control>(get_child(i));
		if (child == nullptr || !child->is_visible()) {
			continue;
		}
		const Vector2 minimum = child->get_combined_minimum_size();
		// Starts at the negated scroll offset, so scrolling down moves the children up.
		Rect2 rect(-offset, minimum);
		// Expanding children fill the remaining room but never shrink below their minimum size.
		if (child->get_h_size_flags().has_flag(SIZE_EXPAND)) {
			rect.size.x = std::max(room.x, minimum.x);
		}
		if (child->get_v_size_flags().has_flag(SIZE_EXPAND)) {
			rect.size.y = std::max(room.y, minimum.y);
		}
		rect.position = rect.position.floor();
		fit_child_in_rect(child, rect);
	}
}

void ScrollContainer::_standin_notification(int p_what) {
	Container::_standin_notification(p_what);
	if (p_what == NOTIFICATION_SORT_CHILDREN) {
		// Each sort re-runs bar layout and then child placement.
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
