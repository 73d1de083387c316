#pragma once

#include <godot_cpp/classes/shape3d.hpp>

#include <memory>

class btConvexShape;

namespace godot::standin {

// Bullet's shape for a sphere, box or capsule; nullptr for other shape classes.
std::unique_ptr<btConvexShape> make_bullet_shape(const Shape3D &p_shape);

} // namespace godot::standin
