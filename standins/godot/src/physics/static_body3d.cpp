/*
 * Builds a static body by constructing its PhysicsBody3D base with the STATIC kind.
 */
#include "collision_rules.hpp"

#include <godot_cpp/classes/static_body3d.hpp>

namespace godot {

StaticBody3D::StaticBody3D() :
		PhysicsBody3D(standin::PhysicsObjectKind::STATIC) {}

} // namespace godot
