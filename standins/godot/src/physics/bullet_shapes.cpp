#include "bullet_shapes.hpp"

#include "bullet_math.hpp"

#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/capsule_shape3d.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>

namespace godot::standin {

std::unique_ptr<btConvexShape> make_bullet_shape(const Shape3D &p_shape) {
	if (const auto *sphere = Object::cast_to<SphereShape3D>(&p_shape)) {
		return std::make_unique<btSphereShape>(sphere->get_radius());
	}
	if (const auto *box = Object::cast_to<BoxShape3D>(&p_shape)) {
		// Bullet keeps its margin inside the half extents, so the box keeps its size.
		auto shape = std::make_unique<btBoxShape>(to_bullet(box->get_size() * 0.5f));
		return shape;
	}
	if (const auto *capsule = Object::cast_to<CapsuleShape3D>(&p_shape)) {
		// Bullet's height is the straight part between the caps.
		const float straight = std::max(0.0f, capsule->get_height() - 2.0f * capsule->get_radius());
		return std::make_unique<btCapsuleShape>(capsule->get_radius(), straight);
	}
	return nullptr;
}

} // namespace godot::standin
