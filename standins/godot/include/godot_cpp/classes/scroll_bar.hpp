#pragma once

#include <godot_cpp/classes/range.hpp>

namespace godot {

// A range whose page is the visible part of some content. Not draggable here: its owner (a
// scroll container) sets it. Its minimum size is the default theme's: 8 across (its thickness)
// and 8 along (the grabber's).
class ScrollBar : public Range {
	GDSTANDIN_ENGINE_CLASS(ScrollBar, Range)

public:
	ScrollBar() = default;

	void set_custom_step(float p_step) { custom_step = p_step; }
	float get_custom_step() const { return custom_step; }
	Vector2 get_minimum_size() const override;

protected:
	explicit ScrollBar(bool p_vertical) :
			vertical(p_vertical) {}
	static void _bind_methods();

private:
	bool vertical = true;
	float custom_step = -1;
};

} // namespace godot
