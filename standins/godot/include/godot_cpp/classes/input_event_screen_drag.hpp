/*
 * A drag of one finger, identified by index. It carries position, relative movement and velocity,
 * with a separate screen_* pair for the last two. It derives straight from InputEventFromWindow,
 * so it has no modifier flags, and it overrides xformed_by so that controls receive it in their
 * local frame.
 */
#pragma once

#include <godot_cpp/classes/input_event_from_window.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

// A finger moving while down.
class InputEventScreenDrag : public InputEventFromWindow {
	GDSTANDIN_ENGINE_CLASS(InputEventScreenDrag, InputEventFromWindow)

public:
	// The finger's index, in the same numbering InputEventScreenTouch uses; Input keeps one such
	// index to decide which finger emulates the mouse.
	void set_index(int32_t p_index) { index = p_index; }
	int32_t get_index() const { return index; }
	void set_position(const Vector2 &p_position) { position = p_position; }
	Vector2 get_position() const { return position; }
	void set_relative(const Vector2 &p_relative) { relative = p_relative; }
	Vector2 get_relative() const { return relative; }
	void set_screen_relative(const Vector2 &p_relative) { screen_relative = p_relative; }
	Vector2 get_screen_relative() const { return screen_relative; }
	void set_velocity(const Vector2 &p_velocity) { velocity = p_velocity; }
	Vector2 get_velocity() const { return velocity; }
	void set_screen_velocity(const Vector2 &p_velocity) { screen_velocity = p_velocity; }
	Vector2 get_screen_velocity() const { return screen_velocity; }
	String as_text() const override;

	// Returns a copy whose position is taken through p_xform after p_local_ofs is added, rather
	// than this event itself.
	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;

protected:
	static void _bind_methods();

private:
	int32_t index = 0;
	Vector2 position;
	Vector2 relative;
	Vector2 screen_relative;
	Vector2 velocity;
	Vector2 screen_velocity;
};

} // namespace godot
