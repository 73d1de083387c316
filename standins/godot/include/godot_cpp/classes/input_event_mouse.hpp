#pragma once

#include <godot_cpp/classes/input_event_with_modifiers.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

// A mouse event: the held buttons and where the pointer is (position in the receiver's frame,
// global_position in the window's).
class InputEventMouse : public InputEventWithModifiers {
	GDSTANDIN_ENGINE_CLASS(InputEventMouse, InputEventWithModifiers)

public:
	void set_button_mask(uint64_t p_mask) { button_mask = p_mask; }
	uint64_t get_button_mask() const { return button_mask; }
	void set_position(const Vector2 &p_position) { position = p_position; }
	Vector2 get_position() const { return position; }
	void set_global_position(const Vector2 &p_position) { global_position = p_position; }
	Vector2 get_global_position() const { return global_position; }

protected:
	static void _bind_methods();
	void copy_mouse_to(InputEventMouse *p_event) const;

private:
	void set_button_mask_value(int64_t p_mask) { button_mask = static_cast<uint64_t>(p_mask); }
	int64_t get_button_mask_value() const { return static_cast<int64_t>(button_mask); }

	uint64_t button_mask = 0;
	Vector2 position;
	Vector2 global_position;
};

} // namespace godot
