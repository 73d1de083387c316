/*
 * A mouse movement event: relative and velocity are given both in the receiver's frame and in a
 * separate screen_* pair, on top of the base mouse position and button mask.
 */
#pragma once

#include <godot_cpp/classes/input_event_mouse.hpp>

namespace godot {

class InputEventMouseMotion : public InputEventMouse {
	GDSTANDIN_ENGINE_CLASS(InputEventMouseMotion, InputEventMouse)

public:
	void set_relative(const Vector2 &p_relative) { relative = p_relative; }
	Vector2 get_relative() const { return relative; }
	void set_screen_relative(const Vector2 &p_relative) { screen_relative = p_relative; }
	Vector2 get_screen_relative() const { return screen_relative; }
	void set_velocity(const Vector2 &p_velocity) { velocity = p_velocity; }
	Vector2 get_velocity() const { return velocity; }
	void set_screen_velocity(const Vector2 &p_velocity) { screen_velocity = p_velocity; }
	Vector2 get_screen_velocity() const { return screen_velocity; }

	// Overridden because the base returns this same event for event types without a position; here
	// a transformed copy is returned, as the base describes.
	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;

protected:
	static void _bind_methods();

private:
	Vector2 relative;
	Vector2 screen_relative;
	Vector2 velocity;
	Vector2 screen_velocity;
};

} // namespace godot
