#include "character_motion.hpp"
#include "physics_object.hpp"
#include "physics_world.hpp"

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/rigid_body3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/object.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// The engine's tolerance on the floor angle.
constexpr real_t FLOOR_ANGLE_THRESHOLD = 0.01f;
// Bullet's sweeps report a hit within about 0.001 of a surface, so the gap kept to surfaces is
// at least this, whatever safe_margin says.
constexpr real_t MIN_BULLET_MARGIN = 0.01f;
constexpr real_t MIN_SLIDE_MOTION_SQUARED = 1e-10f;

} // namespace

CharacterBody3D::CharacterBody3D() :
		PhysicsBody3D(standin::PhysicsObjectKind::KINEMATIC) {}

void CharacterBody3D::set_up_direction(const Vector3 &p_up_direction) {
	ERR_FAIL_COND_MSG(p_up_direction == Vector3(), "up_direction can't be equal to Vector3.ZERO, consider using Floating motion mode instead.");
	up_direction = p_up_direction.normalized();
}

void CharacterBody3D::set_max_slides(int32_t p_max_slides) {
	ERR_FAIL_COND(p_max_slides < 1);
	max_slides = p_max_slides;
}

real_t CharacterBody3D::get_floor_angle(const Vector3 &p_up_direction) const {
	ERR_FAIL_COND_V(p_up_direction == Vector3(), 0);
	return std::acos(floor_normal.dot(p_up_direction));
}

void CharacterBody3D::classify(const Vector3 &p_normal) {
	if (std::acos(std::clamp(p_normal.dot(up_direction), -1.0f, 1.0f)) <= floor_max_angle + FLOOR_ANGLE_THRESHOLD) {
		on_floor = true;
		floor_normal = p_normal;
	} else if (std::acos(std::clamp(p_normal.dot(-up_direction), -1.0f, 1.0f)) <= floor_max_angle + FLOOR_ANGLE_THRESHOLD) {
		on_ceiling = true;
		ceiling_normal = p_normal;
	} else {
		on_wall = true;
		wall_normal = p_normal;
	}
}

bool CharacterBody3D::move_and_slide() {
	standin::PhysicsObject *object = _standin_get_physics_object();
	standin::PhysicsWorld *world = object->get_world();
	if (world == nullptr) {
		return false;
	}
	_standin_before_physics_step(); // shapes changed since the last step count now
	const double delta = Engine::get_singleton()->is_in_physics_frame() ? get_physics_process_delta_time() : get_process_delta_time();
	collisions.clear();
	on_floor = on_wall = on_ceiling = false;
	floor_normal = wall_normal = ceiling_normal = Vector3();

	const Transform3D start = get_global_transform();
	Transform3D transform = start;
	standin::CharacterMotion motion_test(*world, *object, std::max(safe_margin, MIN_BULLET_MARGIN));
	Vector3 motion = velocity * static_cast<real_t>(delta);
	for (int32_t slide = 0; slide < max_slides; ++slide) {
		const standin::CharacterMotion::Result result = motion_test.move(transform, motion);
		if (!result.hit) {
			break;
		}
		const standin::CharacterMotion::Hit &hit = *result.hit;
		KinematicCollision3D::Data data;
		data.travel = result.travel;
		data.remainder = result.remainder;
		data.position = hit.position;
		data.normal = hit.normal;
		data.collider = hit.collider;
		data.collider_shape_index = hit.collider_shape_index;
		if (const auto *rigid = Object::cast_to<RigidBody3D>(ObjectDB::get_instance(hit.collider))) {
			data.collider_velocity = rigid->get_linear_velocity();
		}
		collisions.push_back(data);
		classify(hit.normal);
		motion = result.remainder.slide(hit.normal);
		if (motion.length_squared() < MIN_SLIDE_MOTION_SQUARED) {
			break;
		}
	}
	// As the engine: landing stops the fall, a ceiling stops the rise.
	if (on_floor && velocity.dot(up_direction) < 0) {
		velocity = velocity.slide(up_direction);
	}
	if (on_ceiling && velocity.dot(up_direction) > 0) {
		velocity = velocity.slide(ceiling_normal);
	}
	last_motion = transform.origin - start.origin;
	real_velocity = delta > 0 ? last_motion / static_cast<real_t>(delta) : Vector3();
	set_global_transform(transform);
	return !collisions.empty();
}

