#pragma once

#include <godot_cpp/classes/viewport.hpp>

namespace godot {

// The root window of the tree. Headless: its size only exists for the visible rect.
class Window : public Viewport {
	GDSTANDIN_ENGINE_CLASS(Window, Viewport)

public:
	static constexpr Vector2 DEFAULT_SIZE = Vector2(1152, 648);

	Window();

	// Resizing emits "size_changed".
	void set_size(const Vector2 &p_size) { set_viewport_size(p_size); }
	Vector2 get_size() const { return get_viewport_size(); }

protected:
	static void _bind_methods();
};

} // namespace godot
