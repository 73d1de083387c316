/*
 * Holds control layout, input dispatch, focus and theme overrides. A control's rect is derived
 * rather than stored: four anchors, which are fractions of the parent's anchorable rect, plus four
 * pixel offsets give its edges. _standin_update_layout turns them into position_cache and
 * size_cache, grows the result to the combined minimum size in the grow direction, and on a size
 * change notifies, signals and lays out child controls. Setters such as set_position and set_size
 * work backwards, deriving offsets from a requested rect before running the layout again. Focus is
 * an ObjectID kept on the viewport, and leaving the tree or becoming hidden clears it.
 */
#include <godot_cpp/classes/container.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/callable_function.hpp>

#include <algorithm>
#include <numbers>

namespace godot {

namespace {

// How a layout preset places a control along one axis.
enum class Placement { Begin,
	Center,
	End,
	// Wide stretches between both edges of the parent.
	Wide };

struct PresetPlacement {
	Placement horizontal;
	Placement vertical;
};

// Indexed directly by the LayoutPreset value, so the rows must stay in that enum's order.
constexpr PresetPlacement preset_placements[] = {
	{ Placement::Begin, Placement::Begin }, // PRESET_TOP_LEFT
	{ Placement::End, Placement::Begin }, // PRESET_TOP_RIGHT
	{ Placement::Begin, Placement::End }, // PRESET_BOTTOM_LEFT
	{ Placement::End, Placement::End }, // PRESET_BOTTOM_RIGHT
	{ Placement::Begin, Placement::Center }, // PRESET_CENTER_LEFT
	{ Placement::Center, Placement::Begin }, // PRESET_CENTER_TOP
	{ Placement::End, Placement::Center }, // PRESET_CENTER_RIGHT
	{ Placement::Center, Placement::End }, // PRESET_CENTER_BOTTOM
	{ Placement::Center, Placement::Center }, // PRESET_CENTER
	{ Placement::Begin, Placement::Wide }, // PRESET_LEFT_WIDE
	{ Placement::Wide, Placement::Begin }, // PRESET_TOP_WIDE
	{ Placement::End, Placement::Wide }, // PRESET_RIGHT_WIDE
	{ Placement::Wide, Placement::End }, // PRESET_BOTTOM_WIDE
	{ Placement::Center, Placement::Wide }, // PRESET_VCENTER_WIDE
	{ Placement::Wide, Placement::Center }, // PRESET_HCENTER_WIDE
	{ Placement::Wide, Placement::Wide }, // PRESET_FULL_RECT
};

// Bound used to validate preset indices; the table has 16 rows.
constexpr int preset_count = static_cast<int>(std::size(preset_placements));

// The begin and end anchors of a placement.
std::pair<real_t, real_t> anchors_of(Placement p_placement) {
	switch (p_placement) {
		case Placement::Begin:
			return { 0, 0 };
		case Placement::Center:
			return { 0.5, 0.5 };
		case Placement::End:
			return { 1, 1 };
		case Placement::Wide:
		default:
			// Wide, and any other value, anchors to both edges.
			return { 0, 1 };
	}
}

// The begin and end offsets that put a control of p_size at its placement in p_parent_size.
std::pair<real_t, real_t> offsets_of(Placement p_placement, real_t p_parent_size, real_t p_begin_anchor, real_t p_end_anchor,
		real_t p_size, real_t p_margin) {
	// Each offset is the wanted edge position minus the anchor point. For End with parent 200,
	// anchors 1 and 1, size 50 and margin 10: left = -60 and right = -10, so the edges sit at 140
	// and 190.
	switch (p_placement) {
		case Placement::Begin:
			return { p_parent_size * (0 - p_begin_anchor) + p_margin, p_parent_size * (0 - p_end_anchor) + p_size + p_margin };
		case Placement::Center:
			// Center ignores the margin; parent 200, anchors 0.5, size 50 gives -25 and 25.
			return { p_parent_size * (real_t(0.5) - p_begin_anchor) - p_size / 2,
				p_parent_size * (real_t(0.5) - p_end_anchor) + p_size / 2 };
		case Placement::End:
			return { p_parent_size * (1 - p_begin_anchor) - p_size - p_margin, p_parent_size * (1 - p_end_anchor) - p_margin };
		case Placement::Wide:
		default:
			// Wide spans the whole parent less the margin on both sides, so p_size is not used.
			return { p_parent_size * (0 - p_begin_anchor) + p_margin, p_parent_size * (1 - p_end_anchor) - p_margin };
	}
}

Side opposite(Side p_side) {
	// Sides run left, top, right, bottom, so adding 2 modulo 4 pairs left with right and top with
	// bottom.
	return static_cast<Side>((p_side + 2) % 4);
}

} // namespace

// Layout.

Rect2 Control::get_parent_anchorable_rect() const {
	// Out of the tree the rect is empty, so anchors add nothing and the offsets alone place the
	// control.
	if (!is_inside_tree()) {
		return Rect2();
	}
	// A CanvasItem parent supplies its anchorable rect; otherwise the viewport's visible rect is
	// used, or an empty rect without a viewport.
	if (const CanvasItem *parent_item = get_parent_item()) {
		return parent_item->get_anchorable_rect();
	}
	const Viewport *viewport = get_viewport();
	return viewport != nullptr ? viewport->get_visible_rect() : Rect2();
}

void Control::set_anchor(Side p_side, real_t p_anchor, bool p_keep_offset, bool p_push_opposite_anchor) {
	// A side out of range fails with an error and changes nothing.
	ERR_FAIL_INDEX(static_cast<int>(p_side), 4);
	const Rect2 parent_rect = get_parent_anchorable_rect();
	const bool horizontal = p_side == SIDE_LEFT || p_side == SIDE_RIGHT;
	const real_t parent_range = horizontal ? parent_rect.size.x : parent_rect.size.y;
	const Side other = opposite(p_side);
	// Edge positions before the change, kept so the offsets can be recomputed to hold the edges
	// still.
	const real_t previous_position = offsets[p_side] + anchors[p_side] * parent_range;
	const real_t previous_opposite_position = offsets[other] + anchors[other] * parent_range;

	anchors[p_side] = p_anchor;
	const bool begin_side = p_side == SIDE_LEFT || p_side == SIDE_TOP;
	// Anchors may not cross. Setting left to 0.8 while right is 0.5 leaves both at 0.8 when
	// pushing the opposite anchor, or both at 0.5 otherwise.
	if ((begin_side && anchors[p_side] > anchors[other]) || (!begin_side && anchors[p_side] < anchors[other])) {
		if (p_push_opposite_anchor) {
			anchors[other] = anchors[p_side];
		} else {
			anchors[p_side] = anchors[other];
		}
	}
	// Without keep_offset the edge stays where it was: with range 400, offset 10 at anchor 0 is
	// position 10, and moving the anchor to 0.5 makes the offset 10 - 200 = -190.
	if (!p_keep_offset) {
		offsets[p_side] = previous_position - anchors[p_side] * parent_range;
		// When the opposite anchor did not move, this gives back the offset it already had.
		if (p_push_opposite_anchor) {
			offsets[other] = previous_opposite_position - anchors[other] * parent_range;
		}
	}
	// Out of the tree only the stored values change; entering the tree runs the layout.
	if (is_inside_tree()) {
		_standin_update_layout();
	}
}

void Control::set_offset(Side p_side, real_t p_value) {
	ERR_FAIL_INDEX(static_cast<int>(p_side), 4);
	if (offsets[p_side] == p_value) {
		return;
	}
	offsets[p_side] = p_value;
	// Runs even out of the tree; the layout then only refreshes the caches.
	_standin_update_layout();
}

void Control::set_anchors_preset(LayoutPreset p_preset, bool p_keep_offsets) {
	ERR_FAIL_INDEX(static_cast<int>(p_preset), preset_count);
	const PresetPlacement placement = preset_placements[p_preset];
	const auto [left, right] = anchors_of(placement.horizontal);
	const auto [top, bottom] = anchors_of(placement.vertical);
	// Each side goes through set_anchor in turn, with its crossing check and offset recomputation;
	// with p_keep_offsets false the edges stay put while the anchors move.
	set_anchor(SIDE_LEFT, left, p_keep_offsets);
	set_anchor(SIDE_TOP, top, p_keep_offsets);
	set_anchor(SIDE_RIGHT, right, p_keep_offsets);
	set_anchor(SIDE_BOTTOM, bottom, p_keep_offsets);
}

void Control::set_offsets_preset(LayoutPreset p_preset, LayoutPresetMode p_resize_mode, int32_t p_margin) {
	ERR_FAIL_INDEX(static_cast<int>(p_preset), preset_count);
	Vector2 new_size = get_size();
	const Vector2 minimum = get_combined_minimum_size();
	// KEEP_HEIGHT sets the width to the minimum and KEEP_WIDTH the height, MINSIZE does both, and
	// other modes keep get_size.
	if (p_resize_mode == PRESET_MODE_MINSIZE || p_resize_mode == PRESET_MODE_KEEP_HEIGHT) {
		new_size.x = minimum.x;
	}
	if (p_resize_mode == PRESET_MODE_MINSIZE || p_resize_mode == PRESET_MODE_KEEP_WIDTH) {
		new_size.y = minimum.y;
	}
	const Vector2 parent_size = get_parent_anchorable_rect().size;
	const PresetPlacement placement = preset_placements[p_preset];
	const auto margin = static_cast<real_t>(p_margin);
	// Uses the current anchors, not the preset's, so set_anchors_preset must run first, as
	// set_anchors_and_offsets_preset does, for the preset to place the control.
	const auto [left, right] = offsets_of(placement.horizontal, parent_size.x, anchors[SIDE_LEFT], anchors[SIDE_RIGHT], new_size.x, margin);
	const auto [top, bottom] = offsets_of(placement.vertical, parent_size.y, anchors[SIDE_TOP], anchors[SIDE_BOTTOM], new_size.y, margin);
	offsets[SIDE_LEFT] = left;
	offsets[SIDE_RIGHT] = right;
	offsets[SIDE_TOP] = top;
	offsets[SIDE_BOTTOM] = bottom;
	_standin_update_layout();
}

void Control::set_anchors_and_offsets_preset(LayoutPreset p_preset, LayoutPresetMode p_resize_mode, int32_t p_margin) {
	set_anchors_preset(p_preset);
	set_offsets_preset(p_preset, p_resize_mode, p_margin);
}

// The scene property: anchors follow the preset; the offsets the scene file writes next win.
void Control::set_anchors_preset_value(int32_t p_preset) {
	// The raw value is stored even when out of range, so the getter returns exactly what was set.
	anchors_preset = p_preset;
	if (p_preset < 0 || p_preset >= preset_count) {
		return;
	}
	const auto preset = static_cast<LayoutPreset>(p_preset);
	set_anchors_preset(preset);
	const PresetPlacement placement = preset_placements[p_preset];
	// A preset with a Wide axis shrinks to the minimum size; the others keep the current size.
	const bool wide = placement.horizontal == Placement::Wide || placement.vertical == Placement::Wide;
	set_offsets_preset(preset, wide ? PRESET_MODE_MINSIZE : PRESET_MODE_KEEP_SIZE);
}

void Control::set_h_grow_direction(GrowDirection p_direction) {
	// There is no change check, but the layout emits nothing unless the rect actually changes.
	h_grow = p_direction;
	_standin_update_layout();
}

void Control::set_v_grow_direction(GrowDirection p_direction) {
	v_grow = p_direction;
	_standin_update_layout();
}

void Control::set_h_size_flags(BitField<SizeFlags> p_flags) {
	// Compared as integers over the flag bits; equal flags neither re-sort the parent nor emit.
	if (int64_t(h_size_flags) == int64_t(p_flags)) {
		return;
	}
	h_size_flags = p_flags;
	// The parent container's deferred sort is queued before listeners hear of the change.
	sort_parent_container();
	emit_signal("size_flags_changed");
}

void Control::set_v_size_flags(BitField<SizeFlags> p_flags) {
	if (int64_t(v_size_flags) == int64_t(p_flags)) {
		return;
	}
	v_size_flags = p_flags;
	sort_parent_container();
	emit_signal("size_flags_changed");
}

// Inverse of the edge formula in _standin_update_layout. For parent width 400, anchors 0 and 1 and
// a rect at x 20 with width 100, left is 20 and right is 120 - 400 = -280.
void Control::compute_offsets(const Rect2 &p_rect) {
	const Vector2 parent_size = get_parent_anchorable_rect().size;
	offsets[SIDE_LEFT] = p_rect.position.x - anchors[SIDE_LEFT] * parent_size.x;
	offsets[SIDE_TOP] = p_rect.position.y - anchors[SIDE_TOP] * parent_size.y;
	offsets[SIDE_RIGHT] = p_rect.position.x + p_rect.size.x - anchors[SIDE_RIGHT] * parent_size.x;
	offsets[SIDE_BOTTOM] = p_rect.position.y + p_rect.size.y - anchors[SIDE_BOTTOM] * parent_size.y;
}

void Control::set_position(const Vector2 &p_position, bool p_keep_offsets) {
	if (!p_keep_offsets) {
		// The current size_cache is kept, so only the position moves; with p_keep_offsets the
		// offsets stay and the layout leaves the position as it was.
		compute_offsets(Rect2(p_position, size_cache));
	}
	_standin_update_layout();
}

void Control::set_global_position(const Vector2 &p_position, bool p_keep_offsets) {
	const CanvasItem *parent_item = get_parent_item();
	// The global point is mapped into the parent's space through the inverse of its global
	// transform; without a CanvasItem parent it is used as is.
	const Vector2 local = parent_item != nullptr ? parent_item->get_global_transform().affine_inverse().xform(p_position) : p_position;
	set_position(local, p_keep_offsets);
}

void Control::set_size(const Vector2 &p_size, bool p_keep_offsets) {
	const Vector2 minimum = get_combined_minimum_size();
	// Raised to the combined minimum on each axis: a request of (10, 50) with minimum (40, 20)
	// gives (40, 50), kept at position_cache.
	const Vector2 new_size(std::max(p_size.x, minimum.x), std::max(p_size.y, minimum.y));
	if (!p_keep_offsets) {
		compute_offsets(Rect2(position_cache, new_size));
	}
	_standin_update_layout();
}

void Control::set_custom_minimum_size(const Vector2 &p_size) {
	if (custom_minimum_size == p_size) {
		return;
	}
	custom_minimum_size = p_size;
	update_minimum_size();
}

void Control::update_minimum_size() {
	// The layout runs first so this control grows to its new minimum, then the signal fires, then
	// the parent container is queued to re-sort.
	_standin_update_layout();
	emit_signal("minimum_size_changed");
	sort_parent_container();
}

void Control::sort_parent_container() {
	// Only a direct Container parent is asked, and its queue_sort collapses repeated requests.
	if (auto *container = Object::cast_to<Container>(get_parent())) {
		container->queue_sort();
	}
}

Vector2 Control::get_combined_minimum_size() const {
	const Vector2 own = get_minimum_size();
	// Per-axis maximum: an own minimum of (30, 10) and a custom one of (20, 40) give (30, 40).
	return Vector2(std::max(own.x, custom_minimum_size.x), std::max(own.y, custom_minimum_size.y));
}

// Edges from anchors and offsets, then grown to the minimum size in the grow direction.
void Control::_standin_update_layout() {
	const Rect2 parent_rect = get_parent_anchorable_rect();
	real_t edges[4];
	for (int side = 0; side < 4; ++side) {
		// Even sides (left, right) scale with the parent's width and odd sides with its height.
		const real_t area = (side & 1) == 0 ? parent_rect.size.x : parent_rect.size.y;
		edges[side] = offsets[side] + anchors[side] * area;
	}
	Vector2 new_position(edges[SIDE_LEFT], edges[SIDE_TOP]);
	Vector2 new_size = Vector2(edges[SIDE_RIGHT], edges[SIDE_BOTTOM]) - new_position;
	const Vector2 minimum = get_combined_minimum_size();
	// When the anchored width is below the minimum, BEGIN moves the position back by the whole
	// shortfall, BOTH by half, and any other direction keeps it. For width 60 and minimum 100,
	// BEGIN shifts x by -40 and BOTH by -20.
	if (minimum.x > new_size.x) {
		if (h_grow == GROW_DIRECTION_BEGIN) {
			new_position.x += new_size.x - minimum.x;
		} else if (h_grow == GROW_DIRECTION_BOTH) {
			new_position.x += real_t(0.5) * (new_size.x - minimum.x);
		}
		new_size.x = minimum.x;
	}
	if (minimum.y > new_size.y) {
		if (v_grow == GROW_DIRECTION_BEGIN) {
			new_position.y += new_size.y - minimum.y;
		} else if (v_grow == GROW_DIRECTION_BOTH) {
			new_position.y += real_t(0.5) * (new_size.y - minimum.y);
		}
		new_size.y = minimum.y;
	}
	// Approximate comparison keeps float noise from triggering notifications and child layouts.
	const bool position_changed = !new_position.is_equal_approx(position_cache);
	const bool size_changed = !new_size.is_equal_approx(size_cache);
	if (position_changed) {
		position_cache = new_position;
	}
	if (size_changed) {
		size_cache = new_size;
	}
	// Out of the tree the caches update silently; nothing is notified and no children are laid
	// out.
	if (!is_inside_tree()) {
		return;
	}
	// Each notification and signal may free this control, so its ID is checked before going on.
	const ObjectID self(get_instance_id());
	if (size_changed) {
		notification(NOTIFICATION_RESIZED);
		if (ObjectDB::get_instance(self) != this) {
			return;
		}
	}
	if (position_changed || size_changed) {
		emit_signal("item_rect_changed");
		if (ObjectDB::get_instance(self) != this) {
			return;
		}
	}
	// Only a size change lays out the children again; a move alone does not reach them.
	if (size_changed) {
		relayout_children();
	}
}

void Control::relayout_children() {
	// The child count is re-read on each pass and includes internal children; non-Control children
	// are skipped.
	for (int32_t i = 0; i < get_child_count(true); ++i) {
		if (Control *child = Object::cast_to<Control>(get_child(i, true))) {
			child->_standin_update_layout();
		}
	}
}

void Control::set_rotation(real_t p_radians) {
	// Rotation, scale and pivot only feed get_transform; they run no layout and emit nothing.
	rotation = p_radians;
}

void Control::set_rotation_degrees(real_t p_degrees) {
	set_rotation(p_degrees * real_t(std::numbers::pi / 180.0));
}

real_t Control::get_rotation_degrees() const {
	return rotation * real_t(180.0 / std::numbers::pi);
}

void Control::set_scale(const Vector2 &p_scale) {
	scale = p_scale;
	// A zero axis becomes CMP_EPSILON so the basis stays invertible, which set_global_position
	// relies on through affine_inverse.
	if (scale.x == 0) {
		scale.x = real_t(CMP_EPSILON);
	}
	if (scale.y == 0) {
		scale.y = real_t(CMP_EPSILON);
	}
}

void Control::set_pivot_offset(const Vector2 &p_pivot) {
	pivot_offset = p_pivot;
}

// Rotation and scale about the pivot, then the position.
Transform2D Control::get_transform() const {
	Transform2D transform;
	transform.set_rotation_and_scale(rotation, scale);
	// The pivot maps to itself before the position is added: pivot (10, 0) rotated by 180 degrees
	// goes to (-10, 0), giving origin (20, 0) plus the position.
	transform.set_origin(pivot_offset - transform.basis_xform(pivot_offset) + get_position());
	return transform;
}

Rect2 Control::get_global_rect() const {
	const Transform2D transform = get_global_transform();
	// Only the origin and scale of the global transform are used, so a rotated control still gets
	// an axis-aligned rect.
	return Rect2(transform.get_origin(), transform.get_scale() * get_size());
}

bool Control::has_point(const Vector2 &p_point) const {
	// p_point is in local coordinates: the rect runs from (0, 0) to get_size, so (-1, 5) is
	// outside.
	return Rect2(Vector2(), get_size()).has_point(p_point);
}

// Input.

void Control::accept_event() {
	// A handled event makes _standin_call_gui_input skip the handlers it has not reached yet.
	if (Viewport *viewport = get_viewport()) {
		viewport->set_input_as_handled();
	}
}

void Control::_standin_call_gui_input(const Ref<InputEvent> &p_event) {
	const ObjectID self(get_instance_id());
	// Internal-device events skip the gui_input signal but still reach both callbacks.
	if (p_event->get_device() != InputEvent::DEVICE_ID_INTERNAL) {
		// The signal first, so a handler can take the event before the callback sees it.
		emit_signal("gui_input", p_event);
	}
	// Stops if a handler freed this control, removed it from the tree or accepted the event.
	if (ObjectDB::get_instance(self) != this || !is_inside_tree() || get_viewport()->is_input_handled()) {
		return;
	}
	_gui_input(p_event);
	// The same checks again, so accepting the event in _gui_input keeps _standin_gui_input from
	// running.
	if (ObjectDB::get_instance(self) != this || !is_inside_tree() || get_viewport()->is_input_handled()) {
		return;
	}
	_standin_gui_input(p_event);
}

// Focus.

void Control::set_focus_mode(FocusMode p_mode) {
	// Only the three FocusMode values 0 to 2 are accepted.
	ERR_FAIL_INDEX(static_cast<int>(p_mode), 3);
	// Switching a focused control to FOCUS_NONE releases its focus first; other changes keep it.
	if (is_inside_tree() && p_mode == FOCUS_NONE && focus_mode != FOCUS_NONE && has_focus()) {
		release_focus();
	}
	focus_mode = p_mode;
}

void Control::grab_focus() {
	// Must be in the tree, since the focus owner is kept on the viewport.
	ERR_FAIL_COND(!is_inside_tree());
	if (focus_mode == FOCUS_NONE) {
		WARN_PRINT("This control can't grab focus. Use set_focus_mode() to allow a control to get focus.");
		return;
	}
	Viewport *viewport = get_viewport();
	// Grabbing again while already focused emits nothing.
	if (viewport->_standin_focus_owner == ObjectID(get_instance_id())) {
		return;
	}
	// The previous owner gets FOCUS_EXIT before this control is recorded; then gui_focus_changed
	// fires, then FOCUS_ENTER unless a handler freed this control.
	viewport->gui_release_focus();
	viewport->_standin_focus_owner = ObjectID(get_instance_id());
	const ObjectID self(get_instance_id());
	viewport->emit_signal("gui_focus_changed", this);
	if (ObjectDB::get_instance(self) == this) {
		notification(NOTIFICATION_FOCUS_ENTER);
	}
}

void Control::release_focus() {
	if (!has_focus()) {
		return;
	}
	get_viewport()->gui_release_focus();
}

bool Control::has_focus() const {
	const Viewport *viewport = get_viewport();
	// A control without a viewport never has focus.
	return viewport != nullptr && viewport->_standin_focus_owner == ObjectID(get_instance_id());
}

Control *Viewport::gui_get_focus_owner() const {
	// Null when no owner is set, the owner was freed, or the object is not a Control.
	return Object::cast_to<Control>(ObjectDB::get_instance(_standin_focus_owner));
}

void Viewport::gui_release_focus() {
	Control *focused = gui_get_focus_owner();
	// The owner is cleared before FOCUS_EXIT is sent, so handlers already see no focus and a grab
	// made inside one is not undone.
	_standin_focus_owner = ObjectID();
	if (focused != nullptr) {
		focused->notification(Control::NOTIFICATION_FOCUS_EXIT, true);
	}
}

// Theme overrides.

void Control::add_theme_color_override(const StringName &p_name, const Color &p_color) {
	// Stored per name; adding the same name again replaces the value.
	color_overrides[p_name] = p_color;
}

void Control::add_theme_font_size_override(const StringName &p_name, int32_t p_font_size) {
	font_size_overrides[p_name] = p_font_size;
}

void Control::add_theme_constant_override(const StringName &p_name, int32_t p_constant) {
	constant_overrides[p_name] = p_constant;
}

void Control::remove_theme_color_override(const StringName &p_name) {
	// Erasing a name that has no override does nothing.
	color_overrides.erase(p_name);
}

void Control::remove_theme_font_size_override(const StringName &p_name) {
	font_size_overrides.erase(p_name);
}

void Control::remove_theme_constant_override(const StringName &p_name) {
	constant_overrides.erase(p_name);
}

Color Control::get_theme_color(const StringName &p_name, const StringName &p_theme_type) const {
	// Only local overrides are consulted, and only when theme_type is empty or names this
	// control's own class; any other type, or a missing name, gives Color().
	if (p_theme_type.is_empty() || p_theme_type == StringName(get_class())) {
		const auto found = color_overrides.find(p_name);
		if (found != color_overrides.end()) {
			return found->second;
		}
	}
	return Color();
}

int32_t Control::get_theme_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	if (p_theme_type.is_empty() || p_theme_type == StringName(get_class())) {
		const auto found = font_size_overrides.find(p_name);
		if (found != font_size_overrides.end()) {
			return found->second;
		}
	}
	// A missing font size falls back to 16, and a missing constant below falls back to 0.
	constexpr int32_t fallback_font_size = 16;
	return fallback_font_size;
}