Ref<KinematicCollision3D> CharacterBody3D::get_slide_collision(int32_t p_slide_idx) {
	const int32_t collision_count = get_slide_collision_count();
	ERR_FAIL_INDEX_V(p_slide_idx, collision_count, Ref<KinematicCollision3D>());
	Ref<KinematicCollision3D> collision;
	collision.instantiate();
	collision->_standin_set_data(collisions[static_cast<size_t>(p_slide_idx)], ObjectID(get_instance_id()));
	return collision;
}

Ref<KinematicCollision3D> CharacterBody3D::get_last_slide_collision() {
	if (collisions.empty()) {
		return Ref<KinematicCollision3D>();
	}
	return get_slide_collision(static_cast<int32_t>(collisions.size()) - 1);
}

void CharacterBody3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("move_and_slide"), &CharacterBody3D::move_and_slide);
	ClassDB::bind_method(D_METHOD("set_velocity", "velocity"), &CharacterBody3D::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &CharacterBody3D::get_velocity);
	ClassDB::bind_method(D_METHOD("set_up_direction", "up_direction"), &CharacterBody3D::set_up_direction);
	ClassDB::bind_method(D_METHOD("get_up_direction"), &CharacterBody3D::get_up_direction);
	ClassDB::bind_method(D_METHOD("set_floor_max_angle", "radians"), &CharacterBody3D::set_floor_max_angle);
	ClassDB::bind_method(D_METHOD("get_floor_max_angle"), &CharacterBody3D::get_floor_max_angle);
	ClassDB::bind_method(D_METHOD("set_max_slides", "max_slides"), &CharacterBody3D::set_max_slides);
	ClassDB::bind_method(D_METHOD("get_max_slides"), &CharacterBody3D::get_max_slides);
	ClassDB::bind_method(D_METHOD("set_safe_margin", "margin"), &CharacterBody3D::set_safe_margin);
	ClassDB::bind_method(D_METHOD("get_safe_margin"), &CharacterBody3D::get_safe_margin);
	ClassDB::bind_method(D_METHOD("is_on_floor"), &CharacterBody3D::is_on_floor);
	ClassDB::bind_method(D_METHOD("is_on_floor_only"), &CharacterBody3D::is_on_floor_only);
	ClassDB::bind_method(D_METHOD("is_on_wall"), &CharacterBody3D::is_on_wall);
	ClassDB::bind_method(D_METHOD("is_on_wall_only"), &CharacterBody3D::is_on_wall_only);
	ClassDB::bind_method(D_METHOD("is_on_ceiling"), &CharacterBody3D::is_on_ceiling);
	ClassDB::bind_method(D_METHOD("is_on_ceiling_only"), &CharacterBody3D::is_on_ceiling_only);
	ClassDB::bind_method(D_METHOD("get_floor_normal"), &CharacterBody3D::get_floor_normal);
	ClassDB::bind_method(D_METHOD("get_wall_normal"), &CharacterBody3D::get_wall_normal);
	ClassDB::bind_method(D_METHOD("get_floor_angle", "up_direction"), &CharacterBody3D::get_floor_angle, Vector3(0, 1, 0));
	ClassDB::bind_method(D_METHOD("get_last_motion"), &CharacterBody3D::get_last_motion);
	ClassDB::bind_method(D_METHOD("get_position_delta"), &CharacterBody3D::get_position_delta);
	ClassDB::bind_method(D_METHOD("get_real_velocity"), &CharacterBody3D::get_real_velocity);
	ClassDB::bind_method(D_METHOD("get_slide_collision_count"), &CharacterBody3D::get_slide_collision_count);
	ClassDB::bind_method(D_METHOD("get_slide_collision", "slide_idx"), &CharacterBody3D::get_slide_collision);
	ClassDB::bind_method(D_METHOD("get_last_slide_collision"), &CharacterBody3D::get_last_slide_collision);

	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "velocity", PROPERTY_HINT_NONE, "suffix:m/s"), "set_velocity", "get_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "up_direction"), "set_up_direction", "get_up_direction");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_slides", PROPERTY_HINT_RANGE, "1,8,1,or_greater"), "set_max_slides", "get_max_slides");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "floor_max_angle", PROPERTY_HINT_RANGE, "0,180,0.1,radians_as_degrees"), "set_floor_max_angle", "get_floor_max_angle");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "safe_margin", PROPERTY_HINT_RANGE, "0.001,256,0.001,suffix:m"), "set_safe_margin", "get_safe_margin");
}

} // namespace godot
