#pragma once

#include <godot_cpp/classes/container.hpp>

namespace godot {

class HScrollBar;
class VScrollBar;

// Shows part of its child controls, moved by the scroll values. Each child gets its minimum size;
// on an axis whose size flags hold SIZE_EXPAND, at least the container's size less the shown (or
// reserved) bar across it. Each sort sets the scroll bars: shown always, or in auto and reserve
// modes when the largest child minimum size overflows the container; maximum that size, page
// the container's size less the other shown bar (each raising "changed" when it changes); placed
// along the bottom and the right edge at their minimum thickness. The bars are not dragged; no
// touch or wheel scrolling, no follow-focus, no panel style (the default theme's is empty).
class ScrollContainer : public Container {
	GDSTANDIN_ENGINE_CLASS(ScrollContainer, Container)

public:
	enum ScrollMode {
		SCROLL_MODE_DISABLED = 0,
		SCROLL_MODE_AUTO = 1,
		SCROLL_MODE_SHOW_ALWAYS = 2,
		SCROLL_MODE_SHOW_NEVER = 3,
		SCROLL_MODE_RESERVE = 4,
	};

	ScrollContainer();

	HScrollBar *get_h_scroll_bar() const { return h_scroll; }
	VScrollBar *get_v_scroll_bar() const { return v_scroll; }
	// Set on the scroll bar, so kept within [0, max - page].
	void set_v_scroll(int32_t p_value);
	int32_t get_v_scroll() const;
	void set_h_scroll(int32_t p_value);
	int32_t get_h_scroll() const;
	void set_vertical_scroll_mode(ScrollMode p_mode);
	ScrollMode get_vertical_scroll_mode() const { return vertical_mode; }
	void set_horizontal_scroll_mode(ScrollMode p_mode);
	ScrollMode get_horizontal_scroll_mode() const { return horizontal_mode; }
	// Along a disabled axis, the largest child minimum size and the thickness of a bar counted
	// across it (shown or reserved); along a scrolling one, nothing.
	Vector2 get_minimum_size() const override;

protected:
	static void _bind_methods();
	void _standin_notification(int p_what) override;

private:
	Vector2 largest_child_minimum_size() const;
	void update_scroll_bars();
	void reposition_children();
	void set_vertical_scroll_mode_value(int32_t p_mode) { set_vertical_scroll_mode(static_cast<ScrollMode>(p_mode)); }
	int32_t get_vertical_scroll_mode_value() const { return vertical_mode; }
	void set_horizontal_scroll_mode_value(int32_t p_mode) { set_horizontal_scroll_mode(static_cast<ScrollMode>(p_mode)); }
	int32_t get_horizontal_scroll_mode_value() const { return horizontal_mode; }

	HScrollBar *h_scroll = nullptr;
	VScrollBar *v_scroll = nullptr;
	ScrollMode horizontal_mode = SCROLL_MODE_AUTO;
	ScrollMode vertical_mode = SCROLL_MODE_AUTO;
};

} // namespace godot