int32_t Control::get_theme_constant(const StringName &p_name, const StringName &p_theme_type) const {
	if (p_theme_type.is_empty() || p_theme_type == StringName(get_class())) {
		const auto found = constant_overrides.find(p_name);
		if (found != constant_overrides.end()) {
			return found->second;
		}
	}
	return 0;
}

// Tree.

void Control::_standin_notification(int p_what) {
	// The base handler runs first, so visibility_changed is emitted before this control drops
	// focus and re-sorts its parent.
	CanvasItem::_standin_notification(p_what);
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE:
			// Entering or leaving changes the parent container's children, so it re-sorts.
			sort_parent_container();
			if (get_parent_item() == nullptr) {
				// Laid out in the viewport: follow its size.
				Viewport *viewport = get_viewport();
				// Kept in viewport_size_connection so exit can disconnect this exact callable.
				const Callable relayout = standin::make_function_callable(
						[this](const Variant **, int) {
							_standin_update_layout();
							return Variant();
						},
						this, "_size_changed");
				viewport->connect("size_changed", relayout);
				viewport_size_connection = relayout;
			}
			// Runs now that the parent rect is known; layouts done out of the tree only saw an
			// empty parent rect.
			_standin_update_layout();
			break;
		case NOTIFICATION_EXIT_TREE: {
			sort_parent_container();
			Viewport *viewport = get_viewport();
			// Only a control connected on enter holds a valid callable.
			if (viewport_size_connection.is_valid()) {
				viewport->disconnect("size_changed", viewport_size_connection);
				viewport_size_connection = Callable();
			}
			// Leaving the tree drops the focus without a signal, as the engine's.
			const ObjectID self(get_instance_id());
			if (viewport->_standin_focus_owner == self) {
				viewport->_standin_focus_owner = ObjectID();
			}
			// Mouse focus is cleared together with its pressed-button mask.
			if (viewport->_standin_mouse_focus == self) {
				viewport->_standin_mouse_focus = ObjectID();
				viewport->_standin_mouse_focus_buttons = 0;
			}
		} break;
		case NOTIFICATION_VISIBILITY_CHANGED:
			// Runs for showing as well as hiding; the parent container re-sorts either way.
			drop_focus_when_hidden();
			sort_parent_container();
			break;
		case NOTIFICATION_RESIZED:
			emit_signal("resized");
			break;
		case NOTIFICATION_FOCUS_ENTER:
			emit_signal("focus_entered");
			break;
		case NOTIFICATION_FOCUS_EXIT:
			emit_signal("focus_exited");
			break;
		default:
			break;
	}
}

