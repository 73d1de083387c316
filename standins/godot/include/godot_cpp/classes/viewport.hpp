#pragma once

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/variant/rect2.hpp>

#include <vector>

namespace godot {

class Camera3D;

// A rendering target: here only its size, its "size_changed" signal and input delivery.
class Viewport : public Node {
	GDSTANDIN_ENGINE_CLASS(Viewport, Node)

public:
	Viewport() = default;

	// Position (0, 0) and the viewport's size.
	Rect2 get_visible_rect() const { return Rect2(Vector2(), size); }
	// The current 3D camera; the 3D layer keeps it.
	Camera3D *get_camera_3d() const { return camera_3d; }

	// Delivers an event to _input of every node of this viewport with input processing on, last
	// in tree order first, then, unless handled, to _unhandled_input the same way.
	void push_input(const Ref<InputEvent> &p_event, bool p_in_local_coords = false);
	void set_input_as_handled() { input_handled = true; }
	bool is_input_handled() const { return input_handled; }

	// Stand-in hooks: the engine's bookkeeping of the 3D cameras inside this viewport, kept in
	// the order they entered. Called by Camera3D.
	// Adds a camera; true when it is the only one.
	bool _standin_camera_3d_add(Camera3D *p_camera);
	// Removes a camera; the viewport is left without a current one if it was that.
	void _standin_camera_3d_remove(Camera3D *p_camera);
	// Makes p_camera (or none) current: "lost current" to the old one, "became current" to the new.
	void _standin_camera_3d_set(Camera3D *p_camera);
	// With no current camera, the first other camera inside the tree becomes current.
	void _standin_camera_3d_make_next_current(Camera3D *p_exclude);

protected:
	static void _bind_methods();
	// Emits "size_changed" when the size changes.
	void set_viewport_size(const Vector2 &p_size);
	Vector2 get_viewport_size() const { return size; }

private:
	Vector2 size;
	Camera3D *camera_3d = nullptr;
	std::vector<Camera3D *> cameras_3d;
	bool input_handled = false;
};

} // namespace godot
