#pragma once

#include <godot_cpp/classes/range.hpp>

namespace godot {

// A range the user sets with the left mouse button: a press puts the value where the pointer is
// along the bar, a drag moves it by the pointer's motion; the wheel steps it. The grabber has no
// size here (no theme), so the bar's whole length maps to the range.
class Slider : public Range {
	GDSTANDIN_ENGINE_CLASS(Slider, Range)

public:
	Slider();

	void set_editable(bool p_editable) { editable = p_editable; }
	bool is_editable() const { return editable; }
	void set_scrollable(bool p_scrollable) { scrollable = p_scrollable; }
	bool is_scrollable() const { return scrollable; }
	bool is_dragging() const { return dragging; }

protected:
	explicit Slider(bool p_vertical);
	static void _bind_methods();
	void _standin_gui_input(const Ref<InputEvent> &p_event) override;

private:
	// Where along the bar a point lies, 0 at the minimum's end.
	double ratio_at(const Vector2 &p_point) const;
	double along(const Vector2 &p_point) const { return vertical ? p_point.y : p_point.x; }

	bool vertical = false;
	bool editable = true;
	bool scrollable = true;
	bool dragging = false;
	double drag_start_ratio = 0;
	double drag_start_position = 0;
};

} // namespace godot
