#pragma once

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/variant/callable.hpp>

#include <map>

namespace godot {

namespace standin {
struct ControlAccess;
} // namespace standin

// A GUI element laid out by anchors and offsets in its parent control, or in the viewport's
// visible rectangle when its parent is no canvas item (the root, a 3D node). Receives pointer
// events under it and key events while it has the focus.
class Control : public CanvasItem {
	GDSTANDIN_ENGINE_CLASS(Control, CanvasItem)
	friend struct standin::ControlAccess;

public:
	static constexpr int NOTIFICATION_RESIZED = 40;
	static constexpr int NOTIFICATION_FOCUS_ENTER = 43;
	static constexpr int NOTIFICATION_FOCUS_EXIT = 44;

	enum FocusMode {
		FOCUS_NONE = 0,
		FOCUS_CLICK = 1,
		FOCUS_ALL = 2,
	};
	enum MouseFilter {
		MOUSE_FILTER_STOP = 0,
		MOUSE_FILTER_PASS = 1,
		MOUSE_FILTER_IGNORE = 2,
	};
	enum GrowDirection {
		GROW_DIRECTION_BEGIN = 0,
		GROW_DIRECTION_END = 1,
		GROW_DIRECTION_BOTH = 2,
	};
	enum Anchor {
		ANCHOR_BEGIN = 0,
		ANCHOR_END = 1,
	};
	enum LayoutPreset {
		PRESET_TOP_LEFT = 0,
		PRESET_TOP_RIGHT = 1,
		PRESET_BOTTOM_LEFT = 2,
		PRESET_BOTTOM_RIGHT = 3,
		PRESET_CENTER_LEFT = 4,
		PRESET_CENTER_TOP = 5,
		PRESET_CENTER_RIGHT = 6,
		PRESET_CENTER_BOTTOM = 7,
		PRESET_CENTER = 8,
		PRESET_LEFT_WIDE = 9,
		PRESET_TOP_WIDE = 10,
		PRESET_RIGHT_WIDE = 11,
		PRESET_BOTTOM_WIDE = 12,
		PRESET_VCENTER_WIDE = 13,
		PRESET_HCENTER_WIDE = 14,
		PRESET_FULL_RECT = 15,
	};
	enum LayoutPresetMode {
		PRESET_MODE_MINSIZE = 0,
		PRESET_MODE_KEEP_WIDTH = 1,
		PRESET_MODE_KEEP_HEIGHT = 2,
		PRESET_MODE_KEEP_SIZE = 3,
	};
	enum SizeFlags : uint64_t {
		SIZE_SHRINK_BEGIN = 0,
		SIZE_FILL = 1,
		SIZE_EXPAND = 2,
		SIZE_EXPAND_FILL = 3,
		SIZE_SHRINK_CENTER = 4,
		SIZE_SHRINK_END = 8,
	};

	Control() = default;

	// The GUI's callback; "gui_input" is emitted before it. Public, as in the binding.
	virtual void _gui_input(const Ref<InputEvent> &p_event) { (void)p_event; }

	template <typename T, typename B>
	static void register_virtuals() {
		CanvasItem::register_virtuals<T, B>();
		GODOT_STANDIN_CHECK_VIRTUAL(_gui_input, VIRTUAL_GUI_INPUT)
	}

	// Layout.
	void set_anchor(Side p_side, real_t p_anchor, bool p_keep_offset = false, bool p_push_opposite_anchor = true);
	real_t get_anchor(Side p_side) const { return anchors[p_side]; }
	void set_offset(Side p_side, real_t p_value);
	real_t get_offset(Side p_side) const { return offsets[p_side]; }
	void set_anchors_preset(LayoutPreset p_preset, bool p_keep_offsets = false);
	void set_offsets_preset(LayoutPreset p_preset, LayoutPresetMode p_resize_mode = PRESET_MODE_MINSIZE, int32_t p_margin = 0);
	void set_anchors_and_offsets_preset(LayoutPreset p_preset, LayoutPresetMode p_resize_mode = PRESET_MODE_MINSIZE,
			int32_t p_margin = 0);
	void set_h_grow_direction(GrowDirection p_direction);
	GrowDirection get_h_grow_direction() const { return h_grow; }
	void set_v_grow_direction(GrowDirection p_direction);
	GrowDirection get_v_grow_direction() const { return v_grow; }
	// How a container parent sizes and places the control on each axis (SIZE_FILL by default).
	// A change emits "size_flags_changed" and sorts the container again.
	void set_h_size_flags(BitField<SizeFlags> p_flags);
	BitField<SizeFlags> get_h_size_flags() const { return h_size_flags; }
	void set_v_size_flags(BitField<SizeFlags> p_flags);
	BitField<SizeFlags> get_v_size_flags() const { return v_size_flags; }

