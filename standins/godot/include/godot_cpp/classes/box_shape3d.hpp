#pragma once

#include <godot_cpp/classes/shape3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class BoxShape3D : public Shape3D {
	GDSTANDIN_ENGINE_CLASS(BoxShape3D, Shape3D)

public:
	BoxShape3D() = default;

	// The full extents, not the half ones.
	void set_size(const Vector3 &p_size);
	Vector3 get_size() const { return size; }

protected:
	static void _bind_methods();

private:
	Vector3 size = Vector3(1, 1, 1);
};

} // namespace godot