void Control::drop_focus_when_hidden() {
	// Only a control hidden in the tree loses focus; showing keeps whatever it had.
	if (is_visible_in_tree()) {
		return;
	}
	Viewport *viewport = get_viewport();
	if (viewport == nullptr) {
		return;
	}
	const ObjectID self(get_instance_id());
	// Mouse focus is dropped silently, while keyboard focus goes through gui_release_focus so
	// FOCUS_EXIT and focus_exited fire, unlike on leaving the tree.
	if (viewport->_standin_mouse_focus == self) {
		viewport->_standin_mouse_focus = ObjectID();
		viewport->_standin_mouse_focus_buttons = 0;
	}
	if (viewport->_standin_focus_owner == self) {
		viewport->gui_release_focus();
	}
}

void Control::_bind_methods() {
	// The trailing values are script-side defaults for the last parameters: keep_offset false and
	// push_opposite_anchor true.
	ClassDB::bind_method(D_METHOD("set_anchor", "side", "anchor", "keep_offset", "push_opposite_anchor"), &Control::set_anchor,
			false, true);
	ClassDB::bind_method(D_METHOD("get_anchor", "side"), &Control::get_anchor);
	ClassDB::bind_method(D_METHOD("set_offset", "side", "offset"), &Control::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset", "offset"), &Control::get_offset);
	ClassDB::bind_method(D_METHOD("set_anchors_preset", "preset", "keep_offsets"), &Control::set_anchors_preset, false);
	ClassDB::bind_method(D_METHOD("set_offsets_preset", "preset", "resize_mode", "margin"), &Control::set_offsets_preset,
			PRESET_MODE_MINSIZE, 0);
	ClassDB::bind_method(D_METHOD("set_anchors_and_offsets_preset", "preset", "resize_mode", "margin"),
			&Control::set_anchors_and_offsets_preset, PRESET_MODE_MINSIZE, 0);
	// The underscored one-argument accessors back the properties below, while the public
	// set_position, set_global_position and set_size keep their keep_offsets parameter.
	ClassDB::bind_method(D_METHOD("_set_offset_left", "offset"), &Control::set_offset_left);
	ClassDB::bind_method(D_METHOD("_get_offset_left"), &Control::get_offset_left);
	ClassDB::bind_method(D_METHOD("_set_offset_top", "offset"), &Control::set_offset_top);
	ClassDB::bind_method(D_METHOD("_get_offset_top"), &Control::get_offset_top);
	ClassDB::bind_method(D_METHOD("_set_offset_right", "offset"), &Control::set_offset_right);
	ClassDB::bind_method(D_METHOD("_get_offset_right"), &Control::get_offset_right);
	ClassDB::bind_method(D_METHOD("_set_offset_bottom", "offset"), &Control::set_offset_bottom);
	ClassDB::bind_method(D_METHOD("_get_offset_bottom"), &Control::get_offset_bottom);
	ClassDB::bind_method(D_METHOD("_set_anchor_left", "anchor"), &Control::set_anchor_left);
	ClassDB::bind_method(D_METHOD("_get_anchor_left"), &Control::get_anchor_left);
	ClassDB::bind_method(D_METHOD("_set_anchor_top", "anchor"), &Control::set_anchor_top);
	ClassDB::bind_method(D_METHOD("_get_anchor_top"), &Control::get_anchor_top);
	ClassDB::bind_method(D_METHOD("_set_anchor_right", "anchor"), &Control::set_anchor_right);
	ClassDB::bind_method(D_METHOD("_get_anchor_right"), &Control::get_anchor_right);
	ClassDB::bind_method(D_METHOD("_set_anchor_bottom", "anchor"), &Control::set_anchor_bottom);
	ClassDB::bind_method(D_METHOD("_get_anchor_bottom"), &Control::get_anchor_bottom);
	ClassDB::bind_method(D_METHOD("_set_anchors_layout_preset", "preset"), &Control::set_anchors_preset_value);
	ClassDB::bind_method(D_METHOD("_get_anchors_layout_preset"), &Control::get_anchors_preset_value);
	ClassDB::bind_method(D_METHOD("set_position", "position", "keep_offsets"), &Control::set_position, false);
	ClassDB::bind_method(D_METHOD("_set_position", "position"), &Control::set_position_value);
	ClassDB::bind_method(D_METHOD("get_position"), &Control::get_position);
	ClassDB::bind_method(D_METHOD("set_global_position", "position", "keep_offsets"), &Control::set_global_position, false);
	ClassDB::bind_method(D_METHOD("_set_global_position", "position"), &Control::set_global_position_value);
	ClassDB::bind_method(D_METHOD("get_global_position"), &Control::get_global_position);
	ClassDB::bind_method(D_METHOD("set_size", "size", "keep_offsets"), &Control::set_size, false);
	ClassDB::bind_method(D_METHOD("_set_size", "size"), &Control::set_size_value);
	ClassDB::bind_method(D_METHOD("get_size"), &Control::get_size);
	ClassDB::bind_method(D_METHOD("set_custom_minimum_size", "size"), &Control::set_custom_minimum_size);
	ClassDB::bind_method(D_METHOD("get_custom_minimum_size"), &Control::get_custom_minimum_size);
	ClassDB::bind_method(D_METHOD("get_combined_minimum_size"), &Control::get_combined_minimum_size);
	ClassDB::bind_method(D_METHOD("update_minimum_size"), &Control::update_minimum_size);
	ClassDB::bind_method(D_METHOD("set_rotation", "radians"), &Control::set_rotation);
	ClassDB::bind_method(D_METHOD("get_rotation"), &Control::get_rotation);
	ClassDB::bind_method(D_METHOD("set_rotation_degrees", "degrees"), &Control::set_rotation_degrees);
	ClassDB::bind_method(D_METHOD("get_rotation_degrees"), &Control::get_rotation_degrees);
	ClassDB::bind_method(D_METHOD("set_scale", "scale"), &Control::set_scale);
	ClassDB::bind_method(D_METHOD("get_scale"), &Control::get_scale);
	ClassDB::bind_method(D_METHOD("set_pivot_offset", "pivot_offset"), &Control::set_pivot_offset);
	ClassDB::bind_method(D_METHOD("get_pivot_offset"), &Control::get_pivot_offset);
	ClassDB::bind_method(D_METHOD("get_rect"), &Control::get_rect);
	ClassDB::bind_method(D_METHOD("get_global_rect"), &Control::get_global_rect);
	ClassDB::bind_method(D_METHOD("set_h_grow_direction", "direction"), &Control::set_h_grow_direction);
	ClassDB::bind_method(D_METHOD("get_h_grow_direction"), &Control::get_h_grow_direction);
	ClassDB::bind_method(D_METHOD("set_v_grow_direction", "direction"), &Control::set_v_grow_direction);
	ClassDB::bind_method(D_METHOD("get_v_grow_direction"), &Control::get_v_grow_direction);
	ClassDB::bind_method(D_METHOD("set_h_size_flags", "flags"), &Control::set_h_size_flags);
	ClassDB::bind_method(D_METHOD("get_h_size_flags"), &Control::get_h_size_flags);
	ClassDB::bind_method(D_METHOD("set_v_size_flags", "flags"), &Control::set_v_size_flags);
	ClassDB::bind_method(D_METHOD("get_v_size_flags"), &Control::get_v_size_flags);
	ClassDB::bind_method(D_METHOD("set_mouse_filter", "filter"), &Control::set_mouse_filter_value);
	ClassDB::bind_method(D_METHOD("get_mouse_filter"), &Control::get_mouse_filter_value);
	ClassDB::bind_method(D_METHOD("accept_event"), &Control::accept_event);
	ClassDB::bind_method(D_METHOD("set_focus_mode", "mode"), &Control::set_focus_mode_value);
	ClassDB::bind_method(D_METHOD("get_focus_mode"), &Control::get_focus_mode_value);
	ClassDB::bind_method(D_METHOD("grab_focus"), &Control::grab_focus);
	ClassDB::bind_method(D_METHOD("release_focus"), &Control::release_focus);
	ClassDB::bind_method(D_METHOD("has_focus"), &Control::has_focus);
	ClassDB::bind_method(D_METHOD("add_theme_color_override", "name", "color"), &Control::add_theme_color_override);
	ClassDB::bind_method(D_METHOD("add_theme_font_size_override", "name", "font_size"), &Control::add_theme_font_size_override);
	ClassDB::bind_method(D_METHOD("add_theme_constant_override", "name", "constant"), &Control::add_theme_constant_override);
	ClassDB::bind_method(D_METHOD("remove_theme_color_override", "name"), &Control::remove_theme_color_override);
	ClassDB::bind_method(D_METHOD("remove_theme_font_size_override", "name"), &Control::remove_theme_font_size_override);
	ClassDB::bind_method(D_METHOD("remove_theme_constant_override", "name"), &Control::remove_theme_constant_override);
	ClassDB::bind_method(D_METHOD("has_theme_color_override", "name"), &Control::has_theme_color_override);
	ClassDB::bind_method(D_METHOD("has_theme_font_size_override", "name"), &Control::has_theme_font_size_override);
	ClassDB::bind_method(D_METHOD("has_theme_constant_override", "name"), &Control::has_theme_constant_override);
	ClassDB::bind_method(D_METHOD("get_theme_color", "name", "theme_type"), &Control::get_theme_color, StringName());
	ClassDB::bind_method(D_METHOD("get_theme_font_size", "name", "theme_type"), &Control::get_theme_font_size, StringName());
	ClassDB::bind_method(D_METHOD("get_theme_constant", "name", "theme_type"), &Control::get_theme_constant, StringName());

	ADD_PROPERTY(PropertyInfo(Variant::INT, "anchors_preset", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
			"_set_anchors_layout_preset", "_get_anchors_layout_preset");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "anchor_left"), "_set_anchor_left", "_get_anchor_left");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "anchor_top"), "_set_anchor_top", "_get_anchor_top");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "anchor_right"), "_set_anchor_right", "_get_anchor_right");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "anchor_bottom"), "_set_anchor_bottom", "_get_anchor_bottom");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "offset_left"), "_set_offset_left", "_get_offset_left");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "offset_top"), "_set_offset_top", "_get_offset_top");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "offset_right"), "_set_offset_right", "_get_offset_right");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "offset_bottom"), "_set_offset_bottom", "_get_offset_bottom");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "grow_horizontal"), "set_h_grow_direction", "get_h_grow_direction");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "grow_vertical"), "set_v_grow_direction", "get_v_grow_direction");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "size_flags_horizontal", PROPERTY_HINT_FLAGS, "Fill:1,Expand:2,Shrink Center:4,Shrink End:8"),
			"set_h_size_flags", "get_h_size_flags");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "size_flags_vertical", PROPERTY_HINT_FLAGS, "Fill:1,Expand:2,Shrink Center:4,Shrink End:8"),
			"set_v_size_flags", "get_v_size_flags");
	// size and position are editor-only, so the stored layout comes from the anchor and offset
	// properties.
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "size", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "_set_size", "get_size");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "_set_position",
			"get_position");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "global_position", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
			"_set_global_position", "get_global_position");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "rotation"), "set_rotation", "get_rotation");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "rotation_degrees", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR),
			"set_rotation_degrees", "get_rotation_degrees");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "scale"), "set_scale", "get_scale");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "pivot_offset"), "set_pivot_offset", "get_pivot_offset");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "custom_minimum_size"), "set_custom_minimum_size", "get_custom_minimum_size");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "mouse_filter"), "set_mouse_filter", "get_mouse_filter");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "focus_mode"), "set_focus_mode", "get_focus_mode");

	ADD_SIGNAL(MethodInfo("resized"));
	ADD_SIGNAL(MethodInfo("gui_input", PropertyInfo(Variant::OBJECT, "event")));
	ADD_SIGNAL(MethodInfo("mouse_entered"));
	ADD_SIGNAL(MethodInfo("mouse_exited"));
	ADD_SIGNAL(MethodInfo("focus_entered"));
	ADD_SIGNAL(MethodInfo("focus_exited"));
	ADD_SIGNAL(MethodInfo("minimum_size_changed"));
	ADD_SIGNAL(MethodInfo("size_flags_changed"));
}

} // namespace godot