	void set_position(const Vector2 &p_position, bool p_keep_offsets = false);
	Vector2 get_position() const { return position_cache; }
	void set_global_position(const Vector2 &p_position, bool p_keep_offsets = false);
	Vector2 get_global_position() const { return get_global_transform().get_origin(); }
	void set_size(const Vector2 &p_size, bool p_keep_offsets = false);
	Vector2 get_size() const { return size_cache; }
	void set_custom_minimum_size(const Vector2 &p_size);
	Vector2 get_custom_minimum_size() const { return custom_minimum_size; }
	// The control's own minimum size (nothing here: text and theme sizes are not measured).
	virtual Vector2 get_minimum_size() const { return Vector2(); }
	Vector2 get_combined_minimum_size() const;
	// Lays the control out again after its own minimum size changed; "minimum_size_changed".
	void update_minimum_size();
	void set_rotation(real_t p_radians);
	real_t get_rotation() const { return rotation; }
	void set_rotation_degrees(real_t p_degrees);
	real_t get_rotation_degrees() const;
	// A zero component is stored as CMP_EPSILON, as the engine does.
	void set_scale(const Vector2 &p_scale);
	Vector2 get_scale() const { return scale; }
	void set_pivot_offset(const Vector2 &p_pivot);
	Vector2 get_pivot_offset() const { return pivot_offset; }
	Rect2 get_rect() const { return Rect2(get_position(), get_size()); }
	Rect2 get_global_rect() const;
	Transform2D get_transform() const override;
	Rect2 get_anchorable_rect() const override { return Rect2(Vector2(), get_size()); }
	// The rectangle the anchors refer to: the parent item's, or the viewport's visible one.
	Rect2 get_parent_anchorable_rect() const;
	// In local coordinates.
	virtual bool has_point(const Vector2 &p_point) const;

	// Input.
	void set_mouse_filter(MouseFilter p_filter) { mouse_filter = p_filter; }
	MouseFilter get_mouse_filter() const { return mouse_filter; }
	// Marks the event as handled by the GUI: it goes no further.
	void accept_event();

	// Focus.
	void set_focus_mode(FocusMode p_mode);
	FocusMode get_focus_mode() const { return focus_mode; }
	// Needs the tree and a focus mode other than none (warns otherwise).
	void grab_focus();
	void release_focus();
	bool has_focus() const;

