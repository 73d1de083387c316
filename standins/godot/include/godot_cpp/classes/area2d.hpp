#pragma once

#include <godot_cpp/classes/collision_object2d.hpp>

namespace godot {

// A 2D area: here it only reports the pointer events picked on its shapes ("input_event").
class Area2D : public CollisionObject2D {
	GDSTANDIN_ENGINE_CLASS(Area2D, CollisionObject2D)

public:
	Area2D() = default;

	void set_monitoring(bool p_monitoring) { monitoring = p_monitoring; }
	bool is_monitoring() const { return monitoring; }
	void set_monitorable(bool p_monitorable) { monitorable = p_monitorable; }
	bool is_monitorable() const { return monitorable; }

protected:
	static void _bind_methods();

private:
	bool monitoring = true;
	bool monitorable = true;
};

} // namespace godot
