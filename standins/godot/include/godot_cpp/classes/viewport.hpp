#pragma once

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/variant/rect2.hpp>

#include <map>
#include <vector>

namespace godot {

class Camera3D;
class Control;

namespace standin {
struct ViewportAccess;
} // namespace standin

// A rendering target: here its size, its "size_changed" signal, input delivery and the GUI's
// focus owner.
class Viewport : public Node {
	GDSTANDIN_ENGINE_CLASS(Viewport, Node)
	friend class Camera3D;
	friend class Control;
	friend struct standin::ViewportAccess;

public:
	// The GUI's part of push_input (the UI layer installs it).
	using GuiInputRoute = void (*)(Viewport *p_viewport, const Ref<InputEvent> &p_event);

	Viewport() = default;

	// Position (0, 0) and the viewport's size.
	Rect2 get_visible_rect() const { return Rect2(Vector2(), size); }
	// The current 3D camera; the 3D layer keeps it.
	Camera3D *get_camera_3d() const { return camera_3d; }

	// The engine's order, each step only while the event is not handled: _input of every node of
	// this viewport with input processing on (last in tree order first: children before parents,
	// the last child first), the GUI (the control under the point, or the focus owner for keys),
	// _shortcut_input (keys), _unhandled_key_input (keys), _unhandled_input, and last 2D physics
	// picking (pointer events, run at the next physics tick).
	void push_input(const Ref<InputEvent> &p_event, bool p_in_local_coords = false);
	void set_input_as_handled() { input_handled = true; }
	bool is_input_handled() const { return input_handled; }
	// The last pointer position seen by this viewport.
	Vector2 get_mouse_position() const { return mouse_position; }

	// The control that gets key events; nullptr when none.
	Control *gui_get_focus_owner() const;
	// Takes the focus from its owner ("focus_exited" on it).
	void gui_release_focus();

protected:
	static void _bind_methods();
	// Emits "size_changed" when the size changes.
	void set_viewport_size(const Vector2 &p_size);
	Vector2 get_viewport_size() const { return size; }

private:
	// Engine side: the engine's bookkeeping of the 3D cameras inside
	// this viewport, kept in the order they entered. Called by Camera3D.
	// Adds a camera; true when it is the only one.
	bool _standin_camera_3d_add(Camera3D *p_camera);
	// Removes a camera; the viewport is left without a current one if it was that.
	void _standin_camera_3d_remove(Camera3D *p_camera);
	// Makes p_camera (or none) current: "lost current" to the old one, "became current" to the new.
	void _standin_camera_3d_set(Camera3D *p_camera);
	// With no current camera, the first other camera inside the tree becomes current.
	void _standin_camera_3d_make_next_current(Camera3D *p_exclude);

	// Stand-in hooks of the GUI.
	static void _standin_set_gui_route(GuiInputRoute p_route);
	// The GUI's state: the focus owner, the control holding the mouse buttons, the control each
	// finger went down on, and the control whose popup list is open (it takes the pointer).
	ObjectID _standin_focus_owner;
	ObjectID _standin_mouse_focus;
	uint64_t _standin_mouse_focus_buttons = 0;
	std::map<int32_t, ObjectID> _standin_touch_focus;
	ObjectID _standin_popup_owner;
	// Pointer events left for 2D physics picking; the picking pass takes them.
	std::vector<Ref<InputEvent>> _standin_take_picking_events();

	Vector2 size;
	Vector2 mouse_position;
	Camera3D *camera_3d = nullptr;
	std::vector<Camera3D *> cameras_3d;
	std::vector<Ref<InputEvent>> picking_events;
	bool input_handled = false;
};

} // namespace godot