	// Theme overrides. Without an override the getters give the engine's fallbacks (colour
	// (0, 0, 0, 1), font size 16, constant 0): the default theme is not modelled.
	void add_theme_color_override(const StringName &p_name, const Color &p_color);
	void add_theme_font_size_override(const StringName &p_name, int32_t p_font_size);
	void add_theme_constant_override(const StringName &p_name, int32_t p_constant);
	void remove_theme_color_override(const StringName &p_name);
	void remove_theme_font_size_override(const StringName &p_name);
	void remove_theme_constant_override(const StringName &p_name);
	bool has_theme_color_override(const StringName &p_name) const { return color_overrides.contains(p_name); }
	bool has_theme_font_size_override(const StringName &p_name) const { return font_size_overrides.contains(p_name); }
	bool has_theme_constant_override(const StringName &p_name) const { return constant_overrides.contains(p_name); }
	Color get_theme_color(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	int32_t get_theme_font_size(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	int32_t get_theme_constant(const StringName &p_name, const StringName &p_theme_type = StringName()) const;

protected:
	// NOTIFICATION_RESIZED, _FOCUS_ENTER and _FOCUS_EXIT emit "resized", "focus_entered" and
	// "focus_exited"; hiding drops the focus.
	void _standin_notification(int p_what) override;
	// The engine class's own reaction to a GUI event (a button's press), after _gui_input.
	virtual void _standin_gui_input(const Ref<InputEvent> &p_event) { (void)p_event; }
	static void _bind_methods();

private:
	// Emits "gui_input", then calls _gui_input and the engine class's own reaction, each unless the
	// event got handled meanwhile.
	void _standin_call_gui_input(const Ref<InputEvent> &p_event);
	// Re-computes position and size from anchors and offsets (the engine's _size_changed).
	void _standin_update_layout();
	void compute_offsets(const Rect2 &p_rect);
	void drop_focus_when_hidden();
	// A container parent places its children again (deferred).
	void sort_parent_container();
	void relayout_children();
	void set_offset_left(real_t p_value) { set_offset(SIDE_LEFT, p_value); }
	real_t get_offset_left() const { return offsets[SIDE_LEFT]; }
	void set_offset_top(real_t p_value) { set_offset(SIDE_TOP, p_value); }
	real_t get_offset_top() const { return offsets[SIDE_TOP]; }
	void set_offset_right(real_t p_value) { set_offset(SIDE_RIGHT, p_value); }
	real_t get_offset_right() const { return offsets[SIDE_RIGHT]; }
	void set_offset_bottom(real_t p_value) { set_offset(SIDE_BOTTOM, p_value); }
	real_t get_offset_bottom() const { return offsets[SIDE_BOTTOM]; }
	void set_anchor_left(real_t p_value) { set_anchor(SIDE_LEFT, p_value); }
	real_t get_anchor_left() const { return anchors[SIDE_LEFT]; }
	void set_anchor_top(real_t p_value) { set_anchor(SIDE_TOP, p_value); }
	real_t get_anchor_top() const { return anchors[SIDE_TOP]; }
	void set_anchor_right(real_t p_value) { set_anchor(SIDE_RIGHT, p_value); }
	real_t get_anchor_right() const { return anchors[SIDE_RIGHT]; }
	void set_anchor_bottom(real_t p_value) { set_anchor(SIDE_BOTTOM, p_value); }
	real_t get_anchor_bottom() const { return anchors[SIDE_BOTTOM]; }
	void set_anchors_preset_value(int32_t p_preset);
	int32_t get_anchors_preset_value() const { return anchors_preset; }
	void set_position_value(const Vector2 &p_position) { set_position(p_position); }
	void set_size_value(const Vector2 &p_size) { set_size(p_size); }
	void set_global_position_value(const Vector2 &p_position) { set_global_position(p_position); }
	void set_mouse_filter_value(int32_t p_filter) { set_mouse_filter(static_cast<MouseFilter>(p_filter)); }
	int32_t get_mouse_filter_value() const { return mouse_filter; }
	void set_focus_mode_value(int32_t p_mode) { set_focus_mode(static_cast<FocusMode>(p_mode)); }
	int32_t get_focus_mode_value() const { return focus_mode; }

	real_t anchors[4] = { 0, 0, 0, 0 };
	real_t offsets[4] = { 0, 0, 0, 0 };
	int32_t anchors_preset = -1;
	GrowDirection h_grow = GROW_DIRECTION_END;
	GrowDirection v_grow = GROW_DIRECTION_END;
	BitField<SizeFlags> h_size_flags = SIZE_FILL;
	BitField<SizeFlags> v_size_flags = SIZE_FILL;
	Vector2 position_cache;
	Vector2 size_cache;
	Vector2 custom_minimum_size;
	real_t rotation = 0;
	Vector2 scale = Vector2(1, 1);
	Vector2 pivot_offset;
	Callable viewport_size_connection; // while laid out in the viewport
	std::map<StringName, Color> color_overrides;
	std::map<StringName, int32_t> font_size_overrides;
	std::map<StringName, int32_t> constant_overrides;

protected:
	MouseFilter mouse_filter = MOUSE_FILTER_STOP;
	FocusMode focus_mode = FOCUS_NONE;
};

} // namespace godot
